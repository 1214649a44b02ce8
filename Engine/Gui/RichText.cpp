/*
 * Splits marked-up text into styled runs in one pass from left to right. ParseRichText collects
 * characters in a buffer and keeps a stack of open styles; an accepted tag first flushes the
 * buffer under the current stack, then changes the stack. StripRichText joins the runs of that
 * same parse, so it removes exactly the markup the parser accepts.
 */
#include "Engine/Gui/RichText.h"

#include <array>
#include <cstdint>
#include <utility>

#include "Engine/Core/Hex.h"

namespace Corvel {
namespace {

struct NamedColor
{
    std::string_view Name;
    std::uint32_t Rgba;
};

// Colours are packed as 0xRRGGBBAA. Names are compared exactly, so "Red" is not found.
constexpr std::array<NamedColor, 24> kNamedColors{{
    {"aqua", 0x00FFFFFF},   {"black", 0x000000FF},     {"blue", 0x0000FFFF},    {"brown", 0xA52A2AFF},
    {"cyan", 0x00FFFFFF},   {"darkblue", 0x0000A0FF},  {"fuchsia", 0xFF00FFFF}, {"green", 0x008000FF},
    {"grey", 0x808080FF},   {"gray", 0x808080FF},      {"lightblue", 0xADD8E6FF}, {"lime", 0x00FF00FF},
    {"magenta", 0xFF00FFFF}, {"maroon", 0x800000FF},   {"navy", 0x000080FF},    {"olive", 0x808000FF},
    {"orange", 0xFFA500FF}, {"purple", 0x800080FF},    {"red", 0xFF0000FF},     {"silver", 0xC0C0C0FF},
    {"teal", 0x008080FF},   {"white", 0xFFFFFFFF},     {"yellow", 0xFFFF00FF},  {"transparent", 0x00000000},
}};

// One entry of the stack of open tags; `Value` matters only for `Color`.
struct Style
{
    enum Kind { Bold, Italic, Color } Tag;
    GuiColor Value;
};

// A tag at `text[pos]` ("<…>"): its inside, or false when `pos` starts no tag.
bool ReadTag(std::string_view text, std::size_t pos, std::string_view& inside, std::size_t& end)
{
    // The caller must pass a `pos` inside the text.
    if (text[pos] != '<')
        return false;
    const std::size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos)
        return false;
    // Another '<' before the '>' means this one is plain text: in "a < b <b>" the first '<' is
    // rejected and the real tag is still found later. When there is no further '<', `npos` is not
    // below `close`.
    const std::size_t nextOpen = text.find('<', pos + 1);
    if (nextOpen < close)
        return false;
    inside = text.substr(pos + 1, close - pos - 1);
    end = close + 1;
    return true;
}

} // namespace

bool ParseRichTextColor(std::string_view value, GuiColor& color)
{
    // The length check keeps a lone quote from counting as a pair, where `size() - 2` would wrap
    // around.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty())
        return false;
    if (value.front() == '#') {
        const std::string_view hex = value.substr(1);
        std::uint32_t digits[8];
        // Reads at most eight digits to stay inside the array; longer values are refused by the
        // switch below.
        for (std::size_t i = 0; i < hex.size() && i < 8; ++i) {
            const int d = Hex::Digit(hex[i]);
            if (d < 0)
                return false;
            digits[i] = static_cast<std::uint32_t>(d);
        }
        std::uint32_t rgba = 0;
        switch (hex.size()) {
        case 3:
        case 4:
            for (std::size_t i = 0; i < 4; ++i) {
                // Each digit is doubled and a missing alpha counts as F: "#F80" becomes
                // 0xFF8800FF.
                const std::uint32_t d = i < hex.size() ? digits[i] : 0xF;
                rgba = (rgba << 8) | (d << 4) | d;
            }
            break;
        case 6:
        case 8:
            // Six digits are filled up with two F digits, which makes the colour opaque: "#102030"
            // becomes 0x102030FF.
            for (std::size_t i = 0; i < 8; ++i)
                rgba = (rgba << 4) | (i < hex.size() ? digits[i] : 0xF);
            break;
        default:
            return false;
        }
        color = GuiColor::FromRgba(rgba);
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (named.Name == value) {
            color = GuiColor::FromRgba(named.Rgba);
            return true;
        }
    }
    return false;
}

std::vector<RichTextSpan> ParseRichText(std::string_view text)
{
    std::vector<RichTextSpan> spans;
    std::vector<Style> open;
    std::string run;

    // Turns the buffer into a span using the styles open right now, so it has to run before the
    // stack changes.
    auto flush = [&]() {
        if (run.empty())
            return;
        RichTextSpan span;
        // Goes from the outermost to the innermost style, so the inner colour wins.
        for (const Style& style : open) {
            if (style.Tag == Style::Bold)
                span.Bold = true;
            else if (style.Tag == Style::Italic)
                span.Italic = true;
            else {
                span.HasColor = true;
                span.Color = style.Value;
            }
        }
        if (!spans.empty()) {
            RichTextSpan& last = spans.back();
            // Joins runs that end up in the same style: "a<b></b>b" gives one span "ab". Colours
            // are compared only when the spans have one.
            if (last.Bold == span.Bold && last.Italic == span.Italic && last.HasColor == span.HasColor &&
                (!span.HasColor || last.Color == span.Color)) {
                last.Text += run;
                run.clear();
                return;
            }
        }
        span.Text = std::move(run);
        // A moved-from string has unspecified content, so it is emptied explicitly.
        run.clear();
        spans.push_back(std::move(span));
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string_view inside;
        std::size_t end = 0;
        if (!ReadTag(text, pos, inside, end)) {
            run += text[pos++];
            continue;
        }
        bool taken = true;
        if (inside == "b" || inside == "i") {
            flush();
            open.push_back({inside == "b" ? Style::Bold : Style::Italic, {}});
        } else if (inside.starts_with("color=")) {
            GuiColor color;
            if (ParseRichTextColor(inside.substr(6), color)) {
                flush();
                open.push_back({Style::Color, color});
            } else {
                taken = false;
            }
        } else if (inside == "/b" || inside == "/i" || inside == "/color") {
            // Only the innermost style can be closed. In "<b><i>x</b></i>" the "</b>" stays as
            // text, "</i>" closes the italic, and bold remains open.
            const Style::Kind kind = inside == "/b" ? Style::Bold : inside == "/i" ? Style::Italic : Style::Color;
            if (!open.empty() && open.back().Tag == kind) {
                flush();
                open.pop_back();
            } else {
                taken = false;
            }
        } else {
            taken = false;
        }
        if (taken) {
            pos = end;
        } else {
            // Takes just the '<' as text and moves on by one, so the rest is scanned again as
            // ordinary characters.
            run += text[pos++];
        }
    }
    // Emits what follows the last tag; styles never closed still apply to it.
    flush();
    return spans;
}

std::string StripRichText(std::string_view text)
{
    std::string plain;
    for (const RichTextSpan& span : ParseRichText(text))
        plain += span.Text;
    return plain;
}

} // namespace Corvel
