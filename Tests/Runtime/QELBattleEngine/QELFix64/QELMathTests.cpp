// Elementary functions and QELMath helpers: lookup tables pinned by hash, golden values from the
// exact model at the quadrant edges, accuracy bounds against long double, and the documented samples.
#include "QELBattleEngine/QELFix64/QELMath.h"

#include "Fix64Golden.h"
#include "Sha256.h"

#include "Engine/Core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using QEL::QELFix64;
using QEL::QELMath;

namespace {

QELFix64 R(int64_t raw) { return QELFix64::FromRaw(raw); }

// Passes only if fn throws ArgumentOutOfRangeException with exactly this parameter name and
// message. Returning normally is recorded as a failure; another exception type is not caught here
// and fails the running test.
template <typename Fn>
void ExpectOutOfRange(Fn fn, const char* param, const char* message)
{
    try
    {
        fn();
        ADD_FAILURE() << "no exception";
    }
    catch (const Corvel::ArgumentOutOfRangeException& e)
    {
        EXPECT_EQ(e.ParamName(), param);
        EXPECT_EQ(e.Message(), message);
    }
}

// The two-pass digit-by-digit square root as the number's definition states it.
int64_t DigitByDigitSqrt(int64_t raw)
{
    // num holds the remainder, result the scaled root so far, and bit the power of four being
    // tried. The loop below lowers bit to the highest power of four not above num; for raw 0 it
    // reaches 0 and the first pass does nothing.
    uint64_t num = static_cast<uint64_t>(raw), result = 0, bit = 1ULL << 62;
    while (bit > num)
        bit >>= 2;
    // The first pass takes the whole root of raw. The second goes on with 16 more binary digits,
    // since the raw result is sqrt(raw · 2^32): for raw 1 that is 2^16 = 65536.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (; bit != 0; bit >>= 2)
        {
            if (num >= result + bit)
            {
                num -= result + bit;
                result = (result >> 1) + bit;
            }
            else
                result >>= 1;
        }
        if (pass == 0)
        {
            // The remainder can be up to twice the root and so reach 2^32, where shifting by 32
            // would drop its top bit. Subtracting the root first brings it back below 2^32,
            // because the root itself is smaller than that.
            if (num >= (1ULL << 32))
            {
                num = ((num - result) << 32) - 0x80000000ULL;
                result = (result << 32) + 0x80000000ULL;
            }
            else
            {
                num <<= 32;
                result <<= 32;
            }
            bit = 1ULL << 30;
        }
    }
    // A remainder above the root means the exact value lies past root + ½, so this rounds to
    // nearest. For raw 3 the exact result is about 113511.68: the digits give 113511 and the step
    // up gives 113512.
    return static_cast<int64_t>(num > result ? result + 1 : result);
}

} // namespace

TEST(QELMathTests, SqrtEqualsTheDigitByDigitDefinition)
{
    std::mt19937_64 rng(11);
    // The shift below is 1 to 63, so the sign bit is clear and Sqrt accepts each value. Small
    // magnitudes come up regularly, which unshifted random bits would almost never give.
    for (int i = 0; i < 200000; ++i)
    {
        // Every magnitude: shift a random value down by a random amount.
        const int64_t raw = static_cast<int64_t>(rng() >> (1 + rng() % 63));
        ASSERT_EQ(QELFix64::Sqrt(R(raw)).RawValue(), DigitByDigitSqrt(raw)) << raw;
    }
    const int64_t edges[] = {0, 1, 2, 3, QELFix64::MAX, QELFix64::MAX - 1, (int64_t{1} << 62) - 1, int64_t{1} << 62,
                             QELFix64::ONE - 1, QELFix64::ONE};
    for (int64_t raw : edges)
        EXPECT_EQ(QELFix64::Sqrt(R(raw)).RawValue(), DigitByDigitSqrt(raw)) << raw;
    // Perfect squares and their neighbours.
    for (int64_t k = 1; k < (1LL << 31); k = k * 3 + 1)
        for (int64_t d : {int64_t{-1}, int64_t{0}, int64_t{1}})
        {
            const int64_t raw = k * k + d;
            if (raw >= 0)
            {
                EXPECT_EQ(QELFix64::Sqrt(R(raw)).RawValue(), DigitByDigitSqrt(raw)) << raw;
            }
        }
}

