/*
 * Serialises scalars, strings, vectors and lists as little-endian bytes in a buffer with separate
 * read and write positions. Reads go through `Take` and writes through `Put`, which check the
 * bounds, advance the position and hand out a raw pointer. The methods here do not grow the
 * storage, so a write beyond the capacity throws. The format carries no type tags: data must be
 * read with the same sequence of types it was written with. Strings and lists carry a length or
 * count in front, except for fixed-width strings, whose size both sides must know.
 */
#include "Config/IO/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Engine/Core/Exception.h"

namespace QEL::Config::IO {

namespace {

constexpr const char* StringTooLong = "String length cannot be greater then 32768 !";

// Copies bytes instead of casting the pointer, because values lie at arbitrary offsets and a cast
// could read unaligned memory. The bytes 01 02 give the 16-bit value 513 on either kind of
// machine.
template <class T>
T LoadLittleEndian(const std::uint8_t* p) noexcept
{
    T value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, p, sizeof(T));
    } else {
        std::uint8_t reversed[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i)
            reversed[i] = p[sizeof(T) - 1 - i];
        std::memcpy(&value, reversed, sizeof(T));
    }
    return value;
}

template <class T>
void StoreLittleEndian(std::uint8_t* p, T value) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &value, sizeof(T));
    } else {
        std::uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (std::size_t i = 0; i < sizeof(T); ++i)
            p[i] = bytes[sizeof(T) - 1 - i];
    }
}

// Length of the well-formed UTF-8 sequence at p[0..n), or 0 when it is ill-formed. `consumed` gets the
// length of the maximal ill-formed prefix, each of which becomes one U+FFFD.
std::size_t Utf8Sequence(const std::uint8_t* p, std::size_t n, std::size_t& consumed) noexcept
{
    const std::uint8_t b0 = p[0];
    std::size_t need;
    // Limits for the second byte, narrowed below for four lead bytes. E0 and F0 raise the lower
    // limit to reject overlong forms, ED lowers the upper one to exclude surrogates, and F4 lowers
    // it to stop at U+10FFFF. Later bytes use the full 80 to BF range.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 < 0x80) {
        consumed = 1;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so one byte is
        // skipped.
        consumed = 1;
        return 0;
    }
    std::size_t i = 1;
    for (; i < need; ++i) {
        if (i >= n)
            break;
        const std::uint8_t b = p[i];
        const std::uint8_t l = i == 1 ? lo : 0x80;
        const std::uint8_t h = i == 1 ? hi : 0xBF;
        if (b < l || b > h)
            break;
    }
    // At least 1 here, which guarantees that `DecodeUtf8` moves on. For E2 82 41 the loop stops at
    // the third byte with `i` at 2: those two bytes become one U+FFFD and decoding resumes at "A".
    consumed = i;
    return i == need ? need : 0;
}

} // namespace

std::string DecodeUtf8(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // A first guess only: one bad byte turns into a three-byte U+FFFD, so the text can outgrow its
    // input.
    text.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t len = Utf8Sequence(bytes.data() + pos, bytes.size() - pos, consumed);
        if (len > 0)
            text.append(reinterpret_cast<const char*>(bytes.data() + pos), len);
        else
            text.append("\xEF\xBF\xBD");
        pos += consumed;
    }
    return text;
}

ByteBuffer::ByteBuffer(int capacity)
{
    if (capacity < 0)
        throw Corvel::ArgumentOutOfRangeException("capacity");
    // The bytes start as zero and both positions at the front; the capacity given here is the room
    // that writes have.
    m_Buf.assign(static_cast<std::size_t>(capacity), 0);
}

ByteBuffer::ByteBuffer(std::vector<std::uint8_t> buffer) : m_Buf(std::move(buffer))
{
    if (m_Buf.size() > static_cast<std::size_t>(INT32_MAX))
        throw Corvel::ArgumentOutOfRangeException("buffer");
    // The adopted bytes count as written and are ready to read. The buffer is then full, so a
    // write fails until the write position is moved back, for example by `Clear`.
    m_WriterIndex = static_cast<int>(m_Buf.size());
}

