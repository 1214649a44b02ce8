#pragma once
/// Fixed-capacity little-endian reader and writer of configuration and localization tables. The byte
/// layout is an external format (tables are produced elsewhere):
///   numbers little-endian, floats IEEE 754; bool one byte (1 true, anything else reads false);
///   string: uint16 count N, then N bytes = UTF-8 text + one zero byte (text at most 32,768 bytes);
///   fixed-width string: exactly `count` bytes, zero-filled; list: int32 count, then the elements.
/// Reads are bounded by the capacity (not by `WriterIndex`); any read or write that would pass the end
/// of the array throws `Corvel::IndexOutOfRangeException` and leaves the index after the last part
/// handled in full. The array never grows.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math/Vector.h"

namespace QEL::Config::IO {

/// 2D integer vector of the table layout (x, y as int32).
struct Vector2Int
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(Vector2Int, Vector2Int) = default;
};

/// 3D integer vector of the table layout (x, y, z as int32).
struct Vector3Int
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    friend constexpr bool operator==(Vector3Int, Vector3Int) = default;
};

class ByteBuffer
{
public:
    /// Longest text, in UTF-8 bytes, that a string field holds.
    static constexpr int MaxStringLength = 32768;

    /// A zero-filled buffer of `capacity` bytes; both indices 0.
    explicit ByteBuffer(int capacity);
    /// Takes the bytes as they are; everything in them is readable (`WriterIndex` = their length).
    explicit ByteBuffer(std::vector<std::uint8_t> buffer);

    [[nodiscard]] const std::vector<std::uint8_t>& Buf() const noexcept { return m_Buf; }
    [[nodiscard]] int Capacity() const noexcept { return static_cast<int>(m_Buf.size()); }
    [[nodiscard]] int ReaderIndex() const noexcept { return m_ReaderIndex; }
    void ReaderIndex(int value) noexcept { m_ReaderIndex = value; }
    [[nodiscard]] int WriterIndex() const noexcept { return m_WriterIndex; }
    void WriterIndex(int value) noexcept { m_WriterIndex = value; }

    /// Both indices to 0; the bytes and the marks stay.
    void Clear() noexcept;
    /// Moves the unread bytes [ReaderIndex, WriterIndex) to the start; marks are not adjusted.
    void DiscardReadBytes();
    /// The indices may be set to anything; the difference wraps in 32 bits instead of overflowing.
    [[nodiscard]] int ReadableBytes() const noexcept { return WrappedDifference(m_WriterIndex, m_ReaderIndex); }
    [[nodiscard]] bool IsReadable(int size) const noexcept { return ReadableBytes() >= size; }
    [[nodiscard]] int WriteableBytes() const noexcept { return WrappedDifference(Capacity(), m_WriterIndex); }
    [[nodiscard]] bool IsWriteable(int size) const noexcept { return WriteableBytes() >= size; }
    void MarkReaderIndex() noexcept { m_MarkedReaderIndex = m_ReaderIndex; }
    void ResetReaderIndex() noexcept { m_ReaderIndex = m_MarkedReaderIndex; }
    void MarkWriterIndex() noexcept { m_MarkedWriterIndex = m_WriterIndex; }
    void ResetWriterIndex() noexcept { m_WriterIndex = m_MarkedWriterIndex; }
    /// Throws `Corvel::IndexOutOfRangeException` when ReaderIndex + len passes WriterIndex.
    void CheckReaderIndex(int len) const;
    /// Throws `Corvel::IndexOutOfRangeException` when WriterIndex + len passes the capacity.
    void CheckWriterIndex(int len) const;

