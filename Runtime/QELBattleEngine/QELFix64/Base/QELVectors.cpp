/*
 * Supplies the vector bodies that need complete matrix types, the text formatter or the exception
 * type. Normalized inputs feed the angle functions, and the range tests work on squared distances
 * to avoid a square root. The two matrix conventions differ: QELVector3 is a row multiplied by
 * QELMatrix, while QELVector4 is a column multiplied by QELMatrix4x4. Float values appear only in
 * the ToString bodies, so the computed results stay in fixed point.
 */
#include "QELBattleEngine/QELFix64/Base/QELFormat.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix.h"
#include "QELBattleEngine/QELFix64/Base/QELMatrix4x4.h"
#include "QELBattleEngine/QELFix64/Base/QELVector2.h"
#include "QELBattleEngine/QELFix64/Base/QELVector3.h"
#include "QELBattleEngine/QELFix64/Base/QELVector4.h"

#include "Engine/Core/Exception.h"

namespace QEL {

using internal::FormatFixed;

// ---- QELVector3 ----

QELVector3 QELVector3::Normalize(const QELVector3& value)
{
    const QELFix64 s = value.sqrMagnitude();
    if (s == QELFix64::Zero)
        return zero;
    // One reciprocal serves all three components. For (3, 0, 4), s is 25 and f is 0.2, giving
    // (0.6, 0, 0.8) up to rounding.
    const QELFix64 f = QELFix64::One / QELFix64::Sqrt(s);
    return value * f;
}

// When the squared length is zero this form leaves the components as they are, whereas the static
// form returns the zero constant.
void QELVector3::Normalize()
{
    const QELFix64 s = sqrMagnitude();
    if (s == QELFix64::Zero)
        return;
    const QELFix64 f = QELFix64::One / QELFix64::Sqrt(s);
    *this = *this * f;
}

QELVector3 QELVector3::Lerp(const QELVector3& from, const QELVector3& to, QELFix64 t) noexcept
{
    // t is limited to 0 … 1, unlike in QELVector4::Lerp, so t = 1.5 ends at to and does not run
    // past it.
    return from + (to - from) * QELMath::Clamp01(t);
}

QELFix64 QELVector3::Angle(const QELVector3& from, const QELVector3& to)
{
    // Rounding in the two normalizations can push the dot product slightly past ±1, outside the
    // domain of the arc cosine, hence the clamp.
    const QELFix64 d = QELMath::Clamp(Dot(from.normalized(), to.normalized()), -QELFix64::One, QELFix64::One);
    return QELFix64::Acos(d) * QELFix64::Rad2Deg;
}

QELFix64 QELVector3::SignedAngle(const QELVector3& from, const QELVector3& to, const QELVector3& axis)
{
    // The cross product is perpendicular to both vectors, and its side relative to axis gives the
    // sign. From (1, 0, 0) to (0, 1, 0) about (0, 0, 1) is +90 degrees; with the axis reversed it
    // is -90.
    const int32_t sign = QELFix64::Sign(Dot(axis, Cross(from.normalized(), to.normalized())));
    return Angle(from, to) * QELFix64(sign);
}

QELVector3 QELVector3::Project(const QELVector3& vector, const QELVector3& onNormal) noexcept
{
    // Dividing by the squared length means onNormal need not be a unit vector. The Epsilon test
    // keeps a vanishing normal away from the division. Projecting (3, 4, 0) on (2, 0, 0) gives s =
    // 4, a dot product of 6, and (12, 0, 0) ÷ 4 = (3, 0, 0).
    const QELFix64 s = Dot(onNormal, onNormal);
    if (s < QELFix64::Epsilon)
        return zero;
    return (onNormal * Dot(vector, onNormal)) / s;
}

QELVector3 QELVector3::RotateTowards(const QELVector3& current, const QELVector3& target, QELFix64 maxRadiansDelta)
{
    const QELFix64 a = Angle(current, target);
    if (a < QELFix64::Epsilon || maxRadiansDelta < QELFix64::Epsilon)
        return target;
    const QELFix64 f = QELMath::Min(maxRadiansDelta / a, QELFix64::One);
    return Lerp(current, target, f).normalized();
}

QELVector3 QELVector3::Transform(const QELVector3& p, const QELMatrix& m) noexcept
{
    // Each result component takes a column of m, so (1, 0, 0) maps to the first row (M11, M12,
    // M13).
    return {(p.x * m.M11 + p.y * m.M21) + p.z * m.M31, (p.x * m.M12 + p.y * m.M22) + p.z * m.M32,
            (p.x * m.M13 + p.y * m.M23) + p.z * m.M33};
}

void QELVector3::Transform(const QELVector3& position, const QELMatrix& matrix, QELVector3& result) noexcept
{
    result = Transform(position, matrix);
}

void QELVector3::TransposedTransform(const QELVector3& p, const QELMatrix& m, QELVector3& result) noexcept
{
    // Rows and columns change places against Transform: (1, 0, 0) maps to (M11, M21, M31). For a
    // pure rotation this is the inverse. The triple is built before it is stored, so result may
    // alias p.
    result = {(p.x * m.M11 + p.y * m.M12) + p.z * m.M13, (p.x * m.M21 + p.y * m.M22) + p.z * m.M23,
              (p.x * m.M31 + p.y * m.M32) + p.z * m.M33};
}

bool QELVector3::CheckDistanceMoreThanRange(const QELVector3& a, const QELVector3& b, QELFix64 range) noexcept
{
    // Squaring drops the sign of range, so -5 acts like 5. The squares only add up, so the test
    // can stop at the first axis where the sum passes r2.
    const QELFix64 r2 = range * range;
    QELFix64 s = (a.x - b.x) * (a.x - b.x);
    if (s > r2)
        return true;
    s = (a.y - b.y) * (a.y - b.y) + s;
    if (s > r2)
        return true;
    return (a.z - b.z) * (a.z - b.z) + s > r2;
}

bool QELVector3::CheckDistanceLessThanRange(const QELVector3& a, const QELVector3& b, QELFix64 range) noexcept
{
    const QELFix64 r2 = range * range;
    QELFix64 s = (a.x - b.x) * (a.x - b.x);
    if (s > r2)
        return false;
    s = (a.y - b.y) * (a.y - b.y) + s;
    if (s > r2)
        return false;
    // Strict, as in CheckDistanceMoreThanRange: at exactly the range both return false. An offset
    // of (3, 4, 0) with range 5 compares 25 with 25.
    return (a.z - b.z) * (a.z - b.z) + s < r2;
}

QELFix64& QELVector3::operator[](int index)
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw Corvel::ArgumentOutOfRangeException("Invalid index!");
    }
}

