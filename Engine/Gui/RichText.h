#pragma once
/// Rich text of GUI labels: "<b>", "<i>" and "<color=…>" spans, nested. A colour is "#RRGGBB",
/// "#RRGGBBAA", "#RGB", "#RGBA" (hex digits in either case) or a name ("red", "yellow", "gray", …),
/// optionally in double quotes. Anything else that looks like a tag is kept as text: unknown tags,
/// colours that do not parse and closing tags that do not close the innermost open span.

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Gui/GuiTypes.h"

namespace Corvel {

/// One run of text in one style. Line breaks stay inside the text.
struct RichTextSpan
{
    std::string Text;
    bool Bold = false;
    bool Italic = false;
    bool HasColor = false;
    GuiColor Color;

    friend bool operator==(const RichTextSpan&, const RichTextSpan&) = default;
};

/// Splits `text` into styled runs; neighbouring runs of the same style are joined, empty runs dropped.
[[nodiscard]] std::vector<RichTextSpan> ParseRichText(std::string_view text);
/// The text without its markup.
[[nodiscard]] std::string StripRichText(std::string_view text);
/// A colour value of a "<color=…>" tag; false when it is not one.
[[nodiscard]] bool ParseRichTextColor(std::string_view value, GuiColor& color);

} // namespace Corvel
