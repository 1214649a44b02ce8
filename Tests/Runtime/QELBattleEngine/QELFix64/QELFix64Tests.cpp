// The number type: arithmetic against the exact model's golden tables, conversions, rounding,
// constants and the implicit-conversion rules.
#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

#include "Fix64Golden.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using QEL::QELDecimal;
using QEL::QELFix64;

namespace {

QELFix64 R(int64_t raw) { return QELFix64::FromRaw(raw); }

// Runs op on each golden row and compares raw values, so a difference of a single unit counts. At
// most ten mismatches are printed per table, but all of them are counted.
template <std::size_t N, typename Op>
void CheckBinary(const char* name, const Fix64Golden::Bin (&cases)[N], Op op)
{
    int failures = 0;
    for (const auto& c : cases)
    {
        const int64_t got = op(R(c.x), R(c.y)).RawValue();
        // The && makes the count go up only on a mismatch; with the operands swapped, matching
        // rows would count too.
        if (got != c.r && ++failures <= 10)
            ADD_FAILURE() << name << "(" << c.x << ", " << c.y << ") = " << got << ", model " << c.r;
    }
    EXPECT_EQ(failures, 0) << name;
}

} // namespace

// Raw 64-bit integers must never turn into numbers by accident; 32-bit ints scale.
static_assert(!std::is_convertible_v<int64_t, QELFix64>);
static_assert(std::is_constructible_v<QELFix64, int64_t>);
static_assert(std::is_convertible_v<int32_t, QELFix64>);
static_assert(std::is_convertible_v<float, QELFix64> && std::is_convertible_v<double, QELFix64>);
// Leaving the type needs a cast as well, so a number cannot slip into int64_t or float arithmetic
// unseen.
static_assert(!std::is_convertible_v<QELFix64, int64_t> && !std::is_convertible_v<QELFix64, float>);

TEST(QELFix64Tests, ArithmeticMatchesExactModel)
{
    CheckBinary("Mul", Fix64Golden::Mul, [](QELFix64 a, QELFix64 b) { return a * b; });
    CheckBinary("Div", Fix64Golden::Div, [](QELFix64 a, QELFix64 b) { return a / b; });
    CheckBinary("Mod", Fix64Golden::Mod, [](QELFix64 a, QELFix64 b) { return a % b; });
    CheckBinary("OverflowAdd", Fix64Golden::OverflowAdd, QELFix64::OverflowAdd);
    CheckBinary("OverflowSub", Fix64Golden::OverflowSub, QELFix64::OverflowSub);
    CheckBinary("OverflowMul", Fix64Golden::OverflowMul, QELFix64::OverflowMul);
    // The compile-time division (constants) is the same function as the run-time one.
    static_assert(QELFix64::DivRaw(QELFix64::ONE, 3 * QELFix64::ONE) == 1431655765);
}

TEST(QELFix64Tests, ArithmeticEdgeCases)
{
    // 65536 is raw 2^48; the product 2^96 shifted down by 32 is 2^64, whose low 64 bits are all
    // zero.
    const QELFix64 one = QELFix64::One, half = QELFix64::Half;
    struct Case { QELFix64 got; int64_t want; };
    // MaxValue is raw MAX − 1 and MinValue raw MIN + 2. Division by a half saturates to these,
    // while OverflowAdd and OverflowSub go on to MAX and MIN. Operator * rounds down (−0.5 raw
    // becomes −1), but / rounds to nearest: 2 / 3 is 2863311530.67 raw, stored as 2863311531.
    // Dividing by zero gives 0, and modulo zero returns the dividend. NaN is raw MIN, whose
    // negation does not fit, so minus and Abs return MAX − 1, while FastAbs leaves it as it is.
    const Case cases[] = {
        {one * one, QELFix64::ONE},
        {R(-1) * half, -1},                         // toward negative infinity
        {R(1) * half, 0},
        {QELFix64(65536) * QELFix64(65536), 0},     // 2^32 · 2^32 wraps to zero
        {QELFix64::OverflowMul(QELFix64(65536), QELFix64(65536)), QELFix64::MAX - 1}, // ... saturates
        {QELFix64(1) / QELFix64(3), 1431655765},
        {QELFix64(2) / QELFix64(3), 2863311531},
        {QELFix64(-1) / QELFix64(3), -1431655765},
        {R(1) / QELFix64(2), 1},                    // exact halves away from zero
        {R(-1) / QELFix64(2), -1},
        {QELFix64::MaxValue / half, QELFix64::MAX - 1},
        {QELFix64::MinValue / half, QELFix64::MIN + 2},
        {QELFix64(7) / QELFix64::Zero, 0},
        {R(6148914691952345087) / R(2863311531), QELFix64::MAX}, // not saturated, yet long maximum
        {QELFix64(7) % QELFix64::Zero, 7LL << 32},
        {R(QELFix64::MIN) % R(-1), 0},
        {QELFix64(-7) % QELFix64(2), -QELFix64::ONE},
        {-QELFix64::NaN, QELFix64::MAX - 1},
        {QELFix64::Abs(QELFix64::NaN), QELFix64::MAX - 1},
        {QELFix64::FastAbs(QELFix64::NaN), QELFix64::MIN},
        {QELFix64::OverflowAdd(QELFix64::MaxValue, one), QELFix64::MAX},
        {QELFix64::OverflowSub(QELFix64::MinValue, one), QELFix64::MIN},
        {QELFix64::MaxValue + QELFix64::MaxValue, -4},  // wraps
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got.RawValue(), cases[i].want) << "case " << i;
}

