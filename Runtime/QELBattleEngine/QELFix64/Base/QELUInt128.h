#pragma once
/// Wide integer arithmetic of the fixed-point library.
///
/// `QELUInt128` is an unsigned 128-bit integer made of two 64-bit halves, with the operators of
/// `unsigned __int128` (wrapping +, −, ×, shifts, bitwise operations, ÷ and % for non-zero divisors,
/// comparisons, conversions). `QELWideUInt` is `unsigned __int128` where the compiler has it and
/// `QELUInt128` elsewhere (32-bit targets, MSVC) or when QEL_FIX64_PORTABLE is defined; both give
/// the same bits, so the library is written against `QELWideUInt`.
///
/// `Fix64Portable` holds the two primitives the number type needs on every operation, written with
/// 64-bit operations only: the 64×64→128 product and the 128/64 quotient.

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

#if !defined(QEL_FIX64_PORTABLE) && defined(__SIZEOF_INT128__)
#define QEL_FIX64_INT128 1
#else
#define QEL_FIX64_INT128 0
#endif

namespace QEL {

class QELUInt128;

namespace Fix64Portable {

struct Product
{
    uint64_t high;
    uint64_t low;
};

/// The full product a·b.
[[nodiscard]] constexpr Product Multiply(uint64_t a, uint64_t b) noexcept
{
    const uint64_t al = a & 0xFFFFFFFFULL, ah = a >> 32, bl = b & 0xFFFFFFFFULL, bh = b >> 32;
    const uint64_t ll = al * bl, lh = al * bh, hl = ah * bl, hh = ah * bh;
    const uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFULL) + (hl & 0xFFFFFFFFULL); // < 3·2^32
    return {hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xFFFFFFFFULL)};
}

/// floor(x·y / 2^32) reduced to 64 bits two's complement: with x = xhi·2^32 + xlo,
/// x·y / 2^32 = xhi·y + xlo·yhi + xlo·ylo / 2^32, every term taken modulo 2^64.
[[nodiscard]] constexpr int64_t MulShift32(int64_t x, int64_t y) noexcept
{
    const uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    const uint64_t xlo = ux & 0xFFFFFFFFULL, ylo = uy & 0xFFFFFFFFULL;
    const uint64_t xhi = static_cast<uint64_t>(x >> 32), yhi = static_cast<uint64_t>(y >> 32);
    return static_cast<int64_t>(xhi * uy + xlo * yhi + ((xlo * ylo) >> 32));
}

/// floor((high·2^64 + low) / d) and its remainder, for high < d (so the quotient fits 64 bits).
/// Long division in base 2^32 on the normalized divisor, each digit estimated from the top two
/// digits and corrected at most twice.
[[nodiscard]] constexpr uint64_t Divide(uint64_t high, uint64_t low, uint64_t d, uint64_t& remainder) noexcept
{
    constexpr uint64_t b = 1ULL << 32;
    const int s = std::countl_zero(d); // d > high ≥ 0, so d ≠ 0
    d <<= s;
    const uint64_t dHigh = d >> 32, dLow = d & 0xFFFFFFFFULL;
    const uint64_t n32 = s == 0 ? high : (high << s) | (low >> (64 - s));
    const uint64_t n10 = low << s;
    const uint64_t n1 = n10 >> 32, n0 = n10 & 0xFFFFFFFFULL;

    uint64_t q1 = n32 / dHigh;
    uint64_t rhat = n32 - q1 * dHigh;
    while (q1 >= b || q1 * dLow > ((rhat << 32) | n1))
    {
        --q1;
        rhat += dHigh;
        if (rhat >= b)
            break;
    }
    const uint64_t n21 = (n32 << 32) + n1 - q1 * d; // the partial remainder, < d (wrapping terms)

    uint64_t q0 = n21 / dHigh;
    rhat = n21 - q0 * dHigh;
    while (q0 >= b || q0 * dLow > ((rhat << 32) | n0))
    {
        --q0;
        rhat += dHigh;
        if (rhat >= b)
            break;
    }
    remainder = (((n21 << 32) + n0) - q0 * d) >> s;
    return (q1 << 32) | q0;
}

