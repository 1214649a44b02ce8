#pragma once
/// 7-bit variable-length integers and short scrambled strings on streams.
///
/// 7-bit integer: the value's bits in groups of seven, least significant first, one group a byte, bit 7
/// set on every byte but the last. 32-bit values take 1 to 5 bytes, 64-bit values 1 to 10; negative
/// values are written as their unsigned bit pattern (always the maximum length). 0 -> 00, 127 -> 7F,
/// 128 -> 80 01, 300 -> AC 02, -1 (32-bit) -> FF FF FF FF 0F.
///
/// Scrambled string: one length byte n (0 = no text), then n UTF-8 bytes each combined by exclusive or
/// with the caller's repeating code. This is obfuscation, not encryption: anyone with the data can undo
/// it. Never use it to protect secrets.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvel {
class Stream;
}

namespace QEL {

class BinaryExtension
{
public:
    /// Reading fails with `GameFrameworkException` "7 bit encoded int is invalid." when a sixth (32-bit)
    /// or eleventh (64-bit) byte would be needed, and with `Corvel::IOException` at the end of the stream.
    [[nodiscard]] static std::int32_t Read7BitEncodedInt32(Corvel::Stream& reader);
    static void Write7BitEncodedInt32(Corvel::Stream& writer, std::int32_t value);
    [[nodiscard]] static std::uint32_t Read7BitEncodedUInt32(Corvel::Stream& reader);
    static void Write7BitEncodedUInt32(Corvel::Stream& writer, std::uint32_t value);
    [[nodiscard]] static std::int64_t Read7BitEncodedInt64(Corvel::Stream& reader);
    static void Write7BitEncodedInt64(Corvel::Stream& writer, std::int64_t value);
    [[nodiscard]] static std::uint64_t Read7BitEncodedUInt64(Corvel::Stream& reader);
    static void Write7BitEncodedUInt64(Corvel::Stream& writer, std::uint64_t value);

    /// Writes a scrambled string; no text (or "") is the single byte 0. More than 255 UTF-8 bytes fails
    /// with "String '{0}' is too long.", an empty code with "Code length is invalid.".
    static void WriteEncryptedString(Corvel::Stream& writer, const std::optional<std::string>& value,
                                     std::span<const std::uint8_t> encryptBytes);
    /// Reads a scrambled string; the length byte 0 gives no text. A stream that ends inside the string
    /// fails with `Corvel::IOException`.
    [[nodiscard]] static std::optional<std::string> ReadEncryptedString(Corvel::Stream& reader,
                                                                        std::span<const std::uint8_t> encryptBytes);
};

} // namespace QEL