TEST(QELMathTests, LookupTablesArePinned)
{
    // SHA-256 of each table as little-endian int64 (every supported target is little-endian).
    constexpr std::size_t bytes = sizeof(int64_t) * QELFix64::LUT_SIZE;
    EXPECT_EQ(TestSha256::Hex(QELFix64::SinLut, bytes), "c961c966d351773f613616cbb593e8b4c55de47d1d39b6c9d8cc3f6d4a0b58a3");
    EXPECT_EQ(TestSha256::Hex(QELFix64::TanLut, bytes), "335db3ae988eb72adf47fd97ca02052af3cb407cfff3d3954f6d10ab94850eda");
    EXPECT_EQ(TestSha256::Hex(QELFix64::AcosLut, bytes), "41fa1372707f9845367f6721d42ac58b1c7daa1182cefabdd064b895bc10d7c0");
    // The well-known SHA-256 test vector for "abc" checks the hash helper itself, so a broken
    // helper can be told apart from a changed table.
    EXPECT_EQ(TestSha256::Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // Entries a one-ulp difference of a maths library would change, and the documented samples.
    struct Entry { const int64_t* table; int index; int64_t value; };
    // Index 205886 stands for HalfPi in SinLut and TanLut: the sine is ONE there and the tangent
    // is MAX in place of infinity. Index 102943 is half of it. Entries are cut off, not rounded:
    // sin(π/4) · 2^32 is about 3037000499.98 and is stored as 3037000499. AcosLut is indexed by
    // the cosine from 0 to 1, so its values fall from HALF_PI to 0.
    const Entry entries[] = {
        {QELFix64::SinLut, 187000, 4250458645}, {QELFix64::SinLut, 205886, QELFix64::ONE},
        {QELFix64::TanLut, 179067, 20696811509}, {QELFix64::TanLut, 204972, 615904766373},
        {QELFix64::TanLut, 205389, 1132682863765}, {QELFix64::TanLut, 205782, 5412941953547},
        {QELFix64::TanLut, 205875, 51176916362402}, {QELFix64::TanLut, 205885, 562946081303480},
        {QELFix64::TanLut, 205886, QELFix64::MAX}, {QELFix64::SinLut, 102943, 3037000499},
        {QELFix64::TanLut, 102943, 4294967296}, {QELFix64::AcosLut, 102943, 4497679234},
        {QELFix64::AcosLut, 0, QELFix64::HALF_PI}, {QELFix64::AcosLut, 1, 6746497991},
        {QELFix64::AcosLut, 2, 6746477130}, {QELFix64::AcosLut, 205886, 0},
        {QELFix64::SinLut, 1, 32768}, {QELFix64::SinLut, 3, 98304}, {QELFix64::TanLut, 3, 98304},
    };
    for (const auto& e : entries)
        EXPECT_EQ(e.table[e.index], e.value) << "index " << e.index;
}

TEST(QELMathTests, TrigonometryMatchesModelAtQuadrantEdges)
{
    for (const auto& c : Fix64Golden::Trig)
    {
        const QELFix64 x = R(c.x);
        EXPECT_EQ(QELFix64::Sin(x).RawValue(), c.sin) << "Sin " << c.x;
        EXPECT_EQ(QELFix64::Cos(x).RawValue(), c.cos) << "Cos " << c.x;
        EXPECT_EQ(QELFix64::FastSin(x).RawValue(), c.fastSin) << "FastSin " << c.x;
        EXPECT_EQ(QELFix64::Tan(x).RawValue(), c.tan) << "Tan " << c.x;
    }
}

namespace {

// Sin as its steps state it: ClampSinValue, × LutInterval, Round, the mirrored read and the sign.
int64_t StepwiseSin(int64_t raw)
{
    // The clamp reduces the angle to the first quarter turn and reports in two flags what it
    // folded away. With flipHorizontal the table is read from its far end, as the sine falls where
    // it rose before; flipVertical stands for the negative half of the turn, so the sign changes.
    const QELFix64::ClampedAngle c = QELFix64::ClampSinValue(raw);
    // LutInterval is about 131071.0985 entries per radian. An angle of 1 gives that position,
    // rounds to index 131071 and reads 3614088617, the value DocumentedSamples expects for Sin(1).
    const int64_t i = QELFix64::Round(R(c.angle) * QELFix64::LutInterval).RawValue() >> 32;
    const int64_t v = QELFix64::SinLut[c.flipHorizontal ? QELFix64::LUT_SIZE - 1 - i : i];
    return c.flipVertical ? -v : v;
}

} // namespace

TEST(QELMathTests, SinEqualsItsStepwiseDefinition)
{
    // The multiples near the range ends stay at least one full DOUBLE_PI inside MIN and MAX, so
    // adding d of up to ±3 cannot overflow; the four literal values cover the ends themselves.
    std::vector<int64_t> angles = {QELFix64::MIN, QELFix64::MIN + 1, QELFix64::MAX, QELFix64::MAX - 1};
    // Around every multiple of HalfPi within ±5 turns (DOUBLE_PI = 4·HALF_PI + 1, so the multiples of
    // DOUBLE_PI, PI and HALF_PI all differ), and around the multiples of DOUBLE_PI at the range ends.
    for (int64_t k = -20; k <= 20; ++k)
        for (int64_t base : {k * QELFix64::HALF_PI, k * QELFix64::PI, k * QELFix64::DOUBLE_PI,
                             (QELFix64::MAX / QELFix64::DOUBLE_PI - 21 - k) * QELFix64::DOUBLE_PI,
                             (QELFix64::MIN / QELFix64::DOUBLE_PI + 21 + k) * QELFix64::DOUBLE_PI})
            for (int64_t d = -3; d <= 3; ++d)
                angles.push_back(base + d);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1000000; ++i)
        angles.push_back(static_cast<int64_t>(rng()) >> (rng() % 64)); // every magnitude, both signs
    for (int64_t raw : angles)
        ASSERT_EQ(QELFix64::Sin(R(raw)).RawValue(), StepwiseSin(raw)) << raw;
}