[[nodiscard]] constexpr uint64_t Divide(uint64_t high, uint64_t low, uint64_t d) noexcept
{
    uint64_t remainder = 0;
    return Divide(high, low, d, remainder);
}

/// floor(x·2^33 / d) by long division; out of line, so that the estimate's path keeps its registers.
[[nodiscard, gnu::noinline]] constexpr uint64_t DivideShifted33Long(uint64_t x, uint64_t d) noexcept
{
    return Divide(x >> 31, x << 33, d);
}

/// floor(x·2^33 / d) for x ≤ 2^63 and x >> 31 < d (so the quotient fits 64 bits): the quotient of the
/// fixed-point division. While the quotient is below 2^50 and d below 2^62, a double estimate is
/// within 0.75 of the exact quotient (two conversions and a division, each off by at most 2^-52
/// relatively in any rounding mode), so its truncation is off by at most one, and the remainder
/// x·2^33 − q·d, which then lies in (−d, 2d) and so fits 64 bits, decides. The result is exact and
/// never depends on the floating-point unit; larger quotients take the long division.
[[nodiscard]] constexpr uint64_t DivideShifted33(uint64_t x, uint64_t d) noexcept
{
    // x − (x >> 63) maps 2^63, the one value above the signed range, to 2^63 − 1, which converts to
    // 2^63 again: a signed conversion, one instruction where unsigned ones take several.
    const double estimate = static_cast<double>(static_cast<int64_t>(x - (x >> 63))) * 8589934592.0 /
                            static_cast<double>(static_cast<int64_t>(d));
    if (estimate < 1125899906842624.0 && d < (1ULL << 62)) [[likely]]
    {
        const uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(estimate));
        const int64_t r = static_cast<int64_t>((x << 33) - q * d);
        return q - (r < 0 ? 1 : 0) + (r >= static_cast<int64_t>(d) ? 1 : 0);
    }
    return DivideShifted33Long(x, d);
}

} // namespace Fix64Portable

class QELUInt128
{
public:
    constexpr QELUInt128() noexcept = default;
    /// Any integer, converted as to `unsigned __int128`: negative values wrap modulo 2^128.
    template <std::integral T>
    constexpr QELUInt128(T value) noexcept : m_Low(static_cast<uint64_t>(value))
    {
        if constexpr (std::is_signed_v<T>)
            m_High = value < 0 ? ~0ULL : 0;
    }
    /// A non-negative double below 2^128, truncated toward zero.
    constexpr explicit QELUInt128(double value) noexcept
    {
        constexpr double two64 = 18446744073709551616.0;
        if (value >= two64)
        {
            m_High = static_cast<uint64_t>(value / two64);
            m_Low = static_cast<uint64_t>(value - static_cast<double>(m_High) * two64); // exact
        }
        else
        {
            m_Low = static_cast<uint64_t>(value);
        }
    }
    [[nodiscard]] static constexpr QELUInt128 FromParts(uint64_t high, uint64_t low) noexcept
    {
        QELUInt128 r;
        r.m_High = high;
        r.m_Low = low;
        return r;
    }
    /// The full product a·b.
    [[nodiscard]] static constexpr QELUInt128 Multiply(uint64_t a, uint64_t b) noexcept
    {
        const Fix64Portable::Product p = Fix64Portable::Multiply(a, b);
        return FromParts(p.high, p.low);
    }

    [[nodiscard]] constexpr uint64_t High() const noexcept { return m_High; }
    [[nodiscard]] constexpr uint64_t Low() const noexcept { return m_Low; }

