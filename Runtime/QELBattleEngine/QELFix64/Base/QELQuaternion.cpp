/*
 * Builds, blends, measures and converts fixed-point rotation quaternions. Euler angles go through
 * CreateFromYawPitchRoll, and look directions pass through a QELMatrix into CreateFromMatrix.
 * Slerp and RotateTowards share the same arc interpolation, while the Lerp pair blends linearly
 * and normalizes. FromToRotation relies on 128-bit helpers, because its intermediate values grow
 * with the lengths of its input vectors. Rotate and eulerAngles read the components as a unit
 * quaternion without checking.
 */
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"

#include "QELBattleEngine/QELFix64/Base/QELFormat.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/QELMath.h"

#include "Engine/Core/Exception.h"

namespace QEL {

namespace {

constexpr QELFix64 kOne = QELFix64::One;
constexpr QELFix64 kTwo = QELFix64(2);

// Stays in the 64-bit fixed-point format, so it suits components near unit size. NormalizeWide
// does its own sum for larger ones.
QELFix64 SquaredLength(const QELQuaternion& q) noexcept
{
    return ((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w;
}

// Nearest integer square root of a 128-bit value below 2^127.
QELWideUInt WideRoot(QELWideUInt n)
{
    // A double has 53 bits of mantissa, so this is only an estimate for large n. The two loops
    // correct it until r * r <= n < (r + 1) * (r + 1).
    QELWideUInt r = static_cast<QELWideUInt>(__builtin_sqrt(static_cast<double>(n)));
    while (r * r > n)
        --r;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    // The root rounds up when n exceeds r * r + r, since (r + 1/2)^2 is r * r + r + 1/4. For n =
    // 6, r = 2 and the remainder 2 isn't above 2, so 2 is returned; for n = 7 the remainder 3
    // gives 3.
    return n - r * r > r ? r + 1 : r;
}

// Sqrt(a × b) with the product kept in 128 bits: the same bits as QELFix64::Sqrt(a × b) wherever
// that product fits, and the true root where it would wrap. Negative operands fail as Sqrt does.
QELFix64 SqrtOfProduct(QELFix64 a, QELFix64 b)
{
    // The conversions to uint64_t below depend on this check, as a negative raw value would turn
    // into a huge magnitude.
    if (a.RawValue() < 0 || b.RawValue() < 0)
        throw Corvel::ArgumentOutOfRangeException("x", "传递给Sqrt负数值");
    // Multiplying two raw values leaves 64 fractional bits, and the shift returns to 32. For 2 and
    // 3, 2^33 * (3 * 2^32) >> 32 is 3 * 2^33, the raw form of 6.
    const QELWideUInt product =
        WideMultiply(static_cast<uint64_t>(a.RawValue()), static_cast<uint64_t>(b.RawValue())) >> 32;
    if (product <= static_cast<QELWideUInt>(QELFix64::MAX))
        return QELFix64::Sqrt(QELFix64::FromRaw(static_cast<int64_t>(product)));
    // The root of a raw value needs another 32 fractional bits first. A product of 2^32 has raw
    // value 2^64; shifted it is 2^96, whose root 2^48 is the raw form of 65536.
    const QELWideUInt root = WideRoot(product << 32); // product < 2^95
    // Saturates at MaxValue, so the cast to int64_t cannot overflow.
    return root >= static_cast<QELWideUInt>(QELFix64::MAX) ? QELFix64::MaxValue
                                                           : QELFix64::FromRaw(static_cast<int64_t>(root));
}

// Normalize(), except that a squared length beyond the 64-bit range is formed in 128 bits instead
// of wrapping; where it fits the bits are Normalize()'s.
void NormalizeWide(QELQuaternion& q)
{
    const QELFix64* c[] = {&q.x, &q.y, &q.z, &q.w};
    QELWideUInt s = 0; // the squares are non-negative: sum them from the magnitudes
    for (const QELFix64* v : c)
    {
        const int64_t raw = v->RawValue();
        // Negating in unsigned arithmetic also handles the smallest int64_t, whose magnitude 2^63
        // has no signed counterpart.
        const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
        s += WideMultiply(magnitude, magnitude) >> 32;
    }
    if (s <= static_cast<QELWideUInt>(QELFix64::MAX))
    {
        q.Normalize();
        return;
    }
    // Each component divided by the length, rounded half away from zero.
    const QELWideUInt length = WideRoot(s << 32); // s < 2^96
    QELFix64* out[] = {&q.x, &q.y, &q.z, &q.w};
    for (QELFix64* v : out)
    {
        const int64_t raw = v->RawValue();
        const uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
        // Adding half the divisor rounds to nearest. For (60000, 80000, 0, 0) the length is
        // 100000, and x becomes 0.6 * 2^32 = 2576980377.6, stored as 2576980378. The sign is put
        // back afterwards, which makes the rounding symmetric around zero.
        const QELWideUInt unit = ((static_cast<QELWideUInt>(magnitude) << 32) + length / 2) / length; // ≤ 2^32
        const int64_t r = static_cast<int64_t>(unit);
        *v = QELFix64::FromRaw(raw < 0 ? -r : r);
    }
}

} // namespace

QELQuaternion QELQuaternion::Inverse(const QELQuaternion& rotation) noexcept
{
    // Dividing by the squared length makes this right for non-unit quaternions too: (0, 0, 0, 2)
    // gives 2 * 1/4 = 1/2 for w. The input must not be zero.
    return Multiply(Conjugate(rotation), kOne / SquaredLength(rotation));
}

void QELQuaternion::Normalize()
{
    const QELFix64 s = SquaredLength(*this);
    // A factor of one leaves the value as it is when s is zero. That covers the zero quaternion
    // and also components so small that their squares round to zero, so the result isn't
    // guaranteed to have unit length.
    const QELFix64 f = s != QELFix64::Zero ? kOne / QELFix64::Sqrt(s) : kOne;
    *this = Multiply(*this, f);
}

// Blends the components and normalizes. t isn't limited, so values outside 0 to 1 extrapolate, and
// no sign is flipped, so inputs with a negative dot product blend along the longer way, unlike in
// Slerp.
QELQuaternion QELQuaternion::LerpUnclamped(const QELQuaternion& a, const QELQuaternion& b, QELFix64 t)
{
    QELQuaternion r = Multiply(a, kOne - t) + Multiply(b, t);
    r.Normalize();
    return r;
}

QELQuaternion QELQuaternion::Lerp(const QELQuaternion& from, const QELQuaternion& to, QELFix64 percent)
{
    return LerpUnclamped(from, to, QELMath::Clamp(percent, QELFix64::Zero, kOne));
}

QELQuaternion QELQuaternion::Slerp(const QELQuaternion& from, const QELQuaternion& toIn, QELFix64 t)
{
    t = QELMath::Clamp(t, QELFix64::Zero, kOne);
    QELQuaternion to = toIn;
    QELFix64 d = Dot(from, to);
    // q and -q describe the same rotation. Flipping one input when the dot product is negative
    // picks the shorter arc.
    if (d < QELFix64::Zero)
    {
        to = Multiply(to, QELFix64(-1));
        d = -d;
    }
    // Rounding can push the dot product of unit quaternions slightly above one, outside the domain
    // of Acos. The clamp prevents that.
    const QELFix64 a = QELFix64::Acos(QELMath::Clamp(d, QELFix64(-1), kOne));
    const QELFix64 s = QELFix64::Sin(a);
    // For nearly equal rotations the division by s would fail or magnify rounding, so the weights
    // become linear. This result isn't normalized.
    if (s < QELFix64::Epsilon)
        return Multiply(Multiply(from, kOne - t) + Multiply(to, t), kOne);
    // The weights are sin((1 - t) * a) / s and sin(t * a) / s. With a = 60 degrees and t = 1/2
    // both are 0.5 / 0.866, about 0.577.
    return Multiply(Multiply(from, QELFix64::Sin((kOne - t) * a)) + Multiply(to, QELFix64::Sin(t * a)), kOne / s);
}

QELQuaternion QELQuaternion::RotateTowards(const QELQuaternion& from, const QELQuaternion& toIn, QELFix64 maxDegreesDelta)
{
    QELQuaternion to = toIn;
    QELFix64 d = Dot(from, to);
    if (d < QELFix64::Zero)
    {
        to = Multiply(to, QELFix64(-1));
        d = -d;
    }
    const QELFix64 a = QELFix64::Acos(QELMath::Clamp(d, QELFix64(-1), kOne));
    // The dot product is the cosine of half the angle between the rotations, so the full angle is
    // twice a.
    const QELFix64 angle = a * kTwo;
    const QELFix64 m = maxDegreesDelta * QELFix64::Deg2Rad;
    // The target is within reach, so there is no overshoot. It may come back with its sign
    // flipped, which is the same rotation. With a non-negative step, identical rotations also end
    // here, before the division by angle.
    if (m >= angle)
        return to;
    // The share of the arc covered by this step: 30 degrees out of 90 gives 1/3.
    const QELFix64 f = m / angle;
    return Multiply(Multiply(from, QELFix64::Sin((kOne - f) * a)) + Multiply(to, QELFix64::Sin(f * a)),
                    kOne / QELFix64::Sin(a));
}

QELFix64 QELQuaternion::Angle(const QELQuaternion& a, const QELQuaternion& b)
{
    // The rotation that leads from a to b; its w is the cosine of half the angle wanted.
    const QELQuaternion q = b * Inverse(a);
    const QELFix64 w = QELMath::Clamp(q.w, QELFix64(-1), kOne);
    const QELFix64 r = (QELFix64::Acos(w) * kTwo) * QELFix64::Rad2Deg;
    // Acos gives up to 180 degrees, doubled to 360. With w = -1/2, r is 240, and the shorter way
    // round is 120.
    return r > QELFix64(180) ? QELFix64(360) - r : r;
}

QELQuaternion QELQuaternion::Euler(QELFix64 x, QELFix64 y, QELFix64 z)
{
    // Degrees go in, and the order changes: y is the yaw, x the pitch and z the roll.
    return CreateFromYawPitchRoll(y * QELFix64::Deg2Rad, x * QELFix64::Deg2Rad, z * QELFix64::Deg2Rad);
}

// The closed form of yaw about y times pitch about x times roll about z, in radians. Applied to a
// vector, roll acts first and yaw last. A yaw of 90 degrees alone gives about (0, 0.707, 0,
// 0.707).
QELQuaternion QELQuaternion::CreateFromYawPitchRoll(QELFix64 yaw, QELFix64 pitch, QELFix64 roll) noexcept
{
    const QELFix64 halfRoll = roll * QELFix64::Half;
    const QELFix64 sr = QELFix64::Sin(halfRoll), cr = QELFix64::Cos(halfRoll);
    const QELFix64 halfPitch = pitch * QELFix64::Half;
    const QELFix64 sp = QELFix64::Sin(halfPitch), cp = QELFix64::Cos(halfPitch);
    const QELFix64 halfYaw = yaw * QELFix64::Half;
    const QELFix64 sy = QELFix64::Sin(halfYaw), cy = QELFix64::Cos(halfYaw);
    return {(cy * sp) * cr + (sy * cp) * sr, (sy * cp) * cr - (cy * sp) * sr, (cy * cp) * sr - (sy * sp) * cr,
            (cy * cp) * cr + (sy * sp) * sr};
}

QELQuaternion QELQuaternion::AngleAxis(QELFix64 angle, const QELVector3& axisIn)
{
    // The scaling doesn't alter the direction, but it feeds the rounding inside Normalize, so
    // dropping it could change the raw bits.
    QELVector3 axis = axisIn * QELFix64::Deg2Rad;
    axis.Normalize();
    const QELFix64 h = (angle * QELFix64::Deg2Rad) * QELFix64::Half;
    const QELFix64 s = QELFix64::Sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, QELFix64::Cos(h)};
}

QELQuaternion QELQuaternion::FromToRotation(const QELVector3& fromVector, const QELVector3& toVector)
{
    const QELVector3 c = QELVector3::Cross(fromVector, toVector);
    // Cross product and dot plus product of lengths are both in proportion to the half-angle sine
    // and cosine, so no trigonometry is needed and the inputs need not be unit vectors. From x to
    // y this gives (0, 0, 1, 1), which normalizes to a quarter turn about z.
    QELQuaternion q(c.x, c.y, c.z,
                    QELVector3::Dot(fromVector, toVector) + SqrtOfProduct(fromVector.sqrMagnitude(), toVector.sqrMagnitude()));
    // For vectors of length 300, w can reach 180000, whose square is beyond the 64-bit format,
    // hence the wide version.
    NormalizeWide(q);
    return q;
}

QELQuaternion QELQuaternion::LookRotation(const QELVector3& forward)
{
    return LookRotation(forward, QELVector3::up);
}

QELQuaternion QELQuaternion::LookRotation(const QELVector3& forward, const QELVector3& upwards)
{
    return CreateFromMatrix(QELMatrix::LookAt(forward, upwards));
}

// Expects a pure rotation in the row-vector layout, with the positive sine of a z rotation in M12.
// A transposed matrix would give the opposite rotation. The branches choose a component that is
// well away from zero, because the others are divided by it.
QELQuaternion QELQuaternion::CreateFromMatrix(const QELMatrix& m)
{
    const QELFix64 half = QELFix64::Half;
    const QELFix64 trace = (m.M11 + m.M22) + m.M33;
    QELQuaternion q;
    if (trace > QELFix64::Zero)
    {
        // For a rotation, trace + 1 is 4 * w * w, so r is twice w. Identity has trace 3, giving r
        // = 2, w = 1 and f = 1/4.
        const QELFix64 r = QELFix64::Sqrt(trace + kOne);
        q.w = r * half;
        const QELFix64 f = half / r;
        q.x = (m.M23 - m.M32) * f;
        q.y = (m.M31 - m.M13) * f;
        q.z = (m.M12 - m.M21) * f;
    }
    else if (m.M11 >= m.M22 && m.M11 >= m.M33)
    {
        // With M11 the largest, this root is twice the size of x. Ties with M22 or M33 also come
        // here.
        const QELFix64 r = QELFix64::Sqrt(((kOne + m.M11) - m.M22) - m.M33);
        const QELFix64 f = half / r;
        q.x = half * r;
        q.y = (m.M12 + m.M21) * f;
        q.z = (m.M13 + m.M31) * f;
        q.w = (m.M23 - m.M32) * f;
    }
    else if (m.M22 > m.M33)
    {
        // A half turn about y has the diagonal (-1, 1, -1), so the root is 2, y is 1 and f is 1/4.
        const QELFix64 r = QELFix64::Sqrt(((kOne + m.M22) - m.M11) - m.M33);
        const QELFix64 f = half / r;
        q.x = (m.M21 + m.M12) * f;
        q.y = half * r;
        q.z = (m.M32 + m.M23) * f;
        q.w = (m.M31 - m.M13) * f;
    }
    else
    {
        // Handles the rest, including M22 equal to M33 when both are above M11, with z as the
        // divisor.
        const QELFix64 r = QELFix64::Sqrt(((kOne + m.M33) - m.M11) - m.M22);
        const QELFix64 f = half / r;
        q.x = (m.M31 + m.M13) * f;
        q.y = (m.M32 + m.M23) * f;
        q.z = half * r;
        q.w = (m.M12 - m.M21) * f;
    }
    return q;
}

QELVector3 QELQuaternion::eulerAngles() const
{
    const QELFix64 minusTwo(-2);
    const QELFix64 yy = y * y;
    const QELFix64 p = minusTwo * (yy + z * z) + kOne;
    const QELFix64 q = kTwo * (x * y - w * z);
    // Rounding may take this just past one in size, so it is limited to the domain of Asin. As a
    // result the Y angle stays within 90 degrees either way.
    QELFix64 s = minusTwo * (x * z + w * y);
    if (s > kOne)
        s = kOne;
    else if (s < QELFix64(-1))
        s = QELFix64(-1);
    const QELFix64 t = kTwo * (y * z - w * x);
    const QELFix64 u = minusTwo * (x * x + yy) + kOne;
    const QELFix64 X = QELFix64::Atan2(t, u) * QELFix64::Rad2Deg;
    const QELFix64 Y = QELFix64::Asin(s) * QELFix64::Rad2Deg;
    const QELFix64 Z = QELFix64::Atan2(q, p) * QELFix64::Rad2Deg;
    // The terms above are built with reversed signs, and this turns them back. A quarter turn
    // about x has t = -1 and u = 0, so X is -90 and 90 is returned.
    return QELVector3(X, Y, Z) * QELFix64(-1);
}

// Multiplies by the same matrix that QELMatrix4x4::Rotate(q) builds, without storing it, and
// likewise needs a unit quaternion. A quarter turn about z takes (1, 0, 0) to (0, 1, 0).
QELVector3 QELQuaternion::Rotate(const QELVector3& v) const noexcept
{
    const QELFix64 a = x * kTwo, b = y * kTwo, c = z * kTwo;
    const QELFix64 xx = x * a, yy = y * b, zz = z * c;
    const QELFix64 xy = x * b, xz = x * c, yz = y * c;
    const QELFix64 wx = w * a, wy = w * b, wz = w * c;
    return {((kOne - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
            ((xy + wz) * v.x + (kOne - (xx + zz)) * v.y) + (yz - wx) * v.z,
            ((xz - wy) * v.x + (yz + wx) * v.y) + (kOne - (xx + yy)) * v.z};
}

std::string QELQuaternion::ToString() const
{
    using internal::FormatFixed;
    // Goes through float and keeps one decimal, so different quaternions can print alike. Unlike
    // the matrix text, it can't be used to restore or compare exact values.
    return "(" + FormatFixed(x.AsFloat(), 1) + ", " + FormatFixed(y.AsFloat(), 1) + ", " + FormatFixed(z.AsFloat(), 1) +
           ", " + FormatFixed(w.AsFloat(), 1) + ")";
}

} // namespace QEL
