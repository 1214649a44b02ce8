/*
 * Holds a matrix as nine fixed-point fields and offers its algebra mostly as static functions that
 * return a new value. Most overloads with a result parameter call the value form and then assign,
 * so result may be one of the inputs; Invert, the two-argument Transpose and CreateFromAxisAngle
 * have bodies of their own. Nothing checks that a matrix is a pure rotation: the constructor, Add
 * and scaling accept any entries, and callers who need a rotation must keep the rows orthonormal
 * themselves.
 */
#pragma once
/// `QELMatrix`: a 3×3 rotation matrix, row-vector convention (v · M). Mij is row i, column j.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

#include <string>

namespace QEL {

// A forward declaration is enough because the quaternion is only taken by reference here; code
// that builds one needs its full header.
struct QELQuaternion;

struct QELMatrix
{
    // Declared row by row, the same order the constructor takes; the brace lists in the
    // implementation depend on it, and two swapped arguments would still compile.
    QELFix64 M11, M12, M13, M21, M22, M23, M31, M32, M33;

    static const QELMatrix Identity, Zero;
    // One object shared by the whole program: a write is seen by every later reader, and nothing
    // here synchronizes access. Identity itself stays unchanged.
    static QELMatrix InternalIdentity; ///< writable copy of Identity

    constexpr QELMatrix() noexcept = default;
    constexpr QELMatrix(QELFix64 m11, QELFix64 m12, QELFix64 m13, QELFix64 m21, QELFix64 m22, QELFix64 m23,
                        QELFix64 m31, QELFix64 m32, QELFix64 m33) noexcept
        : M11(m11), M12(m12), M13(m13), M21(m21), M22(m22), M23(m23), M31(m31), M32(m32), M33(m33) {}

    [[nodiscard]] static QELMatrix Multiply(const QELMatrix& m1, const QELMatrix& m2) noexcept;
    static void Multiply(const QELMatrix& m1, const QELMatrix& m2, QELMatrix& result) noexcept { result = Multiply(m1, m2); }
    friend QELMatrix operator*(const QELMatrix& m1, const QELMatrix& m2) noexcept { return Multiply(m1, m2); }
    [[nodiscard]] static QELMatrix Multiply(const QELMatrix& m, QELFix64 scaleFactor) noexcept;
    static void Multiply(const QELMatrix& m, QELFix64 scaleFactor, QELMatrix& result) noexcept { result = Multiply(m, scaleFactor); }
    [[nodiscard]] static QELMatrix Add(const QELMatrix& m1, const QELMatrix& m2) noexcept;
    static void Add(const QELMatrix& m1, const QELMatrix& m2, QELMatrix& result) noexcept { result = Add(m1, m2); }
    friend QELMatrix operator+(const QELMatrix& m1, const QELMatrix& m2) noexcept { return Add(m1, m2); }
    /// m1 + (m2 × (−1)).
    friend QELMatrix operator-(const QELMatrix& m1, const QELMatrix& m2) noexcept { return Add(m1, Multiply(m2, QELFix64(-1))); }

    [[nodiscard]] QELFix64 Determinant() const noexcept;
    // For a pure rotation this is 1 + 2·cos(angle), up to rounding: 3 for Identity and -1 for a
    // half turn.
    [[nodiscard]] QELFix64 Trace() const noexcept { return (M11 + M22) + M33; }
    /// Scaled by 1024 inside; a zero determinant fills the result with PositiveInfinity.
    [[nodiscard]] static QELMatrix Inverse(const QELMatrix& m) noexcept;
    static void Inverse(const QELMatrix& m, QELMatrix& result) noexcept { result = Inverse(m); }
    /// Cofactors × (1 ÷ Determinant); a singular matrix gives Zero.
    static void Invert(const QELMatrix& m, QELMatrix& result) noexcept;
    [[nodiscard]] static QELMatrix Transpose(const QELMatrix& m) noexcept;
    /// Stores entry by entry in row order: with result == m the upper entries copy the lower ones.
    static void Transpose(const QELMatrix& m, QELMatrix& result) noexcept;

