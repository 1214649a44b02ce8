#pragma once
/// `QELFix64`: the battle number. A signed Q32.32 fixed-point value in one 64-bit integer
/// (raw = number × 2^32), computed with integer operations only so that every machine produces the
/// same bits. + and − wrap, × rounds toward negative infinity and wraps, ÷ rounds half away from
/// zero, saturates, and gives zero for a zero divisor.
///
/// Conversions: a 32-bit `int` converts implicitly (scaled by 2^32); `float` and `double` convert
/// implicitly by a saturating rule; a 64-bit integer is a raw value and only converts explicitly
/// (`QELFix64(raw)` or `FromRaw(raw)`), so `QELFix64 x = someInt64;` does not compile.

#include "QELBattleEngine/QELFix64/Base/QELDecimal.h"

#include <bit>
#include <compare>
#include <cstdint>
#include <string>
#include <type_traits>

namespace QEL {

class QELFix64
{
public:
    // Raw constants.
    static constexpr int64_t MAX = INT64_MAX;
    static constexpr int64_t MIN = INT64_MIN;
    static constexpr int32_t NUM_BITS = 64;
    static constexpr int32_t FRACTIONAL_PLACES = 32;
    static constexpr int64_t ONE = 4294967296LL;
    static constexpr int64_t TEN = 42949672960LL;
    static constexpr int64_t HALF = 2147483648LL;
    static constexpr int64_t DOUBLE_PI = 26986075409LL; ///< 2·PI + 1 (2π·2^32 = 26986075409.04)
    static constexpr int64_t PI = 13493037704LL;        ///< π·2^32 truncated
    static constexpr int64_t HALF_PI = 6746518852LL;
    static constexpr int64_t LN2 = 2977044471LL;
    static constexpr int64_t LOG2MAX = 133143986176LL;  ///< raw 31
    static constexpr int64_t LOG2MIN = -137438953472LL; ///< raw −32
    static constexpr int32_t LUT_SIZE = 205887;

    // Static values (defined after the class).
    /// The raw value 1 as a decimal, rounded half to even to the decimal's 28 places:
    /// 0.0000000002328306436538696289 (the exact 0.00000000023283064365386962890625 needs 32).
    static const QELDecimal Precision;
    static const QELFix64 MaxValue;         ///< raw 2^63 − 2: the saturation value
    static const QELFix64 MinValue;         ///< raw −(2^63 − 2)
    static const QELFix64 One;
    static const QELFix64 Ten;
    static const QELFix64 Half;
    static const QELFix64 Zero;
    static const QELFix64 NaN;              ///< raw long minimum
    static const QELFix64 PositiveInfinity; ///< raw long maximum
    static const QELFix64 NegativeInfinity; ///< raw long minimum + 1
    static const QELFix64 EN1, EN2, EN3, EN4, EN5, EN6, EN7, EN8; ///< One ÷ 10^n
    static const QELFix64 Epsilon;          ///< EN3
    static const QELFix64 Pi, HalfPi, DoublePi;
    static const QELFix64 PiInverse, HalfPiInverse;
    static const QELFix64 Deg2Rad;          ///< Pi ÷ 180
    static const QELFix64 Rad2Deg;          ///< 180 ÷ Pi
    static const QELFix64 LutInterval;      ///< 205886 ÷ HalfPi: table steps per radian
    static const QELFix64 Log2Max, Log2Min, Ln2;

    /// Lookup tables (entry i stands for the angle i·(π/2)/205886, or the cosine i/205886).
    static const int64_t AcosLut[LUT_SIZE];
    static const int64_t SinLut[LUT_SIZE];
    static const int64_t TanLut[LUT_SIZE];

    // ---- construction and conversion ----
    constexpr QELFix64() noexcept = default;
    /// The raw value, unscaled (5 becomes 5 × 2^−32).
    constexpr explicit QELFix64(int64_t rawValue) noexcept : _value(rawValue) {}
    /// value × 2^32.
    constexpr QELFix64(int32_t value) noexcept : _value(static_cast<int64_t>(static_cast<uint64_t>(value) << 32)) {}
    /// The single-precision rule: value × 2^32 truncated, saturating; +inf in the product gives raw
    /// long minimum, NaN gives Zero.
    constexpr QELFix64(float value) noexcept : _value(RawFromFloat(value)) {}
    /// The same rule in double precision.
    constexpr QELFix64(double value) noexcept : _value(RawFromDouble(value)) {}
    /// The decimal rule: value × 2^32 truncated; throws `OverflowException` outside the 64-bit range.
    constexpr explicit QELFix64(const QELDecimal& value) : _value(RawFromDecimal(value)) {}