    /// The low bits, as a cast of `unsigned __int128` gives them.
    template <std::integral T>
    constexpr explicit operator T() const noexcept
    {
        if constexpr (std::is_same_v<T, bool>)
            return (m_High | m_Low) != 0;
        else
            return static_cast<T>(m_Low);
    }
    /// Rounded to nearest, ties to even, as the conversion of `unsigned __int128` rounds.
    constexpr explicit operator double() const noexcept
    {
        if (m_High == 0)
            return static_cast<double>(m_Low);
        // The top 64 significant bits with a sticky bit for everything below: the sticky bit lies
        // far under the 53-bit rounding position, so one rounding of this value is the exact one.
        const int shift = 64 - std::countl_zero(m_High); // 1 … 64
        const uint64_t top = shift == 64 ? m_High : (m_High << (64 - shift)) | (m_Low >> shift);
        const uint64_t rest = shift == 64 ? m_Low : m_Low << (64 - shift);
        const double scale = shift == 64 ? 18446744073709551616.0 : static_cast<double>(1ULL << shift);
        return static_cast<double>(top | (rest != 0 ? 1 : 0)) * scale;
    }

    friend constexpr bool operator==(QELUInt128, QELUInt128) noexcept = default;
    friend constexpr std::strong_ordering operator<=>(QELUInt128, QELUInt128) noexcept = default;

    friend constexpr QELUInt128 operator+(QELUInt128 a, QELUInt128 b) noexcept
    {
        const uint64_t low = a.m_Low + b.m_Low;
        return FromParts(a.m_High + b.m_High + (low < a.m_Low ? 1 : 0), low);
    }
    friend constexpr QELUInt128 operator-(QELUInt128 a, QELUInt128 b) noexcept
    {
        return FromParts(a.m_High - b.m_High - (a.m_Low < b.m_Low ? 1 : 0), a.m_Low - b.m_Low);
    }
    friend constexpr QELUInt128 operator*(QELUInt128 a, QELUInt128 b) noexcept
    {
        const Fix64Portable::Product p = Fix64Portable::Multiply(a.m_Low, b.m_Low);
        return FromParts(p.high + a.m_High * b.m_Low + a.m_Low * b.m_High, p.low);
    }
    /// b ≠ 0.
    friend constexpr QELUInt128 operator/(QELUInt128 a, QELUInt128 b) noexcept
    {
        QELUInt128 remainder;
        return DivMod(a, b, remainder);
    }
    /// b ≠ 0.
    friend constexpr QELUInt128 operator%(QELUInt128 a, QELUInt128 b) noexcept
    {
        QELUInt128 remainder;
        (void)DivMod(a, b, remainder);
        return remainder;
    }
    friend constexpr QELUInt128 operator&(QELUInt128 a, QELUInt128 b) noexcept
    {
        return FromParts(a.m_High & b.m_High, a.m_Low & b.m_Low);
    }
    friend constexpr QELUInt128 operator|(QELUInt128 a, QELUInt128 b) noexcept
    {
        return FromParts(a.m_High | b.m_High, a.m_Low | b.m_Low);
    }
    friend constexpr QELUInt128 operator^(QELUInt128 a, QELUInt128 b) noexcept
    {
        return FromParts(a.m_High ^ b.m_High, a.m_Low ^ b.m_Low);
    }
    friend constexpr QELUInt128 operator~(QELUInt128 a) noexcept { return FromParts(~a.m_High, ~a.m_Low); }
    /// 0 ≤ s < 128.
    friend constexpr QELUInt128 operator<<(QELUInt128 a, int s) noexcept
    {
        if (s == 0)
            return a;
        if (s >= 64)
            return FromParts(a.m_Low << (s - 64), 0);
        return FromParts((a.m_High << s) | (a.m_Low >> (64 - s)), a.m_Low << s);
    }
    /// 0 ≤ s < 128.
    friend constexpr QELUInt128 operator>>(QELUInt128 a, int s) noexcept
    {
        if (s == 0)
            return a;
        if (s >= 64)
            return FromParts(0, a.m_High >> (s - 64));
        return FromParts(a.m_High >> s, (a.m_Low >> s) | (a.m_High << (64 - s)));
    }

