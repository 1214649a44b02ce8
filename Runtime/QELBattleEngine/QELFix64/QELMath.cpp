/*
 * Provides interpolation, logarithms, powers, angle stepping and damped motion on 32.32
 * fixed-point values. Functions build on one another: SmoothStep on Hermite, Pow on Log2 and Pow2,
 * MoveTowardsAngle on DeltaAngle and MoveTowards, so a changed rounding in one shows in its
 * callers. Nothing is remembered between calls; the damping velocity belongs to the caller, who
 * passes it back in on the next step. The geometry helpers at the end turn positions into
 * directions and rotations.
 */
#include "QELBattleEngine/QELFix64/QELMath.h"

#include "Engine/Core/Exception.h"

namespace QEL {

namespace {
inline QELFix64 Raw(int64_t v) { return QELFix64::FromRaw(v); }
// Exact integer multiple of a raw value, wrapping.
inline QELFix64 Times(int64_t n, QELFix64 v)
{
    // Multiplying the raw value by a plain integer needs no shift and so no rounding. It is done
    // unsigned because signed overflow is undefined in C++.
    return Raw(static_cast<int64_t>(static_cast<uint64_t>(n) * static_cast<uint64_t>(v.RawValue())));
}
} // namespace

QELFix64 QELMath::Barycentric(QELFix64 value1, QELFix64 value2, QELFix64 value3, QELFix64 amount1,
                              QELFix64 amount2) noexcept
{
    // value1 has the remaining weight 1 - amount1 - amount2. Values 0, 10, 20 with amounts 0.5 and
    // 0.25 give 0 + 5 + 5 = 10. Amounts are not clamped.
    return value1 + (value2 - value1) * amount1 + (value3 - value1) * amount2;
}

QELFix64 QELMath::Lerp(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept
{
    return value1 + (value2 - value1) * Clamp01(amount);
}

QELFix64 QELMath::InverseLerp(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept
{
    // Equal ends would make the divisor below zero, so they give 0 whatever amount is.
    if (value1 == value2)
        return QELFix64::Zero;
    // Also works for a falling range: from 10 to 0, amount 7.5 gives -2.5 ÷ -10 = 0.25.
    return Clamp01((amount - value1) / (value2 - value1));
}

QELFix64 QELMath::Hermite(QELFix64 value1, QELFix64 tangent1, QELFix64 value2, QELFix64 tangent2,
                          QELFix64 amount) noexcept
{
    // Returning the end values themselves lets neighbouring curve segments meet exactly.
    if (amount == QELFix64::Zero)
        return value1;
    if (amount == QELFix64::One)
        return value2;
    const QELFix64 s2 = amount * amount;
    const QELFix64 s3 = s2 * amount;
    // Grouped by powers of amount, with whole coefficients applied exactly by Times. From 0 to 10
    // with zero tangents at 0.5, this is -20 × 0.125 + 30 × 0.25 = 5.
    return (Times(2, value1) - Times(2, value2) + tangent2 + tangent1) * s3 +
           (Times(3, value2) - Times(3, value1) - Times(2, tangent1) - tangent2) * s2 + tangent1 * amount + value1;
}

QELFix64 QELMath::SmoothStep(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept
{
    // Zero tangents flatten both ends, which reduces the curve to 3t² - 2t³: from 0 to 1, amount
    // 0.25 gives 0.15625.
    return Hermite(value1, QELFix64::Zero, value2, QELFix64::Zero, Clamp(amount, QELFix64::Zero, QELFix64::One));
}

QELFix64 QELMath::CatmullRom(QELFix64 value1, QELFix64 value2, QELFix64 value3, QELFix64 value4,
                             QELFix64 amount) noexcept
{
    const QELFix64 t2 = amount * amount;
    const QELFix64 t3 = t2 * amount;
    // Holds twice the result, which keeps the coefficients whole. The curve runs from value2 at 0
    // to value3 at 1; value1 and value4 only shape its slope.
    const QELFix64 sum = Times(2, value2) + (value3 - value1) * amount +
                         (Times(2, value1) - Times(5, value2) + Times(4, value3) - value4) * t2 +
                         (Times(3, value2) - value1 - Times(3, value3) + value4) * t3;
    // The shift halves and rounds down, so raw -3 becomes -2.
    return Raw(sum.RawValue() >> 1);
}

QELFix64 QELMath::Log2(QELFix64 x)
{
    if (x.RawValue() <= 0)
        throw Corvel::ArgumentOutOfRangeException("x", "Non-positive value passed to Ln");
    constexpr int64_t one = QELFix64::ONE;
    // Raw 2^31 is one half, the weight of the first binary digit after the point.
    int64_t b = 1LL << 31;
    int64_t y = 0;
    int64_t raw = x.RawValue();
    // The two loops bring raw into 1 … 2 and count the shifts in y as the whole part: 8 gives y =
    // 3, and 0.25 gives y = -2.
    while (raw < one)
    {
        raw <<= 1; // raw < 2^32: no overflow
        y -= one;
    }
    while (raw >= 2 * one)
    {
        raw >>= 1;
        y += one;
    }
    QELFix64 z = Raw(raw);
    for (int i = 0; i < QELFix64::FRACTIONAL_PLACES; ++i)
    {
        // Squaring doubles the remaining logarithm, so reaching 2 means the next binary digit is
        // 1. For 3, z starts at 1.5 with y = 1; 2.25 adds 0.5 and leaves z = 1.125. z stays below
        // 2, so its square stays below 4.
        z = z * z;
        if (z.RawValue() >= 2 * one)
        {
            z = Raw(z.RawValue() >> 1);
            y += b;
        }
        b >>= 1;
    }
    return Raw(y);
}

QELFix64 QELMath::Ln(QELFix64 x)
{
    return Log2(x) * QELFix64::Ln2;
}

QELFix64 QELMath::Pow2(QELFix64 x) noexcept
{
    if (x == QELFix64::Zero)
        return QELFix64::One;
    // Works on the magnitude and inverts at the end, since 2^-x = 1 ÷ 2^x.
    const bool neg = x.RawValue() < 0;
    if (neg)
        x = -x;
    if (x == QELFix64::One)
        return neg ? QELFix64::One / QELFix64(2) : QELFix64(2);
    // Results too large for the format saturate at MaxValue, or at its reciprocal for a negative
    // exponent.
    if (x >= QELFix64::Log2Max)
        return neg ? QELFix64::One / QELFix64::MaxValue : QELFix64::MaxValue;
    if (x <= QELFix64::Log2Min)
        return neg ? QELFix64::MaxValue : QELFix64::Zero;

    const int32_t k = static_cast<int32_t>(x.RawValue() >> 32); // 0 … 30
    const QELFix64 f = Raw(x.RawValue() & 0xFFFFFFFFLL);
    QELFix64 result = QELFix64::One;
    QELFix64 term = QELFix64::One;
    for (int32_t n = 1; term != QELFix64::Zero; ++n)
    {
        // Each term of the series for 2^f comes from the previous one, multiplied by f × ln 2 and
        // divided by n. As f is below 1 the terms shrink until one rounds to zero, which ends the
        // loop.
        term = ((f * term) * QELFix64::Ln2) / QELFix64(n);
        result = result + term;
    }
    // Shifting by k multiplies by 2^k: for 3.5, about 1.41421 × 8 = 11.3137. It scales the
    // rounding error of the series as well.
    result = Raw(static_cast<int64_t>(static_cast<uint64_t>(result.RawValue()) << k));
    if (neg)
        result = QELFix64::One / result;
    return result;
}

QELFix64 QELMath::Pow(QELFix64 b, QELFix64 exp)
{
    // These cases come before Log2, which throws for zero. The order also makes 0 to the power 0
    // equal 1.
    if (b == QELFix64::One || exp == QELFix64::Zero)
        return QELFix64::One;
    if (b == QELFix64::Zero)
        return exp.RawValue() < 0 ? QELFix64::MaxValue : QELFix64::Zero;
    // Uses b^exp = 2^(exp × log2 b), so a negative base throws in Log2 even for a whole exponent
    // such as 2.
    return Pow2(exp * Log2(b));
}

QELFix64 QELMath::MoveTowards(QELFix64 current, QELFix64 target, QELFix64 maxDelta) noexcept
{
    // A target within reach is returned exactly, which prevents overshoot and rounding drift. A
    // negative maxDelta steps away from the target.
    if (Abs(target - current) <= maxDelta)
        return target;
    const int64_t step = static_cast<int64_t>(static_cast<uint64_t>(maxDelta.RawValue()) *
                                              static_cast<uint64_t>(static_cast<int64_t>(Sign(target - current))));
    return current + Raw(step);
}

QELFix64 QELMath::Repeat(QELFix64 t, QELFix64 length) noexcept
{
    // Rounding the quotient down, not toward zero, keeps negative input in range: -90 with length
    // 360 gives -90 + 360 = 270.
    return t - Floor(t / length) * length;
}

QELFix64 QELMath::DeltaAngle(QELFix64 current, QELFix64 target) noexcept
{
    const QELFix64 a = Repeat(target - current, QELFix64(360));
    // Picks the shorter way round: from 10 to 350 the raw 340 becomes -20. Exactly 180 stays
    // positive.
    return a > QELFix64(180) ? a - QELFix64(360) : a;
}

QELFix64 QELMath::MoveTowardsAngle(QELFix64 current, QELFix64 target, float maxDelta) noexcept
{
    // The target is restated relative to current, so the result may leave 0 … 360: from 350 toward
    // 10 with maxDelta 30 it is 370.
    return MoveTowards(current, current + DeltaAngle(current, target), QELFix64(maxDelta));
}

// Advances a damped spring by one step. A null maxSpeed means no limit, and currentVelocity is
// both input and output.
QELFix64 QELMath::SmoothDampImpl(QELFix64 current, QELFix64 target, QELFix64& currentVelocity, QELFix64 smoothTime,
                                 const QELFix64* maxSpeed, QELFix64 deltaTime) noexcept
{
    constexpr QELFix64 c48 = QELFix64::FromRaw(2061584256LL);  // from single-precision 0.48
    constexpr QELFix64 c235 = QELFix64::FromRaw(1009317312LL); // from single-precision 0.235
    // The lower bound keeps a zero or negative smoothTime out of the division below.
    smoothTime = Max(QELFix64::EN4, smoothTime);
    const QELFix64 omega = QELFix64(2) / smoothTime;
    const QELFix64 x = omega * deltaTime;
    // Approximates e^-x: at x = 1 it is 1 ÷ 2.715, about 0.3683 against 0.3679. Every product
    // rounds, so regrouping them can change the last bits.
    const QELFix64 exp = QELFix64::One / (x + QELFix64::One + x * (x * c48) + x * ((x * c235) * x));
    QELFix64 change = current - target;
    if (maxSpeed)
    {
        const QELFix64 maxChange = smoothTime * *maxSpeed;
        change = Clamp(change, -maxChange, maxChange);
    }
    // Has to be computed before the next line overwrites the incoming velocity, as the output
    // depends on it too.
    const QELFix64 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = exp * (currentVelocity - omega * temp);
    // current - change is the target itself, or a nearer one if the speed limit shortened change.
    const QELFix64 output = (current - change) + exp * (change + temp);
    // The two comparisons agree when the step reached or passed the target: from 0 toward 10, an
    // output of 10.2 makes both true and 10 is returned.
    if ((QELFix64::Zero < target - current) == (target < output))
    {
        currentVelocity = QELFix64::Zero / deltaTime;
        return target;
    }
    return output;
}

QELFix64 QELMath::SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity, QELFix64 smoothTime,
                             QELFix64 maxSpeed, QELFix64 deltaTime) noexcept
{
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, &maxSpeed, deltaTime);
}

QELFix64 QELMath::SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity, QELFix64 smoothTime,
                             QELFix64 maxSpeed) noexcept
{
    // With no deltaTime argument the step is the constant EN2, not a measured frame time.
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, &maxSpeed, QELFix64::EN2);
}