TEST(QELFix64Tests, RoundingFunctions)
{
    struct Case { double value; double round, floor, ceiling; };
    // Round sends exact halves to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Floor goes
    // toward negative infinity: −0.25 gives −1, not 0. All inputs are exact in binary, so no
    // conversion error blurs the halves.
    const Case cases[] = {
        {2.5, 2, 2, 3}, {3.5, 4, 3, 4}, {-2.5, -2, -3, -2}, {-0.5, 0, -1, 0},
        {-1.5, -2, -2, -1}, {0.5, 0, 0, 1}, {1.5, 2, 1, 2}, {2.0, 2, 2, 2}, {-0.25, 0, -1, 0},
    };
    for (const auto& c : cases)
    {
        const QELFix64 v(c.value);
        EXPECT_EQ(QELFix64::Round(v), QELFix64(c.round)) << c.value;
        EXPECT_EQ(QELFix64::Floor(v), QELFix64(c.floor)) << c.value;
        EXPECT_EQ(QELFix64::Ceiling(v), QELFix64(c.ceiling)) << c.value;
    }
    // Ceiling and Round wrap at the top of the range.
    EXPECT_EQ(QELFix64::Ceiling(QELFix64::MaxValue).RawValue(), QELFix64::MIN);
    EXPECT_EQ(QELFix64::Sign(R(-1)), -1);
    EXPECT_EQ(QELFix64::Sign(QELFix64::Zero), 0);
    EXPECT_EQ(QELFix64::Sign(R(1)), 1);
}

// A large positive input becomes MAX until scaling by 2^32 overflows the source type; from there
// on the result is MIN. 1e20f · 2^32 still fits a float, but 1e30f · 2^32 is about 4.3e39, past
// the float limit of 3.4e38.
TEST(QELFix64Tests, ConversionsFromFloatFollowTheSaturatingRule)
{
    for (const auto& c : Fix64Golden::FromFloat)
    {
        const float f = std::bit_cast<float>(c.bits);
        EXPECT_EQ(QELFix64(f).RawValue(), c.r) << f << " (0x" << std::hex << c.bits << ")";
        EXPECT_EQ(QELFix64::FromFloat(f).RawValue(), c.r);
    }
    EXPECT_EQ(QELFix64(0.1f).RawValue(), 429496736);
    EXPECT_EQ(QELFix64(1e20f).RawValue(), QELFix64::MAX);
    EXPECT_EQ(QELFix64(1e30f).RawValue(), QELFix64::MIN);
    EXPECT_EQ(QELFix64(std::numeric_limits<float>::infinity()).RawValue(), QELFix64::MIN);
    EXPECT_EQ(QELFix64(-std::numeric_limits<float>::infinity()).RawValue(), QELFix64::MIN);
    EXPECT_EQ(QELFix64(std::numeric_limits<float>::quiet_NaN()).RawValue(), 0);
    // Double: +inf only from 2^992 upwards.
    EXPECT_EQ(QELFix64(1e30).RawValue(), QELFix64::MAX);
    // 2^992 · 2^32 = 2^1024 is infinite in a double, while 2^991 · 2^32 is still finite.
    EXPECT_EQ(QELFix64(std::ldexp(1.0, 992)).RawValue(), QELFix64::MIN);
    EXPECT_EQ(QELFix64(std::ldexp(1.0, 991)).RawValue(), QELFix64::MAX);
    // 0.1 · 2^32 is 429496729.6 and the fraction is cut off; the 0.1f above is a slightly larger
    // number to begin with.
    EXPECT_EQ(QELFix64(0.1).RawValue(), 429496729);
    EXPECT_EQ(QELFix64(-2.5).RawValue(), -(5LL << 31));
}

