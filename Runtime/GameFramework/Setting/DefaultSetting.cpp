/*
 * Keeps settings in a table from name to optional text and converts on access: setters format,
 * getters parse, so a value set as one type can be read as another if its text fits. A default
 * replaces only a missing name; text that does not parse throws. Serialize writes the count, then
 * each name and value with a length prefix, and Deserialize rebuilds the table from that.
 * Utf16OrdinalLess compares UTF-8 texts by the UTF-16 units that NextUnit decodes on the fly.
 */
#include "GameFramework/Setting/DefaultSetting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/Stream.h"
#include "GameFramework/DataStruct/BinaryExtension.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL {

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kEndOfStream = "Unable to read beyond the end of the stream.";

// The next UTF-16 code unit of `s` from `pos`; `pending` carries the low half of a surrogate pair.
// A byte that starts no well-formed UTF-8 sequence gives 0x10000 + its value and is consumed alone.
std::uint32_t NextUnit(std::string_view s, std::size_t& pos, std::uint32_t& pending) noexcept
{
    // The low half is delivered before the text is touched, since the position may already be at
    // the end. With nothing pending, the caller must ensure that a byte is left.
    if (pending != 0) {
        const std::uint32_t unit = pending;
        pending = 0;
        return unit;
    }
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint8_t low = 0x80, high = 0xBF; // allowed range of the second byte
    // C0 and C1 could only start overlong forms and F5 upward lies beyond U+10FFFF, so these, like
    // stray continuation bytes, leave the length at 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0Fu;
        // The narrowed second byte rejects overlong forms after E0 and F0, surrogates after ED and
        // values above U+10FFFF after F4.
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F; // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07u;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    }
    // Also catches a sequence cut off by the end of the text. The result lies above every real
    // unit, so a bad byte sorts after well-formed text: FF gives 0x100FF.
    if (length == 0 || s.size() - pos < length) {
        ++pos;
        return 0x10000u + b0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) {
            // Only the lead byte is consumed; the bytes after it are decoded afresh on the next
            // calls.
            ++pos;
            return 0x10000u + b0;
        }
        cp = (cp << 6) | (b & 0x3Fu);
    }
    pos += length;
    // Splits a code point outside the basic plane into a surrogate pair: U+1F600 leaves 0xF600,
    // which gives 0xD83D now and 0xDE00 as pending.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        pending = 0xDC00u + (cp & 0x3FFu);
        return 0xD800u + (cp >> 10);
    }
    return cp;
}

constexpr bool IsWhite(char c) noexcept
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    // Non-ASCII spaces are not trimmed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trim(std::string_view s) noexcept
{
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

constexpr bool IsDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale.
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Decimal exponent of the leading non-zero digit of a checked number text ("0.05e3" -> 1, "120" -> 2);
// only its sign matters, so the exponent saturates. A text without such a digit gives LONG_MIN.
long LeadingMagnitude(std::string_view number) noexcept
{
    std::size_t i = (!number.empty() && (number[0] == '-' || number[0] == '+')) ? 1 : 0;
    long magnitude = 0;
    long fractionIndex = 0;
    bool found = false, afterPoint = false;
    // Before the point, each digit after the first non-zero one raises the magnitude. After it,
    // the first non-zero digit sets minus its position: in "0.05e3" the 5 is second, giving -2,
    // and the exponent makes it 1.
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (found)
                ++magnitude;
            else if (c != '0')
                found = true;
        } else {
            ++fractionIndex;
            if (!found && c != '0') {
                found = true;
                magnitude = -fractionIndex;
            }
        }
    }
    if (!found)
        return std::numeric_limits<long>::min();
    long exponent = 0;
    if (i < number.size()) {
        ++i;
        bool negative = false;
        if (i < number.size() && (number[i] == '-' || number[i] == '+'))
            negative = number[i++] == '-';
        for (; i < number.size(); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1L << 40);
        if (negative)
            exponent = -exponent;
    }
    return magnitude + exponent;
}