    [[nodiscard]] static constexpr QELFix64 FromRaw(int64_t rawValue) noexcept { return QELFix64(rawValue); }
    [[nodiscard]] static constexpr QELFix64 FromFloat(float value) noexcept { return QELFix64(value); }

    [[nodiscard]] constexpr int64_t RawValue() const noexcept { return _value; }
    [[nodiscard]] constexpr int64_t AsLong() const noexcept { return _value; }
    /// The low 32 raw bits (the fraction, not the integer part): 1.5 gives −2147483648.
    [[nodiscard]] constexpr int32_t AsInt() const noexcept { return static_cast<int32_t>(static_cast<uint32_t>(_value)); }
    /// raw converted to float (one rounding) times 2^−32.
    [[nodiscard]] constexpr float AsFloat() const noexcept { return static_cast<float>(_value) * 2.3283064365386962890625e-10f; }
    [[nodiscard]] constexpr double AsDouble() const noexcept { return static_cast<double>(_value) * 2.3283064365386962890625e-10; }
    /// raw / 2^32 as a decimal, rounded half to even where it needs more than 28 places or 96 bits.
    [[nodiscard]] QELDecimal AsDecimal() const noexcept { return DecimalFromRaw(_value); }

    [[nodiscard]] static constexpr int32_t ToInt(QELFix64 value) noexcept { return value.AsInt(); }
    [[nodiscard]] static constexpr float ToFloat(QELFix64 value) noexcept { return value.AsFloat(); }

    constexpr explicit operator int64_t() const noexcept { return _value; }
    constexpr explicit operator float() const noexcept { return AsFloat(); }
    constexpr explicit operator double() const noexcept { return AsDouble(); }
    explicit operator QELDecimal() const noexcept { return AsDecimal(); }

    // ---- arithmetic ----
    friend constexpr QELFix64 operator+(QELFix64 x, QELFix64 y) noexcept { return QELFix64(AddRaw(x._value, y._value)); }
    friend constexpr QELFix64 operator-(QELFix64 x, QELFix64 y) noexcept { return QELFix64(SubRaw(x._value, y._value)); }
    friend constexpr QELFix64 operator*(QELFix64 x, QELFix64 y) noexcept { return QELFix64(MulRaw(x._value, y._value)); }
    friend constexpr QELFix64 operator/(QELFix64 x, QELFix64 y) noexcept { return QELFix64(DivRaw(x._value, y._value)); }
    friend constexpr QELFix64 operator%(QELFix64 x, QELFix64 y) noexcept { return QELFix64(ModRaw(x._value, y._value)); }
    /// Raw negation; raw long minimum gives MaxValue.
    friend constexpr QELFix64 operator-(QELFix64 x) noexcept { return QELFix64(x._value == MIN ? MAX - 1 : -x._value); }
    constexpr QELFix64& operator+=(QELFix64 y) noexcept { return *this = *this + y; }
    constexpr QELFix64& operator-=(QELFix64 y) noexcept { return *this = *this - y; }
    constexpr QELFix64& operator*=(QELFix64 y) noexcept { return *this = *this * y; }
    constexpr QELFix64& operator/=(QELFix64 y) noexcept { return *this = *this / y; }
    constexpr QELFix64& operator%=(QELFix64 y) noexcept { return *this = *this % y; }

