/*
 * Supplies the three-component vector with inline arithmetic, products and length tests, and
 * declares the larger operations such as rotation and matrix transforms. sqrMagnitude is the
 * common base: magnitude, the distance functions, IsZero and IsNearlyZero go through it and share
 * its range limit. Static functions return new values, while the members Negate, Scale and
 * Normalize change the vector in place. Operators and named functions are not always
 * interchangeable, above all for division by zero. The three components are the only state, so
 * calls need no particular order.
 */
#pragma once
/// `QELVector3`: three fixed-point components (x right, y up, z forward). Every by-reference form
/// (`const&` inputs, `&` result) gives the by-value result, also when the result is an input.

#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

#include <concepts>
#include <string>

namespace QEL {

// Forward declarations are enough because these types appear here only as references and return
// types of declared functions. Including QELVector2.h instead would form a cycle, since that
// header includes this one.
struct QELVector2;
struct QELVector4;
struct QELMatrix;

struct QELVector3
{
    QELFix64 x, y, z;

    // The type is incomplete at this point, so the constants are only declared const; their
    // constexpr values stand after the struct.
    static const QELVector3 zero, left, right, up, down, back, forward, one, MinValue, MaxValue;
    /// Internal values of the library.
    static const QELVector3 InternalZero, Arbitrary;

    constexpr QELVector3() noexcept = default;
    constexpr QELVector3(QELFix64 x_, QELFix64 y_, QELFix64 z_) noexcept : x(x_), y(y_), z(z_) {}
    /// Whole numbers (each × 2^32). Only exact ints bind here, so (0.5, 1, 2) takes the QELFix64 form
    /// instead of truncating 0.5.
    template <std::same_as<int32_t> I>
    constexpr QELVector3(I x_, I y_, I z_) noexcept : x(x_), y(y_), z(z_) {}
    // Explicit, so that a scalar is spread over all three components only when the caller writes
    // it out.
    constexpr explicit QELVector3(QELFix64 xyz) noexcept : x(xyz), y(xyz), z(xyz) {}

    constexpr void Set(QELFix64 x_, QELFix64 y_, QELFix64 z_) noexcept { x = x_; y = y_; z = z_; }

