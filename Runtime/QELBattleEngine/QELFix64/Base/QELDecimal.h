#pragma once
/// A minimal 128-bit decimal: 96-bit coefficient, sign and a power-of-ten scale 0–28. It carries the
/// few decimal values of the fixed-point library (`QELFix64::Precision`, the decimal conversions);
/// it has no arithmetic of its own.

#include "Engine/Core/Exception.h"
#include "QELBattleEngine/QELFix64/Base/QELUInt128.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace QEL {

/// A value outside the range of the target type.
using OverflowException = Corvel::OverflowException;

class QELDecimal
{
public:
    static constexpr int MaxScale = 28;
    static constexpr QELWideUInt MaxCoefficient = (QELWideUInt(1) << 96) - 1;

    constexpr QELDecimal() = default;
    /// coefficient must be below 2^96 and scale in 0–28.
    constexpr QELDecimal(QELWideUInt coefficient, int scale, bool negative)
        : m_Coefficient(coefficient), m_Scale(scale), m_Negative(negative && coefficient != 0) {}

    /// Parses "[-]digits[.digits]"; fails with a format error on anything else or when the digits do
    /// not fit a 96-bit coefficient with at most 28 decimal places.
    static constexpr QELDecimal Parse(std::string_view text)
    {
        bool negative = false;
        std::size_t i = 0;
        if (i < text.size() && text[i] == '-')
        {
            negative = true;
            ++i;
        }
        QELWideUInt c = 0;
        int scale = 0;
        bool point = false;
        bool digits = false;
        for (; i < text.size(); ++i)
        {
            const char ch = text[i];
            if (ch == '.' && !point)
            {
                point = true;
                continue;
            }
            if (ch < '0' || ch > '9')
                throw Corvel::FormatException("Input string was not in a correct format.");
            c = c * 10 + static_cast<unsigned>(ch - '0');
            digits = true;
            if (point)
                ++scale;
            if (c > MaxCoefficient || scale > MaxScale)
                throw Corvel::FormatException("Input string was not in a correct format.");
        }
        if (!digits)
            throw Corvel::FormatException("Input string was not in a correct format.");
        return QELDecimal(c, scale, negative);
    }

    /// The exact value numerator / 10^scale (scale may exceed 28) as a decimal: digits are dropped
    /// until the coefficient fits 96 bits and the scale is at most 28, rounding once, half to even.
    static constexpr QELDecimal FromScaled(QELWideUInt numerator, int scale, bool negative)
    {
        int drop = scale > MaxScale ? scale - MaxScale : 0;
        for (;;)
        {
            QELWideUInt p = 1;
            for (int k = 0; k < drop; ++k)
                p *= 10;
            QELWideUInt q = numerator / p;
            const QELWideUInt r = numerator % p;
            const QELWideUInt half = p / 2;
            if (drop > 0 && (r > half || (r == half && (q & 1) != 0)))
                ++q;
            if (q <= MaxCoefficient)
                return QELDecimal(q, scale - drop, negative);
            ++drop;
        }
    }

    [[nodiscard]] constexpr QELWideUInt Coefficient() const noexcept { return m_Coefficient; }
    [[nodiscard]] constexpr int Scale() const noexcept { return m_Scale; }
    [[nodiscard]] constexpr bool IsNegative() const noexcept { return m_Negative; }

    /// Value equality (0.50 equals 0.5).
    friend constexpr bool operator==(const QELDecimal& a, const QELDecimal& b)
    {
        if (a.m_Negative != b.m_Negative)
            return false;
        QELWideUInt ca = a.m_Coefficient, cb = b.m_Coefficient;
        int sa = a.m_Scale, sb = b.m_Scale;
        while (sa < sb)
        {
            ca *= 10;
            ++sa;
        }
        while (sb < sa)
        {
            cb *= 10;
            ++sb;
        }
        return ca == cb;
    }

    /// Plain decimal notation with the stored scale ("0.0000000002328306436538696289").
    [[nodiscard]] std::string ToString() const;

private:
    QELWideUInt m_Coefficient = 0;
    int m_Scale = 0;
    bool m_Negative = false;
};

} // namespace QEL