    [[nodiscard]] static constexpr QELFix64 FastAdd(QELFix64 x, QELFix64 y) noexcept { return x + y; }
    [[nodiscard]] static constexpr QELFix64 FastSub(QELFix64 x, QELFix64 y) noexcept { return x - y; }
    [[nodiscard]] static constexpr QELFix64 FastMul(QELFix64 x, QELFix64 y) noexcept { return x * y; }
    [[nodiscard]] static constexpr QELFix64 FastMod(QELFix64 x, QELFix64 y) noexcept { return x % y; }
    /// Saturate to raw long maximum / minimum.
    [[nodiscard]] static constexpr QELFix64 OverflowAdd(QELFix64 x, QELFix64 y) noexcept;
    [[nodiscard]] static constexpr QELFix64 OverflowSub(QELFix64 x, QELFix64 y) noexcept;
    /// Saturates to MaxValue / MinValue.
    [[nodiscard]] static constexpr QELFix64 OverflowMul(QELFix64 x, QELFix64 y) noexcept;

    /// Raw long minimum gives MaxValue.
    [[nodiscard]] static constexpr QELFix64 Abs(QELFix64 value) noexcept
    {
        return value._value < 0 ? -value : value;
    }
    /// Raw long minimum stays itself.
    [[nodiscard]] static constexpr QELFix64 FastAbs(QELFix64 value) noexcept
    {
        return QELFix64(value._value < 0 ? SubRaw(0, value._value) : value._value);
    }
    [[nodiscard]] static constexpr QELFix64 Floor(QELFix64 value) noexcept
    {
        return QELFix64(static_cast<int64_t>(static_cast<uint64_t>(value._value) & 0xFFFFFFFF00000000ULL));
    }
    [[nodiscard]] static constexpr QELFix64 Ceiling(QELFix64 value) noexcept
    {
        return (value._value & 0xFFFFFFFFLL) != 0 ? Floor(value) + One : value;
    }
    /// Nearest integer; an exact half goes to the even integer.
    [[nodiscard]] static constexpr QELFix64 Round(QELFix64 value) noexcept
    {
        const uint64_t fraction = static_cast<uint64_t>(value._value) & 0xFFFFFFFFULL;
        const QELFix64 integral = Floor(value);
        if (fraction < 0x80000000ULL)
            return integral;
        if (fraction > 0x80000000ULL)
            return integral + One;
        return (integral._value & ONE) == 0 ? integral : integral + One;
    }
    [[nodiscard]] static constexpr int32_t Sign(QELFix64 value) noexcept
    {
        return value._value < 0 ? -1 : (value._value > 0 ? 1 : 0);
    }
    [[nodiscard]] static constexpr bool IsInfinity(QELFix64 value) noexcept
    {
        return value._value == MAX || value._value == MIN + 1;
    }
    [[nodiscard]] static constexpr bool IsNaN(QELFix64 value) noexcept { return value._value == MIN; }
    /// Leading zero bits of x; 64 for zero.
    [[nodiscard]] static constexpr int32_t CountLeadingZeroes(uint64_t x) noexcept
    {
        return std::countl_zero(x);
    }

    // ---- comparison ----
    friend constexpr bool operator==(const QELFix64&, const QELFix64&) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(const QELFix64&, const QELFix64&) noexcept = default;
    [[nodiscard]] constexpr bool Equals(QELFix64 other) const noexcept { return _value == other._value; }
    [[nodiscard]] constexpr int32_t CompareTo(QELFix64 other) const noexcept
    {
        return _value < other._value ? -1 : (_value > other._value ? 1 : 0);
    }
    /// Low 32 raw bits XOR high 32 raw bits.
    [[nodiscard]] constexpr int32_t GetHashCode() const noexcept
    {
        return static_cast<int32_t>(static_cast<uint32_t>(_value) ^ static_cast<uint32_t>(static_cast<uint64_t>(_value) >> 32));
    }
    /// AsFloat written as the shortest text that reads back to the same float ("0.1", "1E+20").
    [[nodiscard]] std::string ToString() const;
    /// With a numeric format: "F<n>"/"f<n>" fixed decimals, "E<n>"/"e<n>" exponent, "G"/"" the default.
    [[nodiscard]] std::string ToString(const std::string& format) const;

