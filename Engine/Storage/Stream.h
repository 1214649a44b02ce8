#pragma once
/// A sequence of bytes that can be read, written and sought: the interface under files, memory buffers,
/// compression and bundle streams. Positions and lengths are 64-bit byte counts.
///
/// Operations a stream does not support throw `NotSupportedException`; operations on a closed stream
/// throw `InvalidOperationException`; bad arguments throw the argument exceptions; device errors throw
/// `IOException`.

#include <cstddef>
#include <cstdint>
#include <span>

namespace Corvel {

enum class SeekOrigin
{
    Begin = 0,
    Current = 1,
    End = 2,
};

class Stream
{
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    /// Whether Read works (false once closed).
    [[nodiscard]] virtual bool CanRead() const noexcept = 0;
    /// Whether Write and SetLength work (false once closed).
    [[nodiscard]] virtual bool CanWrite() const noexcept = 0;
    /// Whether Seek, Position, Length and SetLength work (false once closed).
    [[nodiscard]] virtual bool CanSeek() const noexcept = 0;

    /// Reads up to `buffer.size()` bytes at the position and advances it; returns the count read, 0 only
    /// at the end of the stream (or for an empty buffer).
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    /// Writes every byte of `buffer` at the position and advances it; the stream grows as needed.
    virtual void Write(std::span<const std::uint8_t> buffer) = 0;
    /// Moves the position by `offset` from `origin`; returns the new position. Beyond the end is allowed
    /// (reads there give nothing, a write fills the gap with zeros); before the start is an IOException.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    /// Length in bytes.
    [[nodiscard]] virtual std::int64_t Length() const = 0;
    /// Cuts or extends (with zeros) the stream; a position past the new end moves to the end.
    virtual void SetLength(std::int64_t length) = 0;
    /// The byte offset of the next read or write.
    [[nodiscard]] virtual std::int64_t Position() const = 0;
    /// Same as Seek(position, Begin); a negative position is an ArgumentOutOfRangeException.
    virtual void SetPosition(std::int64_t position);
    /// Hands buffered data to the device.
    virtual void Flush() = 0;
    /// Releases the device; later operations throw. Closing twice is fine.
    virtual void Close() = 0;

    /// Reads `count` bytes into `buffer` from `offset`; the range must lie inside the buffer.
    std::size_t Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count);
    /// Writes `count` bytes of `buffer` from `offset`; the range must lie inside the buffer.
    void Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count);
    /// The next byte (0–255), or -1 at the end of the stream.
    [[nodiscard]] virtual int ReadByte();
    /// Writes one byte.
    virtual void WriteByte(std::uint8_t value);
    /// Reads until `buffer` is full or the stream ends; returns the count read.
    std::size_t ReadFully(std::span<std::uint8_t> buffer);
    /// Copies the rest of this stream to `destination`; returns the count copied.
    std::int64_t CopyTo(Stream& destination, std::size_t bufferSize = 81920);

protected:
    /// Checks a (buffer, offset, count) triple, as the offset forms require.
    static void CheckRange(std::size_t bufferSize, std::size_t offset, std::size_t count);
    /// base + offset, or an IOException/ArgumentOutOfRangeException when it leaves [0, INT64_MAX].
    static std::int64_t SeekTarget(std::int64_t base, std::int64_t offset);
};

} // namespace Corvel