const QELFix64& QELVector3::operator[](int index) const
{
    // The cast lets both overloads share one switch and its exception. Nothing is written, and the
    // reference goes back out as const.
    return const_cast<QELVector3&>(*this)[index];
}

QELVector2 QELVector3::ToQELVector2() const noexcept { return {x, y}; }
// w = 1 marks a point, so the fourth matrix column is added in full by QELVector4::Transform.
QELVector4 QELVector3::ToQELVector4() const noexcept { return {x, y, z, QELFix64::One}; }

std::string QELVector3::ToString() const
{
    return "(" + FormatFixed(x.AsFloat(), 3) + ", " + FormatFixed(y.AsFloat(), 3) + ", " + FormatFixed(z.AsFloat(), 3) + ")";
}

// ---- QELVector2 ----

std::string QELVector2::ToString() const
{
    return "(" + FormatFixed(x.AsFloat(), 1) + ", " + FormatFixed(y.AsFloat(), 1) + ")";
}

// ---- QELVector4 ----

QELVector4 QELVector4::Transform(const QELVector4& v, const QELMatrix4x4& m) noexcept
{
    // Each component takes a row of m, and v.w scales the fourth column: with w = 0 that column
    // has no effect, which suits directions.
    return {((v.x * m.M11 + v.y * m.M12) + v.z * m.M13) + v.w * m.M14,
            ((v.x * m.M21 + v.y * m.M22) + v.z * m.M23) + v.w * m.M24,
            ((v.x * m.M31 + v.y * m.M32) + v.z * m.M33) + v.w * m.M34,
            ((v.x * m.M41 + v.y * m.M42) + v.z * m.M43) + v.w * m.M44};
}

void QELVector4::Transform(const QELVector4& v, const QELMatrix4x4& m, QELVector4& result) noexcept
{
    // Progressive stores: when result aliases v, later components read the new ones.
    result.x = ((v.x * m.M11 + v.y * m.M12) + v.z * m.M13) + v.w * m.M14;
    result.y = ((v.x * m.M21 + v.y * m.M22) + v.z * m.M23) + v.w * m.M24;
    result.z = ((v.x * m.M31 + v.y * m.M32) + v.z * m.M33) + v.w * m.M34;
    result.w = ((v.x * m.M41 + v.y * m.M42) + v.z * m.M43) + v.w * m.M44;
}

QELVector4 QELVector4::Transform(const QELVector3& p, const QELMatrix4x4& m) noexcept
{
    // The fourth column is added unmultiplied because w is 1, so the origin maps to (M14, M24,
    // M34, M44).
    return {((p.x * m.M11 + p.y * m.M12) + p.z * m.M13) + m.M14, ((p.x * m.M21 + p.y * m.M22) + p.z * m.M23) + m.M24,
            ((p.x * m.M31 + p.y * m.M32) + p.z * m.M33) + m.M34, ((p.x * m.M41 + p.y * m.M42) + p.z * m.M43) + m.M44};
}

std::string QELVector4::ToString() const
{
    return "(" + FormatFixed(x.AsFloat(), 1) + ", " + FormatFixed(y.AsFloat(), 1) + ", " + FormatFixed(z.AsFloat(), 1) +
           ", " + FormatFixed(w.AsFloat(), 1) + ")";
}

} // namespace QEL
