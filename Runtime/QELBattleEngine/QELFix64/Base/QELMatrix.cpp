/*
 * Builds, combines and takes apart 3×3 fixed-point matrices. Rotations are made from table sines
 * and cosines, from a quaternion or from two direction vectors, and eulerAngles turns a matrix
 * back into angles. QELFix64 products are cut to multiples of 2^-32, so the written order of
 * factors and the grouping of terms are part of the result; rearranging a formula that is
 * algebraically equal can change the last bits. No function here keeps state between calls.
 */
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"

#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"

namespace QEL {

namespace {

constexpr QELFix64 kOne = QELFix64::One;

// 1024 × a as an exact integer multiple, wrapping.
inline QELFix64 K(QELFix64 a)
{
    // The unsigned multiplication makes overflow wrap instead of being undefined; it sets in once
    // |a| reaches 2^21 (2097152).
    return QELFix64::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(a.RawValue()) * 1024U));
}

// Exact doubling of the raw value, wrapping.
inline QELFix64 Twice(QELFix64 a) { return a + a; }

} // namespace

// With row vectors, v · (a · b) applies a first and then b, so swapping the arguments changes the
// order of the rotations.
QELMatrix QELMatrix::Multiply(const QELMatrix& a, const QELMatrix& b) noexcept
{
    return {(a.M11 * b.M11 + a.M12 * b.M21) + a.M13 * b.M31, (a.M11 * b.M12 + a.M12 * b.M22) + a.M13 * b.M32,
            (a.M11 * b.M13 + a.M12 * b.M23) + a.M13 * b.M33, (a.M21 * b.M11 + a.M22 * b.M21) + a.M23 * b.M31,
            (a.M21 * b.M12 + a.M22 * b.M22) + a.M23 * b.M32, (a.M21 * b.M13 + a.M22 * b.M23) + a.M23 * b.M33,
            (a.M31 * b.M11 + a.M32 * b.M21) + a.M33 * b.M31, (a.M31 * b.M12 + a.M32 * b.M22) + a.M33 * b.M32,
            (a.M31 * b.M13 + a.M32 * b.M23) + a.M33 * b.M33};
}

QELMatrix QELMatrix::Multiply(const QELMatrix& m, QELFix64 s) noexcept
{
    return {m.M11 * s, m.M12 * s, m.M13 * s, m.M21 * s, m.M22 * s, m.M23 * s, m.M31 * s, m.M32 * s, m.M33 * s};
}

QELMatrix QELMatrix::Add(const QELMatrix& a, const QELMatrix& b) noexcept
{
    return {a.M11 + b.M11, a.M12 + b.M12, a.M13 + b.M13, a.M21 + b.M21, a.M22 + b.M22,
            a.M23 + b.M23, a.M31 + b.M31, a.M32 + b.M32, a.M33 + b.M33};
}

QELFix64 QELMatrix::Determinant() const noexcept
{
    // Rule of Sarrus without the 1024 scaling of Inverse, so small matrices vanish sooner: a
    // diagonal of 0.0001 gives 0 here, while the scaled sum in Inverse still keeps about 4 raw
    // units.
    return (M11 * M22) * M33 + (M12 * M23) * M31 + (M13 * M21) * M32 - (M31 * M22) * M13 - (M32 * M23) * M11 -
           (M33 * M21) * M12;
}