void WriteString(Corvel::Stream& stream, const std::string& text)
{
    // The prefix is a 32-bit count of bytes, not characters, so the size must fit before the cast.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Corvel::ArgumentOutOfRangeException("value", "The string is too long to be written.");
    BinaryExtension::Write7BitEncodedInt32(stream, static_cast<std::int32_t>(text.size()));
    stream.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string ReadString(Corvel::Stream& stream)
{
    const std::int32_t length = BinaryExtension::Read7BitEncodedInt32(stream);
    // The 7-bit encoding can carry a negative number, which would turn into a huge size below.
    if (length < 0)
        throw Corvel::IOException("BinaryReader encountered an invalid string length of " + std::to_string(length) +
                                  " characters.");
    std::string text;
    if (stream.CanSeek()) {
        // Checked before the resize, so a damaged length cannot cause a large allocation.
        if (length > stream.Length() - stream.Position())
            throw Corvel::IOException(kEndOfStream);
        text.resize(static_cast<std::size_t>(length));
        if (stream.ReadFully(std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size())) != text.size())
            throw Corvel::IOException(kEndOfStream);
        return text;
    }
    // Unknown length: grow with the bytes that actually arrive.
    std::uint8_t chunk[4096];
    std::size_t left = static_cast<std::size_t>(length);
    while (left > 0) {
        const std::size_t want = std::min(left, sizeof(chunk));
        const std::size_t got = stream.ReadFully(std::span(chunk, want));
        text.append(reinterpret_cast<const char*>(chunk), got);
        // A short read means that the stream ended inside the string; the partial text is dropped
        // with the exception.
        if (got != want)
            throw Corvel::IOException(kEndOfStream);
        left -= got;
    }
    return text;
}

} // namespace

bool Utf16OrdinalLess::operator()(std::string_view a, std::string_view b) const noexcept
{
    // Skip the common bytes, eight at a time, then back up to just after an ASCII byte: that is a unit
    // boundary in both texts, and everything before it decodes alike.
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t same = 0;
    // Copying into integers avoids unaligned reads. Only equality is tested, so byte order does
    // not matter.
    while (same + 8 <= common) {
        std::uint64_t wordA, wordB;
        std::memcpy(&wordA, a.data() + same, 8);
        std::memcpy(&wordB, b.data() + same, 8);
        if (wordA != wordB)
            break;
        same += 8;
    }
    while (same < common && a[same] == b[same])
        ++same;
    // The first difference may lie inside a character: for C3 A9 against C3 A8 one byte is equal,
    // and decoding must restart at C3.
    std::size_t i = same;
    while (i > 0 && static_cast<std::uint8_t>(a[i - 1]) >= 0x80)
        --i;
    std::size_t j = i;
    std::uint32_t pendingA = 0, pendingB = 0;
    for (;;) {
        // A text has ended only once its pending low half has been compared too.
        const bool endA = pendingA == 0 && i >= a.size();
        const bool endB = pendingB == 0 && j >= b.size();
        // A proper prefix sorts first, and equal texts give false both ways, as a strict ordering
        // requires.
        if (endA || endB)
            return endA && !endB;
        // Unit order differs from byte order: U+1F600 starts with unit D83D and sorts before
        // U+FF5E, although its first byte F0 is greater than EF.
        const std::uint32_t unitA = NextUnit(a, i, pendingA);
        const std::uint32_t unitB = NextUnit(b, j, pendingB);
        if (unitA != unitB)
            return unitA < unitB;
    }
}

std::vector<std::string> DefaultSetting::GetAllSettingNames() const
{
    std::vector<std::string> names;
    names.reserve(m_Settings.size());
    for (const auto& entry : m_Settings)
        names.push_back(entry.first);
    return names;
}

void DefaultSetting::GetAllSettingNames(std::vector<std::string>* results) const
{
    if (!results)
        throw GameFrameworkException("Results is invalid.");
    // Earlier contents of the caller's vector are replaced, not appended to.
    results->clear();
    for (const auto& entry : m_Settings)
        results->push_back(entry.first);
}

