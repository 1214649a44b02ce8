#pragma once
/// CRC-32 checksums (the ZIP/GZip/zlib checksum: reflected polynomial 0xEDB88320, seed 0xFFFFFFFF,
/// final complement) of byte ranges and streams, and their big-endian byte form.

#include <cstdint>
#include <span>
#include <vector>

namespace Corvel {
class Stream;
}

namespace QEL::Utility {

class Verifier
{
public:
    /// Size of the read buffer of the stream forms.
    static constexpr int CachedBytesLength = 4096;

    /// Checksum of the whole array (0 for an empty one), as the CRC's 32 bits in a signed integer.
    [[nodiscard]] static std::int32_t GetCrc32(std::span<const std::uint8_t> bytes);
    /// Checksum of bytes[offset, offset + length); a range outside the array throws
    /// "Offset or length is invalid.".
    [[nodiscard]] static std::int32_t GetCrc32(std::span<const std::uint8_t> bytes, int offset, int length);
    /// Checksum of everything read from the stream's current position to its end.
    [[nodiscard]] static std::int32_t GetCrc32(::Corvel::Stream* stream);
    /// Checksum of the stream's data with its first `length` bytes (all when `length` is negative or
    /// beyond the stream's length) combined by exclusive or with the repeated code. The stream itself is
    /// not changed. An empty code throws "Code length is invalid.".
    [[nodiscard]] static std::int32_t GetCrc32(::Corvel::Stream* stream, std::span<const std::uint8_t> code, int length);

    /// The checksum as four bytes, most significant first.
    [[nodiscard]] static std::vector<std::uint8_t> GetCrc32Bytes(std::int32_t crc32);
    /// Writes the four bytes at offset 0 of `bytes`.
    static void GetCrc32Bytes(std::int32_t crc32, std::span<std::uint8_t> bytes);
    /// Writes the four bytes at `offset`; fewer than offset + 4 bytes throws "Offset or length is invalid.".
    static void GetCrc32Bytes(std::int32_t crc32, std::span<std::uint8_t> bytes, int offset);

    /// Continues a running (uncomplemented) CRC value over a byte range; the table-driven core, exposed
    /// for callers that hash in pieces. Start from 0xFFFFFFFF and complement the result at the end.
    [[nodiscard]] static std::uint32_t Update(std::uint32_t value, const std::uint8_t* bytes,
                                              std::size_t length) noexcept;
};

} // namespace QEL::Utility
