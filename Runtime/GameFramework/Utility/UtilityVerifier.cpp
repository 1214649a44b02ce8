/*
 * Computes CRC-32 checksums over byte arrays and streams, and splits a finished checksum into
 * bytes. The checksum forms start a running value at the seed, pass their bytes through Update and
 * complement the result once at the end. Streams arrive in pieces from ForEachChunk; the running
 * value carries over between them, so the piece sizes do not affect the checksum. The form that
 * takes a code mixes it into copies of the leading bytes before they reach Update.
 */
#include "GameFramework/Utility/UtilityVerifier.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Engine/Storage/MemoryStream.h"
#include "Engine/Storage/Stream.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL::Utility {

namespace {

constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;

// The sign tests come first because a negative int would turn into a huge unsigned number. The sum
// is taken in 64 bits, so offset 2147483647 with length 1 is rejected rather than overflowing int.
[[nodiscard]] bool RangeIsValid(std::size_t size, int offset, int length) noexcept
{
    return offset >= 0 && length >= 0 &&
           static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) <= size;
}

// Hands `consume` the stream's bytes from its position to its end, leaving the position at the end
// as reading does. A readable memory stream is hashed where it holds its bytes; other streams are read
// in large chunks.
template <class Consume>
void ForEachChunk(::Corvel::Stream& stream, Consume&& consume)
{
    if (auto* memory = dynamic_cast<::Corvel::MemoryStream*>(&stream); memory && memory->CanRead()) {
        const std::span<const std::uint8_t> bytes = memory->GetBuffer();
        const std::int64_t position = memory->Position();
        // A position at or past the end hands over nothing and stays where it is.
        if (position >= 0 && static_cast<std::uint64_t>(position) < bytes.size()) {
            const auto start = static_cast<std::size_t>(position);
            consume(bytes.data() + start, bytes.size() - start);
            memory->SetPosition(static_cast<std::int64_t>(bytes.size()));
        }
        return;
    }
    // Large reads: a file stream goes to the file on every read.
    constexpr std::size_t ReadLength = 64 * 1024;
    std::uint8_t buffer[ReadLength];
    // Largest read so far, so a short last read does not shrink the part that gets cleared: reads
    // of 65536 and then 10 bytes leave 65536.
    std::size_t used = 0;
    try {
        for (;;) {
            const std::size_t n = stream.Read(std::span<std::uint8_t>(buffer, ReadLength));
            if (n == 0)
                break;
            used = std::max(used, n);
            consume(buffer, n);
        }
    } catch (...) {
        std::memset(buffer, 0, used);
        throw;
    }
    std::memset(buffer, 0, used);
}

} // namespace

// The running value is the complement of zlib's: 0xFFFFFFFF goes in as 0, zlib's own starting
// value. An empty range returns early because its pointer may be null, and zlib answers a null
// buffer with its initial value, which would discard the progress so far.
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
    std::uint32_t value = DefaultSeed;
    ForEachChunk(*stream, [&value](const std::uint8_t* data, std::size_t n) { value = Update(value, data, n); });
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
    // Lives outside the lambda so the code keeps repeating across pieces. With a 3-byte code, a
    // first piece of 4096 bytes ends with index 1, and the next piece starts at code[1].
    std::size_t codeIndex = 0;
    std::uint32_t value = DefaultSeed;
    // The combined bytes are copies; the stream's own bytes stay as they are.
    std::uint8_t combined[CachedBytesLength];
    const auto combine = [&](const std::uint8_t* data, std::size_t n) {
        std::size_t i = 0;
        for (; i < n; ++i) {
            combined[i] = static_cast<std::uint8_t>(data[i] ^ code[codeIndex]);
            if (++codeIndex == code.size())
                codeIndex = 0;
        }
        value = Update(value, combined, n);
    };
    try {
        ForEachChunk(*stream, [&](const std::uint8_t* data, std::size_t n) {
            std::size_t done = 0;
            if (remaining > 0) {
                const auto count =
                    static_cast<std::size_t>(std::min<std::int64_t>(remaining, static_cast<std::int64_t>(n)));
                // A chunk can be far larger than `combined`, so it is split: a count of 10000 goes
                // through as 4096, 4096 and 1808.
                for (; done < count; done += std::min<std::size_t>(count - done, sizeof combined))
                    combine(data + done, std::min<std::size_t>(count - done, sizeof combined));
            }
            // Subtracts the whole chunk, so this may go negative, which leaves later chunks
            // uncombined. With 30 remaining and a chunk of 100, 30 bytes are combined, 70 are
            // hashed as they are, and -70 is left.
            remaining -= static_cast<std::int64_t>(n);
            value = Update(value, data + done, n - done);
        });
    } catch (...) {
        std::memset(combined, 0, sizeof combined);
        throw;
    }
    std::memset(combined, 0, sizeof combined);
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

// Both checks run before the first write, so a rejected call leaves the array untouched. For
// example, 0x12345678 is stored as 12 34 56 78.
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