bool DefaultSetting::HasSetting(const std::string& settingName) const
{
    return m_Settings.contains(settingName);
}

bool DefaultSetting::RemoveSetting(const std::string& settingName)
{
    return m_Settings.erase(settingName) > 0;
}

bool DefaultSetting::GetBool(const std::string& settingName) const
{
    return GetBool(settingName, false);
}

bool DefaultSetting::GetBool(const std::string& settingName, bool defaultValue) const
{
    const auto it = m_Settings.find(settingName);
    // Any non-zero integer counts as true, so "2" does as well; the word "true" is not a number
    // and throws.
    return it == m_Settings.end() ? defaultValue : ParseInt(it->second) != 0;
}

void DefaultSetting::SetBool(const std::string& settingName, bool value)
{
    m_Settings.insert_or_assign(settingName, std::string(value ? "1" : "0"));
}

int DefaultSetting::GetInt(const std::string& settingName) const
{
    return GetInt(settingName, 0);
}

int DefaultSetting::GetInt(const std::string& settingName, int defaultValue) const
{
    const auto it = m_Settings.find(settingName);
    return it == m_Settings.end() ? defaultValue : ParseInt(it->second);
}

void DefaultSetting::SetInt(const std::string& settingName, int value)
{
    m_Settings.insert_or_assign(settingName, FormatInt(value));
}

float DefaultSetting::GetFloat(const std::string& settingName) const
{
    return GetFloat(settingName, 0.0f);
}

float DefaultSetting::GetFloat(const std::string& settingName, float defaultValue) const
{
    const auto it = m_Settings.find(settingName);
    return it == m_Settings.end() ? defaultValue : ParseFloat(it->second);
}

void DefaultSetting::SetFloat(const std::string& settingName, float value)
{
    m_Settings.insert_or_assign(settingName, FormatFloat(value));
}

std::optional<std::string> DefaultSetting::GetString(const std::string& settingName) const
{
    return GetString(settingName, std::nullopt);
}

std::optional<std::string> DefaultSetting::GetString(const std::string& settingName,
                                                     const std::optional<std::string>& defaultValue) const
{
    const auto it = m_Settings.find(settingName);
    // A stored null is returned as null even when a default is given, because the name exists.
    return it == m_Settings.end() ? defaultValue : it->second;
}

void DefaultSetting::SetString(const std::string& settingName, const std::optional<std::string>& value)
{
    m_Settings.insert_or_assign(settingName, value);
}

void DefaultSetting::Serialize(Corvel::Stream& stream) const
{
    BinaryExtension::Write7BitEncodedInt32(stream, Count());
    for (const auto& [name, value] : m_Settings) {
        // A null value has no form in the stream, so it ends the write with an exception; the
        // count and the entries before it are already written.
        if (!value)
            throw Corvel::ArgumentNullException("value");
        WriteString(stream, name);
        WriteString(stream, *value);
    }
    // Closes the caller's stream, so nothing can be written after the settings.
    stream.Close();
}

void DefaultSetting::Deserialize(Corvel::Stream& stream)
{
    // The old settings go before anything is read; if reading fails, the table holds just the
    // entries read up to then. A count of 0 or less gives an empty table.
    m_Settings.clear();
    // No reservation from the count: a damaged count must not allocate, each entry reads its own bytes.
    const std::int32_t count = BinaryExtension::Read7BitEncodedInt32(stream);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name = ReadString(stream);
        std::string value = ReadString(stream);
        // Files are written in table order, so the end is the usual place; a name already there is left
        // unmoved by try_emplace.
        const std::size_t before = m_Settings.size();
        m_Settings.try_emplace(m_Settings.end(), std::move(name), std::move(value));
        // The hinted try_emplace returns only an iterator, so an unchanged size is what reveals a
        // duplicate name.
        if (m_Settings.size() == before)
            throw Corvel::ArgumentException("An item with the same key has already been added. Key: " + name);
    }
    stream.Close();
}