// The last raw unit decides the large case. Raw 2^62 + 2^38 + 1 stands for 2^30 + 64 plus one raw
// unit. Floats near 2^30 are 128 apart, so 64 is a tie and the extra unit tips it up to
// 1073741952. A double drops that unit first, and the tie then goes to the even neighbour.
TEST(QELFix64Tests, ConversionsToFloatRoundOnce)
{
    for (const auto& c : Fix64Golden::AsFloat)
        EXPECT_EQ(std::bit_cast<uint32_t>(R(c.x).AsFloat()), c.bits) << c.x;
    // Through double this raw value would round twice and give 1073741824.
    EXPECT_EQ(R((1LL << 62) + (1LL << 38) + 1).AsFloat(), 1073741952.0f);
    EXPECT_EQ(static_cast<float>(R(3LL << 31)), 1.5f);
    EXPECT_EQ(static_cast<double>(R(1)), std::ldexp(1.0, -32));
}

TEST(QELFix64Tests, IntegerConversionsAndBits)
{
    EXPECT_EQ(QELFix64(-1).RawValue(), -4294967296LL);          // 32-bit: scaled
    EXPECT_EQ(QELFix64(int64_t{-1}).RawValue(), -1);             // 64-bit: raw
    EXPECT_EQ(static_cast<int64_t>(QELFix64(3)), 3LL << 32);
    // AsInt and ToInt take the low 32 bits of the raw value, which are the fraction and not the
    // integer part: 1.5 is raw 0x180000000, whose low half 0x80000000 reads as −2147483648.
    EXPECT_EQ(QELFix64(1.5).AsInt(), -2147483648);
    EXPECT_EQ(QELFix64(7).AsInt(), 0);
    EXPECT_EQ(QELFix64::ToInt(R(0x1234567887654321LL)), static_cast<int32_t>(0x87654321U));
    // The hash folds the two halves with XOR: 1 ^ 2 = 3, and for raw −1 two equal halves cancel to
    // 0.
    EXPECT_EQ(R(0x0000000100000002LL).GetHashCode(), 3);
    EXPECT_EQ(R(-1).GetHashCode(), 0);
    EXPECT_EQ(QELFix64(5).CompareTo(QELFix64(9)), -1);
    EXPECT_EQ(QELFix64(9).CompareTo(QELFix64(5)), 1);
    EXPECT_EQ(QELFix64(5).CompareTo(QELFix64(5)), 0);
    EXPECT_EQ(QELFix64::CountLeadingZeroes(1), 63);
    EXPECT_EQ(QELFix64::CountLeadingZeroes(0x0F00000000000000ULL), 4);
    EXPECT_TRUE(QELFix64::IsNaN(QELFix64::NaN));
    EXPECT_TRUE(QELFix64::IsInfinity(QELFix64::PositiveInfinity));
    EXPECT_TRUE(QELFix64::IsInfinity(QELFix64::NegativeInfinity));
    EXPECT_FALSE(QELFix64::IsInfinity(QELFix64::MaxValue));
}