    [[nodiscard]] bool ReadBool();
    [[nodiscard]] std::uint8_t ReadByte();
    [[nodiscard]] std::int8_t ReadSbyte();
    [[nodiscard]] std::int16_t ReadShort();
    [[nodiscard]] std::uint16_t ReadUShort();
    [[nodiscard]] std::int32_t ReadInt();
    [[nodiscard]] std::uint32_t ReadUInt();
    [[nodiscard]] std::int64_t ReadLong();
    [[nodiscard]] float ReadFloat();
    [[nodiscard]] double ReadDouble();
    /// The next `count` bytes; a negative count throws `Corvel::ArgumentOutOfRangeException`.
    [[nodiscard]] std::vector<std::uint8_t> ReadBytes(int count);
    /// A string field: the text before the first zero (invalid UTF-8 reads as U+FFFD).
    [[nodiscard]] std::string ReadUTF();
    /// A fixed-width field of `count` bytes: the text before the first zero.
    [[nodiscard]] std::string ReadUTF(int count);
    [[nodiscard]] Corvel::Vector2 ReadVector2();
    [[nodiscard]] Vector2Int ReadVector2Int();
    [[nodiscard]] Corvel::Vector3 ReadVector3();
    [[nodiscard]] Vector3Int ReadVector3Int();
    /// Lists: a count of 0 or less gives an empty list (its 4 bytes are consumed).
    [[nodiscard]] std::vector<std::string> ReadListUTF();
    [[nodiscard]] std::vector<float> ReadListFloat();
    [[nodiscard]] std::vector<double> ReadListDouble();
    [[nodiscard]] std::vector<std::int32_t> ReadListInt();
    [[nodiscard]] std::vector<std::int64_t> ReadListLong();
    [[nodiscard]] std::vector<Corvel::Vector2> ReadListVector2();
    [[nodiscard]] std::vector<Vector2Int> ReadListVector2Int();
    [[nodiscard]] std::vector<Vector3Int> ReadListVector3Int();

    void WriteBool(bool b);
    void WriteByte(std::uint8_t b);
    void WriteSbyte(std::int8_t b);
    void WriteShort(std::int16_t s);
    void WriteUShort(std::uint16_t us);
    void WriteInt(std::int32_t i);
    void WriteUInt(std::uint32_t i);
    void WriteLong(std::int64_t l);
    void WriteFloat(float f);
    void WriteDouble(double d);
    /// `count` bytes of `data` from `ofs`; when `ofs` or `count` is -1, the whole array. A range outside
    /// `data` throws `Corvel::ArgumentOutOfRangeException`.
    void WriteBytes(std::span<const std::uint8_t> data, int ofs = -1, int count = -1);
    /// A string field; text over 32,768 UTF-8 bytes throws `Corvel::FormatException`
    /// "String length cannot be greater then 32768 !" and writes nothing.
    void WriteUTF(std::string_view str);
    /// A fixed-width field of `count` bytes keeping at most count - 1 text bytes; count over 32,768 throws
    /// the same `Corvel::FormatException`.
    void WriteUTF(std::string_view str, int count);
    void WriteVector2(Corvel::Vector2 v);
    void WriteVector2Int(Vector2Int v);
    void WriteVector3(Corvel::Vector3 v);
    void WriteVector3Int(Vector3Int v);
    void WriteListUTF(std::span<const std::string> list);
    void WriteListFloat(std::span<const float> list);
    void WriteListDouble(std::span<const double> list);
    void WriteListInt(std::span<const std::int32_t> list);
    void WriteListLong(std::span<const std::int64_t> list);
    void WriteListVector2(std::span<const Corvel::Vector2> list);
    void WriteListVector2Int(std::span<const Vector2Int> list);

    /// Reverses dt[startIndex, startIndex + len) in place; -1 for either means the whole array.
    static void ReverseOrder(std::span<std::uint8_t> dt, int startIndex = -1, int len = -1);

private:
    static constexpr int WrappedDifference(int a, int b) noexcept
    {
        return static_cast<int>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }
    /// The next `size` readable bytes (bounded by the capacity); advances the reader index.
    const std::uint8_t* Take(int size);
    /// Room for `size` bytes at the writer index; advances the writer index.
    std::uint8_t* Put(int size);
    template <class T>
    T ReadScalar();
    template <class T>
    void WriteScalar(T value);
    template <class T, class ReadOne>
    std::vector<T> ReadList(int minElementSize, ReadOne readOne);

    std::vector<std::uint8_t> m_Buf;
    int m_ReaderIndex = 0;
    int m_WriterIndex = 0;
    int m_MarkedReaderIndex = 0;
    int m_MarkedWriterIndex = 0;
};

/// UTF-8 bytes as text with every ill-formed sequence replaced by U+FFFD.
[[nodiscard]] std::string DecodeUtf8(std::span<const std::uint8_t> bytes);

} // namespace QEL::Config::IO