// Sin rounds the table position half up; that equals Round's half to even only because no reduced
// angle c in [0, HalfPi) gives a position whose fraction is exactly one half.
TEST(QELMathTests, NoReducedAngleFallsHalfwayBetweenTableEntries)
{
    // A table position is (c · LutInterval) >> 32 with 32 fraction bits, so a position of exactly
    // i + ½ needs a product from (i + ½) · 2^64 up to, but not including, 2^32 more. From i = 1 on
    // that bound exceeds 64 bits, hence the wide type.
    const QEL::QELWideUInt interval = static_cast<uint64_t>(QELFix64::LutInterval.RawValue());
    for (uint64_t i = 0; i < QELFix64::LUT_SIZE; ++i)
    {
        // The least c with c·LutInterval ≥ (i + ½)·2^64, the only candidate for a position of i + ½.
        const QEL::QELWideUInt target = ((QEL::QELWideUInt(i) << 32) + 0x80000000ULL) << 32;
        // Adding interval − 1 makes the division round up. For i = 0 the target is 2^63, the
        // quotient about 16384.11 and c = 16385.
        const QEL::QELWideUInt c = (target + interval - 1) / interval;
        // c grows with i, so once it leaves the quarter turn the remaining entries need no test.
        if (c >= static_cast<uint64_t>(QELFix64::HALF_PI))
            break;
        // If the least product past the target already overshoots the 2^32-wide window, no c lands
        // in it.
        ASSERT_GE(c * interval, target + (QEL::QELWideUInt(1) << 32)) << "halfway at c = " << static_cast<uint64_t>(c);
    }
}