QELMatrix QELMatrix::Inverse(const QELMatrix& m) noexcept
{
    // The factor 1024 sits in the determinant and in every cofactor below, so it cancels in the
    // division and only adds precision to the products. For a diagonal of 2, det is 8192, each
    // diagonal cofactor is 4096 and the quotient is 0.5. Scaling one side only would break this.
    const QELFix64 det = ((K(m.M11) * m.M22) * m.M33) - ((K(m.M11) * m.M23) * m.M32) - ((K(m.M12) * m.M21) * m.M33) +
                         ((K(m.M12) * m.M23) * m.M31) + ((K(m.M13) * m.M21) * m.M32) - ((K(m.M13) * m.M22) * m.M31);
    // This tests the rounded value, so an invertible matrix with very small entries, such as a
    // diagonal of 0.00001, ends up here too.
    if (det == QELFix64::Zero)
    {
        const QELFix64 inf = QELFix64::PositiveInfinity;
        return {inf, inf, inf, inf, inf, inf, inf, inf, inf};
    }
    return {(K(m.M22) * m.M33 - K(m.M23) * m.M32) / det, (K(m.M13) * m.M32 - K(m.M12) * m.M33) / det,
            (K(m.M12) * m.M23 - K(m.M22) * m.M13) / det, (K(m.M23) * m.M31 - K(m.M33) * m.M21) / det,
            (K(m.M11) * m.M33 - K(m.M31) * m.M13) / det, (K(m.M13) * m.M21 - K(m.M23) * m.M11) / det,
            (K(m.M21) * m.M32 - K(m.M31) * m.M22) / det, (K(m.M12) * m.M31 - K(m.M32) * m.M11) / det,
            (K(m.M11) * m.M22 - K(m.M21) * m.M12) / det};
}

void QELMatrix::Invert(const QELMatrix& m, QELMatrix& result) noexcept
{
    // The reciprocal is itself cut to 2^-32 before it scales the cofactors, so a large determinant
    // leaves it few significant bits: for 2^20 it is only 4096 raw units.
    const QELFix64 i = kOne / m.Determinant();
    // The temporary is complete before the assignment, so result may be the same object as m.
    result = QELMatrix{(m.M22 * m.M33 - m.M23 * m.M32) * i, (m.M13 * m.M32 - m.M33 * m.M12) * i,
                       (m.M23 * m.M12 - m.M22 * m.M13) * i, (m.M31 * m.M23 - m.M21 * m.M33) * i,
                       (m.M11 * m.M33 - m.M13 * m.M31) * i, (m.M13 * m.M21 - m.M11 * m.M23) * i,
                       (m.M21 * m.M32 - m.M31 * m.M22) * i, (m.M31 * m.M12 - m.M11 * m.M32) * i,
                       (m.M11 * m.M22 - m.M21 * m.M12) * i};
}

QELMatrix QELMatrix::Transpose(const QELMatrix& m) noexcept
{
    return {m.M11, m.M21, m.M31, m.M12, m.M22, m.M32, m.M13, m.M23, m.M33};
}

void QELMatrix::Transpose(const QELMatrix& m, QELMatrix& result) noexcept
{
    result.M11 = m.M11;
    result.M12 = m.M21;
    result.M13 = m.M31;
    result.M21 = m.M12;
    result.M22 = m.M22;
    result.M23 = m.M32;
    result.M31 = m.M13;
    result.M32 = m.M23;
    result.M33 = m.M33;
}

QELMatrix QELMatrix::CreateRotationX(QELFix64 radians) noexcept
{
    const QELFix64 c = QELFix64::Cos(radians), s = QELFix64::Sin(radians), o = QELFix64::Zero;
    // The rows are the images of the axes: row 2 is (0, c, s), so a quarter turn takes +Y to +Z.
    // The Y and Z versions likewise take +Z to +X and +X to +Y.
    return {kOne, o, o, o, c, s, o, -s, c};
}

QELMatrix QELMatrix::CreateRotationY(QELFix64 radians) noexcept
{
    const QELFix64 c = QELFix64::Cos(radians), s = QELFix64::Sin(radians), o = QELFix64::Zero;
    return {c, o, -s, o, kOne, o, s, o, c};
}

QELMatrix QELMatrix::CreateRotationZ(QELFix64 radians) noexcept
{
    const QELFix64 c = QELFix64::Cos(radians), s = QELFix64::Sin(radians), o = QELFix64::Zero;
    return {c, s, o, -s, c, o, o, o, kOne};
}

