#pragma once
/// `QELMath`: the static facade of the battle maths — forwards to the `QELFix64` functions and adds
/// clamping, interpolation, logarithm and power, angle helpers, damping and conversions to and from
/// the engine's float types. Angles are radians here, degrees in the vector and quaternion types.

#include "QELBattleEngine/QELFix64/Base/QELFix64.h"

namespace Corvel {
struct Vector3;
struct Quaternion;
} // namespace Corvel

namespace QEL {

struct QELVector3;
struct QELQuaternion;
struct QELMatrix;

class QELMath
{
public:
    QELMath() = delete;

    // Writable copies of the QELFix64 constants, for the battle logic; the library reads its own
    // constants from QELFix64.
    inline static QELFix64 Pi = QELFix64::Pi;
    inline static QELFix64 HalfPi = QELFix64::HalfPi;
    inline static QELFix64 Epsilon = QELFix64::Epsilon;
    inline static QELFix64 Deg2Rad = QELFix64::Deg2Rad;
    inline static QELFix64 Rad2Deg = QELFix64::Rad2Deg;
    inline static QELFix64 Infinity = QELFix64::MaxValue; ///< raw 2^63 − 2

    [[nodiscard]] static QELFix64 Sqrt(QELFix64 x) { return QELFix64::Sqrt(x); }
    [[nodiscard]] static QELFix64 Sin(QELFix64 x) noexcept { return QELFix64::Sin(x); }
    [[nodiscard]] static QELFix64 Cos(QELFix64 x) noexcept { return QELFix64::Cos(x); }
    [[nodiscard]] static QELFix64 Tan(QELFix64 x) noexcept { return QELFix64::Tan(x); }
    [[nodiscard]] static QELFix64 Asin(QELFix64 x) { return QELFix64::Asin(x); }
    [[nodiscard]] static QELFix64 Acos(QELFix64 x) { return QELFix64::Acos(x); }
    [[nodiscard]] static QELFix64 Atan(QELFix64 x) noexcept { return QELFix64::Atan(x); }
    [[nodiscard]] static QELFix64 Atan2(QELFix64 y, QELFix64 x) noexcept { return QELFix64::Atan2(y, x); }
    [[nodiscard]] static QELFix64 Floor(QELFix64 x) noexcept { return QELFix64::Floor(x); }
    /// Rounds up (QELFix64::Ceiling).
    [[nodiscard]] static QELFix64 Ceiling(QELFix64 x) noexcept { return QELFix64::Ceiling(x); }
    [[nodiscard]] static QELFix64 Round(QELFix64 x) noexcept { return QELFix64::Round(x); }
    [[nodiscard]] static int32_t Sign(QELFix64 x) noexcept { return QELFix64::Sign(x); }
    [[nodiscard]] static QELFix64 Abs(QELFix64 x) noexcept { return QELFix64::Abs(x); }

