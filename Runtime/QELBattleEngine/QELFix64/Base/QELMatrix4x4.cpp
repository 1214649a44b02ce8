/*
 * Computes products, sums, inverses, determinants and transposes of 4×4 fixed-point matrices, and
 * builds translation, scale and rotation matrices. Factories start from a copy of Identity and
 * overwrite a few entries, or list all sixteen entries in row order. The centred forms first build
 * the plain matrix, then add a bottom row that keeps the centre in place. TRS chains Translate,
 * Rotate(q) and Scale through the matrix product, while AngleAxis delegates to AxisAngle. Matrices
 * of the two layouts can't be mixed in one product without transposing one of them first.
 */
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"

#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"
#include "QELBattleEngine/QELFix64/QELMath.h"

namespace QEL {

namespace {

constexpr QELFix64 kOne = QELFix64::One;
constexpr QELFix64 kZero = QELFix64::Zero;

} // namespace

// Each entry is a row of m1 times a column of m2. For column vectors m2 therefore acts first, and
// for row vectors m1 does. The inputs are read in full before the caller's target is assigned, so
// a = Multiply(a, b) works.
QELMatrix4x4 QELMatrix4x4::Multiply(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept
{
    return {((m1.M11 * m2.M11 + m1.M12 * m2.M21) + m1.M13 * m2.M31) + m1.M14 * m2.M41,
            ((m1.M11 * m2.M12 + m1.M12 * m2.M22) + m1.M13 * m2.M32) + m1.M14 * m2.M42,
            ((m1.M11 * m2.M13 + m1.M12 * m2.M23) + m1.M13 * m2.M33) + m1.M14 * m2.M43,
            ((m1.M11 * m2.M14 + m1.M12 * m2.M24) + m1.M13 * m2.M34) + m1.M14 * m2.M44,
            ((m1.M21 * m2.M11 + m1.M22 * m2.M21) + m1.M23 * m2.M31) + m1.M24 * m2.M41,
            ((m1.M21 * m2.M12 + m1.M22 * m2.M22) + m1.M23 * m2.M32) + m1.M24 * m2.M42,
            ((m1.M21 * m2.M13 + m1.M22 * m2.M23) + m1.M23 * m2.M33) + m1.M24 * m2.M43,
            ((m1.M21 * m2.M14 + m1.M22 * m2.M24) + m1.M23 * m2.M34) + m1.M24 * m2.M44,
            ((m1.M31 * m2.M11 + m1.M32 * m2.M21) + m1.M33 * m2.M31) + m1.M34 * m2.M41,
            ((m1.M31 * m2.M12 + m1.M32 * m2.M22) + m1.M33 * m2.M32) + m1.M34 * m2.M42,
            ((m1.M31 * m2.M13 + m1.M32 * m2.M23) + m1.M33 * m2.M33) + m1.M34 * m2.M43,
            ((m1.M31 * m2.M14 + m1.M32 * m2.M24) + m1.M33 * m2.M34) + m1.M34 * m2.M44,
            ((m1.M41 * m2.M11 + m1.M42 * m2.M21) + m1.M43 * m2.M31) + m1.M44 * m2.M41,
            ((m1.M41 * m2.M12 + m1.M42 * m2.M22) + m1.M43 * m2.M32) + m1.M44 * m2.M42,
            ((m1.M41 * m2.M13 + m1.M42 * m2.M23) + m1.M43 * m2.M33) + m1.M44 * m2.M43,
            ((m1.M41 * m2.M14 + m1.M42 * m2.M24) + m1.M43 * m2.M34) + m1.M44 * m2.M44};
}

// Use this form only with a result distinct from both inputs. For an in-place product use the
// returning overload or operator*, which finish all sixteen entries first.
void QELMatrix4x4::Multiply(const QELMatrix4x4& m1, const QELMatrix4x4& m2, QELMatrix4x4& result) noexcept
{
    // Entry by entry from the current inputs: a result that is also an input changes later entries.
    result.M11 = ((m1.M11 * m2.M11 + m1.M12 * m2.M21) + m1.M13 * m2.M31) + m1.M14 * m2.M41;
    // Example of the overlap: if result is m1 with M11 = 2 and M12 to M14 zero, and m2 has M11 = 3
    // and M12 = 4, the line above stores 6, and this one then yields 6 * 4 = 24 instead of 2 * 4 =
    // 8.
    result.M12 = ((m1.M11 * m2.M12 + m1.M12 * m2.M22) + m1.M13 * m2.M32) + m1.M14 * m2.M42;
    result.M13 = ((m1.M11 * m2.M13 + m1.M12 * m2.M23) + m1.M13 * m2.M33) + m1.M14 * m2.M43;
    result.M14 = ((m1.M11 * m2.M14 + m1.M12 * m2.M24) + m1.M13 * m2.M34) + m1.M14 * m2.M44;
    result.M21 = ((m1.M21 * m2.M11 + m1.M22 * m2.M21) + m1.M23 * m2.M31) + m1.M24 * m2.M41;
    result.M22 = ((m1.M21 * m2.M12 + m1.M22 * m2.M22) + m1.M23 * m2.M32) + m1.M24 * m2.M42;
    result.M23 = ((m1.M21 * m2.M13 + m1.M22 * m2.M23) + m1.M23 * m2.M33) + m1.M24 * m2.M43;
    result.M24 = ((m1.M21 * m2.M14 + m1.M22 * m2.M24) + m1.M23 * m2.M34) + m1.M24 * m2.M44;
    result.M31 = ((m1.M31 * m2.M11 + m1.M32 * m2.M21) + m1.M33 * m2.M31) + m1.M34 * m2.M41;
    result.M32 = ((m1.M31 * m2.M12 + m1.M32 * m2.M22) + m1.M33 * m2.M32) + m1.M34 * m2.M42;
    result.M33 = ((m1.M31 * m2.M13 + m1.M32 * m2.M23) + m1.M33 * m2.M33) + m1.M34 * m2.M43;
    result.M34 = ((m1.M31 * m2.M14 + m1.M32 * m2.M24) + m1.M33 * m2.M34) + m1.M34 * m2.M44;
    result.M41 = ((m1.M41 * m2.M11 + m1.M42 * m2.M21) + m1.M43 * m2.M31) + m1.M44 * m2.M41;
    result.M42 = ((m1.M41 * m2.M12 + m1.M42 * m2.M22) + m1.M43 * m2.M32) + m1.M44 * m2.M42;
    result.M43 = ((m1.M41 * m2.M13 + m1.M42 * m2.M23) + m1.M43 * m2.M33) + m1.M44 * m2.M43;
    result.M44 = ((m1.M41 * m2.M14 + m1.M42 * m2.M24) + m1.M43 * m2.M34) + m1.M44 * m2.M44;
}

QELMatrix4x4 QELMatrix4x4::Multiply(const QELMatrix4x4& m, QELFix64 s) noexcept
{
    // M44 is multiplied too, so this is plain scalar multiplication and not a geometric scale.
    // Scale(s) leaves M44 at one.
    return {m.M11 * s, m.M12 * s, m.M13 * s, m.M14 * s, m.M21 * s, m.M22 * s, m.M23 * s, m.M24 * s, m.M31 * s, m.M32 * s, m.M33 * s, m.M34 * s, m.M41 * s, m.M42 * s, m.M43 * s, m.M44 * s};
}

QELMatrix4x4 QELMatrix4x4::Add(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept
{
    return {m1.M11 + m2.M11, m1.M12 + m2.M12, m1.M13 + m2.M13, m1.M14 + m2.M14, m1.M21 + m2.M21, m1.M22 + m2.M22, m1.M23 + m2.M23, m1.M24 + m2.M24, m1.M31 + m2.M31, m1.M32 + m2.M32, m1.M33 + m2.M33, m1.M34 + m2.M34, m1.M41 + m2.M41, m1.M42 + m2.M42, m1.M43 + m2.M43, m1.M44 + m2.M44};
}

QELMatrix4x4 operator-(const QELMatrix4x4& m) noexcept
{
    // Negates each entry directly, whereas the binary minus in the header multiplies by -1 and
    // adds.
    return {-m.M11, -m.M12, -m.M13, -m.M14, -m.M21, -m.M22, -m.M23, -m.M24, -m.M31, -m.M32, -m.M33, -m.M34, -m.M41, -m.M42, -m.M43, -m.M44};
}

// Adjugate over determinant. The 2×2 minors are computed in three groups, each from one pair of
// rows, and reused for whole columns of the result. The cofactor of row i, column j lands in row
// j, column i, which is why the names c11 to c41 run down the first column.
QELMatrix4x4 QELMatrix4x4::Inverse(const QELMatrix4x4& m) noexcept
{
    // Minors of rows 3 and 4. They serve the first two result columns, whose cofactors leave out
    // row 1 or row 2.
    const QELFix64 a = m.M33 * m.M44 - m.M34 * m.M43, b = m.M32 * m.M44 - m.M34 * m.M42,
                   d = m.M32 * m.M43 - m.M33 * m.M42, e = m.M31 * m.M44 - m.M34 * m.M41,
                   f = m.M31 * m.M43 - m.M33 * m.M41, g = m.M31 * m.M42 - m.M32 * m.M41;
    const QELFix64 c11 = (m.M22 * a - m.M23 * b) + m.M24 * d;
    const QELFix64 c21 = -((m.M21 * a - m.M23 * e) + m.M24 * f);
    const QELFix64 c31 = (m.M21 * b - m.M22 * e) + m.M24 * g;
    const QELFix64 c41 = -((m.M21 * d - m.M22 * f) + m.M23 * g);
    // Expansion along row 1. c21, c31 and c41 already carry their signs, so the terms are simply
    // added.
    const QELFix64 det = ((m.M11 * c11 + m.M12 * c21) + m.M13 * c31) + m.M14 * c41;
    // The comparison is exact, but the determinant has already been rounded to 32 fractional bits.
    // A uniform Scale of 1/4096 has a true determinant of 2^-36, below the smallest step of 2^-32,
    // so it counts as singular here.
    if (det == kZero)
    {
        // Callers detect a singular input by looking for PositiveInfinity in the result. This f
        // hides the minor f above.
        const QELFix64 f = QELFix64::PositiveInfinity;
        return {f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f};
    }
    // One reciprocal is shared by all sixteen entries, so its rounding enters each of them.
    // Dividing every cofactor by det instead could change the raw bits.
    const QELFix64 E = kOne / det;
    QELMatrix4x4 r;
    r.M11 = c11 * E;
    r.M21 = c21 * E;
    r.M31 = c31 * E;
    r.M41 = c41 * E;
    // The unary minus binds before the multiplication, so the cofactor is negated first and then
    // scaled by E.
    r.M12 = -((m.M12 * a - m.M13 * b) + m.M14 * d) * E;
    r.M22 = ((m.M11 * a - m.M13 * e) + m.M14 * f) * E;
    r.M32 = -((m.M11 * b - m.M12 * e) + m.M14 * g) * E;
    r.M42 = ((m.M11 * d - m.M12 * f) + m.M13 * g) * E;

    // Minors of rows 2 and 4, for the third result column, whose cofactors leave out row 3.
    const QELFix64 h = m.M23 * m.M44 - m.M24 * m.M43, i = m.M22 * m.M44 - m.M24 * m.M42,
                   j = m.M22 * m.M43 - m.M23 * m.M42, k = m.M21 * m.M44 - m.M24 * m.M41,
                   l = m.M21 * m.M43 - m.M23 * m.M41, n = m.M21 * m.M42 - m.M22 * m.M41;
    r.M13 = ((m.M12 * h - m.M13 * i) + m.M14 * j) * E;
    r.M23 = -((m.M11 * h - m.M13 * k) + m.M14 * l) * E;
    r.M33 = ((m.M11 * i - m.M12 * k) + m.M14 * n) * E;
    r.M43 = -((m.M11 * j - m.M12 * l) + m.M13 * n) * E;

    // Minors of rows 2 and 3, for the fourth result column. The name rr avoids a clash with the
    // result r.
    const QELFix64 o = m.M23 * m.M34 - m.M24 * m.M33, p = m.M22 * m.M34 - m.M24 * m.M32,
                   q = m.M22 * m.M33 - m.M23 * m.M32, rr = m.M21 * m.M34 - m.M24 * m.M31,
                   t = m.M21 * m.M33 - m.M23 * m.M31, u = m.M21 * m.M32 - m.M22 * m.M31;
    r.M14 = -((m.M12 * o - m.M13 * p) + m.M14 * q) * E;
    r.M24 = ((m.M11 * o - m.M13 * rr) + m.M14 * t) * E;
    r.M34 = -((m.M11 * p - m.M12 * rr) + m.M14 * u) * E;
    r.M44 = ((m.M11 * q - m.M12 * t) + m.M13 * u) * E;
    return r;
}

// Expands along row 1 with the same minors as Inverse, but subtracts products where Inverse adds
// products of negated cofactors. The two can round differently, so a nonzero value here is no
// proof that Inverse avoids its singular branch.
QELFix64 QELMatrix4x4::Determinant() const noexcept
{
    const QELFix64 a = M33 * M44 - M34 * M43, b = M32 * M44 - M34 * M42, d = M32 * M43 - M33 * M42,
                   e = M31 * M44 - M34 * M41, f = M31 * M43 - M33 * M41, g = M31 * M42 - M32 * M41;
    return ((M11 * ((M22 * a - M23 * b) + M24 * d) - M12 * ((M21 * a - M23 * e) + M24 * f)) +
            M13 * ((M21 * b - M22 * e) + M24 * g)) -
           M14 * ((M21 * d - M22 * f) + M23 * g);
}

QELMatrix4x4 QELMatrix4x4::Transpose(const QELMatrix4x4& m) noexcept
{
    // Transposing also converts between the two layouts: a RotateX/Y/Z or AxisAngle matrix becomes
    // its column-vector form and can then be multiplied with Translate or TRS.
    return {m.M11, m.M21, m.M31, m.M41, m.M12, m.M22, m.M32, m.M42, m.M13, m.M23, m.M33, m.M43, m.M14, m.M24, m.M34, m.M44};
}

void QELMatrix4x4::Transpose(const QELMatrix4x4& m, QELMatrix4x4& result) noexcept
{
    // Entry by entry in row order.
    result.M11 = m.M11;
    result.M12 = m.M21;
    result.M13 = m.M31;
    result.M14 = m.M41;
    // m and result must be different objects. With M12 = 5 and M21 = 7 in a shared matrix, M12 has
    // already become 7, so this line reads 7 back and the 5 is lost.
    result.M21 = m.M12;
    result.M22 = m.M22;
    result.M23 = m.M32;
    result.M24 = m.M42;
    result.M31 = m.M13;
    result.M32 = m.M23;
    result.M33 = m.M33;
    result.M34 = m.M43;
    result.M41 = m.M14;
    result.M42 = m.M24;
    result.M43 = m.M34;
    result.M44 = m.M44;
}

QELMatrix4x4 QELMatrix4x4::Translate(QELFix64 x, QELFix64 y, QELFix64 z) noexcept
{
    QELMatrix4x4 r = Identity;
    // Column four is multiplied by the 1 in a column vector (x, y, z, 1), which adds the offset to
    // the point.
    r.M14 = x;
    r.M24 = y;
    r.M34 = z;
    return r;
}

// A diagonal matrix equals its own transpose, so this form works in either layout.
QELMatrix4x4 QELMatrix4x4::Scale(QELFix64 xScale, QELFix64 yScale, QELFix64 zScale) noexcept
{
    QELMatrix4x4 r = Identity;
    r.M11 = xScale;
    r.M22 = yScale;
    r.M33 = zScale;
    return r;
}

QELMatrix4x4 QELMatrix4x4::Scale(QELFix64 xScale, QELFix64 yScale, QELFix64 zScale, const QELVector3& c) noexcept
{
    QELMatrix4x4 r = Scale(xScale, yScale, zScale);
    // The bottom row solves c * scale + offset = c, so the centre maps to itself. With scale 2 and
    // c.x = 3 the offset is -3: x = 5 goes to 10 - 3 = 7, twice as far from 3 as before.
    r.M41 = c.x * (kOne - xScale);
    r.M42 = c.y * (kOne - yScale);
    r.M43 = c.z * (kOne - zScale);
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateX(QELFix64 radians) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = Identity;
    r.M22 = c;
    // The positive sine sits above the diagonal, so a row vector (0, 1, 0) becomes (0, c, s),
    // turning y towards z.
    r.M23 = s;
    r.M32 = -s;
    r.M33 = c;
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateX(QELFix64 radians, const QELVector3& center) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = RotateX(radians);
    // The offset is the centre minus the rotated centre. The rotated y is center.y * c - center.z
    // * s, which gives the terms below; a sign changed in RotateX(radians) must be changed here
    // too.
    r.M42 = center.y * (kOne - c) + center.z * s;
    r.M43 = center.z * (kOne - c) - center.y * s;
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateY(QELFix64 radians) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = Identity;
    r.M11 = c;
    // The signs are mirrored compared with RotateX and RotateZ: a positive angle turns z towards
    // x, so the negative sine is above the diagonal.
    r.M13 = -s;
    r.M31 = s;
    r.M33 = c;
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateY(QELFix64 radians, const QELVector3& center) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = RotateY(radians);
    // Centre minus rotated centre again, with the sine signs following the mirrored layout of
    // RotateY.
    r.M41 = center.x * (kOne - c) - center.z * s;
    r.M43 = center.z * (kOne - c) + center.x * s;
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateZ(QELFix64 radians) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = Identity;
    r.M11 = c;
    // A row vector (1, 0, 0) becomes (c, s, 0), turning x towards y.
    r.M12 = s;
    r.M21 = -s;
    r.M22 = c;
    return r;
}

QELMatrix4x4 QELMatrix4x4::RotateZ(QELFix64 radians, const QELVector3& center) noexcept
{
    const QELFix64 c = QELMath::Cos(radians), s = QELMath::Sin(radians);
    QELMatrix4x4 r = RotateZ(radians);
    // For a quarter turn about (1, 0, 0), c = 0 and s = 1 give M41 = 1 and M42 = -1. The centre
    // rotates to (0, 1, 0), and the offset brings it back to (1, 0, 0).
    r.M41 = center.x * (kOne - c) + center.y * s;
    r.M42 = center.y * (kOne - c) - center.x * s;
    return r;
}

// The axis must have unit length, since it isn't normalized here. With axis (2, 0, 0) and a cosine
// of 0, M11 would be 4 instead of 1. For axis (0, 0, 1) the entries reduce to those of RotateZ.
void QELMatrix4x4::AxisAngle(const QELVector3& axis, QELFix64 angle, QELMatrix4x4& result) noexcept
{
    const QELFix64 x = axis.x, y = axis.y, z = axis.z;
    const QELFix64 s = QELMath::Sin(angle), c = QELMath::Cos(angle);
    const QELFix64 xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
    result = QELMatrix4x4{xx + c * (kOne - xx), (xy - c * xy) + s * z, (xz - c * xz) - s * y, kZero,
                          (xy - c * xy) - s * z, yy + c * (kOne - yy), (yz - c * yz) + s * x, kZero,
                          (xz - c * xz) + s * y, (yz - c * yz) - s * x, zz + c * (kOne - zz), kZero,
                          kZero, kZero, kZero, kOne};
}

// Takes radians and a unit axis, unlike QELQuaternion::AngleAxis, which takes degrees and
// normalizes the axis.
QELMatrix4x4 QELMatrix4x4::AngleAxis(QELFix64 angle, const QELVector3& axis) noexcept
{
    QELMatrix4x4 m;
    AxisAngle(axis, angle, m);
    return m;
}

// Expects a unit quaternion, because the diagonal is formed as one minus doubled squares. A
// quarter turn about z has zz = 1 and wz = 1, giving M12 = -1 and M21 = 1, the transpose of what
// RotateZ returns.
QELMatrix4x4 QELMatrix4x4::Rotate(const QELQuaternion& q) noexcept
{
    const QELFix64 two(2);
    // The factor 2 of the rotation formula is folded in here, so every product below is already
    // doubled.
    const QELFix64 x2 = q.x * two, y2 = q.y * two, z2 = q.z * two;
    const QELFix64 xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const QELFix64 xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const QELFix64 wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {kOne - (yy + zz), xy - wz, xz + wy, kZero, xy + wz, kOne - (xx + zz), yz - wx, kZero,
            xz - wy, yz + wx, kOne - (xx + yy), kZero, kZero, kZero, kZero, kOne};
}

QELMatrix4x4 QELMatrix4x4::TRS(const QELVector3& translation, const QELQuaternion& rotation, const QELVector3& scale) noexcept
{
    // A point is scaled, then rotated, then moved. With scale 2, no rotation and translation 5, x
    // = 1 goes to 7; the reverse order would give 12. The scale only touches the first three
    // columns, so M14, M24 and M34 hold the translation itself.
    return (Translate(translation) * Rotate(rotation)) * Scale(scale);
}

std::string QELMatrix4x4::ToString() const
{
    const QELFix64 v[] = {M11, M12, M13, M14, M21, M22, M23, M24, M31, M32, M33, M34, M41, M42, M43, M44};
    std::string s;
    for (std::size_t i = 0; i < std::size(v); ++i)
    {
        if (i)
            s += '|';
        // Raw integers keep every bit, where a decimal form could round. Identity therefore begins
        // 4294967296|0|0|0|0|4294967296, as one is 2^32 in raw form.
        s += std::to_string(v[i].RawValue());
    }
    return s;
}

} // namespace QEL
