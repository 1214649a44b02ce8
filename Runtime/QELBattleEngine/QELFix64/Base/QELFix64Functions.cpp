// Elementary functions of QELFix64: square roots, table sine/cosine/tangent, arc functions.
#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

#include "Engine/Core/Exception.h"

namespace QEL {

namespace {

constexpr int64_t kLast = QELFix64::LUT_SIZE - 1; // 205886
constexpr int64_t kPiPlusHalfPi = 20239556556LL;

inline QELFix64 Raw(int64_t v) { return QELFix64::FromRaw(v); }

// Constants of the table sine (QELFix64::Sin).
// M = ceil(2^97 / DOUBLE_PI): with e = M·DOUBLE_PI − 2^97 below 2^34, |x|·e < 2^97 for every 64-bit
// x, so floor(x·M / 2^97) is floor(x / DOUBLE_PI), or one less for a negative exact multiple.
constexpr int64_t kTurnMagic = static_cast<int64_t>(((QELWideUInt(1) << 97) + (QELFix64::DOUBLE_PI - 1)) / QELFix64::DOUBLE_PI);
static_assert((QELWideUInt(static_cast<uint64_t>(kTurnMagic)) * QELFix64::DOUBLE_PI - (QELWideUInt(1) << 97)) < (QELWideUInt(1) << 34));
// ceil(2^68 / HALF_PI): exact quotients for every c2 ≤ DOUBLE_PI (its error e keeps DOUBLE_PI·e < 2^68).
constexpr uint64_t kQuadrantMagic = static_cast<uint64_t>(((QELWideUInt(1) << 68) + (QELFix64::HALF_PI - 1)) / QELFix64::HALF_PI);
static_assert((QELWideUInt(kQuadrantMagic) * QELFix64::HALF_PI - (QELWideUInt(1) << 68)) * QELFix64::DOUBLE_PI < (QELWideUInt(1) << 68));
constexpr uint64_t kIntervalHigh = static_cast<uint64_t>(QELFix64::LutInterval.RawValue()) >> 32;
constexpr uint64_t kIntervalLow = static_cast<uint64_t>(QELFix64::LutInterval.RawValue()) & 0xFFFFFFFFULL;
static_assert(kIntervalLow <= UINT64_MAX / QELFix64::HALF_PI);

// Per HALF_PI step of the angle in [0, DOUBLE_PI]: where it starts, the mirrored table index
// (kLast − i as (i XOR mirror) + mirrorOffset) and the sign (v XOR negate − negate).
struct Quadrant
{
    uint64_t start, mirror, mirrorOffset, negate;
};
constexpr uint64_t kAll = ~0ULL;
alignas(64) constexpr Quadrant kQuadrants[5] = {
    {0, 0, 0, 0},
    {QELFix64::HALF_PI, kAll, kLast + 1, 0},
    {2 * QELFix64::HALF_PI, 0, 0, kAll},
    {3 * QELFix64::HALF_PI, kAll, kLast + 1, kAll},
    {4 * QELFix64::HALF_PI, 0, 0, kAll},
};

// Reduction into the first quadrant (ClampSinValue), inlined into the table functions.
inline QELFix64::ClampedAngle Reduce(int64_t angle) noexcept
{
    constexpr int64_t pi = QELFix64::PI, halfPi = QELFix64::HALF_PI, doublePi = QELFix64::DOUBLE_PI;
    int64_t c2 = angle % doublePi;
    if (angle < 0)
        c2 += doublePi;
    const bool flipVertical = c2 >= pi;
    // c2 lies in [0, DOUBLE_PI] = [0, 2·PI + 1]: c2 modulo PI by at most two subtractions.
    int64_t cPi = c2;
    if (cPi >= pi)
    {
        cPi -= pi;
        if (cPi >= pi)
            cPi -= pi;
    }
    const bool flipHorizontal = cPi >= halfPi;
    return {flipHorizontal ? cPi - halfPi : cPi, flipHorizontal, flipVertical};
}

} // namespace

// The digit-by-digit square root of raw·2^32 (two passes over the bit pairs, then one rounding
// step) yields exactly the integer nearest to √(raw·2^32); ties cannot occur. This computes that
// integer directly: a double-precision estimate, within one unit of the floor for every input,
// corrected with exact integer comparisons, so the bits never depend on the floating-point unit.
QELFix64 QELFix64::Sqrt(QELFix64 x)
{
    if (x._value < 0)
        throw Corvel::ArgumentOutOfRangeException("x", "传递给Sqrt负数值");
    const uint64_t raw = static_cast<uint64_t>(x._value);
    const QELWideUInt n = static_cast<QELWideUInt>(raw) << 32;
    // raw converted and then scaled by 2^32: the same double as n converted, without the wide value.
    uint64_t s = static_cast<uint64_t>(__builtin_sqrt(static_cast<double>(raw) * 4294967296.0)); // < 2^48
    // One product; the neighbouring squares follow from (s ± 1)² = s² ± 2s + 1.
    QELWideUInt square = WideMultiply(s, s);
    while (square > n)
    {
        square -= 2 * s - 1;
        --s;
    }
    for (QELWideUInt next = square + (2 * s + 1); next <= n; next = square + (2 * s + 1))
    {
        square = next;
        ++s;
    }
    // Nearest: round up when n − s² > s, i.e. n ≥ (s + ½)² + ¼.
    if (n - square > s)
        ++s;
    return Raw(static_cast<int64_t>(s));
}

QELFix64 QELFix64::SqrtFast(QELFix64 number)
{
    if (number._value < 0)
        throw Corvel::ArgumentOutOfRangeException("number", "不能对负数开平方");
    if (number._value == 0)
        return Zero;
    QELFix64 a = number / QELFix64(2) + One;
    for (;;)
    {
        const QELFix64 r = Raw((a + number / a)._value >> 1);
        if (Abs(r - a) < EN1)
            return r;
        a = r;
    }
}

QELFix64::ClampedAngle QELFix64::ClampSinValue(int64_t angle) noexcept
{
    return Reduce(angle);
}

int64_t QELFix64::ClampSinValue(int64_t angle, bool& flipHorizontal, bool& flipVertical) noexcept
{
    const ClampedAngle c = ClampSinValue(angle);
    flipHorizontal = c.flipHorizontal;
    flipVertical = c.flipVertical;
    return c.angle;
}

QELFix64 QELFix64::Sin(QELFix64 x) noexcept
{
    // ClampSinValue, the product with LutInterval, Round and the mirrored table read, without
    // branches (random angles would mispredict every flag) and without 128-bit products:
    // - c2, the angle modulo DOUBLE_PI in [0, DOUBLE_PI], is x − t·DOUBLE_PI with t = floor(x·M / 2^97):
    //   t is floor(x / DOUBLE_PI), except for negative exact multiples, where it is one less, which
    //   gives c2 = DOUBLE_PI as the truncated remainder plus DOUBLE_PI does.
    // - q = floor(c2 / HALF_PI) is 0 … 4, as PI = 2·HALF_PI and DOUBLE_PI = 4·HALF_PI + 1: the
    //   quadrant table gives the mirror (q odd) and the sign (q ≥ 2). q = 4 holds only the two angles
    //   c2 − 2·PI ∈ {0, 1}, which read entry 0 as the two subtractions by PI do.
    // - c × LutInterval for c in [0, HALF_PI) is c·kIntervalHigh + (c·kIntervalLow >> 32).
    // - Round: no c in [0, HALF_PI) puts the position exactly halfway between two entries, so
    //   rounding half up gives the same index as rounding half to even.
    const uint64_t raw = static_cast<uint64_t>(x._value);
    const int64_t t = MultiplyHighSigned(x._value, kTurnMagic) >> 33;
    const uint64_t c2 = raw - static_cast<uint64_t>(t) * static_cast<uint64_t>(DOUBLE_PI);
#if QEL_FIX64_INT128
    const Quadrant& quadrant = kQuadrants[MultiplyHigh(c2, kQuadrantMagic) >> 4];
#else
    // Without a one-instruction high product, the same quotient from four comparisons.
    const uint64_t halfPi = HALF_PI;
    const Quadrant& quadrant = kQuadrants[static_cast<uint64_t>(c2 >= halfPi) + static_cast<uint64_t>(c2 >= 2 * halfPi) +
                                          static_cast<uint64_t>(c2 >= 3 * halfPi) + static_cast<uint64_t>(c2 >= 4 * halfPi)];
#endif
    const uint64_t c = c2 - quadrant.start;
    const uint64_t position = c * kIntervalHigh + ((c * kIntervalLow) >> 32);
    const uint64_t i = (position + 0x80000000ULL) >> 32; // 0 … 205886
    const uint64_t v = static_cast<uint64_t>(SinLut[(i ^ quadrant.mirror) + quadrant.mirrorOffset]);
    return Raw(static_cast<int64_t>((v ^ quadrant.negate) - quadrant.negate));
}

QELFix64 QELFix64::Cos(QELFix64 x) noexcept
{
    return Sin(x._value > 0 ? Raw(SubRaw(x._value, kPiPlusHalfPi)) : Raw(AddRaw(x._value, HALF_PI)));
}

QELFix64 QELFix64::FastSin(QELFix64 x) noexcept
{
    const ClampedAngle c = Reduce(x._value);
    int64_t i = c.angle >> 15;
    i = i > kLast ? kLast : i;
    const int64_t v = SinLut[c.flipHorizontal ? kLast - i : i];
    return Raw(c.flipVertical ? -v : v);
}

QELFix64 QELFix64::FastCos(QELFix64 x) noexcept
{
    return FastSin(x._value > 0 ? Raw(SubRaw(x._value, kPiPlusHalfPi)) : Raw(AddRaw(x._value, HALF_PI)));
}

QELFix64 QELFix64::Tan(QELFix64 x) noexcept
{
    int64_t c = x._value % PI;
    bool flip = c < 0;
    if (c < 0)
        c = -c;
    if (c > HALF_PI)
    {
        flip = !flip;
        c = PI - c;
    }
    const QELFix64 position = Raw(c) * LutInterval;
    const QELFix64 rounded = Round(position);
    const QELFix64 error = position - rounded;
    const int64_t i = rounded._value >> 32;
    const int64_t j = i + Sign(error); // stays inside: position(HALF_PI) is 205886 − 1 raw
    const int64_t n = TanLut[i];
    const int64_t d = FastAbs(Raw(SubRaw(n, TanLut[j])))._value;
    const QELFix64 v = Raw(n) + error * Raw(d);
    return flip ? -v : v;
}

QELFix64 QELFix64::Acos(QELFix64 x)
{
    if (x < -One || x > One)
        throw Corvel::ArgumentOutOfRangeException("x", "必须介于 -QELFix64.One 和 QELFix64.One 之间");
    if (x._value == 0)
        return HalfPi;
    const QELFix64 r = Atan(Sqrt(One - x * x) / x);
    return x._value < 0 ? r + Pi : r;
}

QELFix64 QELFix64::Asin(QELFix64 value)
{
    return HalfPi - Acos(value);
}

QELFix64 QELFix64::Atan(QELFix64 z) noexcept
{
    if (z._value == 0)
        return Zero;
    const bool neg = z._value < 0;
    if (neg)
        z = -z;
    const bool invert = z > One;
    if (invert)
        z = One / z;

    const QELFix64 zSq = z * z;
    const QELFix64 zSq2 = zSq + zSq;
    const QELFix64 zSqPlusOne = zSq + One;
    const QELFix64 zSq12 = zSqPlusOne + zSqPlusOne;
    QELFix64 dividend = zSq2;
    QELFix64 divisor = zSqPlusOne + zSqPlusOne + zSqPlusOne;
    QELFix64 result = One;
    QELFix64 term = One;
    for (int k = 0; k < 28; ++k)
    {
        term = term * (dividend / divisor);
        result = result + term;
        if (term._value == 0)
            break;
        dividend = dividend + zSq2;
        divisor = divisor + zSq12;
    }
    result = (z * result) / zSqPlusOne;
    if (invert)
        result = HalfPi - result;
    if (neg)
        result = -result;
    return result;
}

QELFix64 QELFix64::Atan2(QELFix64 y, QELFix64 x) noexcept
{
    if (x._value == 0)
    {
        if (y._value > 0)
            return HalfPi;
        if (y._value == 0)
            return Zero;
        return -HalfPi;
    }
    constexpr int64_t k = 1202590844LL; // 28·EN2, not the truncated 0.28·2^32
    const QELFix64 z = y / x;
    // Once z × z + k leaves the 64-bit range (|z| ≳ 46340.95) the formula wraps into huge angles;
    // the direction is then within 2e−5 rad of the ±y axis, so take the limit of the |z| ≥ 1 branch.
    const uint64_t zMagnitude = z._value < 0 ? 0 - static_cast<uint64_t>(z._value) : static_cast<uint64_t>(z._value);
    const QELWideUInt zz = WideMultiply(zMagnitude, zMagnitude) >> 32;
    if (zz + k > static_cast<QELWideUInt>(MAX))
        return y._value < 0 ? HalfPi - Pi : HalfPi;
    const QELFix64 t = (Raw(k) * z) * z;
    if ((t + One) == MaxValue)
        return y._value < 0 ? -HalfPi : HalfPi;
    if (Abs(z) < One)
    {
        const QELFix64 a = z / (t + One);
        if (x._value >= 0)
            return a;
        return y._value < 0 ? a - Pi : a + Pi;
    }
    const QELFix64 a = HalfPi - z / (z * z + Raw(k));
    return y._value < 0 ? a - Pi : a;
}

} // namespace QEL
