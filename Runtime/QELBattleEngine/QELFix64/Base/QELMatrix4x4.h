/*
 * Defines a sixteen-entry fixed-point matrix value with its operators, factories and constants.
 * Larger computations are declared here and defined in the .cpp, while short overloads forward to
 * them inline. Most overloads with an output parameter assign the finished return value of their
 * counterpart. The entry-by-entry matrix product and Transpose write straight into their target
 * instead, so their target must not be one of the inputs.
 */
#pragma once
/// `QELMatrix4x4`: homogeneous transform. Translate, Rotate(q), TRS and the vector transform are
/// column-vector (M · v, translation in M14/M24/M34); RotateX/Y/Z, AxisAngle and the centred Scale
/// forms are row-vector (translation in M41/M42/M43). Both layouts are part of the contract.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

#include <string>

namespace QEL {

// A declaration is enough, because quaternions appear here only by reference. Code that builds or
// reads one needs the full header.
struct QELQuaternion;

// Plain value type with no invariant on its entries: nothing checks that a matrix is a rotation,
// is invertible or has a particular bottom row. Each function's caller has to know which layout it
// holds.
struct QELMatrix4x4
{
    // The first digit is the row, the second the column. Row order is also the order of the
    // constructor arguments, which the brace lists in the .cpp depend on.
    QELFix64 M11, M12, M13, M14, M21, M22, M23, M24, M31, M32, M33, M34, M41, M42, M43, M44;

    // Only declared here, since a constexpr object of this type needs the complete class. The
    // constexpr definitions follow below it.
    static const QELMatrix4x4 Identity, Zero;
    // Unlike Identity this one is writable and shared by the whole program. The factories copy
    // Identity, so a change here doesn't reach them.
    static QELMatrix4x4 InternalIdentity;

    constexpr QELMatrix4x4() noexcept = default;
    // Sixteen arguments of one type: a swapped pair compiles without complaint and silently
    // transposes or moves entries.
    constexpr QELMatrix4x4(QELFix64 m11, QELFix64 m12, QELFix64 m13, QELFix64 m14, QELFix64 m21, QELFix64 m22,
                           QELFix64 m23, QELFix64 m24, QELFix64 m31, QELFix64 m32, QELFix64 m33, QELFix64 m34,
                           QELFix64 m41, QELFix64 m42, QELFix64 m43, QELFix64 m44) noexcept
        : M11(m11), M12(m12), M13(m13), M14(m14), M21(m21), M22(m22), M23(m23), M24(m24), M31(m31), M32(m32),
          M33(m33), M34(m34), M41(m41), M42(m42), M43(m43), M44(m44) {}

