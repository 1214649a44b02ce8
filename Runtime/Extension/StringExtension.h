#pragma once
/// Line-by-line reading of a text.

#include <optional>
#include <string>
#include <string_view>

namespace QEL {

class StringExtension
{
public:
    /// The next non-empty line of `rawString` from `position` (CR, LF or CR LF end a line), with
    /// `position` moved past its line break; null at the end of the text or for a position outside it.
    [[nodiscard]] static std::optional<std::string> ReadLine(std::string_view rawString, int& position);
};

} // namespace QEL