void ByteBuffer::Clear() noexcept
{
    // Only the positions are reset; the old bytes and the capacity stay.
    m_ReaderIndex = 0;
    m_WriterIndex = 0;
}

void ByteBuffer::DiscardReadBytes()
{
    if (m_ReaderIndex == 0)
        return;
    if (m_ReaderIndex < 0 || m_ReaderIndex > m_WriterIndex || m_WriterIndex > Capacity())
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
    // Source and target may overlap, hence `memmove`. With reader 4 and writer 10, six bytes move
    // to the front, the writer becomes 6 and the reader 0. The writer must be adjusted before the
    // reader is reset, as it needs the old value.
    std::memmove(m_Buf.data(), m_Buf.data() + m_ReaderIndex, static_cast<std::size_t>(m_WriterIndex - m_ReaderIndex));
    m_WriterIndex -= m_ReaderIndex;
    m_ReaderIndex = 0;
}

void ByteBuffer::CheckReaderIndex(int len) const
{
    // Measures against the written bytes and moves nothing, whereas `Take` measures against the
    // capacity. The 64-bit sum keeps a large `len` from overflowing.
    if (static_cast<std::int64_t>(m_ReaderIndex) + len > m_WriterIndex)
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
}

void ByteBuffer::CheckWriterIndex(int len) const
{
    if (static_cast<std::int64_t>(m_WriterIndex) + len > Capacity())
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
}

const std::uint8_t* ByteBuffer::Take(int size)
{
    // The check precedes the move, so a failed read leaves the position where it was. The limit is
    // the capacity, not the write position; use `CheckReaderIndex` to test against what has been
    // written.
    if (m_ReaderIndex < 0 || size < 0 || static_cast<std::int64_t>(m_ReaderIndex) + size > Capacity())
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
    const std::uint8_t* p = m_Buf.data() + m_ReaderIndex;
    m_ReaderIndex += size;
    return p;
}

// The writing counterpart of `Take`: it reserves `size` bytes and returns their start, and on
// failure the write position is unchanged.
std::uint8_t* ByteBuffer::Put(int size)
{
    if (m_WriterIndex < 0 || size < 0 || static_cast<std::int64_t>(m_WriterIndex) + size > Capacity())
        throw Corvel::IndexOutOfRangeException("Index was outside the bounds of the array.");
    std::uint8_t* p = m_Buf.data() + m_WriterIndex;
    m_WriterIndex += size;
    return p;
}

template <class T>
T ByteBuffer::ReadScalar()
{
    return LoadLittleEndian<T>(Take(sizeof(T)));
}

// Callers mostly let `T` follow from the argument, so the parameter type of a public write method
// fixes how many bytes it stores.
template <class T>
void ByteBuffer::WriteScalar(T value)
{
    StoreLittleEndian<T>(Put(sizeof(T)), value);
}

template <class T, class ReadOne>
std::vector<T> ByteBuffer::ReadList(int minElementSize, ReadOne readOne)
{
    const std::int32_t count = ReadInt();
    std::vector<T> list;
    // Zero and negative counts both give an empty list, with just the four count bytes consumed.
    if (count <= 0)
        return list;
    // The count comes from the data: reserve only what the remaining bytes could hold.
    const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(Capacity()) - m_ReaderIndex);
    // With 12 bytes left, a claimed count of 1,000,000 and 4-byte elements, room for 3 is
    // reserved. The fourth read then throws in `Take`, before a huge allocation could happen.
    list.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, left / minElementSize)));
    for (std::int32_t i = 0; i < count; ++i)
        list.push_back(readOne());
    return list;
}