    // ---- elementary functions (QELMath.cpp) ----
    /// Exact square root, rounded to nearest. Throws ArgumentOutOfRange for x < 0.
    [[nodiscard]] static QELFix64 Sqrt(QELFix64 x);
    /// Newton iteration stopping within 0.1: coarse by design. Throws for negative numbers.
    [[nodiscard]] static QELFix64 SqrtFast(QELFix64 number);
    struct ClampedAngle
    {
        int64_t angle;        ///< raw reduced angle in [0, HALF_PI)
        bool flipHorizontal;  ///< second half of a half turn
        bool flipVertical;    ///< second half turn
    };
    /// Reduces a raw angle into the first quadrant with its mirror flags.
    [[nodiscard]] static ClampedAngle ClampSinValue(int64_t angle) noexcept;
    [[nodiscard]] static int64_t ClampSinValue(int64_t angle, bool& flipHorizontal, bool& flipVertical) noexcept;
    /// Table sine, nearest entry (no interpolation).
    [[nodiscard]] static QELFix64 Sin(QELFix64 x) noexcept;
    [[nodiscard]] static QELFix64 Cos(QELFix64 x) noexcept;
    /// Table sine indexed by a shift (about 7e−6 off).
    [[nodiscard]] static QELFix64 FastSin(QELFix64 x) noexcept;
    [[nodiscard]] static QELFix64 FastCos(QELFix64 x) noexcept;
    /// Interpolated table tangent.
    [[nodiscard]] static QELFix64 Tan(QELFix64 x) noexcept;
    /// Throws ArgumentOutOfRange outside [−One, One].
    [[nodiscard]] static QELFix64 Acos(QELFix64 x);
    [[nodiscard]] static QELFix64 Asin(QELFix64 value);
    /// Series arc tangent.
    [[nodiscard]] static QELFix64 Atan(QELFix64 z) noexcept;
    /// Rational approximation (about 0.005 rad).
    [[nodiscard]] static QELFix64 Atan2(QELFix64 y, QELFix64 x) noexcept;

    // ---- raw primitives, shared by the composite formulas ----
    [[nodiscard]] static constexpr int64_t AddRaw(int64_t x, int64_t y) noexcept
    {
        return static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y));
    }
    [[nodiscard]] static constexpr int64_t SubRaw(int64_t x, int64_t y) noexcept
    {
        return static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y));
    }
    /// floor(x·y / 2^32) reduced to 64 bits.
    [[nodiscard]] static constexpr int64_t MulRaw(int64_t x, int64_t y) noexcept
    {
#if QEL_FIX64_INT128
        return static_cast<int64_t>((static_cast<__int128>(x) * y) >> 32);
#else
        return Fix64Portable::MulShift32(x, y);
#endif
    }
    /// Q = floor(|x|·2^33 / |y|); Q ≥ 2^64 saturates, else ±((Q + 1) >> 1).
    [[nodiscard]] static constexpr int64_t DivRaw(int64_t x, int64_t y) noexcept;
    /// Truncated remainder; a zero divisor gives x, long minimum % −1 gives 0.
    [[nodiscard]] static constexpr int64_t ModRaw(int64_t x, int64_t y) noexcept
    {
        if (y == 0)
            return x;
        if (y == -1)
            return 0;
        return x % y;
    }

private:
    static constexpr int64_t RawFromFloat(float value) noexcept;
    static constexpr int64_t RawFromDouble(double value) noexcept;
    static constexpr int64_t RawFromDecimal(const QELDecimal& value);
    static QELDecimal DecimalFromRaw(int64_t raw) noexcept;

    int64_t _value = 0;
};

static_assert(sizeof(QELFix64) == 8 && std::is_trivially_copyable_v<QELFix64>);

// ---- inline definitions ----

constexpr int64_t QELFix64::DivRaw(int64_t x, int64_t y) noexcept
{
    // Magnitudes and the final sign by conditional moves: random signs would otherwise mispredict.
    const uint64_t ax = x < 0 ? 0 - static_cast<uint64_t>(x) : static_cast<uint64_t>(x);
    const uint64_t ay = y < 0 ? 0 - static_cast<uint64_t>(y) : static_cast<uint64_t>(y);
    // The high word of ax·2^33 is ax >> 31; at or above the divisor the quotient needs 65 bits. A zero
    // divisor lands here too.
    if ((ax >> 31) >= ay) [[unlikely]]
        return ay == 0 ? 0 : (x ^ y) < 0 ? MIN + 2 : MAX - 1;
    uint64_t q;
#if QEL_FIX64_INT128 && defined(__x86_64__)
    if (!std::is_constant_evaluated())
    {
        uint64_t rem;
        const uint64_t lo = ax << 33, hi = ax >> 31;
        __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(lo), "d"(hi), "rm"(ay) : "cc");
    }
    else
