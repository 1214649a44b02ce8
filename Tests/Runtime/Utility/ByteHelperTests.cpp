/*
 * Checks the conversion of bytes to hex and UTF-8 text and the little-endian writing of integers,
 * including offsets, lengths and the exceptions for bad ranges.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "Utility/ByteHelper.h"

using QEL::ByteHelper;
using Bytes = std::vector<std::uint8_t>;

TEST(ByteHelperTests, Hex)
{
    EXPECT_EQ(ByteHelper::ToHex(std::uint8_t{0x0A}), "0A");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}, "x2"), "0aff");
    // Without a width 0x0A becomes a single digit, so the joined text no longer shows where one
    // byte ends.
    EXPECT_EQ(ByteHelper::ToHex(Bytes{0x0A, 0xFF}, "X"), "AFF");
    EXPECT_EQ(ByteHelper::ToHex(Bytes{7, 200}, "D3"), "007200");
    EXPECT_THROW((void)ByteHelper::ToHex(Bytes{1}, "Q"), Corvel::FormatException);
    EXPECT_EQ(ByteHelper::ToHex(Bytes{1, 2, 3, 4}, 1, 2), "0203");
    EXPECT_THROW((void)ByteHelper::ToHex(Bytes{1, 2}, 1, 2), Corvel::IndexOutOfRangeException);
    EXPECT_THROW((void)ByteHelper::ToHex(Bytes{1, 2}, -1, 1), Corvel::IndexOutOfRangeException);
}

TEST(ByteHelperTests, Text)
{
    Bytes text{'x', 0xE4, 0xB8, 0xAD, 'y'};
    EXPECT_EQ(ByteHelper::ToStr(text), "x中y");
    // Offset and length count bytes, not characters: this one character takes the three bytes from
    // index 1.
    EXPECT_EQ(ByteHelper::Utf8ToStr(text, 1, 3), "中");
    EXPECT_EQ(ByteHelper::ToStr(text, 4, 1), "y");
    EXPECT_THROW((void)ByteHelper::Utf8ToStr(text, 4, 2), Corvel::ArgumentOutOfRangeException);
}

TEST(ByteHelperTests, WriteToIsLittleEndianAndWritesWhatFits)
{
    Bytes b(4, 0);
    ByteHelper::WriteTo(b, 0, std::int16_t{0x0102});
    EXPECT_EQ(b, (Bytes{2, 1, 0, 0}));
    ByteHelper::WriteTo(b, 0, std::int32_t{-2});
    EXPECT_EQ(b, (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    Bytes c(6, 0);
    // Four of the eight bytes fit behind offset 2. They are stored before the exception and stay
    // there, so a failed write still changes the array.
    EXPECT_THROW(ByteHelper::WriteTo(c, 2, std::int64_t{0x0807060504030201}), Corvel::IndexOutOfRangeException);
    EXPECT_EQ(c, (Bytes{0, 0, 1, 2, 3, 4}));
    EXPECT_THROW(ByteHelper::WriteTo(c, -1, std::uint8_t{9}), Corvel::IndexOutOfRangeException);
    ByteHelper::WriteTo(c, 5, std::uint8_t{9});
    EXPECT_EQ(c[5], 9);
}