    [[nodiscard]] static QELMatrix4x4 Multiply(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept;
    /// Stores entry by entry in row order, each from the current inputs: a result that is also an
    /// input changes the later entries.
    static void Multiply(const QELMatrix4x4& m1, const QELMatrix4x4& m2, QELMatrix4x4& result) noexcept;
    friend QELMatrix4x4 operator*(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept { return Multiply(m1, m2); }
    [[nodiscard]] static QELMatrix4x4 Multiply(const QELMatrix4x4& m, QELFix64 scaleFactor) noexcept;
    // The product is complete before the assignment, so result may be m itself.
    static void Multiply(const QELMatrix4x4& m, QELFix64 scaleFactor, QELMatrix4x4& result) noexcept { result = Multiply(m, scaleFactor); }
    [[nodiscard]] static QELMatrix4x4 Add(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept;
    // Here too result may be one of the operands, because Add returns a separate matrix first.
    static void Add(const QELMatrix4x4& m1, const QELMatrix4x4& m2, QELMatrix4x4& result) noexcept { result = Add(m1, m2); }
    friend QELMatrix4x4 operator+(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept { return Add(m1, m2); }
    // Negates through a multiplication by -1 and then adds, so two passes over the entries are
    // made.
    friend QELMatrix4x4 operator-(const QELMatrix4x4& m1, const QELMatrix4x4& m2) noexcept { return Add(m1, Multiply(m2, QELFix64(-1))); }
    friend QELMatrix4x4 operator-(const QELMatrix4x4& m) noexcept;

    /// Cofactor expansion; a zero determinant fills the result with PositiveInfinity.
    [[nodiscard]] static QELMatrix4x4 Inverse(const QELMatrix4x4& m) noexcept;
    // result may be m. On a zero determinant it receives the infinity fill as well, so its old
    // content is lost.
    static void Inverse(const QELMatrix4x4& m, QELMatrix4x4& result) noexcept { result = Inverse(m); }
    /// May differ from the inverse's determinant in the last raw bits.
    [[nodiscard]] QELFix64 Determinant() const noexcept;
    // Includes M44, so a pure rotation gives one more than its 3×3 trace; Identity gives 4.
    [[nodiscard]] QELFix64 Trace() const noexcept { return ((M11 + M22) + M33) + M44; }
    [[nodiscard]] static QELMatrix4x4 Transpose(const QELMatrix4x4& m) noexcept;
    /// Stores entry by entry in row order, like the 3×3 form.
    static void Transpose(const QELMatrix4x4& m, QELMatrix4x4& result) noexcept;

    [[nodiscard]] static QELMatrix4x4 Translate(QELFix64 xPosition, QELFix64 yPosition, QELFix64 zPosition) noexcept;
    [[nodiscard]] static QELMatrix4x4 Translate(const QELVector3& translation) noexcept
    {
        return Translate(translation.x, translation.y, translation.z);
    }
    [[nodiscard]] static QELMatrix4x4 Scale(QELFix64 xScale, QELFix64 yScale, QELFix64 zScale) noexcept;
    [[nodiscard]] static QELMatrix4x4 Scale(const QELVector3& scales) noexcept { return Scale(scales.x, scales.y, scales.z); }
    // Scales x, y and z equally and leaves M44 at one.
    [[nodiscard]] static QELMatrix4x4 Scale(QELFix64 scale) noexcept { return Scale(scale, scale, scale); }
    // The result has its offset in the bottom row, so it needs a Transpose before it can join a
    // product with Translate or TRS.
    [[nodiscard]] static QELMatrix4x4 Scale(QELFix64 xScale, QELFix64 yScale, QELFix64 zScale, const QELVector3& centerPoint) noexcept;
    [[nodiscard]] static QELMatrix4x4 Scale(const QELVector3& scales, const QELVector3& centerPoint) noexcept
    {
        return Scale(scales.x, scales.y, scales.z, centerPoint);
    }
    [[nodiscard]] static QELMatrix4x4 Scale(QELFix64 scale, const QELVector3& centerPoint) noexcept
    {
        return Scale(scale, scale, scale, centerPoint);
    }
    // Angles are radians here and in the other matrix rotations, whereas QELQuaternion::Euler
    // takes degrees.
    [[nodiscard]] static QELMatrix4x4 RotateX(QELFix64 radians) noexcept;
    [[nodiscard]] static QELMatrix4x4 RotateX(QELFix64 radians, const QELVector3& centerPoint) noexcept;
    [[nodiscard]] static QELMatrix4x4 RotateY(QELFix64 radians) noexcept;
    [[nodiscard]] static QELMatrix4x4 RotateY(QELFix64 radians, const QELVector3& centerPoint) noexcept;
    [[nodiscard]] static QELMatrix4x4 RotateZ(QELFix64 radians) noexcept;
    [[nodiscard]] static QELMatrix4x4 RotateZ(QELFix64 radians, const QELVector3& centerPoint) noexcept;
    /// angle in radians; axis as given.
    static void AxisAngle(const QELVector3& axis, QELFix64 angle, QELMatrix4x4& result) noexcept;
    [[nodiscard]] static QELMatrix4x4 AngleAxis(QELFix64 angle, const QELVector3& axis) noexcept;
    // The quaternion should have unit length; otherwise the result also distorts the vector.
    [[nodiscard]] static QELMatrix4x4 Rotate(const QELQuaternion& quaternion) noexcept;
    static void Rotate(const QELQuaternion& quaternion, QELMatrix4x4& result) noexcept { result = Rotate(quaternion); }
    /// (Translate(translation) * Rotate(rotation)) * Scale(scale).
    [[nodiscard]] static QELMatrix4x4 TRS(const QELVector3& translation, const QELQuaternion& rotation, const QELVector3& scale) noexcept;
    static void TRS(const QELVector3& translation, const QELQuaternion& rotation, const QELVector3& scale, QELMatrix4x4& matrix) noexcept
    {
        matrix = TRS(translation, rotation, scale);
    }

    // Compares member by member with no tolerance, so results that differ only by rounding are
    // unequal.
    friend constexpr bool operator==(const QELMatrix4x4&, const QELMatrix4x4&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(const QELMatrix4x4& other) const noexcept { return *this == other; }
    // XOR ignores position and cancels equal pairs. A matrix and its transpose share a hash, and
    // Identity and Zero both hash to 0, so a match must still be confirmed with Equals.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        return M11.GetHashCode() ^ M12.GetHashCode() ^ M13.GetHashCode() ^ M14.GetHashCode() ^ M21.GetHashCode() ^
               M22.GetHashCode() ^ M23.GetHashCode() ^ M24.GetHashCode() ^ M31.GetHashCode() ^ M32.GetHashCode() ^
               M33.GetHashCode() ^ M34.GetHashCode() ^ M41.GetHashCode() ^ M42.GetHashCode() ^ M43.GetHashCode() ^
               M44.GetHashCode();
    }
    /// The sixteen raw values joined by "|".
    [[nodiscard]] std::string ToString() const;
};

// Being constexpr, this is ready before any dynamic initialization, so static objects elsewhere
// can call the factories that copy it.
inline constexpr QELMatrix4x4 QELMatrix4x4::Identity{QELFix64(1), QELFix64(0), QELFix64(0), QELFix64(0),
                                                     QELFix64(0), QELFix64(1), QELFix64(0), QELFix64(0),
                                                     QELFix64(0), QELFix64(0), QELFix64(1), QELFix64(0),
                                                     QELFix64(0), QELFix64(0), QELFix64(0), QELFix64(1)};
// The empty braces value-initialize the matrix. Its default constructor is defaulted inside the
// class, so the storage is zeroed first.
inline constexpr QELMatrix4x4 QELMatrix4x4::Zero{};
// An independent copy: writing to it leaves Identity untouched.
inline QELMatrix4x4 QELMatrix4x4::InternalIdentity = QELMatrix4x4::Identity;

} // namespace QEL