    // ---- component-wise arithmetic ----
    [[nodiscard]] static constexpr QELVector3 Add(const QELVector3& a, const QELVector3& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    // The by-value call completes its temporary before result is written, which is what allows
    // result to be a or b.
    static constexpr void Add(const QELVector3& a, const QELVector3& b, QELVector3& result) noexcept { result = Add(a, b); }
    [[nodiscard]] static constexpr QELVector3 Subtract(const QELVector3& a, const QELVector3& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static constexpr void Subtract(const QELVector3& a, const QELVector3& b, QELVector3& result) noexcept { result = Subtract(a, b); }
    friend constexpr QELVector3 operator+(const QELVector3& a, const QELVector3& b) noexcept { return Add(a, b); }
    friend constexpr QELVector3 operator-(const QELVector3& a, const QELVector3& b) noexcept { return Subtract(a, b); }
    /// Negation rule of QELFix64 per component.
    [[nodiscard]] static constexpr QELVector3 Negate(const QELVector3& v) noexcept { return {-v.x, -v.y, -v.z}; }
    static constexpr void Negate(const QELVector3& v, QELVector3& result) noexcept { result = Negate(v); }
    /// In place.
    constexpr void Negate() noexcept { *this = Negate(*this); }
    // Takes only a scalar. The component-wise product of two vectors is called Scale here, while
    // QELVector2 also offers it as Multiply.
    [[nodiscard]] static constexpr QELVector3 Multiply(const QELVector3& v, QELFix64 s) noexcept { return {v.x * s, v.y * s, v.z * s}; }
    static constexpr void Multiply(const QELVector3& v, QELFix64 s, QELVector3& result) noexcept { result = Multiply(v, s); }
    friend constexpr QELVector3 operator*(const QELVector3& v, QELFix64 s) noexcept { return Multiply(v, s); }
    friend constexpr QELVector3 operator*(QELFix64 s, const QELVector3& v) noexcept { return Multiply(v, s); }
    /// Component-wise product.
    [[nodiscard]] static constexpr QELVector3 Scale(const QELVector3& a, const QELVector3& b) noexcept { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    /// In place.
    constexpr void Scale(const QELVector3& other) noexcept { *this = Scale(*this, other); }
    /// Component-wise ÷ s (a zero s gives zero components).
    [[nodiscard]] static constexpr QELVector3 Divide(const QELVector3& v, QELFix64 s) noexcept { return {v.x / s, v.y / s, v.z / s}; }
    // Follows Divide, not the operator, so a zero s writes zeros to result, whereas v / s with a
    // zero s keeps v. Replacing one with the other changes that case.
    static constexpr void Divide(const QELVector3& v, QELFix64 s, QELVector3& result) noexcept { result = Divide(v, s); }
    /// Component-wise ÷ s; a zero s returns v unchanged.
    friend constexpr QELVector3 operator/(const QELVector3& v, QELFix64 s) noexcept { return s == QELFix64::Zero ? v : Divide(v, s); }
    [[nodiscard]] static constexpr QELVector3 Min(const QELVector3& a, const QELVector3& b) noexcept
    {
        // Each axis is chosen separately, so (1, 5, 0) and (3, 2, 4) give (1, 2, 0), a corner of
        // their common box rather than one of the inputs.
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr void Min(const QELVector3& a, const QELVector3& b, QELVector3& result) noexcept { result = Min(a, b); }
    [[nodiscard]] static constexpr QELVector3 Max(const QELVector3& a, const QELVector3& b) noexcept
    {
        // The opposite corner to Min: (1, 5, 0) and (3, 2, 4) give (3, 5, 4).
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    static constexpr void Max(const QELVector3& a, const QELVector3& b, QELVector3& result) noexcept { result = Max(a, b); }
    [[nodiscard]] static constexpr QELVector3 Abs(const QELVector3& v) noexcept { return {QELFix64::Abs(v.x), QELFix64::Abs(v.y), QELFix64::Abs(v.z)}; }

    // ---- products and lengths ----
    /// (a.x × b.x + a.y × b.y) + a.z × b.z.
    [[nodiscard]] static constexpr QELFix64 Dot(const QELVector3& a, const QELVector3& b) noexcept { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
    // The dot product, so the result is a scalar; use Scale for a vector of products.
    friend constexpr QELFix64 operator*(const QELVector3& a, const QELVector3& b) noexcept { return Dot(a, b); }
    [[nodiscard]] static constexpr QELVector3 Cross(const QELVector3& a, const QELVector3& b) noexcept
    {
        // Order matters: right × up gives z = 1 × 1 - 0 × 0 = 1, which is forward, and up × right
        // gives back. Parallel inputs or a zero vector give zero up to rounding, so the result
        // needs a check before it serves as an axis.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // Each component of the product reads two components of both inputs, so writing straight into
    // an aliased result would spoil the later ones. The temporary returned by Cross prevents that.
    static constexpr void Cross(const QELVector3& a, const QELVector3& b, QELVector3& result) noexcept { result = Cross(a, b); }
    // % has the same precedence as * and groups from the left, so a * b % c is read as (a * b) % c
    // with a scalar on the left. Write a * (b % c) for the triple product.
    friend constexpr QELVector3 operator%(const QELVector3& a, const QELVector3& b) noexcept { return Cross(a, b); }
    /// Wraps above a length of about 46341.
    [[nodiscard]] constexpr QELFix64 sqrMagnitude() const noexcept { return (x * x + y * y) + z * z; }
    // The root cannot repair a squared length that has already wrapped, so the limit of
    // sqrMagnitude applies here as well, and in Distance to the difference of the two points.
    [[nodiscard]] QELFix64 magnitude() const { return QELFix64::Sqrt(sqrMagnitude()); }
    [[nodiscard]] static QELFix64 Distance(const QELVector3& a, const QELVector3& b) { return (a - b).magnitude(); }
    // Returns the squared distance: points 3 apart give 9, so the value to compare with must be
    // squared too.
    [[nodiscard]] static constexpr QELFix64 DistanceNoSqrt(const QELVector3& a, const QELVector3& b) noexcept { return (a - b).sqrMagnitude(); }

    /// Zero squared length gives zero.
    [[nodiscard]] static QELVector3 Normalize(const QELVector3& value);
    // Uses the static form, so a vector whose squared length is zero writes zero to result. The
    // member Normalize would leave such a vector as it is.
    static void Normalize(const QELVector3& value, QELVector3& result) { result = Normalize(value); }
    /// In place; a zero squared length leaves the vector unchanged.
    void Normalize();
    [[nodiscard]] QELVector3 normalized() const
    {
        // Works on a copy through the member Normalize and therefore inherits its rule: a tiny
        // vector whose squares round to zero comes back unchanged, while the static Normalize
        // gives zero for it.
        QELVector3 copy = *this;
        copy.Normalize();
        return copy;
    }
    /// Normalize(v) × maxLength: the result always has length maxLength.
    [[nodiscard]] static QELVector3 ClampMagnitude(const QELVector3& v, QELFix64 maxLength) { return Normalize(v) * maxLength; }
    /// from + (to − from) × Clamp01(t).
    [[nodiscard]] static QELVector3 Lerp(const QELVector3& from, const QELVector3& to, QELFix64 t) noexcept;
    /// Degrees; the dot product of the normalized vectors is clamped to [−1, 1].
    [[nodiscard]] static QELFix64 Angle(const QELVector3& from, const QELVector3& to);
    /// Angle × Sign(Dot(axis, Cross(from.normalized, to.normalized))).
    [[nodiscard]] static QELFix64 SignedAngle(const QELVector3& from, const QELVector3& to, const QELVector3& axis);
    [[nodiscard]] static QELVector3 Project(const QELVector3& vector, const QELVector3& onNormal) noexcept;
    [[nodiscard]] static QELVector3 ProjectOnPlane(const QELVector3& vector, const QELVector3& planeNormal) noexcept
    {
        // Removes the part along planeNormal and keeps the rest. For (1, 2, 3) and up, subtracting
        // (0, 2, 0) leaves (1, 0, 3).
        return vector - Project(vector, planeNormal);
    }
    /// Steps maxRadiansDelta ÷ (angle in degrees) of the way and normalizes.
    [[nodiscard]] static QELVector3 RotateTowards(const QELVector3& current, const QELVector3& target, QELFix64 maxRadiansDelta);

    /// Row vector times matrix.
    [[nodiscard]] static QELVector3 Transform(const QELVector3& position, const QELMatrix& matrix) noexcept;
    // Matches the by-value overload above: position is a row vector. TransposedTransform takes the
    // same arguments but multiplies from the other side, so with a rotation matrix it turns the
    // opposite way.
    static void Transform(const QELVector3& position, const QELMatrix& matrix, QELVector3& result) noexcept;
    /// Matrix times column vector.
    static void TransposedTransform(const QELVector3& position, const QELMatrix& matrix, QELVector3& result) noexcept;

    /// Early-exit distance checks on the squared components.
    [[nodiscard]] static bool CheckDistanceMoreThanRange(const QELVector3& a, const QELVector3& b, QELFix64 range) noexcept;
    [[nodiscard]] static bool CheckDistanceLessThanRange(const QELVector3& a, const QELVector3& b, QELFix64 range) noexcept;
    [[nodiscard]] static bool CheckDistance(const QELVector3& a, const QELVector3& b, QELFix64 maxRange, QELFix64 minRange) noexcept
    {
        // The upper bound is tested first, and when it fails the lower one is not evaluated. Note
        // the parameter order, maxRange before minRange: both are QELFix64, so swapped arguments
        // compile and ask for a distance below the smaller and above the larger range.
        return CheckDistanceLessThanRange(a, b, maxRange) && CheckDistanceMoreThanRange(a, b, minRange);
    }

    constexpr void MakeZero() noexcept { x = y = z = QELFix64::Zero; }
    // Tests the squared length, not the components, so it is wider than == zero: a component of
    // raw 1000 squares to less than one raw unit and counts as zero. IsNearlyZero widens this to
    // squared lengths under about 0.001, that is lengths under about 0.032.
    [[nodiscard]] constexpr bool IsZero() const noexcept { return sqrMagnitude() == QELFix64::Zero; }
    /// Squared length below raw 4294967.
    [[nodiscard]] constexpr bool IsNearlyZero() const noexcept { return sqrMagnitude() < QELFix64::Epsilon; }
    /// Per component 1 ÷ component; Zero stays Zero.
    [[nodiscard]] constexpr QELVector3 Invert() const noexcept
    {
        // Zero is passed through before the division, so (2, 4, 0) becomes (0.5, 0.25, 0).
        // Inverting twice returns the start only up to rounding.
        auto inv = [](QELFix64 c) { return c == QELFix64::Zero ? c : QELFix64::One / c; };
        return {inv(x), inv(y), inv(z)};
    }
    static constexpr void Swap(QELVector3& a, QELVector3& b) noexcept
    {
        // The copy keeps the old a while it is overwritten. If both references name the same
        // vector, it ends up unchanged.
        const QELVector3 t = a;
        a = b;
        b = t;
    }
    /// 0 → x, 1 → y, 2 → z; anything else throws ArgumentOutOfRange ("Invalid index!").
    QELFix64& operator[](int index);
    // The const overload lets a read-only vector be indexed, with the same index range.
    const QELFix64& operator[](int index) const;

    // Only declared, because the returned types are incomplete in this header and a body would
    // need their full definitions.
    [[nodiscard]] QELVector2 ToQELVector2() const noexcept;
    [[nodiscard]] QELVector4 ToQELVector4() const noexcept;

    // Component-wise equality without a tolerance; use IsNearlyZero on a difference when rounding
    // has to be forgiven.
    friend constexpr bool operator==(const QELVector3&, const QELVector3&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(const QELVector3& other) const noexcept { return *this == other; }
    // XOR ignores order, so (1, 2, 3) and (3, 2, 1) share a hash, and two equal components cancel,
    // leaving the hash of the third. Lookups must still compare with ==.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept { return x.GetHashCode() ^ y.GetHashCode() ^ z.GetHashCode(); }
    /// "({0:f3}, {1:f3}, {2:f3})".
    [[nodiscard]] std::string ToString() const;
};

// The int literals select the whole-number constructor, so each 1 below stands for raw 2^32.
inline constexpr QELVector3 QELVector3::zero{0, 0, 0};
inline constexpr QELVector3 QELVector3::left{-1, 0, 0};
inline constexpr QELVector3 QELVector3::right{1, 0, 0};
inline constexpr QELVector3 QELVector3::up{0, 1, 0};
inline constexpr QELVector3 QELVector3::down{0, -1, 0};
inline constexpr QELVector3 QELVector3::back{0, 0, -1};
inline constexpr QELVector3 QELVector3::forward{0, 0, 1};
inline constexpr QELVector3 QELVector3::one{1, 1, 1};
// One value fills all three components through the explicit constructor, which is why the braces
// follow the name directly; the form with = and braces would not compile.
inline constexpr QELVector3 QELVector3::MinValue{QELFix64::MinValue};
inline constexpr QELVector3 QELVector3::MaxValue{QELFix64::MaxValue};
// Equal in value to zero, as Arbitrary is to one, so == cannot tell these internal constants from
// the public ones.
inline constexpr QELVector3 QELVector3::InternalZero{0, 0, 0};
inline constexpr QELVector3 QELVector3::Arbitrary{1, 1, 1};

} // namespace QEL
