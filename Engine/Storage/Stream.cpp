/*
 * Builds the offset, single-byte and bulk operations on the virtual Read, Write and Seek of the
 * concrete stream, and gives implementers common checks for ranges and seek targets.
 */
#include "Engine/Storage/Stream.h"

#include <vector>

#include "Engine/Core/Exception.h"

namespace Corvel {

void Stream::SetPosition(std::int64_t position)
{
    // Tested before Seek, which reports a target before the start as an IOException and not as a
    // bad argument.
    if (position < 0)
        throw ArgumentOutOfRangeException("value", "Non-negative number required. (Parameter 'value')");
    Seek(position, SeekOrigin::Begin);
}

void Stream::CheckRange(std::size_t bufferSize, std::size_t offset, std::size_t count)
{
    // Subtracting after the first test cannot wrap, whereas offset + count could. With size 10 and
    // offset 4, a count of 7 exceeds the 6 left and throws; offset 10 with count 0 passes.
    if (offset > bufferSize || count > bufferSize - offset)
        throw ArgumentException("Offset and length were out of bounds for the array or count is greater than the "
                                "number of elements from index to the end of the source collection.");
}

std::int64_t Stream::SeekTarget(std::int64_t base, std::int64_t offset)
{
    std::int64_t target;
    if (__builtin_add_overflow(base, offset, &target))
        throw ArgumentOutOfRangeException("offset", "The seek offset is out of range. (Parameter 'offset')");
    // Base 10 with offset -12 gives -2 and lands here; only a sum that does not fit 64 bits is
    // reported as a bad argument.
    if (target < 0)
        throw IOException("An attempt was made to move the position before the beginning of the stream.");
    return target;
}

std::size_t Stream::Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count)
{
    CheckRange(buffer.size(), offset, count);
    return Read(buffer.subspan(offset, count));
}

void Stream::Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count)
{
    CheckRange(buffer.size(), offset, count);
    Write(buffer.subspan(offset, count));
}

int Stream::ReadByte()
{
    std::uint8_t byte = 0;
    // The byte widens to an int, so 0xFF returns 255 and stays distinct from -1.
    return Read(std::span(&byte, 1)) == 1 ? byte : -1;
}

void Stream::WriteByte(std::uint8_t value) { Write(std::span<const std::uint8_t>(&value, 1)); }

std::size_t Stream::ReadFully(std::span<std::uint8_t> buffer)
{
    std::size_t total = 0;
    while (total < buffer.size()) {
        // A short read is not the end. The remaining span is never empty here, so only 0 means
        // that the stream has ended.
        std::size_t n = Read(buffer.subspan(total));
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

std::int64_t Stream::CopyTo(Stream& destination, std::size_t bufferSize)
{
    if (bufferSize == 0)
        throw ArgumentOutOfRangeException("bufferSize", "Positive number required. (Parameter 'bufferSize')");
    std::vector<std::uint8_t> buffer(bufferSize);
    std::int64_t total = 0;
    for (std::size_t n; (n = Read(buffer)) > 0;) {
        // Only the n bytes just read are passed on, since the rest of the buffer may hold bytes of
        // an earlier round.
        destination.Write(std::span<const std::uint8_t>(buffer.data(), n));
        total += static_cast<std::int64_t>(n);
    }
    return total;
}

} // namespace Corvel
