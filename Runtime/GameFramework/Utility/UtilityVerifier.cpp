#include "GameFramework/Utility/UtilityVerifier.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Engine/Storage/Stream.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

namespace {

constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;

[[nodiscard]] bool RangeIsValid(std::size_t size, int offset, int length) noexcept
{
    return offset >= 0 && length >= 0 &&
           static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <= size;
}

} // namespace

std::uint32_t Verifier::Update(std::uint32_t value, const std::uint8_t* bytes, std::size_t length) noexcept
{
    // zlib's crc32 is the same CRC with the complement applied on entry and exit.
    if (length == 0)
        return value;
    return ~static_cast<std::uint32_t>(crc32_z(~value & 0xFFFFFFFFu, bytes, length));
}

std::int32_t Verifier::GetCrc32(std::span<const std::uint8_t> bytes)
{
    return static_cast<std::int32_t>(~Update(DefaultSeed, bytes.data(), bytes.size()));
}

std::int32_t Verifier::GetCrc32(std::span<const std::uint8_t> bytes, int offset, int length)
{
    if (!RangeIsValid(bytes.size(), offset, length))
        throw GameFrameworkException("Offset or length is invalid.");
    return static_cast<std::int32_t>(~Update(DefaultSeed, bytes.data() + offset, static_cast<std::size_t>(length)));
}

std::int32_t Verifier::GetCrc32(::Corvel::Stream* stream)
{
    if (!stream)
        throw GameFrameworkException("Stream is invalid.");
    // The running value and the buffer belong to this call: a stream error leaves nothing behind.
    std::uint8_t buffer[CachedBytesLength];
    std::uint32_t value = DefaultSeed;
    try {
        for (;;) {
            const std::size_t n = stream->Read(buffer);
            if (n == 0)
                break;
            value = Update(value, buffer, n);
        }
    } catch (...) {
        std::memset(buffer, 0, sizeof buffer);
        throw;
    }
    std::memset(buffer, 0, sizeof buffer);
    return static_cast<std::int32_t>(~value);
}

std::int32_t Verifier::GetCrc32(::Corvel::Stream* stream, std::span<const std::uint8_t> code, int length)
{
    if (!stream)
        throw GameFrameworkException("Stream is invalid.");
    if (code.empty())
        throw GameFrameworkException("Code length is invalid.");
    // Bytes still to combine: the stream's total length when that is smaller than `length` or when
    // `length` is negative.
    const std::int64_t total = stream->Length();
    std::int64_t remaining = (length < 0 || total < length) ? total : length;
    std::size_t codeIndex = 0;
    std::uint8_t buffer[CachedBytesLength];
    std::uint32_t value = DefaultSeed;
    try {
        for (;;) {
            const std::size_t n = stream->Read(buffer);
            if (n == 0)
                break;
            if (remaining > 0) {
                const std::size_t combine =
                    static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(n)));
                for (std::size_t i = 0; i < combine; ++i) {
                    buffer[i] ^= code[codeIndex];
                    codeIndex = (codeIndex + 1) % code.size();
                }
            }
            remaining -= static_cast<std::int64_t>(n);
            value = Update(value, buffer, n);
        }
    } catch (...) {
        std::memset(buffer, 0, sizeof buffer);
        throw;
    }
    std::memset(buffer, 0, sizeof buffer);
    return static_cast<std::int32_t>(~value);
}

std::vector<std::uint8_t> Verifier::GetCrc32Bytes(std::int32_t crc32)
{
    std::vector<std::uint8_t> result(4);
    GetCrc32Bytes(crc32, result, 0);
    return result;
}

void Verifier::GetCrc32Bytes(std::int32_t crc32, std::span<std::uint8_t> bytes)
{
    GetCrc32Bytes(crc32, bytes, 0);
}

void Verifier::GetCrc32Bytes(std::int32_t crc32, std::span<std::uint8_t> bytes, int offset)
{
    if (bytes.data() == nullptr && bytes.empty())
        throw GameFrameworkException("Result is invalid.");
    if (!RangeIsValid(bytes.size(), offset, 4))
        throw GameFrameworkException("Offset or length is invalid.");
    const auto value = static_cast<std::uint32_t>(crc32);
    bytes[offset] = static_cast<std::uint8_t>(value >> 24);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 16);
    bytes[offset + 2] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 3] = static_cast<std::uint8_t>(value);
}

} // namespace QEL::Utility
