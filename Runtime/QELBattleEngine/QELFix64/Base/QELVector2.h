/*
 * Does two-component fixed-point vector arithmetic in small inline functions. By-value statics
 * hold the formulas, and the binary operators and by-reference forms hand over to them, so
 * changing one static changes its whole family. Lengths run from LengthSquared through magnitude
 * to Distance, while Normalize takes its own root and feeds normalized, ClampMagnitude and Angle.
 * Interpolation treats each axis separately and leaves the curve itself to QELMath. The two
 * components are the only state, and ToQELVector leads over to the three-dimensional type.
 */
#pragma once
/// `QELVector2`: two fixed-point components. By-reference forms give the by-value results, also
/// when the result is an input.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"
#include "QELBattleEngine/QELFix64/QELMath.h"

#include <string>

namespace QEL {

struct QELVector2
{
    QELFix64 x, y;

    // Declared const without a value, because the struct is still incomplete here and a constexpr
    // member of its own type would need it complete. The constexpr definitions follow the closing
    // brace.
    static const QELVector2 zero, one, right, left, up, down;

    constexpr QELVector2() noexcept = default;
    constexpr QELVector2(QELFix64 x_, QELFix64 y_) noexcept : x(x_), y(y_) {}
    // Explicit, so a scalar does not silently become a vector: an expression such as v + s is
    // rejected instead of adding s to both components.
    constexpr explicit QELVector2(QELFix64 value) noexcept : x(value), y(value) {}
    constexpr void Set(QELFix64 x_, QELFix64 y_) noexcept { x = x_; y = y_; }

    [[nodiscard]] static constexpr QELVector2 Add(const QELVector2& a, const QELVector2& b) noexcept { return {a.x + b.x, a.y + b.y}; }
    // Add finishes a whole temporary before the assignment writes to result, so Add(a, b, a) reads
    // the old a for both components. The other by-reference forms here keep the same order.
    static constexpr void Add(const QELVector2& a, const QELVector2& b, QELVector2& result) noexcept { result = Add(a, b); }
    [[nodiscard]] static constexpr QELVector2 Subtract(const QELVector2& a, const QELVector2& b) noexcept { return {a.x - b.x, a.y - b.y}; }
    static constexpr void Subtract(const QELVector2& a, const QELVector2& b, QELVector2& result) noexcept { result = Subtract(a, b); }
    friend constexpr QELVector2 operator+(const QELVector2& a, const QELVector2& b) noexcept { return Add(a, b); }
    friend constexpr QELVector2 operator-(const QELVector2& a, const QELVector2& b) noexcept { return Subtract(a, b); }
    friend constexpr QELVector2 operator-(const QELVector2& v) noexcept { return {-v.x, -v.y}; }
    [[nodiscard]] static constexpr QELVector2 Negate(const QELVector2& v) noexcept { return -v; }
    static constexpr void Negate(const QELVector2& v, QELVector2& result) noexcept { result = -v; }

