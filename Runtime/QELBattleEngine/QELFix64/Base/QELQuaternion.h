#pragma once
/// `QELQuaternion`: a rotation (x, y, z, w) with the engine's conventions: degrees at the public
/// surface, Euler order yaw (y), pitch (x), roll (z). Callers keep their quaternions normalized.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

#include <string>

namespace QEL {

struct QELMatrix;

struct QELQuaternion
{
    QELFix64 x, y, z, w;

    static const QELQuaternion identity;

    constexpr QELQuaternion() noexcept = default;
    constexpr QELQuaternion(QELFix64 x_, QELFix64 y_, QELFix64 z_, QELFix64 w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    constexpr void Set(QELFix64 newX, QELFix64 newY, QELFix64 newZ, QELFix64 newW) noexcept
    {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }

    [[nodiscard]] static constexpr QELQuaternion Add(const QELQuaternion& a, const QELQuaternion& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    static constexpr void Add(const QELQuaternion& a, const QELQuaternion& b, QELQuaternion& result) noexcept { result = Add(a, b); }
    [[nodiscard]] static constexpr QELQuaternion Subtract(const QELQuaternion& a, const QELQuaternion& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static constexpr void Subtract(const QELQuaternion& a, const QELQuaternion& b, QELQuaternion& result) noexcept { result = Subtract(a, b); }
    friend constexpr QELQuaternion operator+(const QELQuaternion& a, const QELQuaternion& b) noexcept { return Add(a, b); }
    friend constexpr QELQuaternion operator-(const QELQuaternion& a, const QELQuaternion& b) noexcept { return Subtract(a, b); }
    /// Each component × s.
    [[nodiscard]] static constexpr QELQuaternion Multiply(const QELQuaternion& q, QELFix64 s) noexcept { return {q.x * s, q.y * s, q.z * s, q.w * s}; }
    static constexpr void Multiply(const QELQuaternion& q, QELFix64 s, QELQuaternion& result) noexcept { result = Multiply(q, s); }
    /// Hamilton product q1 · q2.
    [[nodiscard]] static constexpr QELQuaternion Multiply(const QELQuaternion& q1, const QELQuaternion& q2) noexcept
    {
        return {(q1.x * q2.w + q2.x * q1.w) + (q1.y * q2.z - q1.z * q2.y),
                (q1.y * q2.w + q2.y * q1.w) + (q1.z * q2.x - q1.x * q2.z),
                (q1.z * q2.w + q2.z * q1.w) + (q1.x * q2.y - q1.y * q2.x),
                q1.w * q2.w - ((q1.x * q2.x + q1.y * q2.y) + q1.z * q2.z)};
    }
    static constexpr void Multiply(const QELQuaternion& q1, const QELQuaternion& q2, QELQuaternion& result) noexcept { result = Multiply(q1, q2); }
    friend constexpr QELQuaternion operator*(const QELQuaternion& q1, const QELQuaternion& q2) noexcept { return Multiply(q1, q2); }
    /// The rotated vector (both operand orders).
    friend QELVector3 operator*(const QELQuaternion& q, const QELVector3& v) noexcept { return q.Rotate(v); }
    friend QELVector3 operator*(const QELVector3& v, const QELQuaternion& q) noexcept { return q.Rotate(v); }

    /// ((w·w + x·x) + y·y) + z·z.
    [[nodiscard]] static constexpr QELFix64 Dot(const QELQuaternion& a, const QELQuaternion& b) noexcept
    {
        return ((a.w * b.w + a.x * b.x) + a.y * b.y) + a.z * b.z;
    }
    [[nodiscard]] static constexpr QELQuaternion Conjugate(const QELQuaternion& q) noexcept { return {-q.x, -q.y, -q.z, q.w}; }
    /// Conjugate × (1 ÷ squared length); the zero quaternion gives zero.
    [[nodiscard]] static QELQuaternion Inverse(const QELQuaternion& rotation) noexcept;
    /// Divides by the length; a zero quaternion stays zero.
    void Normalize();
    [[nodiscard]] static QELQuaternion LerpUnclamped(const QELQuaternion& a, const QELQuaternion& b, QELFix64 t);
    [[nodiscard]] static QELQuaternion Lerp(const QELQuaternion& from, const QELQuaternion& to, QELFix64 percent);
    /// Not normalized; blends linearly for nearly equal rotations.
    [[nodiscard]] static QELQuaternion Slerp(const QELQuaternion& from, const QELQuaternion& to, QELFix64 t);
    [[nodiscard]] static QELQuaternion RotateTowards(const QELQuaternion& from, const QELQuaternion& to, QELFix64 maxDegreesDelta);
    /// Degrees in [0, 180]; the product's w is clamped to [−1, 1] first (rounding pushes it past One
    /// for nearly every Angle(q, q)).
    [[nodiscard]] static QELFix64 Angle(const QELQuaternion& a, const QELQuaternion& b);
    /// Degrees.
    [[nodiscard]] static QELQuaternion Euler(QELFix64 x, QELFix64 y, QELFix64 z);
    [[nodiscard]] static QELQuaternion Euler(const QELVector3& eulerAngles) { return Euler(eulerAngles.x, eulerAngles.y, eulerAngles.z); }
    /// Radians.
    [[nodiscard]] static QELQuaternion CreateFromYawPitchRoll(QELFix64 yaw, QELFix64 pitch, QELFix64 roll) noexcept;
    static void CreateFromYawPitchRoll(QELFix64 yaw, QELFix64 pitch, QELFix64 roll, QELQuaternion& result) noexcept
    {
        result = CreateFromYawPitchRoll(yaw, pitch, roll);
    }
    /// angle in degrees; the axis is scaled by Deg2Rad, then normalized.
    [[nodiscard]] static QELQuaternion AngleAxis(QELFix64 angle, const QELVector3& axis);
    /// (Cross(from, to), Dot(from, to) + √(|from|²·|to|²)), normalized; the product of the squared
    /// lengths and the squared length of the result are formed without wrapping.
    [[nodiscard]] static QELQuaternion FromToRotation(const QELVector3& fromVector, const QELVector3& toVector);
    void SetFromToRotation(const QELVector3& fromDirection, const QELVector3& toDirection) { *this = FromToRotation(fromDirection, toDirection); }
    [[nodiscard]] static QELQuaternion LookRotation(const QELVector3& forward);
    [[nodiscard]] static QELQuaternion LookRotation(const QELVector3& forward, const QELVector3& upwards);
    /// From a rotation matrix (row-vector convention).
    [[nodiscard]] static QELQuaternion CreateFromMatrix(const QELMatrix& matrix);
    static void CreateFromMatrix(const QELMatrix& matrix, QELQuaternion& result) { result = CreateFromMatrix(matrix); }
    /// Degrees (negated, from the approximate Atan2).
    [[nodiscard]] QELVector3 eulerAngles() const;

    /// The vector rotated by this quaternion.
    [[nodiscard]] QELVector3 Rotate(const QELVector3& v) const noexcept;

    friend constexpr bool operator==(const QELQuaternion&, const QELQuaternion&) noexcept = default;
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2) ^ (w.GetHashCode() >> 1);
    }
    /// "({0:f1}, {1:f1}, {2:f1}, {3:f1})".
    [[nodiscard]] std::string ToString() const;
};

inline constexpr QELQuaternion QELQuaternion::identity{QELFix64(0), QELFix64(0), QELFix64(0), QELFix64(1)};

} // namespace QEL