    [[nodiscard]] static constexpr QELFix64 Max(QELFix64 val1, QELFix64 val2) noexcept { return val2 < val1 ? val1 : val2; }
    [[nodiscard]] static constexpr QELFix64 Max(QELFix64 val1, QELFix64 val2, QELFix64 val3) noexcept
    {
        return Max(Max(val1, val2), val3);
    }
    [[nodiscard]] static constexpr QELFix64 Min(QELFix64 val1, QELFix64 val2) noexcept { return val1 < val2 ? val1 : val2; }
    /// min is tested first, so min wins when min > max.
    [[nodiscard]] static constexpr QELFix64 Clamp(QELFix64 value, QELFix64 min, QELFix64 max) noexcept
    {
        return value < min ? min : (value > max ? max : value);
    }
    [[nodiscard]] static constexpr QELFix64 Clamp01(QELFix64 value) noexcept
    {
        return value < QELFix64::Zero ? QELFix64::Zero : (value > QELFix64::One ? QELFix64::One : value);
    }
    /// Every entry of matrix replaced by its Abs; result may be matrix itself.
    static void Absolute(const QELMatrix& matrix, QELMatrix& result) noexcept;
    [[nodiscard]] static QELFix64 Distance(QELFix64 value1, QELFix64 value2) noexcept { return Abs(value1 - value2); }
    [[nodiscard]] static QELFix64 Barycentric(QELFix64 value1, QELFix64 value2, QELFix64 value3, QELFix64 amount1,
                                              QELFix64 amount2) noexcept;
    /// value1 + (value2 − value1) × Clamp01(amount).
    [[nodiscard]] static QELFix64 Lerp(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept;
    [[nodiscard]] static QELFix64 InverseLerp(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept;
    /// amount Zero gives value1 and One gives value2 exactly.
    [[nodiscard]] static QELFix64 Hermite(QELFix64 value1, QELFix64 tangent1, QELFix64 value2, QELFix64 tangent2,
                                          QELFix64 amount) noexcept;
    [[nodiscard]] static QELFix64 SmoothStep(QELFix64 value1, QELFix64 value2, QELFix64 amount) noexcept;
    [[nodiscard]] static QELFix64 CatmullRom(QELFix64 value1, QELFix64 value2, QELFix64 value3, QELFix64 value4,
                                             QELFix64 amount) noexcept;
    /// Base-2 logarithm; throws ArgumentOutOfRange for x ≤ 0.
    [[nodiscard]] static QELFix64 Log2(QELFix64 x);
    /// Natural logarithm: Log2(x) × Ln2.
    [[nodiscard]] static QELFix64 Ln(QELFix64 x);
    /// 2^x by a power series; saturates only at ±31.
    [[nodiscard]] static QELFix64 Pow2(QELFix64 x) noexcept;
    /// b^exp = Pow2(exp × Log2(b)); a negative b throws in Log2.
    [[nodiscard]] static QELFix64 Pow(QELFix64 b, QELFix64 exp);
    [[nodiscard]] static QELFix64 MoveTowards(QELFix64 current, QELFix64 target, QELFix64 maxDelta) noexcept;
    /// t − Floor(t ÷ length) × length; can be slightly negative, Repeat(t, Zero) is t.
    [[nodiscard]] static QELFix64 Repeat(QELFix64 t, QELFix64 length) noexcept;
    /// Shortest difference of two angles in degrees, in (−180, 180].
    [[nodiscard]] static QELFix64 DeltaAngle(QELFix64 current, QELFix64 target) noexcept;
    [[nodiscard]] static QELFix64 MoveTowardsAngle(QELFix64 current, QELFix64 target, float maxDelta) noexcept;
    /// Critically damped approach; never passes the target (it then returns target, velocity Zero).
    [[nodiscard]] static QELFix64 SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity,
                                             QELFix64 smoothTime, QELFix64 maxSpeed, QELFix64 deltaTime) noexcept;
    /// deltaTime EN2.
    [[nodiscard]] static QELFix64 SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity,
                                             QELFix64 smoothTime, QELFix64 maxSpeed) noexcept;
    /// deltaTime EN2 and no speed limit.
    [[nodiscard]] static QELFix64 SmoothDamp(QELFix64 current, QELFix64 target, QELFix64& currentVelocity,
                                             QELFix64 smoothTime) noexcept;

    [[nodiscard]] static float ToFloat(QELFix64 fix64) noexcept { return fix64.AsFloat(); }
    /// The low 32 raw bits.
    [[nodiscard]] static int32_t ToInt(QELFix64 fix64) noexcept { return fix64.AsInt(); }
    [[nodiscard]] static QELFix64 ToQELFix64(float val) noexcept { return QELFix64(val); }
    [[nodiscard]] static QELFix64 ToQELFix64(int32_t val) noexcept { return QELFix64(val); }
    /// Engine float types (Corvel/QELCorvelConvert.cpp).
    [[nodiscard]] static QELVector3 ToQELVector3(const Corvel::Vector3& vector) noexcept;
    [[nodiscard]] static QELQuaternion ToQELQuaternion(const Corvel::Quaternion& quaternion) noexcept;
    [[nodiscard]] static Corvel::Vector3 ToVector3(const QELVector3& vector) noexcept;
    [[nodiscard]] static Corvel::Quaternion ToQuaternion(const QELQuaternion& quaternion) noexcept;

    /// (targetPos − currentPos).normalized.
    [[nodiscard]] static QELVector3 GetDir(const QELVector3& currentPos, const QELVector3& targetPos);
    [[nodiscard]] static QELQuaternion LookAt(const QELVector3& targetPos);
    /// Looks along the normalized displacement targetPos − currentPos.
    [[nodiscard]] static QELQuaternion LookAt(const QELVector3& currentPos, const QELVector3& targetPos);

private:
    static QELFix64 SmoothDampImpl(QELFix64 current, QELFix64 target, QELFix64& currentVelocity, QELFix64 smoothTime,
                                   const QELFix64* maxSpeed, QELFix64 deltaTime) noexcept;
};

} // namespace QEL