TEST(QELMathTests, InverseFunctionsAndSqrtMatchModel)
{
    for (const auto& c : Fix64Golden::Atan2)
        EXPECT_EQ(QELFix64::Atan2(R(c.x), R(c.y)).RawValue(), c.r) << "Atan2(" << c.x << ", " << c.y << ")";
    for (const auto& c : Fix64Golden::Atan)
        EXPECT_EQ(QELFix64::Atan(R(c.x)).RawValue(), c.r) << "Atan " << c.x;
    for (const auto& c : Fix64Golden::Sqrt)
        EXPECT_EQ(QELFix64::Sqrt(R(c.x)).RawValue(), c.r) << "Sqrt " << c.x;
    for (const auto& c : Fix64Golden::Acos)
    {
        if (c.ok)
            EXPECT_EQ(QELFix64::Acos(R(c.x)).RawValue(), c.r) << "Acos " << c.x;
        else
            EXPECT_THROW((void)QELFix64::Acos(R(c.x)), Corvel::ArgumentOutOfRangeException) << c.x;
    }
}

TEST(QELMathTests, DocumentedSamples)
{
    struct Case { QELFix64 got; int64_t want; const char* what; };
    const QELFix64 one = QELFix64::One;
    // Some rows differ from what the mathematics suggests. Atan2(1, 1) is about 0.78955 against
    // 0.78540 from Atan(1), as Atan2 is the coarser approximation. Pow2(31) would be 2^31, just
    // past the range, and saturates at MAX − 1. Clamp with swapped bounds returns 10, the bound
    // given first. Lerp caps its amount at 1, so 2 acts as 1. InverseLerp with equal ends gives 0.
    // DeltaAngle takes the short way round: 350 to 10 is +20, and a half turn stays +180.
    // MoveTowards with a negative step moves away from the target.
    const Case cases[] = {
        {QELFix64::Sin(one), 3614088617, "Sin(1)"},
        {QELFix64::Sin(QELFix64::HalfPi), QELFix64::ONE, "Sin(HalfPi)"},
        {QELFix64::Sin(-QELFix64::HalfPi), -QELFix64::ONE, "Sin(-HalfPi)"},
        {QELFix64::Sin(QELFix64::Pi), 0, "Sin(Pi)"},
        {QELFix64::Sin(QELFix64::Half), 2059129971, "Sin(0.5)"},
        {QELFix64::FastSin(one), 3614106321, "FastSin(1)"},
        {QELFix64::Cos(QELFix64::Zero), QELFix64::ONE, "Cos(0)"},
        {QELFix64::Tan(one), 6689015243, "Tan(1)"},
        {QELFix64::Tan(-one), -6689015243, "Tan(-1)"},
        {QELFix64::Tan(QELFix64::HalfPi), 9223372034707423230LL, "Tan(HalfPi)"},
        {QELFix64::Sqrt(QELFix64(2)), 6074001000, "Sqrt(2)"},
        {QELFix64::Sqrt(one), QELFix64::ONE, "Sqrt(1)"},
        {QELFix64::Sqrt(R(1)), 65536, "Sqrt(raw 1)"},
        {QELFix64::Atan(one), 3373259411, "Atan(1)"},
        {QELFix64::Atan2(one, one), 3391075653, "Atan2(1, 1)"},
        {QELFix64::Atan2(QELFix64::Zero, QELFix64::Zero), 0, "Atan2(0, 0)"},
        {QELFix64::Acos(QELFix64::Zero), QELFix64::HALF_PI, "Acos(0)"},
        {QELFix64::Acos(one), 0, "Acos(1)"},
        {QELFix64::Acos(-one), QELFix64::PI, "Acos(-1)"},
        {QELMath::Log2(QELFix64(8)), 3LL << 32, "Log2(8)"},
        {QELMath::Log2(QELFix64::Half), -QELFix64::ONE, "Log2(0.5)"},
        {QELMath::Log2(QELFix64(10)), 14267572527, "Log2(10)"},
        {QELMath::Pow2(QELFix64(3)), 8LL << 32, "Pow2(3)"},
        {QELMath::Pow2(-one), QELFix64::HALF, "Pow2(-1)"},
        {QELMath::Pow2(QELFix64(31)), QELFix64::MAX - 1, "Pow2(31)"},
        {QELMath::Pow2(QELFix64(-31)), 2, "Pow2(-31)"},
        {QELMath::Pow(QELFix64(2), QELFix64(10)), 1024LL << 32, "Pow(2, 10)"},
        {QELMath::Pow(QELFix64::Zero, -one), QELFix64::MAX - 1, "Pow(0, -1)"},
        {QELMath::Pow(QELFix64(7), QELFix64::Zero), QELFix64::ONE, "Pow(7, 0)"},
        {QELMath::Clamp(QELFix64(5), QELFix64(10), QELFix64(0)), 10LL << 32, "Clamp(5, 10, 0)"},
        {QELMath::Lerp(QELFix64(0), QELFix64(10), QELFix64(2)), 10LL << 32, "Lerp(0, 10, 2)"},
        {QELMath::InverseLerp(QELFix64(3), QELFix64(3), QELFix64(7)), 0, "InverseLerp(3, 3, 7)"},
        {QELMath::DeltaAngle(QELFix64(350), QELFix64(10)), 20LL << 32, "DeltaAngle(350, 10)"},
        {QELMath::DeltaAngle(QELFix64(10), QELFix64(350)), -(20LL << 32), "DeltaAngle(10, 350)"},
        {QELMath::DeltaAngle(QELFix64(0), QELFix64(180)), 180LL << 32, "DeltaAngle(0, 180)"},
        {QELMath::MoveTowards(QELFix64(0), QELFix64(10), QELFix64(3)), 3LL << 32, "MoveTowards(0, 10, 3)"},
        {QELMath::MoveTowards(QELFix64(0), QELFix64(2), QELFix64(3)), 2LL << 32, "MoveTowards(0, 2, 3)"},
        {QELMath::MoveTowards(QELFix64(0), QELFix64(10), QELFix64(-3)), -(3LL << 32), "MoveTowards negative"},
        {QELMath::Repeat(QELFix64(360) - R(1), QELFix64(360)), -1, "Repeat(360 - raw 1, 360)"},
        {QELMath::Repeat(QELFix64(7), QELFix64::Zero), 7LL << 32, "Repeat(7, 0)"},
        {QELMath::SmoothStep(QELFix64(0), QELFix64(10), QELFix64(-1)), 0, "SmoothStep clamps"},
        {QELMath::Barycentric(QELFix64(1), QELFix64(3), QELFix64(5), QELFix64::Half, QELFix64::Half), 4LL << 32,
         "Barycentric"},
        {QELMath::CatmullRom(QELFix64(0), QELFix64(1), QELFix64(2), QELFix64(3), QELFix64::Half), 3LL << 31,
         "CatmullRom on a line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got.RawValue(), c.want) << c.what;
    EXPECT_NEAR(QELFix64::Atan2(one, -one).AsDouble(), 2.352, 0.001);
    EXPECT_NEAR(QELFix64::Atan2(-one, -one).AsDouble(), -2.352, 0.001);
    EXPECT_NEAR(QELMath::Pow2(QELFix64(1.5)).AsDouble(), 2.8284271, 1e-7);
    EXPECT_NEAR(QELMath::Ln(QELFix64(10)).AsDouble(), std::log(10.0), 1e-8);
    // The Newton square root is coarse by design.
    EXPECT_NEAR(QELFix64::SqrtFast(one).AsDouble(), 1.00321, 1e-5);
    EXPECT_EQ(QELFix64::SqrtFast(QELFix64::Zero), QELFix64::Zero);
    // Hermite hits its end points exactly whatever the tangents.
    const QELFix64 a(3.25), b(-7.5), t1(1000), t2(-2000);
    EXPECT_EQ(QELMath::Hermite(a, t1, b, t2, QELFix64::Zero), a);
    EXPECT_EQ(QELMath::Hermite(a, t1, b, t2, QELFix64::One), b);
}

TEST(QELMathTests, ErrorsCarryTheirParameterAndMessage)
{
    // Raw −1 is the negative input closest to zero, and ±(ONE + 1) are the closest invalid inputs
    // for Acos, so these calls check the exact borders. Pow with a negative base fails with the
    // same parameter and message as Log2, even for a whole exponent where the mathematical result
    // would be 4.
    ExpectOutOfRange([] { (void)QELFix64::Sqrt(R(-1)); }, "x", "传递给Sqrt负数值");
    ExpectOutOfRange([] { (void)QELFix64::SqrtFast(R(-1)); }, "number", "不能对负数开平方");
    ExpectOutOfRange([] { (void)QELFix64::Acos(R(QELFix64::ONE + 1)); }, "x", "必须介于 -QELFix64.One 和 QELFix64.One 之间");
    ExpectOutOfRange([] { (void)QELFix64::Acos(R(-QELFix64::ONE - 1)); }, "x", "必须介于 -QELFix64.One 和 QELFix64.One 之间");
    ExpectOutOfRange([] { (void)QELMath::Log2(QELFix64::Zero); }, "x", "Non-positive value passed to Ln");
    ExpectOutOfRange([] { (void)QELMath::Pow(QELFix64(-2), QELFix64(2)); }, "x", "Non-positive value passed to Ln");
}

TEST(QELMathTests, AccuracyAgainstLongDouble)
{
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> angle(-(40LL << 32), 40LL << 32);
    std::uniform_int_distribution<int64_t> ratio(-(1000LL << 32), 1000LL << 32);
    std::uniform_int_distribution<int64_t> unit(-QELFix64::ONE, QELFix64::ONE);
    double worstSin = 0, worstAtan = 0, worstAtan2 = 0, worstAcos = 0, worstSqrt = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const QELFix64 a = R(angle(rng));
        const long double x = static_cast<long double>(a.RawValue()) / 4294967296.0L;
        worstSin = std::max(worstSin, double(std::fabs(QELFix64::Sin(a).AsDouble() - std::sin(x))));
        worstSin = std::max(worstSin, double(std::fabs(QELFix64::Cos(a).AsDouble() - std::cos(x))));
        const QELFix64 z = R(ratio(rng));
        const long double zx = static_cast<long double>(z.RawValue()) / 4294967296.0L;
        worstAtan = std::max(worstAtan, double(std::fabs(QELFix64::Atan(z).AsDouble() - std::atan(zx))));
        const QELFix64 y = R(ratio(rng)), w = R(ratio(rng));
        worstAtan2 = std::max(worstAtan2, double(std::fabs(QELFix64::Atan2(y, w).AsDouble() -
                                                           std::atan2(y.AsDouble(), w.AsDouble()))));
        const QELFix64 u = R(unit(rng));
        worstAcos = std::max(worstAcos, double(std::fabs(QELFix64::Acos(u).AsDouble() - std::acos(u.AsDouble()))));
        const QELFix64 s = QELFix64::Abs(z);
        // The exact root in raw units, with s as the raw value: sqrt(s / 2^32) · 2^32 = sqrt(s ·
        // 2^32).
        const long double exact = std::sqrt(static_cast<long double>(s.RawValue()) * 4294967296.0L);
        worstSqrt = std::max(worstSqrt, double(std::fabs(static_cast<long double>(QELFix64::Sqrt(s).RawValue()) - exact)));
    }
    // Sin reads the nearest table entry without interpolating. Neighbours are about 7.6e-6 radians
    // apart, so the entry is off by about half of that at most, and the bound leaves room above
    // it.
    EXPECT_LT(worstSin, 2e-5);
    EXPECT_LT(worstAtan, 5e-9);
    EXPECT_LT(worstAtan2, 0.005);
    EXPECT_LT(worstAcos, 1e-6);
    EXPECT_LE(worstSqrt, 0.5);
}

TEST(QELMathTests, Atan2StaysBoundedNearTheVerticalAxis)
{
    // z × z would wrap from |z| ≈ 46340.95 on; the result must stay next to ±HalfPi.
    const int64_t ys[] = {QELFix64::ONE, -QELFix64::ONE, 1000LL << 32, -(1000LL << 32), QELFix64::MAX - 1};
    // With y = ONE, x = raw 92681 gives z of about 46341.4, just beyond the limit; raw 65536 gives
    // 65536, and raw 1 gives 2^32, outside the number range altogether.
    const int64_t xs[] = {1, -1, 65536, -65536, 92681, -92681, 46341, QELFix64::ONE / 46341};
    for (int64_t y : ys)
        for (int64_t x : xs)
        {
            const double got = QELFix64::Atan2(R(y), R(x)).AsDouble();
            const double want = std::atan2(R(y).AsDouble(), R(x).AsDouble());
            EXPECT_NEAR(got, want, 0.005) << "Atan2(" << y << ", " << x << ")";
        }
    EXPECT_EQ(QELFix64::Atan2(QELFix64::One, R(1)), QELFix64::HalfPi);
    EXPECT_EQ(QELFix64::Atan2(-QELFix64::One, R(1)), -QELFix64::HalfPi);
    EXPECT_EQ(QELFix64::Atan2(QELFix64::One, R(-1)), QELFix64::HalfPi);
    EXPECT_EQ(QELFix64::Atan2(-QELFix64::One, R(-1)), -QELFix64::HalfPi);
    // Just below the wrap the formula's own result stays (not the limit).
    const QELFix64 z(46340);
    EXPECT_NE(QELFix64::Atan2(z, QELFix64::One), QELFix64::HalfPi);
}

TEST(QELMathTests, SmoothDamp)
{
    // Approaches without passing the target; an overshooting step lands on it with velocity Zero.
    QELFix64 velocity = QELFix64::Zero;
    QELFix64 x = QELFix64::Zero;
    const QELFix64 target(10);
    for (int i = 0; i < 2000; ++i)
    {
        // velocity is passed by reference and carries the speed into the next step, so each moving
        // value needs a variable of its own. 2000 steps of 0.02 make 40 units of time, over a
        // hundred times the smoothing time of 0.3.
        x = QELMath::SmoothDamp(x, target, velocity, QELFix64(0.3), QELFix64(100), QELFix64(0.02));
        ASSERT_LE(x, target);
    }
    EXPECT_NEAR(x.AsDouble(), 10.0, 1e-3);
    QELFix64 v2 = QELFix64(1000);
    EXPECT_EQ(QELMath::SmoothDamp(QELFix64(9.99), target, v2, QELFix64(0.3), QELFix64(100), QELFix64(1)), target);
    EXPECT_EQ(v2, QELFix64::Zero);

    // The four-argument form has no speed limit: with smoothTime in (1, 2] it still moves.
    for (double smoothTime : {0.5, 1.5, 3.5})
    {
        QELFix64 vel = QELFix64::Zero;
        QELFix64 pos = QELFix64::Zero;
        QELFix64 free = QELFix64::Zero, freeVel = QELFix64::Zero;
        for (int i = 0; i < 50; ++i)
        {
            // The exact match below holds only if the short form also steps by EN2, that is 0.01.
            // The 1.5 case matters because MaxValue · 1.5 wraps to a negative number, so a limit
            // of MaxValue scaled by smoothTime would change sign.
            pos = QELMath::SmoothDamp(pos, target, vel, QELFix64(smoothTime));
            free = QELMath::SmoothDamp(free, target, freeVel, QELFix64(smoothTime), QELFix64(1000000),
                                       QELFix64::EN2);
        }
        EXPECT_GT(pos, QELFix64::Zero) << smoothTime;
        EXPECT_EQ(pos, free) << smoothTime; // a limit nobody reaches changes nothing
    }
}

TEST(QELMathTests, FacadeFieldsAreCopies)
{
    // Infinity here is MaxValue and not PositiveInfinity, so QELFix64::IsInfinity returns false
    // for it.
    EXPECT_EQ(QELMath::Infinity, QELFix64::MaxValue);
    EXPECT_EQ(QELMath::Epsilon.RawValue(), 4294967);
    EXPECT_EQ(QELMath::Pi, QELFix64::Pi);
    // The short way from 350 to 10 is +20 across 360; capped at 5 it gives 355, where a plain
    // MoveTowards would go down to 345.
    EXPECT_EQ(QELMath::MoveTowardsAngle(QELFix64(350), QELFix64(10), 5.0f), QELFix64(355));
}
