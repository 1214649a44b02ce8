/*
 * Offers the stream interface over bytes in memory, either a vector the stream owns and can grow
 * or a caller's buffer of fixed size. Position and length are separate: seeking past the end
 * changes nothing in the data, reads there give nothing, and the next write fills the gap with
 * zeros. Write and SetLength both extend the stream through EnsureLength, the one place that grows
 * storage and enforces the fixed capacity.
 */
#include "Engine/Storage/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Engine/Core/Exception.h"

namespace Corvel {

// The size is taken from m_Owned because bytes has been moved from by then. This needs m_Owned to
// be declared before m_Length.
MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : m_Owned(std::move(bytes)), m_Length(m_Owned.size()) {}

// The whole buffer counts as content from the start. The stream keeps only a pointer, so the
// buffer must outlive it.
MemoryStream::MemoryStream(std::span<std::uint8_t> buffer, bool writable)
    : m_Fixed(buffer.data()), m_Capacity(buffer.size()), m_Length(buffer.size()), m_Expandable(false),
      m_Writable(writable)
{
}

MemoryStream::MemoryStream(std::span<const std::uint8_t> buffer)
    // Never written through: m_Writable is false.
    : m_Fixed(const_cast<std::uint8_t*>(buffer.data())), m_Capacity(buffer.size()), m_Length(buffer.size()),
      m_Expandable(false), m_Writable(false)
{
}

void MemoryStream::CheckOpen() const
{
    if (m_Closed)
        throw InvalidOperationException("Cannot access a closed Stream.");
}

void MemoryStream::EnsureLength(std::size_t length)
{
    if (length <= m_Length)
        return;
    if (m_Expandable) {
        if (length > m_Owned.size()) {
            // Doubling keeps many small writes cheap: at capacity 100, a need for 101 bytes
            // reserves 200, while a need for 500 reserves 500.
            if (length > m_Owned.capacity())
                m_Owned.reserve(std::max(length, m_Owned.capacity() * 2));
            m_Owned.resize(length);
        }
    } else if (length > m_Capacity) {
        throw NotSupportedException("Memory stream is not expandable.");
    }
    // Bytes between the old and the new length read as zeros.
    std::memset(Data() + m_Length, 0, length - m_Length);
    m_Length = length;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer)
{
    CheckOpen();
    // The position may lie beyond the end, so this test must come before m_Length - start, which
    // would wrap around.
    if (static_cast<std::uint64_t>(m_Position) >= m_Length || buffer.empty())
        return 0;
    const std::size_t start = static_cast<std::size_t>(m_Position);
    const std::size_t n = std::min(buffer.size(), m_Length - start);
    std::memcpy(buffer.data(), Data() + start, n);
    m_Position += static_cast<std::int64_t>(n);
    return n;
}

int MemoryStream::ReadByte()
{
    CheckOpen();
    if (static_cast<std::uint64_t>(m_Position) >= m_Length)
        return -1;
    return Data()[m_Position++];
}

void MemoryStream::Write(std::span<const std::uint8_t> buffer)
{
    CheckOpen();
    if (!m_Writable)
        throw NotSupportedException("Stream does not support writing.");
    if (buffer.empty())
        return;
    const std::uint64_t start = static_cast<std::uint64_t>(m_Position);
    // Tested by subtraction first, so the sum on the next line cannot wrap.
    if (start > std::numeric_limits<std::size_t>::max() - buffer.size() ||
        start + buffer.size() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw IOException("Stream was too long.");
    const std::size_t end = static_cast<std::size_t>(start) + buffer.size();
    const auto source = reinterpret_cast<std::uintptr_t>(buffer.data());
    const auto own = reinterpret_cast<std::uintptr_t>(m_Owned.data());
    // Addresses are compared as integers because ordering pointers into unrelated buffers is
    // unspecified. The copy lies outside m_Owned, so the nested Write skips this branch and
    // recurses no further.
    if (m_Expandable && end > m_Owned.capacity() && source >= own && source < own + m_Owned.capacity()) {
        // Growing moves the buffer; a source inside it would dangle, so copy it out first.
        const std::vector<std::uint8_t> copy(buffer.begin(), buffer.end());
        Write(copy);
        return;
    }
    // Starting at 10 in a stream of length 4, this zeroes bytes 4 to 9 along with the target
    // range. It throws before m_Position changes if a fixed buffer is too small.
    EnsureLength(end);
    // memmove: the source may be this stream's own buffer.
    std::memmove(Data() + start, buffer.data(), buffer.size());
    m_Position = static_cast<std::int64_t>(end);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    std::int64_t base;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = m_Position; break;
    case SeekOrigin::End: base = static_cast<std::int64_t>(m_Length); break;
    default: throw ArgumentException("Invalid seek origin.", "origin");
    }
    // No comparison with the length: a target past the end is accepted, and only a later write
    // extends the stream.
    m_Position = SeekTarget(base, offset);
    return m_Position;
}

std::int64_t MemoryStream::Length() const
{
    CheckOpen();
    return static_cast<std::int64_t>(m_Length);
}

void MemoryStream::SetLength(std::int64_t length)
{
    CheckOpen();
    if (!m_Writable)
        throw NotSupportedException("Stream does not support writing.");
    if (length < 0 || static_cast<std::uint64_t>(length) > std::numeric_limits<std::size_t>::max())
        throw ArgumentOutOfRangeException("value", "Stream length must be non-negative and less than 2^63 - 1 - origin. (Parameter 'value')");
    const std::size_t n = static_cast<std::size_t>(length);
    if (n > m_Length) {
        EnsureLength(n);
    } else {
        // A fixed buffer keeps its bytes and capacity when shortened, so it can grow back later;
        // EnsureLength then clears what it uncovers.
        m_Length = n;
        if (m_Expandable)
            m_Owned.resize(n);
    }
    // Cutting to 4 with the position at 10 moves it to 4; growing leaves it in place.
    if (m_Position > length)
        m_Position = length;
}

std::int64_t MemoryStream::Position() const
{
    CheckOpen();
    return m_Position;
}

void MemoryStream::SetPosition(std::int64_t position)
{
    CheckOpen();
    if (position < 0)
        throw ArgumentOutOfRangeException("value", "Non-negative number required. (Parameter 'value')");
    m_Position = position;
}

// Copies from the first byte up to the length, whatever the position. There is no CheckOpen here,
// so a closed stream does not throw.
std::vector<std::uint8_t> MemoryStream::ToArray() const
{
    const std::uint8_t* data = Data();
    return std::vector<std::uint8_t>(data, data + m_Length);
}

} // namespace Corvel