QELFix64 QELMath::SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity,
                             QELFix64 smoothTime) noexcept
{
    // No speed limit: a maximum speed of MaxValue would make smoothTime × maxSpeed wrap negative.
    return SmoothDampImpl(current, target, currentVelocity, smoothTime, nullptr, QELFix64::EN2);
}

} // namespace QEL

// ---- geometry helpers ----

#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"

namespace QEL {

void QELMath::Absolute(const QELMatrix& m, QELMatrix& result) noexcept
{
    // The whole matrix is built before the assignment, so result may be m itself.
    result = QELMatrix{Abs(m.M11), Abs(m.M12), Abs(m.M13), Abs(m.M21), Abs(m.M22),
                       Abs(m.M23), Abs(m.M31), Abs(m.M32), Abs(m.M33)};
}

QELVector3 QELMath::GetDir(const QELVector3& currentPos, const QELVector3& targetPos)
{
    return (targetPos - currentPos).normalized();
}

QELQuaternion QELMath::LookAt(const QELVector3& targetPos)
{
    // targetPos is taken as a direction from the origin and passed on unnormalized, so the caller
    // supplies a unit vector. The two-position overload normalizes first.
    return QELQuaternion::LookRotation(targetPos);
}

QELQuaternion QELMath::LookAt(const QELVector3& currentPos, const QELVector3& targetPos)
{
    // LookRotation keeps the forward row as given, so an unnormalized displacement would give a
    // non-unit quaternion.
    return LookAt(GetDir(currentPos, targetPos));
}

} // namespace QEL