    // The type of the second argument selects the overload: a QELFix64 scales both components
    // alike, a vector multiplies x by x and y by y.
    [[nodiscard]] static constexpr QELVector2 Multiply(const QELVector2& v, QELFix64 s) noexcept { return {v.x * s, v.y * s}; }
    static constexpr void Multiply(const QELVector2& v, QELFix64 s, QELVector2& result) noexcept { result = Multiply(v, s); }
    friend constexpr QELVector2 operator*(const QELVector2& v, QELFix64 s) noexcept { return Multiply(v, s); }
    friend constexpr QELVector2 operator*(QELFix64 s, const QELVector2& v) noexcept { return Multiply(v, s); }
    /// Component-wise product.
    [[nodiscard]] static constexpr QELVector2 Multiply(const QELVector2& a, const QELVector2& b) noexcept { return {a.x * b.x, a.y * b.y}; }
    static constexpr void Multiply(const QELVector2& a, const QELVector2& b, QELVector2& result) noexcept { result = Multiply(a, b); }
    [[nodiscard]] static constexpr QELVector2 Scale(const QELVector2& a, const QELVector2& b) noexcept { return Multiply(a, b); }
    /// In place.
    constexpr void Scale(const QELVector2& other) noexcept { *this = Multiply(*this, other); }
    /// Component-wise ÷.
    [[nodiscard]] static constexpr QELVector2 Divide(const QELVector2& a, const QELVector2& b) noexcept { return {a.x / b.x, a.y / b.y}; }
    /// r = 1 ÷ d, then each component × r.
    [[nodiscard]] static constexpr QELVector2 Divide(const QELVector2& v, QELFix64 d) noexcept
    {
        // One division and two products replace two divisions, at the cost of a second rounding.
        // Dividing a component of 3 by 3 gives r = raw 1431655765, and 3 × r is raw 4294967295,
        // one raw unit below One. QELVector3::Divide divides directly, so the two types can differ
        // in the last bits.
        const QELFix64 r = QELFix64::One / d;
        return {v.x * r, v.y * r};
    }
    // Each axis is chosen on its own, so the result may equal neither input: (1, 5) and (3, 2)
    // give (1, 2).
    [[nodiscard]] static constexpr QELVector2 Min(const QELVector2& a, const QELVector2& b) noexcept { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
    static constexpr void Min(const QELVector2& a, const QELVector2& b, QELVector2& result) noexcept { result = Min(a, b); }
    [[nodiscard]] static constexpr QELVector2 Max(const QELVector2& a, const QELVector2& b) noexcept { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
    static constexpr void Max(const QELVector2& a, const QELVector2& b, QELVector2& result) noexcept { result = Max(a, b); }
    [[nodiscard]] static constexpr QELVector2 Clamp(const QELVector2& v, const QELVector2& min, const QELVector2& max) noexcept
    {
        // min and max act as opposite corners of a box, so min must not exceed max on either axis.
        // With corners (0, 0) and (3, 3), the point (5, -2) becomes (3, 0).
        return {QELMath::Clamp(v.x, min.x, max.x), QELMath::Clamp(v.y, min.y, max.y)};
    }

    [[nodiscard]] static constexpr QELFix64 Dot(const QELVector2& a, const QELVector2& b) noexcept { return a.x * b.x + a.y * b.y; }
    static constexpr void Dot(const QELVector2& a, const QELVector2& b, QELFix64& result) noexcept { result = Dot(a, b); }
    // Between two vectors * is the dot product, not the component-wise one: (1, 2) * (3, 4) is 11,
    // whereas Multiply gives (3, 8).
    friend constexpr QELFix64 operator*(const QELVector2& a, const QELVector2& b) noexcept { return Dot(a, b); }
    // The sum must stay below 2^31, the top of the number's range, which limits the length to
    // about 46341. magnitude, Distance, DistanceSquared and Normalize inherit this limit; for the
    // distances it applies to the difference of the points, not to their positions.
    [[nodiscard]] constexpr QELFix64 LengthSquared() const noexcept { return x * x + y * y; }
    [[nodiscard]] QELFix64 magnitude() const { return QELFix64::Sqrt(LengthSquared()); }
    [[nodiscard]] static QELFix64 Distance(const QELVector2& a, const QELVector2& b) { return (a - b).magnitude(); }
    static void Distance(const QELVector2& a, const QELVector2& b, QELFix64& result) { result = Distance(a, b); }
    // Saves the square root, so compare it with a squared range: for a range of 5, test against
    // 25.
    [[nodiscard]] static constexpr QELFix64 DistanceSquared(const QELVector2& a, const QELVector2& b) noexcept { return (a - b).LengthSquared(); }
    static constexpr void DistanceSquared(const QELVector2& a, const QELVector2& b, QELFix64& result) noexcept { result = DistanceSquared(a, b); }

    /// f = 1 ÷ Sqrt(LengthSquared); no zero test (a zero vector stays zero).
    [[nodiscard]] static QELVector2 Normalize(const QELVector2& value)
    {
        // For (3, 4) the squared length is 25, the root 5 and f about 0.2, giving roughly (0.6,
        // 0.8). Rounding of f and of both products leaves the length close to One, not exactly
        // One. A zero component stays zero whatever f is.
        const QELFix64 f = QELFix64::One / QELFix64::Sqrt(value.LengthSquared());
        return {value.x * f, value.y * f};
    }
    static void Normalize(const QELVector2& value, QELVector2& result) { result = Normalize(value); }
    // The static form reads both old components before *this is overwritten, so x and y are scaled
    // by the same f.
    void Normalize() { *this = Normalize(*this); }
    [[nodiscard]] QELVector2 normalized() const { return Normalize(*this); }
    /// Normalize(v) × maxLength: always length maxLength.
    [[nodiscard]] static QELVector2 ClampMagnitude(const QELVector2& v, QELFix64 maxLength) { return Normalize(v) * maxLength; }

    /// t clamped to [0, 1], then QELMath::Lerp per component.
    [[nodiscard]] static QELVector2 Lerp(const QELVector2& from, const QELVector2& to, QELFix64 t) noexcept
    {
        // From here on t lies in [0, 1], so a t of 1.5 ends at to and a negative one stays at
        // from.
        t = QELMath::Clamp01(t);
        return {QELMath::Lerp(from.x, to.x, t), QELMath::Lerp(from.y, to.y, t)};
    }
    /// QELMath::Lerp per component, which clamps t as well.
    [[nodiscard]] static QELVector2 LerpUnclamped(const QELVector2& a, const QELVector2& b, QELFix64 t) noexcept
    {
        return {QELMath::Lerp(a.x, b.x, t), QELMath::Lerp(a.y, b.y, t)};
    }
    static void LerpUnclamped(const QELVector2& a, const QELVector2& b, QELFix64 t, QELVector2& result) noexcept { result = LerpUnclamped(a, b, t); }
    [[nodiscard]] static QELVector2 SmoothStep(const QELVector2& a, const QELVector2& b, QELFix64 amount) noexcept
    {
        // Both axes get the same amount, which keeps them at the same point of the curve. The
        // curve functions below follow this rule too.
        return {QELMath::SmoothStep(a.x, b.x, amount), QELMath::SmoothStep(a.y, b.y, amount)};
    }
    static void SmoothStep(const QELVector2& a, const QELVector2& b, QELFix64 amount, QELVector2& result) noexcept { result = SmoothStep(a, b, amount); }
    [[nodiscard]] static QELVector2 Hermite(const QELVector2& v1, const QELVector2& t1, const QELVector2& v2, const QELVector2& t2, QELFix64 amount) noexcept
    {
        // Points and tangents alternate in the argument list. All four have the same type, so a
        // swapped pair still compiles and only changes the curve.
        return {QELMath::Hermite(v1.x, t1.x, v2.x, t2.x, amount), QELMath::Hermite(v1.y, t1.y, v2.y, t2.y, amount)};
    }
    static void Hermite(const QELVector2& v1, const QELVector2& t1, const QELVector2& v2, const QELVector2& t2, QELFix64 amount, QELVector2& result) noexcept
    {
        result = Hermite(v1, t1, v2, t2, amount);
    }
    [[nodiscard]] static QELVector2 CatmullRom(const QELVector2& v1, const QELVector2& v2, const QELVector2& v3, const QELVector2& v4, QELFix64 amount) noexcept
    {
        // The four points go in the same order for x and for y; reordering them on one axis would
        // mix two different curves.
        return {QELMath::CatmullRom(v1.x, v2.x, v3.x, v4.x, amount), QELMath::CatmullRom(v1.y, v2.y, v3.y, v4.y, amount)};
    }
    static void CatmullRom(const QELVector2& v1, const QELVector2& v2, const QELVector2& v3, const QELVector2& v4, QELFix64 amount, QELVector2& result) noexcept
    {
        result = CatmullRom(v1, v2, v3, v4, amount);
    }
    [[nodiscard]] static QELVector2 Barycentric(const QELVector2& v1, const QELVector2& v2, const QELVector2& v3, QELFix64 amount1, QELFix64 amount2) noexcept
    {
        // amount1 and amount2 are shared by both axes, so the result is one point described by a
        // single pair of weights.
        return {QELMath::Barycentric(v1.x, v2.x, v3.x, amount1, amount2), QELMath::Barycentric(v1.y, v2.y, v3.y, amount1, amount2)};
    }
    static void Barycentric(const QELVector2& v1, const QELVector2& v2, const QELVector2& v3, QELFix64 amount1, QELFix64 amount2, QELVector2& result) noexcept
    {
        result = Barycentric(v1, v2, v3, amount1, amount2);
    }
    /// vector − (2 × Dot(vector, normal)) × normal.
    [[nodiscard]] static constexpr QELVector2 Reflect(const QELVector2& vector, const QELVector2& normal) noexcept
    {
        // normal must have unit length, since the formula does not divide by its squared length.
        // Reflecting (1, -1) about (0, 1) gives a dot product of -1, d2 = -2 and the result (1,
        // 1); with (0, 2) as normal the same vector would become (1, 7).
        const QELFix64 d2 = QELFix64(2) * Dot(vector, normal);
        return {vector.x - d2 * normal.x, vector.y - d2 * normal.y};
    }
    static constexpr void Reflect(const QELVector2& vector, const QELVector2& normal, QELVector2& result) noexcept { result = Reflect(vector, normal); }
    /// Degrees; the dot product of the normalized vectors is clamped to [−1, 1] (rounding would
    /// otherwise push Angle(v, v) past One and make Acos throw).
    [[nodiscard]] static QELFix64 Angle(const QELVector2& a, const QELVector2& b)
    {
        // Both inputs are normalized first, so only direction counts and the angle has no sign:
        // swapping a and b gives the same value. A zero vector stays zero, which makes the dot
        // product 0 and the angle about 90 degrees.
        const QELFix64 d = QELMath::Clamp(Dot(a.normalized(), b.normalized()), -QELFix64::One, QELFix64::One);
        return QELFix64::Acos(d) * QELFix64::Rad2Deg;
    }

    // Can be defined inline because this header includes QELVector3.h and so sees the complete
    // type. z becomes zero: (3, 4) turns into (3, 4, 0).
    [[nodiscard]] constexpr QELVector3 ToQELVector() const noexcept { return {x, y, QELFix64::Zero}; }

    // Compares component by component without a tolerance, so a computed vector that is one raw
    // unit off is unequal.
    friend constexpr bool operator==(const QELVector2&, const QELVector2&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(const QELVector2& other) const noexcept { return *this == other; }
    /// Low 32 bits of the raw sum x + y.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        // The low 32 bits are the fraction of the sum, as One is raw 2^32. (0.25, 0.5) sums to raw
        // 3221225472, which the last cast turns into -1073741824. Equal vectors hash alike, but so
        // do (x, y) and (y, x), so a matching hash does not prove equality.
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((x + y).RawValue())));
    }
    /// "({0:f1}, {1:f1})".
    [[nodiscard]] std::string ToString() const;
};

// These definitions must follow the struct, whose type is complete only now. inline lets every
// source file that includes the header share one definition.
inline constexpr QELVector2 QELVector2::zero{QELFix64(0), QELFix64(0)};
inline constexpr QELVector2 QELVector2::one{QELFix64(1), QELFix64(1)};
inline constexpr QELVector2 QELVector2::right{QELFix64(1), QELFix64(0)};
inline constexpr QELVector2 QELVector2::left{QELFix64(-1), QELFix64(0)};
inline constexpr QELVector2 QELVector2::up{QELFix64(0), QELFix64(1)};
inline constexpr QELVector2 QELVector2::down{QELFix64(0), QELFix64(-1)};

} // namespace QEL