    [[nodiscard]] static QELMatrix CreateRotationX(QELFix64 radians) noexcept;
    static void CreateRotationX(QELFix64 radians, QELMatrix& result) noexcept { result = CreateRotationX(radians); }
    [[nodiscard]] static QELMatrix CreateRotationY(QELFix64 radians) noexcept;
    static void CreateRotationY(QELFix64 radians, QELMatrix& result) noexcept { result = CreateRotationY(radians); }
    [[nodiscard]] static QELMatrix CreateRotationZ(QELFix64 radians) noexcept;
    static void CreateRotationZ(QELFix64 radians, QELMatrix& result) noexcept { result = CreateRotationZ(radians); }
    [[nodiscard]] static QELMatrix CreateFromQuaternion(const QELQuaternion& quaternion) noexcept;
    static void CreateFromQuaternion(const QELQuaternion& quaternion, QELMatrix& result) noexcept { result = CreateFromQuaternion(quaternion); }
    [[nodiscard]] static QELMatrix CreateFromYawPitchRoll(QELFix64 yaw, QELFix64 pitch, QELFix64 roll) noexcept;
    /// angle in radians; the axis is used as given (not normalized).
    static void CreateFromAxisAngle(const QELVector3& axis, QELFix64 angle, QELMatrix& result) noexcept;
    // Same result as CreateFromAxisAngle with the arguments swapped. The angle is in radians,
    // whereas eulerAngles returns degrees, so its output must be converted before it is used here.
    [[nodiscard]] static QELMatrix AngleAxis(QELFix64 angle, const QELVector3& axis) noexcept;
    /// Rows: normalized Cross(upwards, forward), Cross(forward, row 1), forward as given.
    [[nodiscard]] static QELMatrix LookAt(const QELVector3& forward, const QELVector3& upwards);
    static void LookAt(const QELVector3& forward, const QELVector3& upwards, QELMatrix& result) { result = LookAt(forward, upwards); }
    [[nodiscard]] static QELMatrix CreateFromLookAt(const QELVector3& position, const QELVector3& target)
    {
        // The two points must differ, and the line between them must not be parallel to
        // QELVector3::up; otherwise the first cross product in LookAt is zero and row 1 has no
        // direction.
        return LookAt(target - position, QELVector3::up);
    }
    /// Degrees, negated.
    [[nodiscard]] QELVector3 eulerAngles() const;

    // Compares field by field without tolerance, so two rotations that are equal on paper but
    // computed along different routes may differ in their last bits and compare unequal.
    friend constexpr bool operator==(const QELMatrix&, const QELMatrix&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(const QELMatrix& other) const noexcept { return *this == other; }
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        // Equal matrices hash alike, but XOR ignores position, so a matrix and its transpose
        // always collide. Equal entries cancel in pairs: for Identity the six zeros drop out and
        // the hash of a single 1 remains.
        return M11.GetHashCode() ^ M12.GetHashCode() ^ M13.GetHashCode() ^ M21.GetHashCode() ^ M22.GetHashCode() ^
               M23.GetHashCode() ^ M31.GetHashCode() ^ M32.GetHashCode() ^ M33.GetHashCode();
    }
    /// The nine raw values joined by "|".
    [[nodiscard]] std::string ToString() const;
};

// The constants have the type of the class itself, which is incomplete inside its own body, so
// they are defined after it; inline lets every including source file share one definition.
inline constexpr QELMatrix QELMatrix::Identity{QELFix64(1), QELFix64(0), QELFix64(0), QELFix64(0), QELFix64(1),
                                               QELFix64(0), QELFix64(0), QELFix64(0), QELFix64(1)};
inline constexpr QELMatrix QELMatrix::Zero{};
// Identity is a compile-time constant, so this copy does not depend on the order in which source
// files initialize their globals.
inline QELMatrix QELMatrix::InternalIdentity = QELMatrix::Identity;

} // namespace QEL
