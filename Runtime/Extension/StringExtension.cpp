/*
 * Cuts a text into lines on demand; the caller's `position` is the only state kept between calls,
 * so looping until null reads the whole text.
 */
#include "Extension/StringExtension.h"

namespace QEL {

std::optional<std::string> StringExtension::ReadLine(std::string_view rawString, int& position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= rawString.size())
        return std::nullopt;
    std::size_t start = static_cast<std::size_t>(position);
    for (std::size_t i = start; i < rawString.size(); ++i) {
        const char c = rawString[i];
        if (c != '\r' && c != '\n')
            continue;
        if (i > start) {
            std::size_t next = i + 1;
            // CR LF counts as one break: for "a\r\nb" from 0 this returns "a" and leaves
            // `position` at 3, on the "b".
            if (c == '\r' && next < rawString.size() && rawString[next] == '\n')
                ++next;
            position = static_cast<int>(next);
            return std::string(rawString.substr(start, i - start));
        }
        // An empty line: step over this break and go on.
        start = i + 1;
        position = static_cast<int>(start);
    }
    if (start < rawString.size()) {
        position = static_cast<int>(rawString.size());
        return std::string(rawString.substr(start));
    }
    // Only line breaks were left, so the position goes to the end and further calls answer null at
    // once.
    position = static_cast<int>(rawString.size());
    return std::nullopt;
}

} // namespace QEL