#endif
    {
#if QEL_FIX64_INT128
        q = static_cast<uint64_t>((static_cast<unsigned __int128>(ax) << 33) / ay);
#else
        q = Fix64Portable::DivideShifted33(ax, ay);
#endif
    }
    // (Q + 1) >> 1 without the carry out of Q + 1. Q ≤ 2^64 − 2 for 64-bit operands, so the
    // magnitude is at most 2^63 − 1 (raw long maximum is a possible, non-saturated result).
    const int64_t m = static_cast<int64_t>((q >> 1) + (q & 1));
    return (x ^ y) < 0 ? -m : m;
}

constexpr int64_t QELFix64::RawFromFloat(float value) noexcept
{
    if (value != value)
        return 0;
    const float p = value * 4294967296.0f; // exact unless it overflows
    if (p == __builtin_huge_valf())
        return MIN;
    if (p >= 9223372036854775808.0f)
        return MAX;
    if (p < -9223372036854775808.0f)
        return MIN;
    return static_cast<int64_t>(p);
}

constexpr int64_t QELFix64::RawFromDouble(double value) noexcept
{
    if (value != value)
        return 0;
    const double p = value * 4294967296.0;
    if (p == __builtin_huge_val())
        return MIN;
    if (p >= 9223372036854775808.0)
        return MAX;
    if (p < -9223372036854775808.0)
        return MIN;
    return static_cast<int64_t>(p);
}

constexpr int64_t QELFix64::RawFromDecimal(const QELDecimal& value)
{
    // The decimal product value × 2^32 (rounded by the decimal's rules when it needs more than 96
    // bits), then truncated toward zero.
    const QELWideUInt product = value.Coefficient() << 32; // < 2^128
    QELWideUInt pow10 = 1;
    int scale = value.Scale();
    QELDecimal rounded = QELDecimal::FromScaled(product, scale, value.IsNegative());
    if (rounded.Scale() < 0)
        throw OverflowException("Value was either too large or too small for a Decimal.");
    for (int k = 0; k < rounded.Scale(); ++k)
        pow10 *= 10;
    const QELWideUInt integer = rounded.Coefficient() / pow10;
    const QELWideUInt limit = static_cast<QELWideUInt>(MAX) + (value.IsNegative() ? 1 : 0);
    if (integer > limit)
        throw OverflowException("Value was either too large or too small for an Int64.");
    const uint64_t bits = static_cast<uint64_t>(integer);
    return value.IsNegative() ? static_cast<int64_t>(0 - bits) : static_cast<int64_t>(bits);
}

constexpr QELFix64 QELFix64::OverflowAdd(QELFix64 x, QELFix64 y) noexcept
{
    const int64_t sum = AddRaw(x._value, y._value);
    if (((~(x._value ^ y._value)) & (x._value ^ sum)) < 0)
        return QELFix64(x._value > 0 ? MAX : MIN);
    return QELFix64(sum);
}

constexpr QELFix64 QELFix64::OverflowSub(QELFix64 x, QELFix64 y) noexcept
{
    const int64_t diff = SubRaw(x._value, y._value);
    if (((x._value ^ y._value) & (x._value ^ diff)) < 0)
        return QELFix64(x._value < 0 ? MIN : MAX);
    return QELFix64(diff);
}

