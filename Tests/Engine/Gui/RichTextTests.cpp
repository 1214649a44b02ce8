/*
 * Checks how markup text is split into styled spans and how it is stripped to plain text. Each
 * table row is parsed, and its spans are rendered back into one compact string, so a single
 * comparison covers text, style, colour and span boundaries. Tags the parser does not accept must
 * come through unchanged, both when parsing and when stripping.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Engine/Gui/RichText.h"

using namespace Corvel;

namespace {

// "[flags#RRGGBBAA]text" per span, joined by " + ".
std::string Describe(std::string_view text)
{
    std::string out;
    for (const RichTextSpan& span : ParseRichText(text)) {
        // The separator makes span boundaries visible: "ac" in the table can only come out if the
        // text on both sides of an empty tag pair was merged into one span.
        if (!out.empty())
            out += " + ";
        std::string style;
        if (span.Bold)
            style += 'b';
        if (span.Italic)
            style += 'i';
        if (span.HasColor) {
            char hex[16];
            // Adding 0.5 rounds to the nearest integer, since the cast alone would truncate: a
            // channel of 0.5 gives 127.5 + 0.5 = 128, printed as 80.
            auto byte = [](float v) { return static_cast<unsigned>(v * 255.0f + 0.5f); };
            std::snprintf(hex, sizeof(hex), "#%02X%02X%02X%02X", byte(span.Color.r), byte(span.Color.g),
                          byte(span.Color.b), byte(span.Color.a));
            style += hex;
        }
        if (!style.empty())
            out += "[" + style + "]";
        out += span.Text;
    }
    return out;
}

TEST(RichTextTests, SpansOfMarkup)
{
    const struct
    {
        const char* Input;
        const char* Expected;
    } cases[] = {
        {"plain", "plain"},
        {"<b>QEL DEBUGGER</b>", "[b]QEL DEBUGGER"},
        {"<color=#b23333ff><b>FPS: 60.00</b></color>", "[b#B23333FF]FPS: 60.00"},
        {"<color=yellow>a<b>b</b>c</color>", "[#FFFF00FF]a + [b#FFFF00FF]b + [#FFFF00FF]c"},
        {"<color=#ff0000>r<color=#00FF00>g</color>r</color>", "[#FF0000FF]r + [#00FF00FF]g + [#FF0000FF]r"},
        {"<i><b>x</b></i>y", "[bi]x + y"},
        {"<color=#f00>x</color><color=\"gray\">y</color>", "[#FF0000FF]x + [#808080FF]y"},
        {"<color=#FfEb04>x</color>", "[#FFEB04FF]x"},
        // Not markup: kept as text.
        {"<size=20>x</size>", "<size=20>x</size>"},
        {"<color=#12>x</color>", "<color=#12>x</color>"},
        {"<color=nocolor>x</color>", "<color=nocolor>x</color>"},
        {"<b>x</i></b>", "[b]x</i>"},
        {"</b>x", "</b>x"},
        {"a < b > c", "a < b > c"},
        {"<<b>x</b>", "< + [b]x"},
        {"<>", "<>"},
        // Unclosed spans run to the end; empty spans vanish and their neighbours join.
        {"<b>x", "[b]x"},
        {"a<b></b>c", "ac"},
        {"<color=#ffffffff>[12:00:00.000][3] line\n\nstack</color>", "[#FFFFFFFF][12:00:00.000][3] line\n\nstack"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.Input), c.Expected) << c.Input;
}

TEST(RichTextTests, StripKeepsTextThatIsNotMarkup)
{
    // The colour and bold tags go, while the size tag stays because it is not recognised markup;
    // the line breaks are kept.
    EXPECT_EQ(StripRichText("<color=#ff0000ff><b>msg</b></color>\n\n<size=3>stack"), "msg\n\n<size=3>stack");
}

} // namespace