bool ByteBuffer::ReadBool()
{
    // Only the byte 1 means true; 2 or 255 read as false.
    return ReadScalar<std::uint8_t>() == 1;
}
std::uint8_t ByteBuffer::ReadByte()
{
    return ReadScalar<std::uint8_t>();
}
std::int8_t ByteBuffer::ReadSbyte()
{
    return ReadScalar<std::int8_t>();
}
std::int16_t ByteBuffer::ReadShort()
{
    return ReadScalar<std::int16_t>();
}
std::uint16_t ByteBuffer::ReadUShort()
{
    return ReadScalar<std::uint16_t>();
}
std::int32_t ByteBuffer::ReadInt()
{
    return ReadScalar<std::int32_t>();
}
std::uint32_t ByteBuffer::ReadUInt()
{
    return ReadScalar<std::uint32_t>();
}
std::int64_t ByteBuffer::ReadLong()
{
    return ReadScalar<std::int64_t>();
}
float ByteBuffer::ReadFloat()
{
    return ReadScalar<float>();
}
double ByteBuffer::ReadDouble()
{
    return ReadScalar<double>();
}

std::vector<std::uint8_t> ByteBuffer::ReadBytes(int count)
{
    // Tested here so that a negative count is reported as a bad argument and not as an index error
    // from `Take`.
    if (count < 0)
        throw Corvel::ArgumentOutOfRangeException("count");
    const std::uint8_t* p = Take(count);
    return std::vector<std::uint8_t>(p, p + count);
}

std::string ByteBuffer::ReadUTF()
{
    // The prefix is unsigned 16-bit and includes the terminating zero that `WriteUTF` adds.
    const int count = ReadUShort();
    return ReadUTF(count);
}

std::string ByteBuffer::ReadUTF(int count)
{
    if (count < 0)
        throw Corvel::ArgumentOutOfRangeException("count");
    const std::uint8_t* p = Take(count);
    // The text ends at the first zero, but the position has already passed the whole field: "abc"
    // in a field of 8 returns three characters and consumes 8 bytes.
    const std::uint8_t* end = std::find(p, p + count, std::uint8_t{0});
    return DecodeUtf8({p, static_cast<std::size_t>(end - p)});
}

Corvel::Vector2 ByteBuffer::ReadVector2()
{
    // One `Take` for the whole vector, so a short buffer throws before part of it is consumed. The
    // other vector reads do the same.
    const std::uint8_t* p = Take(8);
    return {LoadLittleEndian<float>(p), LoadLittleEndian<float>(p + 4)};
}

Vector2Int ByteBuffer::ReadVector2Int()
{
    const std::uint8_t* p = Take(8);
    return {LoadLittleEndian<std::int32_t>(p), LoadLittleEndian<std::int32_t>(p + 4)};
}

Corvel::Vector3 ByteBuffer::ReadVector3()
{
    const std::uint8_t* p = Take(12);
    return {LoadLittleEndian<float>(p), LoadLittleEndian<float>(p + 4), LoadLittleEndian<float>(p + 8)};
}

Vector3Int ByteBuffer::ReadVector3Int()
{
    const std::uint8_t* p = Take(12);
    return {LoadLittleEndian<std::int32_t>(p), LoadLittleEndian<std::int32_t>(p + 4),
            LoadLittleEndian<std::int32_t>(p + 8)};
}

std::vector<std::string> ByteBuffer::ReadListUTF()
{
    // The smallest string entry is its 2-byte length prefix, so 2 is the lower bound used for
    // reserving.
    return ReadList<std::string>(2, [this] { return ReadUTF(); });
}
std::vector<float> ByteBuffer::ReadListFloat()
{
    return ReadList<float>(4, [this] { return ReadFloat(); });
}
std::vector<double> ByteBuffer::ReadListDouble()
{
    return ReadList<double>(8, [this] { return ReadDouble(); });
}
std::vector<std::int32_t> ByteBuffer::ReadListInt()
{
    return ReadList<std::int32_t>(4, [this] { return ReadInt(); });
}
std::vector<std::int64_t> ByteBuffer::ReadListLong()
{
    return ReadList<std::int64_t>(8, [this] { return ReadLong(); });
}
std::vector<Corvel::Vector2> ByteBuffer::ReadListVector2()
{
    return ReadList<Corvel::Vector2>(8, [this] { return ReadVector2(); });
}
std::vector<Vector2Int> ByteBuffer::ReadListVector2Int()
{
    return ReadList<Vector2Int>(8, [this] { return ReadVector2Int(); });
}
std::vector<Vector3Int> ByteBuffer::ReadListVector3Int()
{
    return ReadList<Vector3Int>(12, [this] { return ReadVector3Int(); });
}

