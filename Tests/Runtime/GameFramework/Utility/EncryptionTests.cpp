/*
 * Checks the XOR helpers against bytes that can be worked out by hand. The copying forms must
 * leave their input alone, the self forms change the caller's buffer, and applying the same code a
 * second time restores the original data. Bad ranges and an empty code must raise the framework
 * error before a byte is changed.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityEncryption.h"
#include "Tests/Support/Expect.h"

using QEL::Utility::Encryption;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Sequence(std::size_t n)
{
    Bytes b(n);
    std::iota(b.begin(), b.end(), std::uint8_t{0});
    return b;
}

using QELTest::FrameworkError;

} // namespace

TEST(EncryptionTests, QuickFormsCombineTheFirst220Bytes)
{
    // A three-byte code does not divide 220 evenly, so the last combined byte, index 219, takes
    // code byte 219 % 3 = 0.
    const Bytes code{0x11, 0x22, 0x33};
    const Bytes input = Sequence(300);
    Bytes copy = Encryption::GetQuickXorBytes(input, code);
    EXPECT_EQ(input, Sequence(300));
    for (std::size_t i = 0; i < 300; ++i)
        EXPECT_EQ(copy[i], i < 220 ? (input[i] ^ code[i % 3]) : input[i]) << i;
    Encryption::GetQuickSelfXorBytes(copy, code);
    EXPECT_EQ(copy, input);

    // An input shorter than the quick length is rejected, not combined as far as it goes.
    EXPECT_EQ(FrameworkError([&] { (void)Encryption::GetQuickXorBytes(Sequence(100), code); }),
              "Start index or length is invalid.");
}

TEST(EncryptionTests, CodePositionFollowsTheAbsoluteIndex)
{
    Bytes b(8, 0);
    Encryption::GetSelfXorBytes(b, 4, 3, Bytes{10, 20, 30});
    // Bytes 4, 5, 6 take code bytes 1, 2, 0.
    EXPECT_EQ(b, (Bytes{0, 0, 0, 0, 20, 30, 10, 0}));
    Bytes whole = Encryption::GetXorBytes(Bytes{1, 2, 3}, Bytes{0xFF});
    EXPECT_EQ(whole, (Bytes{0xFE, 0xFD, 0xFC}));
    EXPECT_TRUE(Encryption::GetXorBytes(Bytes{}, Bytes{1}).empty());
}

TEST(EncryptionTests, Errors)
{
    Bytes b(8);
    EXPECT_EQ(FrameworkError([&] { Encryption::GetSelfXorBytes(b, Bytes{}); }), "Code length is invalid.");
    // With 8 bytes, {4, 5} would end at 9, the INT32_MAX pair would overflow a 32-bit sum, and {9,
    // 0} starts past the end although it covers nothing.
    for (std::pair<int, int> range : {std::pair{-1, 1}, {0, -1}, {4, 5}, {INT32_MAX, INT32_MAX}, {9, 0}})
        EXPECT_EQ(FrameworkError([&] { Encryption::GetSelfXorBytes(b, range.first, range.second, Bytes{1}); }),
                  "Start index or length is invalid.")
            << range.first << "," << range.second;
    EXPECT_EQ(b, Bytes(8));
}