    constexpr QELUInt128& operator+=(QELUInt128 b) noexcept { return *this = *this + b; }
    constexpr QELUInt128& operator-=(QELUInt128 b) noexcept { return *this = *this - b; }
    constexpr QELUInt128& operator*=(QELUInt128 b) noexcept { return *this = *this * b; }
    constexpr QELUInt128& operator/=(QELUInt128 b) noexcept { return *this = *this / b; }
    constexpr QELUInt128& operator%=(QELUInt128 b) noexcept { return *this = *this % b; }
    constexpr QELUInt128& operator<<=(int s) noexcept { return *this = *this << s; }
    constexpr QELUInt128& operator>>=(int s) noexcept { return *this = *this >> s; }
    constexpr QELUInt128& operator++() noexcept { return *this = *this + 1; }
    constexpr QELUInt128& operator--() noexcept { return *this = *this - 1; }

    /// a / b with the remainder, b ≠ 0.
    [[nodiscard]] static constexpr QELUInt128 DivMod(QELUInt128 a, QELUInt128 b, QELUInt128& remainder) noexcept
    {
        if (b.m_High == 0)
        {
            // Two 128/64 steps: the high word, then the remainder with the low word.
            const uint64_t d = b.m_Low;
            const uint64_t qHigh = a.m_High / d;
            uint64_t r = 0;
            const uint64_t qLow = Fix64Portable::Divide(a.m_High % d, a.m_Low, d, r);
            remainder = r;
            return FromParts(qHigh, qLow);
        }
        if (a < b)
        {
            remainder = a;
            return 0;
        }
        // b ≥ 2^64, so the quotient fits 64 bits. Estimate it from the top 64 bits of the
        // normalized divisor and half the dividend (so the estimate cannot overflow); the estimate
        // is exact or one too large, and q − 1 is exact or one too small.
        const int n = std::countl_zero(b.m_High);
        const uint64_t bTop = (b << n).m_High;
        const QELUInt128 halfA = a >> 1;
        const uint64_t q1 = Fix64Portable::Divide(halfA.m_High, halfA.m_Low, bTop);
        uint64_t q = ((QELUInt128(q1) << n) >> 63).m_Low;
        if (q != 0)
            --q;
        QELUInt128 r = a - b * q;
        if (r >= b)
        {
            ++q;
            r -= b;
        }
        remainder = r;
        return q;
    }

private:
    uint64_t m_High = 0;
    uint64_t m_Low = 0;
};

#if QEL_FIX64_INT128
using QELWideUInt = unsigned __int128;
#else
using QELWideUInt = QELUInt128;
#endif

/// floor(a·b / 2^64): the high word of the unsigned product.
[[nodiscard]] constexpr uint64_t MultiplyHigh(uint64_t a, uint64_t b) noexcept
{
#if QEL_FIX64_INT128
    return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
    return Fix64Portable::Multiply(a, b).high;
#endif
}

/// floor(a·b / 2^64): the high word of the signed product.
[[nodiscard]] constexpr int64_t MultiplyHighSigned(int64_t a, int64_t b) noexcept
{
#if QEL_FIX64_INT128
    return static_cast<int64_t>((static_cast<__int128>(a) * b) >> 64);
#else
    // The unsigned product less 2^64·b for negative a and 2^64·a for negative b.
    const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    return static_cast<int64_t>(Fix64Portable::Multiply(ua, ub).high - (a < 0 ? ub : 0) - (b < 0 ? ua : 0));
#endif
}

/// The full product a·b as a `QELWideUInt`.
[[nodiscard]] constexpr QELWideUInt WideMultiply(uint64_t a, uint64_t b) noexcept
{
#if QEL_FIX64_INT128
    return static_cast<QELWideUInt>(a) * b;
#else
    return QELUInt128::Multiply(a, b);
#endif
}

} // namespace QEL