QELMatrix QELMatrix::CreateFromQuaternion(const QELQuaternion& q) noexcept
{
    const QELFix64 xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const QELFix64 xy = q.x * q.y, wz = q.w * q.z, xz = q.x * q.z;
    const QELFix64 wy = q.w * q.y, yz = q.y * q.z, wx = q.w * q.x;
    // The formula assumes a unit quaternion and does not normalize. For x = y = 0 and z = w ≈
    // 0.7071, zz and wz are about 0.5, so M11 is about 0 and M12 about 1, matching a quarter turn
    // of CreateRotationZ.
    return {kOne - Twice(zz + yy), Twice(wz + xy), Twice(xz - wy), Twice(xy - wz), kOne - Twice(zz + xx),
            Twice(wx + yz), Twice(wy + xz), Twice(yz - wx), kOne - Twice(yy + xx)};
}

QELMatrix QELMatrix::CreateFromYawPitchRoll(QELFix64 yaw, QELFix64 pitch, QELFix64 roll) noexcept
{
    return CreateFromQuaternion(QELQuaternion::CreateFromYawPitchRoll(yaw, pitch, roll));
}

void QELMatrix::CreateFromAxisAngle(const QELVector3& axis, QELFix64 angle, QELMatrix& result) noexcept
{
    const QELFix64 x = axis.x, y = axis.y, z = axis.z;
    const QELFix64 s = QELFix64::Sin(angle), c = QELFix64::Cos(angle);
    const QELFix64 xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
    // Rodrigues' formula, transposed for row vectors. The axis (0, 0, 1) leaves c, s, -s, c in the
    // upper left and 1 in M33, as CreateRotationZ does; an axis that is not of unit length does
    // not give a pure rotation.
    result = QELMatrix{xx + c * (kOne - xx), (xy - c * xy) + s * z, (xz - c * xz) - s * y,
                       (xy - c * xy) - s * z, yy + c * (kOne - yy), (yz - c * yz) + s * x,
                       (xz - c * xz) + s * y, (yz - c * yz) - s * x, zz + c * (kOne - zz)};
}

QELMatrix QELMatrix::AngleAxis(QELFix64 angle, const QELVector3& axis) noexcept
{
    QELMatrix m;
    CreateFromAxisAngle(axis, angle, m);
    return m;
}

QELMatrix QELMatrix::LookAt(const QELVector3& forward, const QELVector3& upwards)
{
    QELVector3 right = QELVector3::Cross(upwards, forward);
    // Only right is brought to unit length. The other two rows keep the length of forward: (0, 0,
    // 2) with upwards (0, 1, 0) gives rows of length 1, 2 and 2.
    right.Normalize();
    const QELVector3 up = QELVector3::Cross(forward, right);
    return {right.x, right.y, right.z, up.x, up.y, up.z, forward.x, forward.y, forward.z};
}

QELVector3 QELMatrix::eulerAngles() const
{
    // In this convention M32, -M31 and M21 carry the negated sines, so the three angles come out
    // with the opposite sign and the final factor -1 restores it: CreateRotationX of 30° has M32 =
    // -0.5, yields -30 here and returns 30.
    const QELFix64 X = QELFix64::Atan2(M32, M33);
    // The root is never negative, which limits Y to ±90°. When M32, M33, M21 and M11 are exactly
    // zero, Atan2(0, 0) makes X and Z zero.
    const QELFix64 Y = QELFix64::Atan2(-M31, QELFix64::Sqrt(M32 * M32 + M33 * M33));
    const QELFix64 Z = QELFix64::Atan2(M21, M11);
    return QELVector3(X * QELFix64::Rad2Deg, Y * QELFix64::Rad2Deg, Z * QELFix64::Rad2Deg) * QELFix64(-1);
}

std::string QELMatrix::ToString() const
{
    const QELFix64 v[] = {M11, M12, M13, M21, M22, M23, M31, M32, M33};
    std::string s;
    for (std::size_t i = 0; i < std::size(v); ++i)
    {
        if (i)
            s += '|';
        // Raw integers lose no bits, unlike decimal text; Identity starts with 4294967296, which
        // is 1.0.
        s += std::to_string(v[i].RawValue());
    }
    return s;
}

} // namespace QEL