void ByteBuffer::WriteBool(bool b)
{
    // The type is spelled out because the conditional yields an `int`, which would be stored as
    // four bytes.
    WriteScalar<std::uint8_t>(b ? 1 : 0);
}
void ByteBuffer::WriteByte(std::uint8_t b)
{
    WriteScalar(b);
}
void ByteBuffer::WriteSbyte(std::int8_t b)
{
    WriteScalar(b);
}
void ByteBuffer::WriteShort(std::int16_t s)
{
    WriteScalar(s);
}
void ByteBuffer::WriteUShort(std::uint16_t us)
{
    WriteScalar(us);
}
void ByteBuffer::WriteInt(std::int32_t i)
{
    WriteScalar(i);
}
void ByteBuffer::WriteUInt(std::uint32_t i)
{
    WriteScalar(i);
}
void ByteBuffer::WriteLong(std::int64_t l)
{
    WriteScalar(l);
}
void ByteBuffer::WriteFloat(float f)
{
    WriteScalar(f);
}
void ByteBuffer::WriteDouble(double d)
{
    WriteScalar(d);
}

void ByteBuffer::WriteBytes(std::span<const std::uint8_t> data, int ofs, int count)
{
    // A -1 in either argument selects the whole span, even if the other one is set.
    if (ofs == -1 || count == -1) {
        ofs = 0;
        count = static_cast<int>(std::min<std::size_t>(data.size(), INT32_MAX));
    }
    if (ofs < 0 || count < 0 || static_cast<std::uint64_t>(ofs) + static_cast<std::uint64_t>(count) > data.size())
        throw Corvel::ArgumentOutOfRangeException("count");
    // Returns before `memcpy`, since an empty span may have a null data pointer.
    if (count == 0)
        return;
    std::memcpy(Put(count), data.data() + ofs, static_cast<std::size_t>(count));
}

void ByteBuffer::WriteUTF(std::string_view str)
{
    if (str.size() > static_cast<std::size_t>(MaxStringLength))
        throw Corvel::FormatException(StringTooLong);
    // Lengths count bytes, not characters, and include the terminator: "abc" is stored as 04 00 61
    // 62 63 00.
    WriteUShort(static_cast<std::uint16_t>(str.size() + 1));
    WriteBytes({reinterpret_cast<const std::uint8_t*>(str.data()), str.size()});
    WriteByte(0);
}

void ByteBuffer::WriteUTF(std::string_view str, int count)
{
    if (count > MaxStringLength)
        throw Corvel::FormatException(StringTooLong);
    if (count < 0)
        throw Corvel::ArgumentOutOfRangeException("count");
    std::uint8_t* p = Put(count);
    if (count == 0)
        return;
    // Zeroing the field first supplies both the padding and the terminator, so the copies below
    // need not write either.
    std::memset(p, 0, static_cast<std::size_t>(count));
    if (str.empty())
        return;
    if (str.size() >= static_cast<std::size_t>(count)) {
        // Keeps the last byte as terminator: "abcdefg" in a field of 5 is stored as "abcd" and a
        // zero. The cut is made by bytes, so it can split a multi-byte character, which then reads
        // back as U+FFFD.
        std::memcpy(p, str.data(), static_cast<std::size_t>(count - 1));
    } else {
        std::memcpy(p, str.data(), str.size());
    }
}

