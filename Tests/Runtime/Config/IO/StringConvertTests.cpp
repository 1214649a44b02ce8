/*
 * Checks the conversion of text to numbers, bools, lists, vectors and enum values, with accepted
 * spellings next to rejected ones. The type of the exception matters throughout: unreadable or
 * out-of-range numbers give a FormatException, an undefined enum value or name an
 * ArgumentException, and too few vector parts an ArgumentOutOfRangeException. Some messages are
 * compared in full.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Config/IO/StringConvert.h"

using QEL::Config::IO::StringConvert;

namespace StringConvertTestsNs {
// The values leave a gap, so a lookup by position in the list cannot be mistaken for a lookup by
// value.
enum class Colour
{
    Red = 1,
    Blue = 4,
};
}

// Lists the names that NameToEnum accepts. The qualified type name returns in the error texts,
// written with a dot.
QEL_ENUM_NAMES(StringConvertTestsNs::Colour, {StringConvertTestsNs::Colour::Red, "Red"},
               {StringConvertTestsNs::Colour::Blue, "Blue"})

using StringConvertTestsNs::Colour;

TEST(StringConvertTests, Numbers)
{
    EXPECT_EQ(StringConvert::StringToValue<int>("+3"), 3);
    EXPECT_EQ(StringConvert::StringToValue<int>(" -42 "), -42);
    // The digits alone, 2147483648, do not fit an int, so the sign has to count before the range
    // is judged.
    EXPECT_EQ(StringConvert::StringToValue<int>("-2147483648"), INT32_MIN);
    EXPECT_EQ(StringConvert::StringToValue<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StringConvert::StringToValue<std::uint8_t>("255"), 255);
    // Digits on one side of the point are enough; a point alone is rejected below.
    EXPECT_EQ(StringConvert::StringToValue<float>("1."), 1.0f);
    EXPECT_EQ(StringConvert::StringToValue<float>("-.5"), -0.5f);
    EXPECT_EQ(StringConvert::StringToValue<double>("2.5e3"), 2500.0);
    EXPECT_EQ(StringConvert::StringToValue<float>("0.1"), 0.1f);
    EXPECT_TRUE(StringConvert::StringToValue<bool>("TRUE"));
    EXPECT_EQ(StringConvert::StringToValue<std::string>("x y"), "x y");

    // Blanks are accepted around a number but not inside it, and neither hex notation nor a second
    // sign is read.
    for (const char* bad : {"", " ", "yes", "1x", "+", "--1", "0x10", "1 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW((void)StringConvert::StringToValue<int>(bad), Corvel::FormatException);
    }
    for (const char* bad : {"", ".", "nan", "inf", "1.2.3", "e5"})
        EXPECT_THROW((void)StringConvert::StringToValue<float>(bad), Corvel::FormatException) << bad;
    try {
        (void)StringConvert::StringToValue<int>("2147483648");
        ADD_FAILURE();
    } catch (const Corvel::FormatException& e) {
        EXPECT_STREQ(e.what(), "Value was either too large or too small for an Int32.");
    }
    // One above the largest value must fail, not wrap to 0; likewise -1 must not become the
    // largest unsigned value, nor 1e39 infinity.
    EXPECT_THROW((void)StringConvert::StringToValue<std::uint8_t>("256"), Corvel::FormatException);
    EXPECT_THROW((void)StringConvert::StringToValue<std::uint32_t>("-1"), Corvel::FormatException);
    EXPECT_THROW((void)StringConvert::StringToValue<float>("1e39"), Corvel::FormatException);
}

TEST(StringConvertTests, BoolsListsAndEscapes)
{
    // Works on a number here: only a positive one is true, so -1 is false.
    EXPECT_FALSE(StringConvert::StringToBool("0"));
    EXPECT_FALSE(StringConvert::StringToBool("-1"));
    EXPECT_TRUE(StringConvert::StringToBool("3"));
    EXPECT_THROW((void)StringConvert::StringToBool("yes"), Corvel::FormatException);

    // Empty pieces between, before or after separators are dropped, so they never reach the number
    // conversion. One unreadable piece fails the whole list.
    EXPECT_EQ(StringConvert::StringToStringList("a,,b,", ','), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(StringConvert::StringToStringList("", ',').empty());
    EXPECT_EQ(StringConvert::StringToValueList<int>(",1,+2,", ','), (std::vector<int>{1, 2}));
    EXPECT_THROW((void)StringConvert::StringToValueList<int>("1,x", ','), Corvel::FormatException);

    EXPECT_EQ(StringConvert::ReplaceSpecialChar("a\\nb\\r\\tc"), "a\nb\r\tc");
    // The input is two backslashes and an n. The first backslash stays and the second joins the n
    // as a line break, so a doubled backslash is no escape of its own.
    EXPECT_EQ(StringConvert::ReplaceSpecialChar("\\\\n"), "\\\n");

    // Takes the numbers in braces and passes over groups that hold none, such as {x} and {},
    // without an exception.
    EXPECT_EQ(StringConvert::StringToParams("a{1}b{-2.5}{x}"), (std::vector<float>{1.0f, -2.5f}));
    EXPECT_EQ(StringConvert::StringToParams("{+3.}{}"), (std::vector<float>{3.0f}));
    // Parts after the third are ignored, but fewer than three throw.
    EXPECT_EQ(StringConvert::StringToVector3("1|2|3|4", '|'), Corvel::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_THROW((void)StringConvert::StringToVector3("1|2", '|'), Corvel::ArgumentOutOfRangeException);
}

TEST(StringConvertTests, Enumerations)
{
    // The index is the enumerator's value: 4 is Blue although only two names are listed.
    EXPECT_EQ(StringConvert::IndexToEnum<Colour>(4), Colour::Blue);
    EXPECT_EQ(StringConvert::IndexToEnum<Colour>(" 1"), Colour::Red);
    EXPECT_EQ(StringConvert::NameToEnum<Colour>("Blue"), Colour::Blue);
    try {
        (void)StringConvert::IndexToEnum<Colour>(99);
        ADD_FAILURE();
    } catch (const Corvel::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Enum StringConvertTestsNs.Colour is not defined index 99");
    }
    // Names are matched by exact case.
    try {
        (void)StringConvert::NameToEnum<Colour>("blue");
        ADD_FAILURE();
    } catch (const Corvel::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Enum StringConvertTestsNs.Colour is not defined name blue");
    }
    // Text that is no number fails in the conversion, before the question of a defined value
    // arises.
    EXPECT_THROW((void)StringConvert::IndexToEnum<Colour>("x"), Corvel::FormatException);
}