constexpr QELFix64 QELFix64::OverflowMul(QELFix64 x, QELFix64 y) noexcept
{
    const int64_t xl = x._value, yl = y._value;
    const uint64_t xlo = static_cast<uint64_t>(xl) & 0xFFFFFFFFULL, ylo = static_cast<uint64_t>(yl) & 0xFFFFFFFFULL;
    const int64_t xhi = xl >> 32, yhi = yl >> 32;
    // Every partial product fits 64 signed bits.
    const int64_t lohi = static_cast<int64_t>(xlo) * yhi;
    const int64_t hilo = xhi * static_cast<int64_t>(ylo);
    const int64_t hihi = xhi * yhi;
    const int64_t lo = static_cast<int64_t>((xlo * ylo) >> 32);
    const int64_t hiShifted = static_cast<int64_t>(static_cast<uint64_t>(hihi) << 32);

    bool overflow = false;
    int64_t sum = AddRaw(lo, lohi);
    overflow |= (lo ^ lohi ^ sum) < 0;
    int64_t next = AddRaw(sum, hilo);
    overflow |= (sum ^ hilo ^ next) < 0;
    sum = next;
    next = AddRaw(sum, hiShifted);
    overflow |= (sum ^ hiShifted ^ next) < 0;
    sum = next;

    const bool sameSign = ((xl ^ yl) & MIN) == 0;
    if (sameSign)
    {
        if (sum < 0 || (overflow && xl > 0))
            return MaxValue;
    }
    else if (sum > 0)
    {
        return MinValue;
    }
    const int64_t topCarry = hihi >> 32;
    if (topCarry != 0 && topCarry != -1)
        return sameSign ? MaxValue : MinValue;
    if (!sameSign)
    {
        const int64_t posOp = xl > yl ? xl : yl;
        const int64_t negOp = xl > yl ? yl : xl;
        if (sum > negOp && negOp < -ONE && posOp > ONE)
            return MinValue;
    }
    return QELFix64(sum);
}

inline constexpr QELFix64 QELFix64::MaxValue{MAX - 1};
inline constexpr QELFix64 QELFix64::MinValue{MIN + 2};
inline constexpr QELFix64 QELFix64::One{ONE};
inline constexpr QELFix64 QELFix64::Ten{TEN};
inline constexpr QELFix64 QELFix64::Half{HALF};
inline constexpr QELFix64 QELFix64::Zero{int64_t{0}};
inline constexpr QELFix64 QELFix64::NaN{MIN};
inline constexpr QELFix64 QELFix64::PositiveInfinity{MAX};
inline constexpr QELFix64 QELFix64::NegativeInfinity{MIN + 1};
inline constexpr QELFix64 QELFix64::EN1{DivRaw(ONE, 10 * ONE)};
inline constexpr QELFix64 QELFix64::EN2{DivRaw(ONE, 100 * ONE)};
inline constexpr QELFix64 QELFix64::EN3{DivRaw(ONE, 1000 * ONE)};
inline constexpr QELFix64 QELFix64::EN4{DivRaw(ONE, 10000 * ONE)};
inline constexpr QELFix64 QELFix64::EN5{DivRaw(ONE, 100000 * ONE)};
inline constexpr QELFix64 QELFix64::EN6{DivRaw(ONE, 1000000 * ONE)};
inline constexpr QELFix64 QELFix64::EN7{DivRaw(ONE, 10000000 * ONE)};
inline constexpr QELFix64 QELFix64::EN8{DivRaw(ONE, 100000000 * ONE)};
inline constexpr QELFix64 QELFix64::Epsilon{DivRaw(ONE, 1000 * ONE)};
inline constexpr QELFix64 QELFix64::Pi{PI};
inline constexpr QELFix64 QELFix64::HalfPi{HALF_PI};
inline constexpr QELFix64 QELFix64::DoublePi{DOUBLE_PI};
inline constexpr QELFix64 QELFix64::PiInverse{QELDecimal::Parse("0.3183098861837906715377675267")};
inline constexpr QELFix64 QELFix64::HalfPiInverse{QELDecimal::Parse("0.6366197723675813430755350535")};
inline constexpr QELFix64 QELFix64::Deg2Rad{DivRaw(PI, 180 * ONE)};
inline constexpr QELFix64 QELFix64::Rad2Deg{DivRaw(180 * ONE, PI)};
inline constexpr QELFix64 QELFix64::LutInterval{DivRaw(205886 * ONE, HALF_PI)};
inline constexpr QELFix64 QELFix64::Log2Max{LOG2MAX};
inline constexpr QELFix64 QELFix64::Log2Min{LOG2MIN};
inline constexpr QELFix64 QELFix64::Ln2{LN2};
// 2^−32 = 0.00000000023283064365386962890625 rounded half to even at 28 places (AsDecimal of raw 1).
inline constexpr QELDecimal QELFix64::Precision{2328306436538696289ULL, 28, false};

} // namespace QEL
