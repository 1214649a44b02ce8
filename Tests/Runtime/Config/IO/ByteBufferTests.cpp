/*
 * Checks a binary buffer at byte level: every value kind goes through a write, a comparison with
 * literal bytes and a read from those same bytes. The later tests cover decoding of odd input, the
 * longest text, list counts, limits, marks and in-place reversal. A buffer is built either with a
 * capacity, to be written, or from bytes, to be read at once. Reader and writer positions move
 * independently over one storage, so most checks pair a result with the position left behind,
 * including after a failed call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Config/IO/ByteBuffer.h"
#include "Engine/Core/Exception.h"

using QEL::Config::IO::ByteBuffer;
using QEL::Config::IO::Vector2Int;
using QEL::Config::IO::Vector3Int;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Copies only what lies before the writer index, so the unused rest of a larger buffer never
// enters a comparison. The range is built from two Buf() calls, which is valid only while both
// refer to the same storage.
Bytes Written(const ByteBuffer& buffer)
{
    return Bytes(buffer.Buf().begin(), buffer.Buf().begin() + buffer.WriterIndex());
}

} // namespace

// Each case writes one value, checks the exact bytes, then reads the bytes back and checks the value.
TEST(ByteBufferTests, WriteBytesReadTable)
{
    // One row of the round trip. The expected bytes serve twice: as the result the write must give
    // and as the input of the read.
    struct Case
    {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        Bytes bytes;
        std::function<void(ByteBuffer&)> readAndCheck;
    };
    // Numbers are little-endian: the short -2 is 0xFFFE, stored FE FF. Text carries a 16-bit count
    // that includes its closing zero, so "abc" starts with 4 and the three-byte "中" does too. With
    // a width argument there is no count: "abcdef" in 4 keeps three bytes and a zero, while "ab"
    // is padded with zeros. Lists start with a 32-bit element count. For WriteBytes the arguments
    // 1, 2 take two bytes from index 1, and -1, 0 takes the whole array.
    const std::vector<Case> cases = {
        {"bool true", [](ByteBuffer& b) { b.WriteBool(true); }, {0x01}, [](ByteBuffer& b) { EXPECT_TRUE(b.ReadBool()); }},
        {"bool false", [](ByteBuffer& b) { b.WriteBool(false); }, {0x00}, [](ByteBuffer& b) { EXPECT_FALSE(b.ReadBool()); }},
        {"byte", [](ByteBuffer& b) { b.WriteByte(0xAB); }, {0xAB}, [](ByteBuffer& b) { EXPECT_EQ(b.ReadByte(), 0xAB); }},
        {"sbyte", [](ByteBuffer& b) { b.WriteSbyte(-2); }, {0xFE}, [](ByteBuffer& b) { EXPECT_EQ(b.ReadSbyte(), -2); }},
        {"short", [](ByteBuffer& b) { b.WriteShort(-2); }, {0xFE, 0xFF}, [](ByteBuffer& b) { EXPECT_EQ(b.ReadShort(), -2); }},
        {"ushort", [](ByteBuffer& b) { b.WriteUShort(0x1234); }, {0x34, 0x12},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUShort(), 0x1234); }},
        {"int", [](ByteBuffer& b) { b.WriteInt(1); }, {0x01, 0, 0, 0}, [](ByteBuffer& b) { EXPECT_EQ(b.ReadInt(), 1); }},
        {"uint", [](ByteBuffer& b) { b.WriteUInt(0xDEADBEEF); }, {0xEF, 0xBE, 0xAD, 0xDE},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUInt(), 0xDEADBEEFu); }},
        {"long", [](ByteBuffer& b) { b.WriteLong(-1); }, Bytes(8, 0xFF), [](ByteBuffer& b) { EXPECT_EQ(b.ReadLong(), -1); }},
        {"float", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadFloat(), 1.0f); }},
        {"double", [](ByteBuffer& b) { b.WriteDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadDouble(), -2.0); }},
        {"empty string", [](ByteBuffer& b) { b.WriteUTF(""); }, {0x01, 0x00, 0x00},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(), ""); }},
        {"abc", [](ByteBuffer& b) { b.WriteUTF("abc"); }, {0x04, 0x00, 0x61, 0x62, 0x63, 0x00},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(), "abc"); }},
        {"chinese", [](ByteBuffer& b) { b.WriteUTF("中"); }, {0x04, 0x00, 0xE4, 0xB8, 0xAD, 0x00},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(), "中"); }},
        {"fixed cut", [](ByteBuffer& b) { b.WriteUTF("abcdef", 4); }, {0x61, 0x62, 0x63, 0x00},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(4), "abc"); }},
        {"fixed padded", [](ByteBuffer& b) { b.WriteUTF("ab", 4); }, {0x61, 0x62, 0x00, 0x00},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(4), "ab"); }},
        {"fixed empty", [](ByteBuffer& b) { b.WriteUTF("", 3); }, {0, 0, 0}, [](ByteBuffer& b) { EXPECT_EQ(b.ReadUTF(3), ""); }},
        {"vector2", [](ByteBuffer& b) { b.WriteVector2({1.0f, -2.0f}); }, {0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadVector2(), Corvel::Vector2(1.0f, -2.0f)); }},
        {"vector2int", [](ByteBuffer& b) { b.WriteVector2Int({1, -1}); }, {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadVector2Int(), (Vector2Int{1, -1})); }},
        {"vector3", [](ByteBuffer& b) { b.WriteVector3({0.0f, 1.0f, 0.0f}); }, {0, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadVector3(), Corvel::Vector3(0.0f, 1.0f, 0.0f)); }},
        {"vector3int", [](ByteBuffer& b) { b.WriteVector3Int({1, 2, 3}); }, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadVector3Int(), (Vector3Int{1, 2, 3})); }},
        {"list int", [](ByteBuffer& b) { b.WriteListInt(std::vector<std::int32_t>{7, -1}); },
         {2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListInt(), (std::vector<std::int32_t>{7, -1})); }},
        {"list empty", [](ByteBuffer& b) { b.WriteListInt({}); }, {0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_TRUE(b.ReadListInt().empty()); }},
        {"list utf", [](ByteBuffer& b) { b.WriteListUTF(std::vector<std::string>{"a", ""}); },
         {2, 0, 0, 0, 2, 0, 'a', 0, 1, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListUTF(), (std::vector<std::string>{"a", ""})); }},
        {"list long", [](ByteBuffer& b) { b.WriteListLong(std::vector<std::int64_t>{2}); }, {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListLong(), (std::vector<std::int64_t>{2})); }},
        {"list float", [](ByteBuffer& b) { b.WriteListFloat(std::vector<float>{1.0f}); }, {1, 0, 0, 0, 0, 0, 0x80, 0x3F},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListFloat(), (std::vector<float>{1.0f})); }},
        {"list double", [](ByteBuffer& b) { b.WriteListDouble(std::vector<double>{-2.0}); }, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListDouble(), (std::vector<double>{-2.0})); }},
        {"list vector2", [](ByteBuffer& b) { b.WriteListVector2(std::vector<Corvel::Vector2>{{1.0f, 1.0f}}); },
         {1, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListVector2(), (std::vector<Corvel::Vector2>{{1.0f, 1.0f}})); }},
        {"list vector2int", [](ByteBuffer& b) { b.WriteListVector2Int(std::vector<Vector2Int>{{3, 4}}); },
         {1, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadListVector2Int(), (std::vector<Vector2Int>{{3, 4}})); }},
        {"bytes", [](ByteBuffer& b) { b.WriteBytes(Bytes{1, 2, 3, 4}, 1, 2); }, {2, 3},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadBytes(2), (Bytes{2, 3})); }},
        {"bytes whole", [](ByteBuffer& b) { b.WriteBytes(Bytes{1, 2, 3}, -1, 0); }, {1, 2, 3},
         [](ByteBuffer& b) { EXPECT_EQ(b.ReadBytes(3), (Bytes{1, 2, 3})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The longest row needs 12 bytes, so 64 never limits a write here; the limits have their
        // own test.
        ByteBuffer writer(64);
        c.write(writer);
        EXPECT_EQ(Written(writer), c.bytes);
        // Reading starts from the literal bytes, not from the writer's output, so a mistake made
        // the same way in both directions cannot cancel itself out.
        ByteBuffer reader(c.bytes);
        c.readAndCheck(reader);
        // A read must consume its whole field, padding and closing zero included, or the next
        // field would start at the wrong byte.
        EXPECT_EQ(reader.ReaderIndex(), static_cast<int>(c.bytes.size()));
    }
}

TEST(ByteBufferTests, ReadDecodingRules)
{
    ByteBuffer two(Bytes{0x02});
    EXPECT_FALSE(two.ReadBool()) << "only the byte 1 is true";

    // Text ends at the first zero; ill-formed UTF-8 reads as U+FFFD.
    ByteBuffer cut(Bytes{0x05, 0x00, 'a', 0x00, 'b', 'c', 0x00});
    // The count 5 covers 'a', 0, 'b', 'c', 0. Only "a" is returned, yet the reader moves over all
    // of it: 2 + 5 = 7.
    EXPECT_EQ(cut.ReadUTF(), "a");
    EXPECT_EQ(cut.ReaderIndex(), 7);
    ByteBuffer bad(Bytes{0x04, 0x00, 'a', 0xC3, 'b', 0x00});
    // 0xC3 opens a two-byte character but 'b' cannot continue it, so only 0xC3 is replaced and 'b'
    // survives. The literal is split because 'b' is a hex digit and would otherwise be taken into
    // the \xBD escape.
    EXPECT_EQ(bad.ReadUTF(), "a\xEF\xBF\xBD" "b");
    ByteBuffer truncatedChar(Bytes{'a', 0xE4, 0xB8});
    // The two bytes of an unfinished three-byte character give one replacement character, not two.
    // Fixed-width text also needs no closing zero when it fills its width.
    EXPECT_EQ(truncatedChar.ReadUTF(3), "a\xEF\xBF\xBD");

    // A fixed-width cut inside a multi-byte character.
    ByteBuffer fixed(8);
    // "a中" has four bytes. Width 3 leaves room for two and the zero, so the cut goes by bytes and
    // splits the character; reading it back gives the replacement character.
    fixed.WriteUTF("a中", 3);
    EXPECT_EQ(Written(fixed), (Bytes{'a', 0xE4, 0x00}));
    EXPECT_EQ(fixed.ReadUTF(3), "a\xEF\xBF\xBD");
}

TEST(ByteBufferTests, StringLengthBoundary)
{
    // The limit counts text bytes without the closing zero. The stored count is then 32,769, above
    // the largest signed 16-bit value, so the reader has to take it as unsigned.
    const std::string longest(32768, 'x');
    ByteBuffer buffer(40000);
    buffer.WriteUTF(longest);
    EXPECT_EQ(buffer.Buf()[0], 0x01);
    EXPECT_EQ(buffer.Buf()[1], 0x80); // 32,769 = 0x8001
    EXPECT_EQ(buffer.WriterIndex(), 2 + 32769);
    EXPECT_EQ(buffer.ReadUTF(), longest);

    ByteBuffer other(40000);
    try {
        // One byte over the limit. The length has to be checked before the count is written, or
        // the writer index would no longer be 0 after the exception.
        other.WriteUTF(longest + "x");
        ADD_FAILURE() << "no exception";
    } catch (const Corvel::FormatException& e) {
        // The text is compared character by character, so its exact wording is part of what this
        // test holds in place.
        EXPECT_STREQ(e.what(), "String length cannot be greater then 32768 !");
    }
    EXPECT_EQ(other.WriterIndex(), 0) << "nothing written";
    // A fixed width obeys the same limit even when the text is short. At exactly 32,768 it is
    // accepted, and the field takes just that many bytes since it has no count.
    EXPECT_THROW(other.WriteUTF("abc", 32769), Corvel::FormatException);
    other.WriteUTF("abc", 32768);
    EXPECT_EQ(other.WriterIndex(), 32768);
}

TEST(ByteBufferTests, ListCounts)
{
    ByteBuffer negative(Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}); // -5, then 1
    // A negative count reads as an empty list, not as an error, and the bytes after it stay
    // available for the next read.
    EXPECT_TRUE(negative.ReadListInt().empty());
    EXPECT_EQ(negative.ReaderIndex(), 4) << "only the count is consumed";
    EXPECT_EQ(negative.ReadInt(), 1);

    // A count far beyond the data: fails on the first missing element, after those read in full.
    ByteBuffer hostile(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00});
    EXPECT_THROW((void)hostile.ReadListInt(), Corvel::IndexOutOfRangeException);
    // Four bytes of count and four of the first element give 8; the second element needs four
    // bytes and only two are left. The failed read does not move the reader.
    EXPECT_EQ(hostile.ReaderIndex(), 8);

    // The list count is followed by a text count of 65,535 with a single byte behind it. The
    // reader stops at 4 + 2 = 6.
    ByteBuffer hostileStrings(Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 'a'});
    EXPECT_THROW((void)hostileStrings.ReadListUTF(), Corvel::IndexOutOfRangeException);
    EXPECT_EQ(hostileStrings.ReaderIndex(), 6) << "the string's count was consumed";
}

TEST(ByteBufferTests, BoundsAndIndices)
{
    // A buffer built from bytes counts them all as written, so they are readable without any
    // write.
    ByteBuffer full(Bytes(8, 0x01));
    EXPECT_EQ(full.ReadableBytes(), 8);
    EXPECT_EQ(full.ReadLong(), 0x0101010101010101);
    EXPECT_THROW((void)full.ReadByte(), Corvel::IndexOutOfRangeException);
    // The failed read left the index at the end.
    EXPECT_EQ(full.ReaderIndex(), 8);

    // Reads are bounded by the capacity, not by the writer index: stale bytes come back.
    ByteBuffer stale(8);
    stale.WriteInt(0x11223344);
    stale.Clear();
    EXPECT_EQ(stale.ReadInt(), 0x11223344);
    // This check uses the written limit instead: the reader stands at 4 of 8, so capacity alone
    // would still allow one more byte.
    EXPECT_THROW(stale.CheckReaderIndex(1), Corvel::IndexOutOfRangeException);

    // Five bytes hold one int and one spare byte. The second int would end at 8, and "ab" would
    // need 2 + 3 bytes from index 4; both fail without moving the writer.
    ByteBuffer small(5);
    small.WriteInt(1);
    EXPECT_THROW(small.WriteInt(2), Corvel::IndexOutOfRangeException);
    EXPECT_EQ(small.WriterIndex(), 4);
    EXPECT_THROW(small.WriteUTF("ab"), Corvel::IndexOutOfRangeException);
    EXPECT_EQ(small.WriterIndex(), 4);
    EXPECT_THROW(small.CheckWriterIndex(2), Corvel::IndexOutOfRangeException);
    // Ends exactly at the capacity, 4 + 1 = 5, and so must not throw. An exception here would fail
    // the test.
    small.CheckWriterIndex(1);

    // Zero-length fields on a zero-capacity buffer.
    ByteBuffer none(0);
    none.WriteUTF("abc", 0);
    none.WriteBytes(Bytes{}, 0, 0);
    EXPECT_EQ(none.ReadUTF(0), "");
    EXPECT_TRUE(none.ReadBytes(0).empty());
    // Empty text without a width still takes three bytes, the count and the closing zero, so it
    // does not fit where a zero-width field does.
    EXPECT_THROW(none.WriteUTF(""), Corvel::IndexOutOfRangeException);

    // Indices set from outside are checked too.
    ByteBuffer moved(4);
    // The setter itself accepts any value; the exception comes from the read or write that uses
    // it.
    moved.ReaderIndex(-1);
    EXPECT_THROW((void)moved.ReadByte(), Corvel::IndexOutOfRangeException);
    // Adding the four bytes of an int to this index exceeds the 32-bit range. A bounds check done
    // with a wrapped sum would see a negative end and let the read through.
    moved.ReaderIndex(0x7FFFFFFF);
    EXPECT_THROW((void)moved.ReadInt(), Corvel::IndexOutOfRangeException);
    moved.WriterIndex(0x7FFFFFFE);
    EXPECT_THROW(moved.WriteInt(1), Corvel::IndexOutOfRangeException);
    // The indices are still far out of range here, yet the argument exception is expected, so the
    // length is checked before the position. The same goes for the next line, where 1 + 2 passes
    // the end of a two-byte source.
    EXPECT_THROW((void)moved.ReadBytes(-1), Corvel::ArgumentOutOfRangeException);
    EXPECT_THROW(moved.WriteBytes(Bytes{1, 2}, 1, 2), Corvel::ArgumentOutOfRangeException);
    // Far-apart indices: the counts wrap in 32 bits instead of overflowing.
    moved.ReaderIndex(-2);
    // 0x7FFFFFFE - (-2) is 2 to the power 31, which wraps to INT32_MIN. As a negative count it
    // makes IsReadable false.
    EXPECT_EQ(moved.ReadableBytes(), INT32_MIN);
    EXPECT_FALSE(moved.IsReadable(1));
    moved.WriterIndex(INT32_MIN);
    // The capacity 4 minus INT32_MIN wraps in the same way.
    EXPECT_EQ(moved.WriteableBytes(), INT32_MIN + 4);
    EXPECT_FALSE(moved.IsWriteable(1));
}

TEST(ByteBufferTests, MarksAndDiscard)
{
    ByteBuffer buffer(16);
    for (std::uint8_t i = 0; i < 10; ++i)
        buffer.WriteByte(i);
    // The mark is taken at 0, so the reset makes the same three bytes readable again.
    buffer.MarkReaderIndex();
    (void)buffer.ReadBytes(3);
    buffer.ResetReaderIndex();
    EXPECT_EQ(buffer.ReaderIndex(), 0);
    (void)buffer.ReadBytes(3);
    // Moves the seven unread bytes to the front and lowers both indices by the three bytes read:
    // the reader goes from 3 to 0, the writer from 10 to 7.
    buffer.DiscardReadBytes();
    EXPECT_EQ(buffer.ReaderIndex(), 0);
    EXPECT_EQ(buffer.WriterIndex(), 7);
    EXPECT_EQ(Written(buffer), (Bytes{3, 4, 5, 6, 7, 8, 9}));
    buffer.MarkWriterIndex();
    buffer.WriteInt(5);
    // Takes the writer back from 11 to the mark at 7. That leaves 16 - 7 = 9 bytes to write, and
    // the int no longer counts as readable.
    buffer.ResetWriterIndex();
    EXPECT_EQ(buffer.WriterIndex(), 7);
    EXPECT_EQ(buffer.WriteableBytes(), 9);
    EXPECT_TRUE(buffer.IsReadable(7));
    EXPECT_FALSE(buffer.IsReadable(8));
}

TEST(ByteBufferTests, ReverseOrder)
{
    Bytes data{1, 2, 3, 4, 5};
    // The arguments are a start and a length: index 1 and three elements turn 2, 3, 4 into 4, 3,
    // 2.
    ByteBuffer::ReverseOrder(data, 1, 3);
    EXPECT_EQ(data, (Bytes{1, 4, 3, 2, 5}));
    // A start of -1 with length 0 stands for the whole array, as in WriteBytes.
    ByteBuffer::ReverseOrder(data, -1, 0);
    EXPECT_EQ(data, (Bytes{5, 2, 3, 4, 1}));
    // A single element at the very end is a valid range and changes nothing; one more would reach
    // 4 + 2 = 6, past the five elements.
    ByteBuffer::ReverseOrder(data, 4, 1);
    EXPECT_EQ(data, (Bytes{5, 2, 3, 4, 1}));
    EXPECT_THROW(ByteBuffer::ReverseOrder(data, 4, 2), Corvel::ArgumentOutOfRangeException);
}
