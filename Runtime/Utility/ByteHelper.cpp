/*
 * Turns bytes into hexadecimal or decimal text, decodes them as UTF-8 and stores integers low byte
 * first. It keeps no state; callers own the buffers. Bounds are enforced in two ways: the decoding
 * overloads have `Range` check the whole window before any byte is used, while `Write` and the
 * offset form of `ToHex` check each byte as they reach it. The exception type differs accordingly,
 * which matters to callers that catch one of them.
 */
#include "Utility/ByteHelper.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityConverter.h"

namespace QEL {

namespace {

constexpr char Upper[] = "0123456789ABCDEF";
constexpr char Lower[] = "0123456789abcdef";

[[noreturn]] void OutOfBounds()
{
    throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
}

void AppendHex(std::string& s, std::uint8_t b)
{
    s += Upper[b >> 4];
    s += Upper[b & 0xF];
}

// Validates a window and returns a view into the caller's buffer, without copying. Comparing count
// with size − index, once index is known to be within size, avoids overflow in index + count. With
// 10 bytes, index 8 and count 3 throws because only 2 remain; index 10 with count 0 gives an empty
// view.
std::span<const std::uint8_t> Range(std::span<const std::uint8_t> bytes, int index, int count)
{
    if (index < 0)
        throw Corvel::ArgumentOutOfRangeException("index", "Non-negative number required.");
    if (count < 0)
        throw Corvel::ArgumentOutOfRangeException("count", "Non-negative number required.");
    if (static_cast<std::size_t>(index) > bytes.size() ||
        bytes.size() - static_cast<std::size_t>(index) < static_cast<std::size_t>(count))
        throw Corvel::ArgumentOutOfRangeException("bytes", "Index and count must refer to a location within the buffer.");
    return bytes.subspan(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
}

void Write(std::span<std::uint8_t> bytes, int offset, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        // Widened to 64 bits so that an offset near the int maximum cannot overflow. A negative
        // offset fails on the first byte, before anything is written.
        std::int64_t at = static_cast<std::int64_t>(offset) + i;
        if (at < 0 || static_cast<std::uint64_t>(at) >= bytes.size())
            OutOfBounds();
        // Shifting by 8 × i emits the lowest byte first: 0x01020304 at offset 2 puts 04, 03, 02,
        // 01 in bytes 2 to 5.
        bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::string ByteHelper::ToHex(std::uint8_t b)
{
    std::string s;
    AppendHex(s, b);
    return s;
}

std::string ByteHelper::ToHex(std::span<const std::uint8_t> bytes)
{
    std::string s;
    s.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes)
        AppendHex(s, b);
    return s;
}

std::string ByteHelper::ToHex(std::span<const std::uint8_t> bytes, std::string_view format)
{
    // The integer forms of the standard numeric formats: X/x (hexadecimal) and D/d (decimal), each with
    // an optional minimum digit count.
    if (format.empty() || format.size() > 3)
        throw Corvel::FormatException("Format specifier was invalid.");
    char kind = format[0];
    int digits = 0;
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9')
            throw Corvel::FormatException("Format specifier was invalid.");
        digits = digits * 10 + (c - '0');
    }
    bool hex = kind == 'X' || kind == 'x';
    if (!hex && kind != 'D' && kind != 'd')
        throw Corvel::FormatException("Format specifier was invalid.");
    const char* alphabet = kind == 'x' ? Lower : Upper;
    std::string s;
    for (std::uint8_t b : bytes) {
        std::string digitsText;
        if (hex) {
            // Produces the shortest form, a single digit below 16; the padding step supplies
            // leading zeros. Byte 10 is "A" under "X" and "0A" under "X2".
            digitsText = b >= 16 ? std::string{alphabet[b >> 4], alphabet[b & 0xF]} : std::string{alphabet[b]};
        } else {
            digitsText = std::to_string(b);
        }
        // The count is a minimum and never truncates: under "D2", 7 becomes "07" but 200 stays
        // "200".
        if (static_cast<int>(digitsText.size()) < digits)
            s.append(static_cast<std::size_t>(digits) - digitsText.size(), '0');
        s += digitsText;
    }
    return s;
}

std::string ByteHelper::ToHex(std::span<const std::uint8_t> bytes, int offset, int count)
{
    std::string s;
    // A count of zero or less skips the loop, so the result is empty and offset is not checked.
    for (int i = 0; i < count; ++i) {
        std::int64_t at = static_cast<std::int64_t>(offset) + i;
        if (at < 0 || static_cast<std::uint64_t>(at) >= bytes.size())
            OutOfBounds();
        AppendHex(s, bytes[static_cast<std::size_t>(at)]);
    }
    return s;
}

std::string ByteHelper::ToStr(std::span<const std::uint8_t> bytes)
{
    return Utility::Encoding::UTF8()->GetString(bytes);
}

std::string ByteHelper::ToStr(std::span<const std::uint8_t> bytes, int index, int count)
{
    return Utility::Encoding::UTF8()->GetString(Range(bytes, index, count));
}

std::string ByteHelper::Utf8ToStr(std::span<const std::uint8_t> bytes)
{
    return Utility::Encoding::UTF8()->GetString(bytes);
}

std::string ByteHelper::Utf8ToStr(std::span<const std::uint8_t> bytes, int index, int count)
{
    return Utility::Encoding::UTF8()->GetString(Range(bytes, index, count));
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint32_t num)
{
    Write(bytes, offset, num, 4);
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::int32_t num)
{
    // Going through the unsigned type of the same width keeps the two's complement bits: −2 is
    // stored as FE FF FF FF.
    Write(bytes, offset, static_cast<std::uint32_t>(num), 4);
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint8_t num)
{
    Write(bytes, offset, num, 1);
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::int16_t num)
{
    Write(bytes, offset, static_cast<std::uint16_t>(num), 2);
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint16_t num)
{
    Write(bytes, offset, num, 2);
}

void ByteHelper::WriteTo(std::span<std::uint8_t> bytes, int offset, std::int64_t num)
{
    Write(bytes, offset, static_cast<std::uint64_t>(num), 8);
}

} // namespace QEL
