/*
 * Treats four QELFix64 components as one value for arithmetic, length, blending and matrix
 * transforms. The static functions that return a new vector hold the arithmetic, and the
 * operators, mutating members and by-reference overloads defined here forward to them, so a change
 * to one formula reaches its other spellings. Lengths, distances and normalization all go through
 * sqrMagnitude and share its range limit. The matrix products and ToString are only declared here
 * and have their bodies in QELVectors.cpp.
 */
#pragma once
/// `QELVector4`: four fixed-point components (homogeneous coordinates). By-reference forms give the
/// by-value results, except `Transform(vector, matrix, result)`, which stores as it goes.

#include "QELBattleEngine/QELFix64/Base/QELVector2.h"

#include <string>

namespace QEL {

// A forward declaration is enough because the Transform overloads take the matrix by reference.
// Code that reads its M fields needs the full QELMatrix4x4.h.
struct QELMatrix4x4;

struct QELVector4
{
    QELFix64 x, y, z, w;

    // Only declared here, since the struct is still incomplete inside its own body. The constexpr
    // definitions follow the closing brace.
    static const QELVector4 zero, one, MinValue, MaxValue, InternalZero;

    constexpr QELVector4() noexcept = default;
    // Left implicit on purpose of use: the braced returns below, such as the one in Add, build
    // their result through it.
    constexpr QELVector4(QELFix64 x_, QELFix64 y_, QELFix64 z_, QELFix64 w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    /// Whole numbers (each × 2^32); only exact ints bind here.
    template <std::same_as<int32_t> I>
    constexpr QELVector4(I x_, I y_, I z_, I w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    // Explicit, so a lone scalar is not silently turned into a vector in an expression such as v +
    // s.
    constexpr explicit QELVector4(QELFix64 xyzw) noexcept : x(xyzw), y(xyzw), z(xyzw), w(xyzw) {}
    constexpr void Set(QELFix64 x_, QELFix64 y_, QELFix64 z_, QELFix64 w_) noexcept { x = x_; y = y_; z = z_; w = w_; }

    [[nodiscard]] static constexpr QELVector4 Add(const QELVector4& a, const QELVector4& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    // The sum is complete in a temporary before it is stored, so result may be the same object as
    // a or b. The other by-reference forms in this header follow the same pattern.
    static constexpr void Add(const QELVector4& a, const QELVector4& b, QELVector4& result) noexcept { result = Add(a, b); }
    [[nodiscard]] static constexpr QELVector4 Subtract(const QELVector4& a, const QELVector4& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static constexpr void Subtract(const QELVector4& a, const QELVector4& b, QELVector4& result) noexcept { result = Subtract(a, b); }
    friend constexpr QELVector4 operator+(const QELVector4& a, const QELVector4& b) noexcept { return Add(a, b); }
    friend constexpr QELVector4 operator-(const QELVector4& a, const QELVector4& b) noexcept { return Subtract(a, b); }
    [[nodiscard]] static constexpr QELVector4 Negate(const QELVector4& v) noexcept { return {-v.x, -v.y, -v.z, -v.w}; }
    static constexpr void Negate(const QELVector4& v, QELVector4& result) noexcept { result = Negate(v); }
    constexpr void Negate() noexcept { *this = Negate(*this); }
    [[nodiscard]] static constexpr QELVector4 Multiply(const QELVector4& v, QELFix64 s) noexcept { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
    static constexpr void Multiply(const QELVector4& v, QELFix64 s, QELVector4& result) noexcept { result = Multiply(v, s); }
    friend constexpr QELVector4 operator*(const QELVector4& v, QELFix64 s) noexcept { return Multiply(v, s); }
    friend constexpr QELVector4 operator*(QELFix64 s, const QELVector4& v) noexcept { return Multiply(v, s); }
    // Component by component, unlike operator* on two vectors, which is the dot product. For (1,
    // 2, 3, 4) and (2, 2, 2, 2), Scale gives (2, 4, 6, 8) while a * b gives 20.
    [[nodiscard]] static constexpr QELVector4 Scale(const QELVector4& a, const QELVector4& b) noexcept { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    constexpr void Scale(const QELVector4& other) noexcept { *this = Scale(*this, other); }
    // Divides each component directly. Multiplying by a precomputed 1 ÷ s would first round the
    // reciprocal and then scale that error by the component.
    [[nodiscard]] static constexpr QELVector4 Divide(const QELVector4& v, QELFix64 s) noexcept { return {v.x / s, v.y / s, v.z / s, v.w / s}; }
    static constexpr void Divide(const QELVector4& v, QELFix64 s, QELVector4& result) noexcept { result = Divide(v, s); }
    /// Component-wise ÷ s; a zero s gives the zero vector.
    friend constexpr QELVector4 operator/(const QELVector4& v, QELFix64 s) noexcept { return Divide(v, s); }
    // Chosen per component, so the result can differ from both inputs: (1, 5, 0, 0) and (3, 2, 0,
    // 0) give (1, 2, 0, 0). This makes Min and Max suitable for growing bounds.
    [[nodiscard]] static constexpr QELVector4 Min(const QELVector4& a, const QELVector4& b) noexcept
    {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
    }
    static constexpr void Min(const QELVector4& a, const QELVector4& b, QELVector4& result) noexcept { result = Min(a, b); }
    [[nodiscard]] static constexpr QELVector4 Max(const QELVector4& a, const QELVector4& b) noexcept
    {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
    }
    static constexpr void Max(const QELVector4& a, const QELVector4& b, QELVector4& result) noexcept { result = Max(a, b); }
    [[nodiscard]] static constexpr QELVector4 Abs(const QELVector4& v) noexcept
    {
        return {QELFix64::Abs(v.x), QELFix64::Abs(v.y), QELFix64::Abs(v.z), QELFix64::Abs(v.w)};
    }

    [[nodiscard]] static constexpr QELFix64 Dot(const QELVector4& a, const QELVector4& b) noexcept
    {
        return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
    }
    friend constexpr QELFix64 operator*(const QELVector4& a, const QELVector4& b) noexcept { return Dot(a, b); }
    // Squares and their sum have to stay below 2^31, the top of the 32.32 range. One component of
    // 46341 is already too large, since its square is 2147488281 against a limit of 2147483648.
    [[nodiscard]] constexpr QELFix64 sqrMagnitude() const noexcept { return ((x * x + y * y) + z * z) + w * w; }
    [[nodiscard]] QELFix64 magnitude() const { return QELFix64::Sqrt(sqrMagnitude()); }
    // Takes the length of the difference, so the range limit of sqrMagnitude applies to the gap
    // between the points, not to their positions. (1, 2, 3, 4) and (1, 2, 6, 8) are 5 apart.
    [[nodiscard]] static QELFix64 Distance(const QELVector4& a, const QELVector4& b) { return (a - b).magnitude(); }

    /// f = One ÷ Sqrt(s), no zero test: a zero vector stays zero.
    [[nodiscard]] static QELVector4 Normalize(const QELVector4& value)
    {
        const QELFix64 f = QELFix64::One / QELFix64::Sqrt(value.sqrMagnitude());
        return value * f;
    }
    static void Normalize(const QELVector4& value, QELVector4& result) { result = Normalize(value); }
    void Normalize() { *this = Normalize(*this); }
    [[nodiscard]] QELVector4 normalized() const { return Normalize(*this); }
    [[nodiscard]] static QELVector4 ClampMagnitude(const QELVector4& v, QELFix64 maxLength) { return Normalize(v) * maxLength; }
    /// from + (to − from) × t, not clamped.
    [[nodiscard]] static constexpr QELVector4 Lerp(const QELVector4& from, const QELVector4& to, QELFix64 t) noexcept { return from + (to - from) * t; }

    /// Matrix times column vector.
    [[nodiscard]] static QELVector4 Transform(const QELVector4& vector, const QELMatrix4x4& matrix) noexcept;
    /// Stores x, y, z, w as computed: with result == vector the later components see the new ones.
    static void Transform(const QELVector4& vector, const QELMatrix4x4& matrix, QELVector4& result) noexcept;
    /// w taken as 1.
    [[nodiscard]] static QELVector4 Transform(const QELVector3& position, const QELMatrix4x4& matrix) noexcept;
    static void Transform(const QELVector3& position, const QELMatrix4x4& matrix, QELVector4& result) noexcept
    {
        result = Transform(position, matrix);
    }

    constexpr void MakeZero() noexcept { x = y = z = w = QELFix64::Zero; }
    [[nodiscard]] constexpr bool IsZero() const noexcept { return sqrMagnitude() == QELFix64::Zero; }
    // Compares the squared length, so the matching threshold on the length itself is the square
    // root of Epsilon.
    [[nodiscard]] constexpr bool IsNearlyZero() const noexcept { return sqrMagnitude() < QELFix64::Epsilon; }
    static constexpr void Swap(QELVector4& a, QELVector4& b) noexcept
    {
        const QELVector4 t = a;
        a = b;
        b = t;
    }
    [[nodiscard]] constexpr QELVector2 ToQELVector2() const noexcept { return {x, y}; }
    // Drops w without dividing by it. After a projective transform the caller has to divide by w
    // first if it wants the 3D point.
    [[nodiscard]] constexpr QELVector3 ToQELVector3() const noexcept { return {x, y, z}; }

    // Compares member by member in declaration order, with no tolerance added here.
    friend constexpr bool operator==(const QELVector4&, const QELVector4&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(const QELVector4& other) const noexcept { return *this == other; }
    // Consistent with ==: equal vectors have equal hashes. XOR ignores order and cancels pairs, so
    // reordered components share a hash and (a, a, b, b) hashes to 0.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        return x.GetHashCode() ^ y.GetHashCode() ^ z.GetHashCode() ^ w.GetHashCode();
    }
    /// "({0:f1}, {1:f1}, {2:f1}, {3:f1})".
    [[nodiscard]] std::string ToString() const;
};

inline constexpr QELVector4 QELVector4::zero{0, 0, 0, 0};
// The int literals select the whole-number constructor, so each component is stored as raw 2^32,
// not raw 1.
inline constexpr QELVector4 QELVector4::one{1, 1, 1, 1};
// Uses the single-scalar constructor, which copies the extreme value into all four components.
inline constexpr QELVector4 QELVector4::MinValue{QELFix64::MinValue};
inline constexpr QELVector4 QELVector4::MaxValue{QELFix64::MaxValue};
inline constexpr QELVector4 QELVector4::InternalZero{0, 0, 0, 0};

} // namespace QEL