void ByteBuffer::WriteVector2(Corvel::Vector2 v)
{
    // Reserving both components at once means that a full buffer throws before either is stored.
    std::uint8_t* p = Put(8);
    StoreLittleEndian(p, v.x);
    StoreLittleEndian(p + 4, v.y);
}

void ByteBuffer::WriteVector2Int(Vector2Int v)
{
    std::uint8_t* p = Put(8);
    StoreLittleEndian(p, v.x);
    StoreLittleEndian(p + 4, v.y);
}

void ByteBuffer::WriteVector3(Corvel::Vector3 v)
{
    std::uint8_t* p = Put(12);
    StoreLittleEndian(p, v.x);
    StoreLittleEndian(p + 4, v.y);
    StoreLittleEndian(p + 8, v.z);
}

void ByteBuffer::WriteVector3Int(Vector3Int v)
{
    std::uint8_t* p = Put(12);
    StoreLittleEndian(p, v.x);
    StoreLittleEndian(p + 4, v.y);
    StoreLittleEndian(p + 8, v.z);
}

namespace {
// Mirrors `ReadList`: a 32-bit count, then the elements in order, so three floats take 4 + 12 = 16
// bytes. The bound on the size keeps the count from turning negative, which would read back as an
// empty list.
template <class T, class WriteOne>
void WriteList(ByteBuffer& buffer, std::span<const T> list, WriteOne writeOne)
{
    if (list.size() > static_cast<std::size_t>(INT32_MAX))
        throw Corvel::ArgumentOutOfRangeException("list");
    buffer.WriteInt(static_cast<std::int32_t>(list.size()));
    for (const T& item : list)
        writeOne(item);
}
} // namespace

void ByteBuffer::WriteListUTF(std::span<const std::string> list)
{
    WriteList(*this, list, [this](const std::string& s) { WriteUTF(s); });
}
void ByteBuffer::WriteListFloat(std::span<const float> list)
{
    WriteList(*this, list, [this](float v) { WriteFloat(v); });
}
void ByteBuffer::WriteListDouble(std::span<const double> list)
{
    WriteList(*this, list, [this](double v) { WriteDouble(v); });
}
void ByteBuffer::WriteListInt(std::span<const std::int32_t> list)
{
    WriteList(*this, list, [this](std::int32_t v) { WriteInt(v); });
}
void ByteBuffer::WriteListLong(std::span<const std::int64_t> list)
{
    WriteList(*this, list, [this](std::int64_t v) { WriteLong(v); });
}
void ByteBuffer::WriteListVector2(std::span<const Corvel::Vector2> list)
{
    WriteList(*this, list, [this](Corvel::Vector2 v) { WriteVector2(v); });
}
void ByteBuffer::WriteListVector2Int(std::span<const Vector2Int> list)
{
    WriteList(*this, list, [this](Vector2Int v) { WriteVector2Int(v); });
}

void ByteBuffer::ReverseOrder(std::span<std::uint8_t> dt, int startIndex, int len)
{
    // As in `WriteBytes`, a -1 in either argument selects the whole span.
    if (startIndex == -1 || len == -1) {
        startIndex = 0;
        len = static_cast<int>(std::min<std::size_t>(dt.size(), INT32_MAX));
    }
    // Fewer than two bytes have no order to reverse. This returns before the range check, so a bad
    // start index goes unreported in that case.
    if (len < 2)
        return;
    if (startIndex < 0 || static_cast<std::uint64_t>(startIndex) + static_cast<std::uint64_t>(len) > dt.size())
        throw Corvel::ArgumentOutOfRangeException("len");
    // For 1 2 3 4 5 with start 1 and length 3 the result is 1 4 3 2 5. It works in place on the
    // caller's bytes and leaves the buffer's own positions alone.
    std::reverse(dt.begin() + startIndex, dt.begin() + startIndex + len);
}

} // namespace QEL::Config::IO
