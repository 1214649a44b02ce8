/*
 * Covers conversions between screen units, between numbers and bytes, and between text and bytes.
 * Screen conversions depend on a static DPI value that has to be set to a positive number first.
 * Numbers are laid out low byte first, and text is UTF-8 unless another encoding is passed. Errors
 * come in two families: writing a number at a bad index raises a framework exception, while bad
 * read ranges and text that does not fit raise the engine's argument exceptions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "Tests/Support/Expect.h"

using QEL::Utility::Converter;
using QEL::Utility::Encoding;
using Bytes = std::vector<std::uint8_t>;

namespace {

using QELTest::FrameworkError;

} // namespace

TEST(ConverterTests, ScreenDensityUnits)
{
    // Zero means the density is not set, and the negative value below is treated the same way.
    Converter::SetScreenDpi(0.0f);
    EXPECT_EQ(FrameworkError([] { (void)Converter::GetPixelsFromInches(1.0f); }), "You must set screen DPI first.");
    EXPECT_EQ(FrameworkError([] { (void)Converter::GetCentimetersFromPixels(1.0f); }), "You must set screen DPI first.");
    Converter::SetScreenDpi(-1.0f);
    EXPECT_EQ(FrameworkError([] { (void)Converter::GetInchesFromPixels(1.0f); }), "You must set screen DPI first.");

    Converter::SetScreenDpi(96.0f);
    EXPECT_EQ(Converter::GetPixelsFromInches(1.0f), 96.0f);
    EXPECT_EQ(Converter::GetInchesFromPixels(48.0f), 0.5f);
    EXPECT_EQ(Converter::GetCentimetersFromPixels(96.0f), 96.0f * 2.54f / 96.0f);
    // The centimetre-to-pixel factor is 0.39370078, a different float from CentimetersToInches.
    EXPECT_NE(0.39370078f, Converter::CentimetersToInches);
    // Exact float comparison works only because the expected value multiplies in the same order
    // with the same constant.
    EXPECT_EQ(Converter::GetPixelsFromCentimeters(10.0f), 10.0f * 0.39370078f * 96.0f);
    // Returns the shared density to unset, so no later test inherits 96.
    Converter::SetScreenDpi(0.0f);
}

TEST(ConverterTests, NumbersAreLittleEndian)
{
    EXPECT_TRUE(Converter::IsLittleEndian());
    EXPECT_EQ(Converter::GetBytes(std::int32_t{0x01020304}), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(Converter::GetBytes(true), (Bytes{1}));
    EXPECT_EQ(Converter::GetBytes(u'\u4E2D'), (Bytes{0x2D, 0x4E}));
    EXPECT_EQ(Converter::GetBytes(std::int16_t{-2}), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Converter::GetBytes(std::uint64_t{0x0102030405060708}), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    // 1.0f has the bit pattern 0x3F800000, stored from its lowest byte up.
    EXPECT_EQ(Converter::GetBytes(1.0f), (Bytes{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(Converter::GetBytes(-2.0), (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));

    Bytes four{4, 3, 2, 1};
    EXPECT_EQ(Converter::GetInt32(four), 0x01020304);
    // Reads the bytes 2 and 1 at offset 2, giving 0x0102.
    EXPECT_EQ(Converter::GetUInt16(four, 2), 0x0102);
    EXPECT_TRUE(Converter::GetBoolean(Bytes{0x02}));
    EXPECT_FALSE(Converter::GetBoolean(Bytes{0x00}));
    EXPECT_EQ(Converter::GetChar(Bytes{0x2D, 0x4E}), u'\u4E2D');
    EXPECT_EQ(Converter::GetSingle(Converter::GetBytes(0.1f)), 0.1f);
    EXPECT_EQ(Converter::GetDouble(Converter::GetBytes(-0.1)), -0.1);
    EXPECT_EQ(Converter::GetInt64(Converter::GetBytes(std::int64_t{INT64_MIN})), INT64_MIN);

    Bytes buffer(6, 0xAA);
    // Fills bytes 1 to 4 only; the 0xAA on both sides shows that the neighbours are not touched.
    Converter::GetBytes(std::uint32_t{0xDEADBEEF}, buffer, 1);
    EXPECT_EQ(buffer, (Bytes{0xAA, 0xEF, 0xBE, 0xAD, 0xDE, 0xAA}));
    Converter::GetBytes(false, buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST(ConverterTests, RangeErrors)
{
    Bytes buffer(4);
    // Four bytes fit only at start 0. The last value would overflow an int if the check added 4 to
    // it, and must still be refused.
    for (int start : {-1, 1, 4, INT32_MAX - 1})
        EXPECT_EQ(FrameworkError([&] { Converter::GetBytes(std::int32_t{1}, buffer, start); }),
                  "Start index is invalid.")
            << start;
    EXPECT_EQ(FrameworkError([&] { Converter::GetBytes(true, buffer, 4); }), "Start index is invalid.");
    EXPECT_THROW((void)Converter::GetInt32(buffer, -1), Corvel::ArgumentOutOfRangeException);
    EXPECT_THROW((void)Converter::GetInt32(buffer, 4), Corvel::ArgumentOutOfRangeException);
    // Start 1 lies inside the buffer but leaves three bytes for a four-byte read, which is a
    // different exception from a start outside it.
    EXPECT_THROW((void)Converter::GetInt32(buffer, 1), Corvel::ArgumentException);
    EXPECT_THROW((void)Converter::GetBoolean(Bytes{}), Corvel::ArgumentOutOfRangeException);
}

TEST(ConverterTests, Text)
{
    // A string literal is text, not a bool.
    EXPECT_EQ(Converter::GetBytes("ab"), (Bytes{'a', 'b'}));
    EXPECT_EQ(Converter::GetBytes("中", Encoding::Unicode()), (Bytes{0x2D, 0x4E}));
    // U+1F600 lies above U+FFFF and becomes the surrogate pair D83D DE00, each half stored low
    // byte first.
    EXPECT_EQ(Converter::GetBytes("\xF0\x9F\x98\x80", Encoding::Unicode()), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
    // The replacement works per character: two UTF-8 bytes become a single question mark.
    EXPECT_EQ(Converter::GetBytes("é", Encoding::ASCII()), (Bytes{'?'}));
    EXPECT_EQ(Converter::GetString(Bytes{0xE4, 0xB8, 0xAD}), "中");
    EXPECT_EQ(Converter::GetString(Bytes{0x3D, 0xD8, 0x00, 0xDE}, Encoding::Unicode()), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Converter::GetString(Bytes{'x', 'a', 'b', 'y'}, 1, 2), "ab");
    // Malformed UTF-8: each maximal bad subsequence becomes one U+FFFD.
    EXPECT_EQ(Converter::GetString(Bytes{'a', 0xE4, 0xB8, 'b', 0xFF, 0xC0, 0x80}),
              "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // ED may not be followed by A0, since that would encode a surrogate, so the three bytes are
    // bad one by one and give three replacements.
    EXPECT_EQ(Converter::GetString(Bytes{0xED, 0xA0, 0x80}), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    Bytes buffer(5, 0);
    EXPECT_EQ(Converter::GetBytes("中", buffer, 1), 3);
    EXPECT_EQ(buffer, (Bytes{0, 0xE4, 0xB8, 0xAD, 0}));
    // An index equal to the size is accepted when there is nothing to write.
    EXPECT_EQ(Converter::GetBytes("", buffer, 5), 0);
    // Three bytes from index 3 would need a size of 6, and the buffer has 5.
    EXPECT_THROW(Converter::GetBytes("中", buffer, 3), Corvel::ArgumentException);
    EXPECT_THROW(Converter::GetBytes("a", buffer, 6), Corvel::ArgumentOutOfRangeException);
    EXPECT_THROW((void)Converter::GetString(buffer, 4, 2), Corvel::ArgumentOutOfRangeException);
    EXPECT_THROW((void)Converter::GetString(buffer, -1, 1), Corvel::ArgumentOutOfRangeException);

    EXPECT_EQ(FrameworkError([] { (void)Converter::GetBytes("a", nullptr); }), "Encoding is invalid.");
    EXPECT_EQ(FrameworkError([] { (void)Converter::GetString(Bytes{}, 0, 0, nullptr); }), "Encoding is invalid.");
}