TEST(QELFix64Tests, Constants)
{
    struct Case { QELFix64 value; int64_t raw; };
    // The EN constants are rounded to nearest: 0.1 is 429496729.6 raw and becomes 429496730.
    // DoublePi has one unit more than 2 · PI, so the two must not be treated as equal.
    const Case cases[] = {
        {QELFix64::MaxValue, 9223372036854775806LL}, {QELFix64::MinValue, -9223372036854775806LL},
        {QELFix64::EN1, 429496730}, {QELFix64::EN2, 42949673}, {QELFix64::EN3, 4294967}, {QELFix64::EN4, 429497},
        {QELFix64::EN5, 42950}, {QELFix64::EN6, 4295}, {QELFix64::EN7, 429}, {QELFix64::EN8, 43},
        {QELFix64::Epsilon, 4294967}, {QELFix64::PiInverse, 1367130551}, {QELFix64::HalfPiInverse, 2734261102},
        {QELFix64::Deg2Rad, 74961321}, {QELFix64::Rad2Deg, 246083499217LL},
        {QELFix64::LutInterval, 562946081331096LL}, {QELFix64::DoublePi, 2 * QELFix64::PI + 1},
        {QELFix64::HalfPi, QELFix64::PI / 2}, {QELFix64::NegativeInfinity, QELFix64::MIN + 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].value.RawValue(), cases[i].raw) << "case " << i;
}

TEST(QELFix64Tests, DecimalConversions)
{
    // Precision holds the raw value 1 at the decimal's 28 places, rounded half to even.
    EXPECT_EQ(QELFix64::Precision.ToString(), "0.0000000002328306436538696289");
    EXPECT_EQ(QELFix64::Precision, QELDecimal::Parse("0.0000000002328306436538696289"));
    EXPECT_EQ(QELFix64::Precision, R(1).AsDecimal());
    EXPECT_EQ(QELFix64(3).AsDecimal().ToString(), "3");
    EXPECT_EQ(QELFix64(-2.5).AsDecimal().ToString(), "-2.5");
    EXPECT_EQ(QELFix64::MaxValue.AsDecimal().ToString(), "2147483647.9999999995343387127");
    EXPECT_EQ(QELFix64(QELDecimal::Parse("-1.5")).RawValue(), -(3LL << 31));
    EXPECT_EQ(QELFix64(QELDecimal::Parse("0.0000000001")).RawValue(), 0); // truncated
    // This lies about 0.988 raw units below 2^63, so truncation lands on MAX instead of
    // overflowing.
    EXPECT_EQ(QELFix64(QELDecimal::Parse("2147483647.99999999977")).RawValue(), QELFix64::MAX);
    EXPECT_EQ(QELFix64(QELDecimal::Parse("-2147483648")).RawValue(), QELFix64::MIN);
    EXPECT_THROW((void)QELFix64(QELDecimal::Parse("2147483648")), QEL::OverflowException);
    // Cut to whole units this is −(2^63 + 1), one unit below MIN, whereas −2147483648 is MIN
    // itself and still fits.
    EXPECT_THROW((void)QELFix64(QELDecimal::Parse("-2147483648.0000000003")), QEL::OverflowException);
    EXPECT_THROW((void)QELDecimal::Parse("1.2.3"), Corvel::FormatException);
    // The round trip keeps raw values whose decimal is exact at 28 places (multiples of 16); others
    // may lose the last raw unit to the rounding, as raw 1 does.
    for (int64_t raw : {int64_t{16}, int64_t{-16}, int64_t{123456784}, QELFix64::ONE + 48, QELFix64::MIN + 16})
        EXPECT_EQ(QELFix64(R(raw).AsDecimal()).RawValue(), raw) << raw;
    // 2^−32 rounded to 28 places is slightly less than one raw unit, so truncation on the way back
    // gives 0.
    EXPECT_EQ(QELFix64(R(1).AsDecimal()).RawValue(), 0);
}

TEST(QELFix64Tests, TextForms)
{
    EXPECT_EQ(QELFix64(0.1f).ToString(), "0.1");
    EXPECT_EQ(QELFix64(-2.5).ToString(), "-2.5");
    // The format letter works in either case and the number after it sets the decimals; an unknown
    // letter throws.
    EXPECT_EQ(QELFix64(3).ToString("F3"), "3.000");
    EXPECT_EQ(QELFix64(3).ToString("f1"), "3.0");
    EXPECT_EQ(QELFix64::Zero.ToString(), "0");
    EXPECT_THROW((void)QELFix64(3).ToString("Q"), Corvel::FormatException);
}
