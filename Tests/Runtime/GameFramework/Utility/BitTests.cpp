/*
 * Pins how bit indices behave when they are negative or past the width of the value. Wide integers
 * wrap the index at their own width, while bytes wrap at 32 and lose bits 8 to 31.
 */
#include <gtest/gtest.h>

#include "GameFramework/Utility/UtilityBit.h"

using QEL::Utility::Bit;

TEST(BitTests, IndicesWrapAtTheShiftWidth)
{
    struct Case
    {
        std::int64_t Value;
        int Index;
        bool Expected;
    };
    // For 64 bits the index is taken modulo 64: 64 reads bit 0 and -1 reads bit 63.
    const Case longs[] = {{5, 2, true}, {5, 1, false}, {1, 64, true}, {INT64_MIN, -1, true}, {INT64_MIN, 63, true},
                          {1LL << 40, 40, true}, {1LL << 40, 8, false}};
    for (const Case& c : longs)
        EXPECT_EQ(Bit::HasBit(c.Value, c.Index), c.Expected) << c.Value << " idx " << c.Index;

    EXPECT_TRUE(Bit::HasBit(std::int32_t{1}, 32));
    EXPECT_TRUE(Bit::HasBit(std::int32_t{INT32_MIN}, 31));
    // Index 40 wraps to 8 in 32 bits.
    EXPECT_TRUE(Bit::HasBit(std::int32_t{1 << 8}, 40));
    EXPECT_FALSE(Bit::HasBit(std::int32_t{1 << 8}, 41));

    std::int64_t x = 0;
    Bit::SetBit(x, 64, true);
    EXPECT_EQ(x, 1);
    Bit::SetBit(x, 63, true);
    EXPECT_EQ(x, INT64_MIN + 1);
    Bit::SetBit(x, -1, false);
    EXPECT_EQ(x, 1);
    std::int32_t y = -1;
    // 33 wraps to 1, and clearing bit 1 of -1 gives -3.
    Bit::SetBit(y, 33, false);
    EXPECT_EQ(y, -3);
}

TEST(BitTests, ByteForms)
{
    EXPECT_TRUE(Bit::HasBit(std::uint8_t{0x80}, std::uint8_t{7}));
    EXPECT_FALSE(Bit::HasBit(std::uint8_t{0xFF}, std::uint8_t{8}));
    EXPECT_FALSE(Bit::HasBit(std::uint8_t{0xFF}, std::uint8_t{31}));
    EXPECT_TRUE(Bit::HasBit(std::uint8_t{0x01}, std::uint8_t{32}));
    EXPECT_EQ(Bit::ToByte(8), 0);
    EXPECT_EQ(Bit::ToByte(7), 0x80);
    EXPECT_EQ(Bit::ToByte(33), 0x02);
    std::uint8_t b = 0;
    // 1 << 12 has no bits in the low byte, so nothing is set.
    Bit::SetBit(b, std::uint8_t{12});
    EXPECT_EQ(b, 0);
    Bit::SetBit(b, std::uint8_t{3});
    EXPECT_EQ(b, 0x08);
}