std::string DefaultSetting::FormatInt(int value)
{
    // The longest value, -2147483648, takes 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string DefaultSetting::FormatFloat(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // Seven significant digits do not preserve every float: 16777216 becomes "1.677722E+07" and
    // reads back as 16777220.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 7);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E';
    return text;
}

int DefaultSetting::ParseInt(const std::optional<std::string>& text)
{
    if (!text)
        throw Corvel::ArgumentNullException("s");
    const std::string_view s = Trim(*text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Catches empty or blank text and a lone sign.
    if (i == s.size())
        throw Corvel::FormatException(kBadFormat);
    std::int64_t magnitude = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i]))
            throw Corvel::FormatException(kBadFormat);
        // After an overflow the loop goes on only to check the remaining characters, so a long
        // number with a letter in it is reported as badly formatted, not as out of range.
        if (!overflow) {
            magnitude = magnitude * 10 + (s[i] - '0');
            // The limit is 2^31, not the largest int, because -2147483648 is valid. The positive
            // 2147483648 gets past this and is refused by the range test below.
            overflow = magnitude > std::int64_t{1} << 31;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (overflow || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw Corvel::FormatException("Value was either too large or too small for an Int32.");
    return static_cast<int>(value);
}

float DefaultSetting::ParseFloat(const std::optional<std::string>& text)
{
    if (!text)
        throw Corvel::ArgumentNullException("s");
    const std::string_view s = Trim(*text);
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // The words are matched after the sign is removed, so "+infinity" and "-Infinity" both work; a
    // sign before "NaN" has no effect.
    if (EqualsIgnoreCase(body, "Infinity"))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (EqualsIgnoreCase(body, "NaN"))
        return std::numeric_limits<float>::quiet_NaN();

    // [digits with "," after the first digit][.digits][e[sign]digits]; at least one mantissa digit.
    std::string number;
    number.reserve(body.size() + 1);
    // Only a minus is copied, as from_chars does not accept a leading plus.
    if (negative)
        number.push_back('-');
    std::size_t i = 0;
    bool digits = false;
    // Commas are dropped wherever they follow a digit, without checking group sizes: "1,234" and
    // "12,34" both give 1234, while ",5" is refused.
    for (; i < body.size() && (IsDigit(body[i]) || (body[i] == ',' && digits)); ++i) {
        if (body[i] != ',') {
            number.push_back(body[i]);
            digits = true;
        }
    }
    if (i < body.size() && body[i] == '.') {
        number.push_back(body[i++]);
        for (; i < body.size() && IsDigit(body[i]); ++i) {
            number.push_back(body[i]);
            digits = true;
        }
    }
    // Digits on either side of the point are enough, so ".5" and "5." pass and "." does not.
    if (!digits)
        throw Corvel::FormatException(kBadFormat);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        number.push_back(body[i++]);
        if (i < body.size() && (body[i] == '+' || body[i] == '-'))
            number.push_back(body[i++]);
        const std::size_t start = i;
        for (; i < body.size() && IsDigit(body[i]); ++i)
            number.push_back(body[i]);
        // An exponent mark needs digits: "1e" is refused here, whereas from_chars would read the 1
        // and stop.
        if (i == start)
            throw Corvel::FormatException(kBadFormat);
    }
    // Refuses whatever the pattern did not consume, such as the "f" in "1.5f" or a space inside
    // the number.
    if (i != body.size())
        throw Corvel::FormatException(kBadFormat);

    float value = 0.0f;
    const char* end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero, both with the text's sign.
        const float magnitude = LeadingMagnitude(number) >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
        return negative ? -magnitude : magnitude;
    }
    if (result.ec != std::errc() || result.ptr != end)
        throw Corvel::FormatException(kBadFormat);
    return value;
}

} // namespace QEL
