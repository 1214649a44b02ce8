/*
 * Turns fixed-point and decimal values into text, and raw fixed-point values into decimals. The
 * two kinds of text differ in precision: a QELDecimal prints its stored digits exactly, while a
 * QELFix64 is first converted to float, so large values lose their low digits. For exact output,
 * go through DecimalFromRaw and then QELDecimal::ToString.
 */
#include "QELBattleEngine/QELFix64/Base/QELFix64.h"
#include "QELBattleEngine/QELFix64/Base/QELFormat.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace QEL {

namespace {

std::string U128ToString(QELWideUInt v)
{
    // A 128-bit value has at most 39 digits, so the buffer suffices. Digits arrive lowest first
    // and are reversed below, and the do loop makes zero print as "0".
    char buf[48];
    int n = 0;
    do
    {
        buf[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    std::string s;
    s.reserve(n);
    while (n > 0)
        s.push_back(buf[--n]);
    return s;
}

// Exponent in the form "E+XX"/"E-XX" with at least two digits.
std::string ExponentForm(std::string text)
{
    // Text without an exponent passes through unchanged, while "1e+09" becomes "1E+09".
    const auto e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string exp = text.substr(e + 1);
    char sign = '+';
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-'))
    {
        sign = exp[0];
        exp.erase(0, 1);
    }
    while (exp.size() < 2)
        exp.insert(exp.begin(), '0');
    return mantissa + "E" + sign + exp;
}

} // namespace

std::string QELDecimal::ToString() const
{
    std::string digits = U128ToString(m_Coefficient);
    if (m_Scale > 0)
    {
        // Pads with zeros so that one digit remains before the point. Coefficient 5 with scale 3
        // becomes "0005" and then "0.005".
        if (static_cast<int>(digits.size()) <= m_Scale)
            digits.insert(0, static_cast<std::size_t>(m_Scale + 1 - static_cast<int>(digits.size())), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(m_Scale), 1, '.');
    }
    return m_Negative ? "-" + digits : digits;
}

QELDecimal QELFix64::DecimalFromRaw(int64_t raw) noexcept
{
    const bool negative = raw < 0;
    // Negating as unsigned keeps raw long minimum correct, since its magnitude 2^63 does not fit a
    // signed 64-bit integer.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    // Scaling the two halves separately keeps each product within 128 bits, which magnitude ×
    // 10^28 as a whole could exceed.
    const QELWideUInt integer = magnitude >> 32;
    const QELWideUInt fraction = magnitude & 0xFFFFFFFFULL;
    // Largest scale ≤ 28 whose coefficient round(magnitude·10^s / 2^32) fits 96 bits.
    for (int scale = QELDecimal::MaxScale; scale >= 0; --scale)
    {
        QELWideUInt p = 1;
        for (int k = 0; k < scale; ++k)
            p *= 10;
        const QELWideUInt scaledFraction = fraction * p; // < 2^32·10^28 < 2^126
        QELWideUInt q = integer * p + (scaledFraction >> 32);
        const uint64_t rem = static_cast<uint64_t>(scaledFraction & 0xFFFFFFFFULL);
        // Rounds half to even on the 32 bits shifted out. Raw 1 at scale 28 leaves
        // 2328306436538696289 and a remainder of 0.0625, so it rounds down.
        if (rem > 0x80000000ULL || (rem == 0x80000000ULL && (q & 1) != 0))
            ++q;
        // The next smaller scale starts again from the raw parts, so the result is rounded only
        // once. The number 10 fails at scale 28 with 10^29, fits at 27, and is then trimmed to
        // coefficient 10 with scale 0.
        if (q > QELDecimal::MaxCoefficient)
            continue;
        int s = scale;
        if (rem == 0)
        {
            // Exact: the smallest scale that keeps the value.
            while (s > 0 && q % 10 == 0)
            {
                q /= 10;
                --s;
            }
        }
        return QELDecimal(q, s, negative);
    }
    return QELDecimal(); // unreachable: the integer part has at most 10 digits
}

std::string QELFix64::ToString() const
{
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, AsFloat());
    return ExponentForm(std::string(buf, result.ptr));
}

std::string QELFix64::ToString(const std::string& format) const
{
    if (format.empty() || format == "G" || format == "g" || format == "R" || format == "r")
        return ToString();
    const char kind = format[0];
    // −1 stands for no precision given, and F then uses 2 digits and E uses 6.
    int digits = -1;
    if (format.size() > 1)
    {
        const auto r = std::from_chars(format.data() + 1, format.data() + format.size(), digits);
        // The number must fill the rest of the format, so "F2x" is rejected, as is "F-1". The
        // limit of 99 also keeps the exponent form well within buf.
        if (r.ec != std::errc() || r.ptr != format.data() + format.size() || digits < 0 || digits > 99)
            throw Corvel::FormatException("Format specifier was invalid.");
    }
    char buf[512];
    const double v = static_cast<double>(AsFloat());
    switch (kind)
    {
    case 'F':
    case 'f':
        return internal::FormatFixed(AsFloat(), digits < 0 ? 2 : digits);
    case 'E':
    case 'e':
    {
        std::snprintf(buf, sizeof buf, kind == 'E' ? "%.*E" : "%.*e", digits < 0 ? 6 : digits, v);
        // Three exponent digits, as the numeric "E" format writes them.
        std::string s = buf;
        const auto e = s.find_first_of("eE");
        // Skips the letter and the sign, which printf always writes, so only the digits are
        // padded: 1.5 with "E2" goes from "1.50E+00" to "1.50E+000".
        std::string exp = s.substr(e + 2);
        while (exp.size() < 3)
            exp.insert(exp.begin(), '0');
        return s.substr(0, e + 2) + exp;
    }
    case 'G':
    case 'g':
        // A precision after G is checked above but has no effect, so "G5" prints the same as "G".
        return ToString();
    default:
        throw Corvel::FormatException("Format specifier was invalid.");
    }
}

} // namespace QEL
