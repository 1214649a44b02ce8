#pragma once
/// Hexadecimal text of bytes, text decoding and little-endian writes into byte arrays.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace QEL {

class ByteHelper
{
public:
    /// Two upper-case hexadecimal digits.
    [[nodiscard]] static std::string ToHex(std::uint8_t b);
    /// Two upper-case digits per byte, without separator.
    [[nodiscard]] static std::string ToHex(std::span<const std::uint8_t> bytes);
    /// Each byte in the numeric format `format` ("X2", "x2", "D3", "X", ...), concatenated. Other
    /// formats throw `FormatException`.
    [[nodiscard]] static std::string ToHex(std::span<const std::uint8_t> bytes, std::string_view format);
    /// Two upper-case digits for each of `count` bytes from `offset`; a range outside the array throws
    /// `IndexOutOfRangeException`.
    [[nodiscard]] static std::string ToHex(std::span<const std::uint8_t> bytes, int offset, int count);

    /// The bytes decoded with the default text encoding (UTF-8).
    [[nodiscard]] static std::string ToStr(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::string ToStr(std::span<const std::uint8_t> bytes, int index, int count);
    [[nodiscard]] static std::string Utf8ToStr(std::span<const std::uint8_t> bytes);
    [[nodiscard]] static std::string Utf8ToStr(std::span<const std::uint8_t> bytes, int index, int count);

    // Little-endian writes from `offset`. When the array is too short the bytes that fit are written,
    // then `IndexOutOfRangeException` is thrown.
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint32_t num);
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::int32_t num);
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint8_t num);
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::int16_t num);
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::uint16_t num);
    static void WriteTo(std::span<std::uint8_t> bytes, int offset, std::int64_t num);
};

} // namespace QEL
