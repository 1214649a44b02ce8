/*
 * Turns the text of table cells into numbers, booleans, lists and vectors. The numeric parsers
 * share one path: trim the white space, take off one sign, check the first character, let
 * `std::from_chars` read the unsigned rest, insist that the text was used up, then apply range and
 * sign. The `StringConvert` members reach these parsers through the header's `StringToValue`, and
 * the list conversions cut the text with `Split` first. Bad input leaves as an exception, so no
 * partial list is ever returned.
 */
#include "Config/IO/StringConvert.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <regex>

#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Config::IO {

namespace {

constexpr const char* BadFormat = "Input string was not in a correct format.";

std::string_view Trim(std::string_view text) noexcept
{
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// The article follows the first letter, giving "an Int32" but "a UInt32" or "a Double"; `typeName`
// must not be empty.
std::string OutOfRange(const char* typeName)
{
    return std::string("Value was either too large or too small for ") + (typeName[0] == 'I' ? "an " : "a ") +
           typeName + ".";
}

// Sign stripped from the text; true when it was '-'.
bool TakeSign(std::string_view& text) noexcept
{
    // One sign at most is taken: "+-5" leaves "-5", which the callers' first-character checks then
    // reject.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        const bool negative = text[0] == '-';
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

} // namespace

namespace internal {

// The digits are read as an unsigned magnitude because the lowest value of a signed type lies one
// further from zero than the highest.
std::int64_t ParseSigned(std::string_view text, std::int64_t min, std::int64_t max, const char* typeName)
{
    std::string_view t = Trim(text);
    const bool negative = TakeSign(t);
    // Empty text has to stop here: `from_chars` would hand back an end pointer equal to the end of
    // the text, the next check would pass, and the cell would read as 0.
    if (t.empty() || t[0] < '0' || t[0] > '9')
        throw Corvel::FormatException(BadFormat);
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    // Stopping early means other characters follow the digits, so "12a" and "1.5" are format
    // errors for an integer.
    if (end != t.data() + t.size() && ec != std::errc::result_out_of_range)
        throw Corvel::FormatException(BadFormat);
    // `min + 1` is negated instead of `min`, since negating the lowest 64-bit value overflows. For
    // a min of -128 this gives 127 + 1 = 128, while the positive limit stays 127.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(-(min + 1)) + 1 : static_cast<std::uint64_t>(max);
    if (ec == std::errc::result_out_of_range || magnitude > limit)
        throw Corvel::FormatException(OutOfRange(typeName));
    // The same detour on the way back: 128 becomes -127 - 1 = -128, and no step leaves the 64-bit
    // range. Zero returns at once so that `magnitude - 1` cannot wrap.
    if (negative)
        return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
    return static_cast<std::int64_t>(magnitude);
}

std::uint64_t ParseUnsigned(std::string_view text, std::uint64_t max, const char* typeName)
{
    std::string_view t = Trim(text);
    const bool negative = TakeSign(t);
    if (t.empty() || t[0] < '0' || t[0] > '9')
        throw Corvel::FormatException(BadFormat);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (end != t.data() + t.size() && ec != std::errc::result_out_of_range)
        throw Corvel::FormatException(BadFormat);
    // A minus sign is tolerated on zero only: "-0" reads as 0, while "-1" is reported as out of
    // range, not as badly formed.
    if (ec == std::errc::result_out_of_range || value > max || (negative && value != 0))
        throw Corvel::FormatException(OutOfRange(typeName));
    return value;
}

double ParseDouble(std::string_view text)
{
    std::string_view t = Trim(text);
    // `from_chars` accepts no leading '+', so the sign is handled here and applied to the result
    // at the end.
    const bool negative = TakeSign(t);
    // Digits with an optional point (".5" and "1." included) and an optional exponent; no hex, no
    // "inf"/"nan" words.
    if (t.empty() || !((t[0] >= '0' && t[0] <= '9') || t[0] == '.'))
        throw Corvel::FormatException(BadFormat);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // Also catches a lone "." (nothing read) and "1e" (reading stops before the 'e').
    if (end != t.data() + t.size())
        throw Corvel::FormatException(BadFormat);
    if (ec == std::errc::result_out_of_range)
        throw Corvel::FormatException(OutOfRange("Double"));
    if (ec != std::errc()) {
        throw Corvel::FormatException(BadFormat);
    }
    return negative ? -value : value;
}

// Takes the same steps as `ParseDouble` with a narrower range: "1e39" is a valid double but fails
// here, with "Single" in the message.
float ParseFloat(std::string_view text)
{
    // Rounded once, from the decimal text, as the target type.
    std::string_view t = Trim(text);
    const bool negative = TakeSign(t);
    if (t.empty() || !((t[0] >= '0' && t[0] <= '9') || t[0] == '.'))
        throw Corvel::FormatException(BadFormat);
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (end != t.data() + t.size())
        throw Corvel::FormatException(BadFormat);
    if (ec == std::errc::result_out_of_range)
        throw Corvel::FormatException(OutOfRange("Single"));
    if (ec != std::errc()) {
        throw Corvel::FormatException(BadFormat);
    }
    return negative ? -value : value;
}

// Accepts the two words only, so "1" throws here although `StringToBool` takes it. The message
// quotes the text untrimmed.
bool ParseBool(std::string_view text)
{
    const std::string_view t = Trim(text);
    // Only `a` is folded to lower case, and only its ASCII letters; `b` must already be lower
    // case.
    auto equalsIgnoreCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            char c = a[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != b[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoreCase(t, "true"))
        return true;
    if (equalsIgnoreCase(t, "false"))
        return false;
    throw Corvel::FormatException("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

std::string EnumError(const char* format, const std::string& typeName, std::string_view value)
{
    return Utility::Text::Format(format, typeName, value);
}

std::string DottedTypeName(const std::type_info& type)
{
    int status = 0;
    // `__cxa_demangle` allocates its result with malloc, hence `std::free` as the deleter. If it
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    for (std::size_t at; (at = name.find("::")) != std::string::npos;)
        name.replace(at, 2, ".");
    return name;
}

} // namespace internal

std::string StringConvert::ReplaceSpecialChar(std::string_view str)
{
    std::string text(str);
    const auto replaceAll = [&text](std::string_view from, char to) {
        std::size_t at = 0;
        while ((at = text.find(from, at)) != std::string::npos) {
            text.replace(at, from.size(), 1, to);
            // Steps past the character just written, so a replacement is not scanned again in this
            // pass.
            ++at;
        }
    };
    replaceAll("\\n", '\n');
    replaceAll("\\r", '\r');
    replaceAll("\\t", '\t');
    return text;
}

// Goes through the integer parser: "2" is true, "0" and "-1" are false, and the word "true"
// throws.
bool StringConvert::StringToBool(std::string_view str)
{
    return StringToValue<std::int32_t>(str) > 0;
}

// The pieces are views into `str` and are valid only as long as its characters are. "a,,b," gives
// "a" and "b"; a piece of blanks is not empty and is kept, so a numeric list throws on it.
std::vector<std::string_view> StringConvert::Split(std::string_view str, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= str.size()) {
        std::size_t at = str.find(separator, start);
        if (at == std::string_view::npos)
            at = str.size();
        if (at > start)
            pieces.push_back(str.substr(start, at - start));
        // With no separator left, `at` is the text's size and `start` ends one past it, which
        // stops the loop.
        start = at + 1;
    }
    return pieces;
}

std::vector<std::string> StringConvert::StringToStringList(std::string_view str, char separator)
{
    std::vector<std::string> list;
    for (std::string_view piece : Split(str, separator))
        list.emplace_back(piece);
    return list;
}

std::vector<float> StringConvert::StringToParams(std::string_view str)
{
    // Compiled on the first call and reused afterwards.
    static const std::regex pattern(REGEX, std::regex::icase | std::regex::ECMAScript);
    std::vector<float> values;
    // The iterator and its matches point into this copy, so it must outlive the loop.
    const std::string text(str);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::string match = it->str();
        // Cuts off the braces: "{-2.5}" is parsed as "-2.5".
        values.push_back(StringToValue<float>(std::string_view(match).substr(1, match.size() - 2)));
    }
    return values;
}

// Empty pieces do not hold a place: "1,,2,3" gives (1, 2, 3), and "1,,3" throws. Values after the
// third are ignored but must still parse.
Corvel::Vector3 StringConvert::StringToVector3(std::string_view str, char separator)
{
    const std::vector<float> values = StringToValueList<float>(str, separator);
    if (values.size() < 3)
        throw Corvel::ArgumentOutOfRangeException("index");
    return {values[0], values[1], values[2]};
}

} // namespace QEL::Config::IO
