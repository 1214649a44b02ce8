/*
 * Builds text from composite formats such as "{0,8:F2}" and renders numbers, dates, time spans,
 * vectors and enum values in a fixed, culture-independent style. FormatArgs hands the whole job to
 * an installed helper or else to AppendFormat, which parses each placeholder and calls the
 * argument's writer to append straight to the output. Numeric writers fill a NumberBuffer with
 * decimal digits, round it once and then lay it out. Errors are thrown midway, so a string passed
 * in by the caller may already hold part of the result.
 */
#include "GameFramework/Utility/UtilityText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "Engine/Core/Exception.h"
#include "QELBattleEngine/QELFix64/Base/QELUInt128.h"
#include "GameFramework/DataStruct/GameFrameworkError.h"

namespace QEL::Utility {

namespace {

// ---------------------------------------------------------------------------------------------------
// Errors

[[noreturn]] void ThrowFormatError()
{
    throw ::Corvel::FormatException("Input string was not in a correct format.");
}

[[noreturn]] void ThrowIndexError()
{
    throw ::Corvel::FormatException(
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
}

[[noreturn]] void ThrowBadSpecifier()
{
    throw ::Corvel::FormatException("Format specifier was invalid.");
}

// Widths, indexes and precisions stop at a million: a format read from data cannot ask for gigabytes.
constexpr int kIndexLimit = 1'000'000;
constexpr int kWidthLimit = 1'000'000;
constexpr int kPrecisionLimit = 999'999;

constexpr bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Length in UTF-16 code units of UTF-8 text (the unit alignment widths count).
std::size_t Utf16Length(const char* text, std::size_t size) noexcept
{
    // Continuation bytes add nothing, and a lead byte of 0xF0 or more adds two because such a
    // character needs a surrogate pair. So a two-byte "é" counts as 1 and a four-byte emoji as 2.
    std::size_t units = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

void AppendUnsignedDecimal(std::string& out, std::uint64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void AppendPadded(std::string& out, std::uint64_t value, int minDigits)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const int len = static_cast<int>(r.ptr - buf);
    // A minDigits of zero or less adds no padding, so the -1 that ParseSpecifier gives for an
    // absent precision can be passed straight in. The value 7 with 3 digits becomes "007".
    if (minDigits > len)
        out.append(static_cast<std::size_t>(minDigits - len), '0');
    out.append(buf, r.ptr);
}

// ---------------------------------------------------------------------------------------------------
// Numbers: a decimal digit string with a decimal exponent, rounded and laid out by the standard
// and custom numeric formats.

constexpr int kDigitCapacity = 800; // an exact double has at most 767 significant digits

struct NumberBuffer
{
    char Digits[kDigitCapacity + 1];
    int Count = 0;  // significant digits held; no leading zeros
    int Scale = 0;  // value = 0.d1d2d3... x 10^Scale
    bool Negative = false;
    bool IsFloat = false;

    [[nodiscard]] char Digit(int i) const noexcept { return i < Count ? Digits[i] : '\0'; }
};

/// A standard format letter with its precision (-1 when absent), 'G' for an empty format, or '\0' for
/// a custom format.
char ParseSpecifier(std::string_view format, int& digits)
{
    // "F2" gives 'F' with 2 and "F" gives 'F' with -1. "0.00" and "F2x" give '\0', because
    // anything after the digits makes the whole text a custom format.
    digits = -1;
    if (format.empty())
        return 'G';
    const char c = format[0];
    if (IsAsciiLetter(c)) {
        std::size_t i = 1;
        long n = 0;
        while (i < format.size() && IsDigit(format[i])) {
            // Tested before the multiplication, so n stays under a billion and fits even a 32-bit
            // long.
            if (n >= 100'000'000)
                ThrowBadSpecifier();
            n = n * 10 + (format[i] - '0');
            ++i;
        }
        // A NUL character ends the format just as the end of the view does.
        if (i == format.size() || format[i] == '\0') {
            if (n > kPrecisionLimit)
                ThrowBadSpecifier();
            digits = i == 1 ? -1 : static_cast<int>(n);
            return c;
        }
    }
    return c == '\0' ? 'G' : '\0';
}

void SetIntegerDigits(NumberBuffer& n, std::uint64_t magnitude)
{
    n.Count = 0;
    n.Scale = 0;
    // Zero leaves Count at 0, which is how the layout code recognises it. For 1200 the digits are
    // "1200" with Scale 4; trailing zeros are kept here.
    if (magnitude != 0) {
        const auto r = std::to_chars(n.Digits, n.Digits + kDigitCapacity, magnitude);
        n.Count = static_cast<int>(r.ptr - n.Digits);
        n.Scale = n.Count;
    }
    n.Digits[n.Count] = '\0';
}

/// Every digit of the exact binary value of a finite, non-negative double.
void SetExactDigits(NumberBuffer& n, double a)
{
    n.Count = 0;
    n.Scale = 0;
    n.Digits[0] = '\0';
    if (a == 0.0)
        return;
    const auto bits = std::bit_cast<std::uint64_t>(a);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    // A biased exponent of 0 marks a subnormal, which has no implicit leading bit and the fixed
    // exponent -1074. Other values get bit 52 added, so that a equals mantissa x 2^exponent.
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    int fractionDigits = 0;
    if (exponent < 0) {
        // A value with k binary places has exactly k decimal places, so trailing zero bits are
        // taken off first. For 0.75 the exponent is -53 and the mantissa ends in 51 zero bits,
        // which leaves 2 places.
        const int zeros = std::countr_zero(mantissa);
        fractionDigits = -exponent > zeros ? -exponent - zeros : 0;
    }
    // Integer part <= 309 digits, fraction <= 1074 digits: exact, no rounding by to_chars.
    char buf[1500];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, fractionDigits);
    bool afterPoint = false;
    bool significant = false;
    for (const char* p = buf; p < r.ptr; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!significant) {
            // Leading zeros are not stored. Those after the point lower Scale instead, so 0.0625
            // yields "625" with Scale -1.
            if (*p == '0') {
                if (afterPoint)
                    --n.Scale;
                continue;
            }
            significant = true;
        }
        if (!afterPoint)
            ++n.Scale;
        // Digits beyond the capacity are dropped, but Scale above has already counted the integer
        // ones, so the size of the number stays right.
        if (n.Count < kDigitCapacity)
            n.Digits[n.Count++] = *p;
    }
    // Trailing zeros carry no information, because Scale holds the magnitude: 100 becomes "1" with
    // Scale 3.
    while (n.Count > 0 && n.Digits[n.Count - 1] == '0')
        --n.Count;
    n.Digits[n.Count] = '\0';
}

/// The shortest digits that read back as the same float or double.
template <class F>
void SetShortestDigits(NumberBuffer& n, F a)
{
    n.Count = 0;
    n.Scale = 0;
    n.Digits[0] = '\0';
    if (a == 0)
        return;
    char buf[64];
    // With no precision given, to_chars writes the fewest digits that read back to the same F. The
    // type therefore matters: a float widened to double first would give more digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (IsDigit(*p))
            n.Digits[n.Count++] = *p;
    int exponent = 0;
    if (p < r.ptr) {
        ++p;
        // from_chars does not accept a leading plus sign, so it is stepped over here.
        if (*p == '+')
            ++p;
        std::from_chars(p, r.ptr, exponent);
    }
    while (n.Count > 1 && n.Digits[n.Count - 1] == '0')
        --n.Count;
    n.Digits[n.Count] = '\0';
    // Scientific text has its point after the first digit, while the buffer has it before, hence
    // the extra one. 150 is written as "1.5e+02" and stored as "15" with Scale 3.
    n.Scale = exponent + 1;
}

/// Keeps `pos` digits, rounding half away from zero on the digits held (which are exact).
void RoundNumber(NumberBuffer& n, int pos)
{
    // `pos` may be negative or larger than Count. A negative one leaves i at 0 and gives zero; a
    // large one keeps every digit and adds none.
    int i = 0;
    while (i < pos && i < n.Count)
        ++i;
    if (i == pos && i < n.Count && n.Digits[i] >= '5') {
        // Nines before the cut carry over and fall away: "12996" cut to 4 digits becomes "13",
        // with Scale unchanged.
        while (i > 0 && n.Digits[i - 1] == '9')
            --i;
        if (i > 0) {
            ++n.Digits[i - 1];
        } else {
            // Each kept digit was a nine, or none was kept, so the number grows by one place:
            // "996" cut to 2 digits becomes "1" with Scale one higher. The same path turns 0.6
            // into 1 when pos is 0.
            ++n.Scale;
            n.Digits[0] = '1';
            i = 1;
        }
    } else {
        // Trailing zeros are stripped here too, so a rounded number does not end in '0'. The
        // layout code supplies them again when the format asks for them.
        while (i > 0 && n.Digits[i - 1] == '0')
            --i;
    }
    if (i == 0) {
        if (!n.IsFloat)
            n.Negative = false; // integers have no negative zero
        // A number rounded away to nothing gets the same form as a stored zero, whatever its Scale
        // was. A float keeps its sign, which is why -0.001 with "F2" prints "-0.00".
        n.Scale = 0;
    }
    n.Count = i;
    n.Digits[i] = '\0';
}

void FormatExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign)
{
    out.push_back(expChar);
    if (value < 0) {
        out.push_back('-');
    } else if (positiveSign) {
        out.push_back('+');
    }
    // Negated in 64 bits, so the lowest int does not overflow. The value 3 with a plus sign and 3
    // digits gives "E+003".
    AppendPadded(out, static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value), minDigits);
}

void FormatFixed(std::string& out, const NumberBuffer& n, int decimals, bool grouped)
{
    // Expects a number already rounded to `decimals` places; digits beyond them are cut, not
    // rounded.
    int digPos = n.Scale;
    int d = 0;
    if (digPos > 0) {
        for (int k = 0; k < digPos; ++k) {
            // Once the stored digits run out, zeros fill the rest of the integer part: "12" with
            // Scale 4 prints 1200.
            out.push_back(d < n.Count ? n.Digits[d++] : '0');
            const int left = digPos - 1 - k;
            // A comma follows when the integer digits still to come are a multiple of three, so
            // 1234567 gets one after the 1 and one after the 4.
            if (grouped && left > 0 && left % 3 == 0)
                out.push_back(',');
        }
    } else {
        out.push_back('0');
    }
    if (decimals > 0) {
        out.push_back('.');
        if (digPos < 0) {
            // A negative Scale stands for zeros right after the point, limited to the places asked
            // for. 0.0625 with 3 decimals is rounded to "63" with Scale -1, then written as "0.",
            // one zero and "63".
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        for (; decimals > 0; --decimals)
            out.push_back(d < n.Count ? n.Digits[d++] : '0');
    }
}

void FormatScientific(std::string& out, const NumberBuffer& n, int digits, char expChar)
{
    // `digits` includes the one before the point. 1234.5 with "E2" comes in with digits 3 and the
    // buffer "123", and is written as "1.23E+003".
    int d = 0;
    out.push_back(d < n.Count ? n.Digits[d++] : '0');
    if (digits != 1)
        out.push_back('.');
    while (--digits > 0)
        out.push_back(d < n.Count ? n.Digits[d++] : '0');
    // Zero has Scale 0, which would give an exponent of -1, so it is set to 0 by hand.
    FormatExponent(out, n.Count == 0 ? 0 : n.Scale - 1, expChar, 3, true);
}

void FormatGeneral(std::string& out, const NumberBuffer& n, int maxDigits, char expChar)
{
    int digPos = n.Scale;
    bool scientific = false;
    // Scientific form is used when the integer part needs more than maxDigits digits or more than
    // three zeros follow the point. 0.0001 has Scale -3 and is written in full; 0.00001 has Scale
    // -4 and becomes "1E-05".
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    int d = 0;
    if (digPos > 0) {
        do {
            out.push_back(d < n.Count ? n.Digits[d++] : '0');
        } while (--digPos > 0);
    } else {
        out.push_back('0');
    }
    // The point appears only if something follows it, so a whole number such as 1200 ends without
    // one.
    if (d < n.Count || digPos < 0) {
        out.push_back('.');
        for (; digPos < 0; ++digPos)
            out.push_back('0');
        while (d < n.Count)
            out.push_back(n.Digits[d++]);
    }
    if (scientific)
        FormatExponent(out, n.Scale - 1, expChar, 2, true);
}

/// The standard numeric formats (invariant culture) of an unrounded number.
void NumberToString(std::string& out, NumberBuffer& n, char format, int digits)
{
    // Each case first rounds and then writes the sign, since rounding an integer to zero clears
    // Negative. The order matters for the layout calls too, as they only cut.
    switch (format) {
    case 'C':
    case 'c':
        if (digits < 0)
            digits = 2;
        // The cut is counted from the first significant digit. 1234.567 has Scale 4, so two
        // decimals mean keeping 6 digits.
        RoundNumber(n, n.Scale + digits);
        // Negative currency is shown in parentheses instead of with a minus sign.
        if (n.Negative)
            out.push_back('(');
        out.append("\xC2\xA4"); // the invariant currency sign
        FormatFixed(out, n, digits, true);
        if (n.Negative)
            out.push_back(')');
        return;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        if (digits < 0)
            digits = 2;
        RoundNumber(n, n.Scale + digits);
        if (n.Negative)
            out.push_back('-');
        FormatFixed(out, n, digits, format == 'N' || format == 'n');
        return;
    case 'E':
    case 'e':
        if (digits < 0)
            digits = 6;
        // The precision of E counts the digits after the point, so one more is kept for the digit
        // before it.
        ++digits;
        RoundNumber(n, digits);
        if (n.Negative)
            out.push_back('-');
        FormatScientific(out, n, digits, format == 'E' ? 'E' : 'e');
        return;
    case 'G':
    case 'g':
        if (digits < 1)
            digits = n.Count;
        RoundNumber(n, digits);
        if (n.Negative)
            out.push_back('-');
        FormatGeneral(out, n, digits, format == 'G' ? 'E' : 'e');
        return;
    case 'P':
    case 'p':
        if (digits < 0)
            digits = 2;
        // Raising Scale by 2 multiplies by 100 and must come before rounding: 0.12345 becomes
        // 12.345 and then "12.35 %". For zero, RoundNumber sets Scale back to 0.
        n.Scale += 2;
        RoundNumber(n, n.Scale + digits);
        if (n.Negative)
            out.push_back('-');
        FormatFixed(out, n, digits, true);
        out.append(" %");
        return;
    default:
        // Letters without a numeric meaning, such as 'Q', end up here because ParseSpecifier
        // accepts any ASCII letter.
        ThrowBadSpecifier();
    }
}

// Reading past the end yields NUL, so callers can look one or two characters ahead without a
// bounds check.
char At(std::string_view s, std::size_t i) noexcept { return i < s.size() ? s[i] : '\0'; }

bool IsPerMille(std::string_view s, std::size_t i) noexcept
{
    return At(s, i) == '\xE2' && At(s, i + 1) == '\x80' && At(s, i + 2) == '\xB0';
}

/// Start of section 1 (negative) or 2 (zero) of a custom format, or 0 when it has none.
std::size_t FindSection(std::string_view format, int section)
{
    if (section == 0)
        return 0;
    // Counts semicolons that are not quoted or escaped. In "0.0;(0.0);none" section 1 starts at 4
    // and section 2 at 10.
    std::size_t src = 0;
    while (true) {
        if (src >= format.size())
            return 0;
        const char ch = format[src++];
        switch (ch) {
        case '\'':
        case '"':
            while (src < format.size() && format[src] != '\0' && format[src++] != ch) {
            }
            break;
        case '\\':
            if (src < format.size() && format[src] != '\0')
                ++src;
            break;
        case ';':
            if (--section != 0)
                break;
            // An empty section counts as absent, so "0;;zero" formats negative numbers with the
            // first section.
            if (src < format.size() && format[src] != '\0' && format[src] != ';')
                return src;
            return 0;
        case '\0':
            return 0;
        default:
            break;
        }
    }
}

/// Custom numeric formats: "0", "#", ".", ",", "%", per mille, "E0"/"e+0", quotes, "\" and ";" sections.
void NumberToStringFormat(std::string& out, NumberBuffer& n, std::string_view format)
{
    // Works in two passes over the chosen section. The first counts placeholders and finds the
    // point, the commas and the scaling; the number is then rounded to fit, and the second pass
    // writes it. Both passes must skip quotes, escapes and exponents alike, or the counts would
    // not match what is written.
    const std::size_t itemStart = out.size();
    int digitCount = 0;
    int decimalPos = -1;
    int firstDigit = 0x7FFFFFFF;
    int lastDigit = 0;
    bool scientific = false;
    int thousandPos = -1;
    int thousandCount = 0;
    bool thousandSeps = false;
    int scaleAdjust = 0;

    // The section depends on the number as it comes in: zero takes the third, negative the second,
    // anything else the first. If the wanted one is absent, the result is 0, the first.
    std::size_t section = FindSection(format, n.Count == 0 ? 2 : n.Negative ? 1 : 0);
    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandCount = 0;
        thousandSeps = false;
        scaleAdjust = 0;
        std::size_t src = section;
        char ch;
        while (src < format.size() && (ch = format[src++]) != '\0' && ch != ';') {
            switch (ch) {
            case '#':
                ++digitCount;
                break;
            case '0':
                // firstDigit is the index of the first '0' and lastDigit lies one past the last.
                // For "#,##0.00" they are 3 and 6, with decimalPos 4 and digitCount 6.
                if (firstDigit == 0x7FFFFFFF)
                    firstDigit = digitCount;
                ++digitCount;
                lastDigit = digitCount;
                break;
            case '.':
                if (decimalPos < 0)
                    decimalPos = digitCount;
                break;
            case ',':
                // Commas before the first placeholder or after the point have no effect.
                if (digitCount > 0 && decimalPos < 0) {
                    if (thousandPos >= 0) {
                        // Commas at the same spot are counted together, because a run directly
                        // before the point scales the number. A comma at a later spot proves that
                        // the earlier one stood between digits and so asks for grouping.
                        if (thousandPos == digitCount) {
                            ++thousandCount;
                            break;
                        }
                        thousandSeps = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                scaleAdjust += 2;
                break;
            case '\xE2':
                // The per mille sign takes three bytes in UTF-8: the first is already consumed, so
                // two more are skipped. It multiplies by 1000, a shift of 3.
                if (IsPerMille(format, src - 1)) {
                    scaleAdjust += 3;
                    src += 2;
                }
                break;
            case '\'':
            case '"':
                while (src < format.size() && format[src] != '\0' && format[src++] != ch) {
                }
                break;
            case '\\':
                if (src < format.size() && format[src] != '\0')
                    ++src;
                break;
            case 'E':
            case 'e':
                // An E starts an exponent only when a '0' follows, directly or after a sign.
                // Otherwise it is plain text.
                if (At(format, src) == '0' ||
                    ((At(format, src) == '+' || At(format, src) == '-') && At(format, src + 1) == '0')) {
                    // The first increment steps over the sign or the first zero, and the loop then
                    // takes the remaining zeros.
                    while (++src < format.size() && format[src] == '0') {
                    }
                    scientific = true;
                }
                break;
            default:
                break;
            }
            // Checked on every character, so a long run of percent signs cannot push Scale out of
            // the int range or ask for endless zeros.
            if (scaleAdjust > 100'000)
                ThrowBadSpecifier();
        }
        if (decimalPos < 0)
            decimalPos = digitCount;
        if (thousandPos >= 0) {
            // Each comma right before the point, or at the end of the digits, divides by 1000.
            // "0,," takes 6 off Scale, so 1234567 prints as "1".
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3;
            else
                thousandSeps = true;
        }
        if (n.Count != 0) {
            n.Scale += scaleAdjust;
            // Scientific form keeps one digit per placeholder. Otherwise it is the integer digits
            // plus the placeholders after the point: 1234.567 with "0.00" keeps 4 + 3 - 1 = 6.
            const int pos = scientific ? digitCount : n.Scale + digitCount - decimalPos;
            RoundNumber(n, pos);
            if (n.Count == 0) {
                // Rounding may have turned the number into zero, and then the third section
                // applies: 0.04 with "0.0;-0.0;nil" prints "nil". The new section is measured from
                // the start; Count is 0 by then, so the loop ends after that pass.
                const std::size_t zeroSection = FindSection(format, 2);
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!n.IsFloat)
                n.Negative = false;
            n.Scale = 0;
        }
        break;
    }

    // Both marks are now counted from the point, positive to the left. For "#,##0.00" they become
    // 1 and -2: zeros are forced from the units place down to the second decimal.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos;
    int adjust;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        digPos = n.Scale > decimalPos ? n.Scale : decimalPos;
        // Above zero, the number has more integer digits than the format has places; below zero,
        // the format has places to spare. 12345 with "0" gives 4, and 5 with "000" gives -2.
        adjust = n.Scale - decimalPos;
    }

    // Positions (counted from the decimal point) after which a group separator goes.
    std::vector<int> separators;
    if (thousandSeps) {
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        // Forced zeros take part in grouping, so the wider of the two counts decides. Seven digits
        // give separators at 3 and 6.
        const int numDigits = firstDigit > totalDigits ? firstDigit : totalDigits;
        for (int groupTotal = 3; numDigits > groupTotal; groupTotal += 3)
            separators.push_back(groupTotal);
    }
    int separatorIndex = static_cast<int>(separators.size()) - 1;
    auto maybeSeparator = [&] {
        // Runs before digPos is lowered, right after a digit is written. The largest position
        // comes first, so 1234567 gets its commas after the digits at places 7 and 4.
        if (thousandSeps && digPos > 1 && separatorIndex >= 0 && digPos == separators[separatorIndex] + 1) {
            out.push_back(',');
            --separatorIndex;
        }
    };

    // A section written for negative numbers carries its own sign, so a minus is added only in the
    // first. When Scale is 0 the decision waits until the end, where it is known whether anything
    // was written.
    if (n.Negative && section == 0 && n.Scale != 0)
        out.push_back('-');
    bool decimalWritten = false;
    int d = 0;
    std::size_t src = section;
    char ch;
    while (src < format.size() && (ch = format[src++]) != '\0' && ch != ';') {
        // Surplus integer digits go out ahead of the first placeholder or point, so a short format
        // does not lose them: "0" still prints all of 12345.
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            while (adjust > 0) {
                out.push_back(d < n.Count ? n.Digits[d++] : '0');
                maybeSeparator();
                --digPos;
                --adjust;
            }
        }
        switch (ch) {
        case '#':
        case '0': {
            char c;
            if (adjust < 0) {
                ++adjust;
                // This place lies left of the number's first digit. It prints a zero only from the
                // first '0' of the format onwards; a '#' before that prints nothing.
                c = digPos <= firstDigit ? '0' : '\0';
            } else {
                // After the stored digits end, zeros continue down to the last '0' of the format.
                // With "0.0#", 1.5 prints as "1.5" because the final '#' stays empty.
                c = d < n.Count ? n.Digits[d++] : digPos > lastDigit ? '0' : '\0';
            }
            if (c != '\0') {
                out.push_back(c);
                maybeSeparator();
            }
            --digPos;
            break;
        }
        case '.':
            if (digPos != 0 || decimalWritten)
                break;
            // The point needs either a forced decimal or a digit left to show, so 3 with "0.##"
            // prints "3" and not "3.".
            if (lastDigit < 0 || (decimalPos < digitCount && d < n.Count)) {
                out.push_back('.');
                decimalWritten = true;
            }
            break;
        case '%':
            out.push_back('%');
            break;
        case ',':
            break;
        case '\'':
        case '"':
            while (src < format.size() && format[src] != '\0' && format[src] != ch)
                out.push_back(format[src++]);
            if (src < format.size() && format[src] != '\0')
                ++src;
            break;
        case '\\':
            if (src < format.size() && format[src] != '\0')
                out.push_back(format[src++]);
            break;
        case 'E':
        case 'e': {
            bool positiveSign = false;
            int expDigits = 0;
            if (scientific) {
                if (At(format, src) == '0') {
                    ++expDigits;
                } else if (At(format, src) == '+' && At(format, src + 1) == '0') {
                    positiveSign = true;
                } else if (At(format, src) == '-' && At(format, src + 1) == '0') {
                } else {
                    out.push_back(ch);
                    break;
                }
                while (++src < format.size() && format[src] == '0')
                    ++expDigits;
                // The exponent is padded to at most 10 digits, however many zeros the format
                // holds.
                expDigits = std::min(expDigits, 10);
                // decimalPos digits stand before the point. 1234 with "0.0E+00" has Scale 4 and
                // decimalPos 1, so the exponent is 3 and the text "1.2E+03".
                FormatExponent(out, n.Count == 0 ? 0 : n.Scale - decimalPos, ch, expDigits, positiveSign);
                // Only the first exponent shows a value; a later one is copied as text by the
                // branch below.
                scientific = false;
            } else {
                out.push_back(ch);
                if (At(format, src) == '+' || At(format, src) == '-')
                    out.push_back(format[src++]);
                while (At(format, src) == '0')
                    out.push_back(format[src++]);
            }
            break;
        }
        default:
            if (ch == '\xE2' && IsPerMille(format, src - 1)) {
                out.append("\xE2\x80\xB0");
                src += 2;
            } else {
                out.push_back(ch);
            }
            break;
        }
    }
    // Covers numbers such as -0.5, whose Scale is 0. The minus goes in front of the text written
    // here, and if nothing was written no lone minus appears.
    if (n.Negative && section == 0 && n.Scale == 0 && out.size() > itemStart)
        out.insert(itemStart, 1, '-');
}

void AppendHex(std::string& out, std::uint64_t value, int minDigits, bool upper)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
    const int len = static_cast<int>(r.ptr - buf);
    if (minDigits > len)
        out.append(static_cast<std::size_t>(minDigits - len), '0');
    // to_chars writes hex letters in lower case, so only the upper-case form needs a change.
    if (upper)
        for (char* p = buf; p < r.ptr; ++p)
            if (*p >= 'a')
                *p = static_cast<char>(*p - 'a' + 'A');
    out.append(buf, r.ptr);
}

std::uint64_t WidthMask(int byteWidth) noexcept
{
    // Shifting a 64-bit value by 64 is undefined, so 8 bytes get their own case. One byte gives
    // 0xFF, so a sign-extended -1 of that width prints "FF" in hex rather than sixteen letters.
    return byteWidth >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (byteWidth * 8)) - 1;
}

void AppendInteger(std::string& out, bool negative, std::uint64_t magnitude, std::uint64_t raw, int byteWidth,
                   std::string_view format)
{
    // Takes the value in two forms: sign and magnitude for the decimal formats, and the raw bits
    // for hex, which shows two's complement and no minus. An empty format goes the short way,
    // without a NumberBuffer.
    if (format.empty()) {
        if (negative)
            out.push_back('-');
        AppendUnsignedDecimal(out, magnitude);
        return;
    }
    int digits;
    const char fmt = ParseSpecifier(format, digits);
    switch (fmt) {
    case 'G':
    case 'g':
        // "G" and "G0" print the full number. With a precision, as in "G3", the number goes on to
        // the buffer, where 1234 becomes "1.23E+03".
        if (digits < 1) {
            if (negative)
                out.push_back('-');
            AppendUnsignedDecimal(out, magnitude);
            return;
        }
        break;
    case 'D':
    case 'd':
        if (negative)
            out.push_back('-');
        AppendPadded(out, magnitude, digits);
        return;
    case 'X':
    case 'x':
        AppendHex(out, raw & WidthMask(byteWidth), digits, fmt == 'X');
        return;
    case 'R':
    case 'r':
        // R is refused for integers, although floating-point values accept it.
        ThrowBadSpecifier();
    default:
        break;
    }
    NumberBuffer n;
    n.Negative = negative;
    SetIntegerDigits(n, magnitude);
    if (fmt == '\0')
        NumberToStringFormat(out, n, format);
    else
        NumberToString(out, n, fmt, digits);
}

template <class F>
void AppendFloating(std::string& out, F value, std::string_view format)
{
    constexpr bool single = std::is_same_v<F, float>;
    // NaN and the infinities ignore the format, even an invalid one, because it has not been
    // parsed yet.
    if (!std::isfinite(value)) {
        if (std::isnan(value))
            out.append("NaN");
        else
            out.append(value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    int digits;
    char fmt = ParseSpecifier(format, digits);
    NumberBuffer n;
    n.IsFloat = true;
    // signbit also sees the sign of negative zero, which a comparison with 0 would lose.
    n.Negative = std::signbit(value);
    const F magnitude = std::fabs(value);
    switch (fmt) {
    case '\0':
        // Custom formats start from 15 (double) or 7 (float) significant digits.
        SetExactDigits(n, static_cast<double>(magnitude));
        // Cuts the binary tail before the custom format is applied. The float 0.1 is slightly more
        // than 0.1 when written exactly; at 7 digits it is "1" again.
        RoundNumber(n, single ? 7 : 15);
        NumberToStringFormat(out, n, format);
        return;
    case 'R':
    case 'r':
        fmt = fmt == 'R' ? 'G' : 'g';
        digits = -1;
        [[fallthrough]];
    case 'G':
    case 'g':
        // Without a precision, the shortest text that reads back to the same value is written, so
        // R and plain G give the same digits.
        if (digits <= 0) {
            SetShortestDigits(n, magnitude);
            // The type's usual digit count is the lower bound, so larger whole numbers stay
            // readable. As a float, 1234567 has Scale 7 and is written in full; 10000000 has Scale
            // 8 and becomes "1E+07".
            const int maxDigits = std::max(n.Count, single ? 7 : 15);
            if (n.Negative)
                out.push_back('-');
            FormatGeneral(out, n, maxDigits, fmt == 'G' ? 'E' : 'e');
            return;
        }
        break;
    case 'C':
    case 'c':
    case 'E':
    case 'e':
    case 'F':
    case 'f':
    case 'N':
    case 'n':
    case 'P':
    case 'p':
        break;
    default:
        ThrowBadSpecifier();
    }
    // Fixed precision rounds the exact binary value. The double nearest 2.675 lies just below it,
    // so "F2" gives "2.67".
    SetExactDigits(n, static_cast<double>(magnitude));
    NumberToString(out, n, fmt, digits);
}

// ---------------------------------------------------------------------------------------------------
// Dates and time spans

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr std::int64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr std::int64_t kTicksPerDay = kTicksPerHour * 24;

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

struct CivilTime
{
    std::int64_t Year;
    int Month;
    int Day;
    // 0 is Sunday, the index into kDayNames. Month counts from 1, so name lookups subtract one.
    int DayOfWeek;
    int Hour;
    int Minute;
    int Second;
    std::int64_t Fraction; // ticks into the second
};

// Turns a day count from 1970-01-01 and the ticks of that day into calendar fields of the
// Gregorian calendar, also for years before 1. Both inputs are clamped first, so the arithmetic
// cannot overflow and the name tables are not read out of range.
CivilTime ToCivil(std::int64_t days, std::int64_t tickOfDay)
{
    days = std::clamp<std::int64_t>(days, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    tickOfDay = std::clamp<std::int64_t>(tickOfDay, 0, kTicksPerDay - 1);
    // Years are counted from 1 March here, which puts the leap day last. Day 0 gives z 719468, era
    // 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1 January 1970.
    const std::int64_t z = days + 719468;
    // Integer division rounds toward zero, so negative day counts are shifted first to round down.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilTime t{};
    t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year and so belong to the next calendar year.
    t.Year = yoe + era * 400 + (t.Month <= 2 ? 1 : 0);
    // The remainder lies between -6 and 6, and adding 11 makes it positive before the second
    // modulo. Day 0 gives 4, a Thursday.
    t.DayOfWeek = static_cast<int>(((days % 7) + 11) % 7);
    t.Hour = static_cast<int>(tickOfDay / kTicksPerHour);
    t.Minute = static_cast<int>(tickOfDay / kTicksPerMinute % 60);
    t.Second = static_cast<int>(tickOfDay / kTicksPerSecond % 60);
    t.Fraction = tickOfDay % kTicksPerSecond;
    return t;
}

std::size_t RepeatCount(std::string_view format, std::size_t pos) noexcept
{
    // Repeated letters form one token, so "yyyy" at its first y gives 4. `pos` must lie inside the
    // format.
    std::size_t n = 1;
    while (pos + n < format.size() && format[pos + n] == format[pos])
        ++n;
    return n;
}

constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

/// A quoted literal starting at `pos` (the quote); returns the position after the closing quote.
std::size_t AppendQuoted(std::string& out, std::string_view format, std::size_t pos)
{
    const char quote = format[pos++];
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c == quote)
            return pos;
        // A backslash inside the quotes takes the next character as it is, which lets a literal
        // contain its own quote. A literal left open is a format error.
        if (c == '\\') {
            if (pos >= format.size())
                ThrowFormatError();
            out.push_back(format[pos++]);
        } else {
            out.push_back(c);
        }
    }
    ThrowFormatError();
}

void AppendUtcOffset(std::string& out, std::int64_t offsetSeconds, std::size_t tokenLen)
{
    out.push_back(offsetSeconds < 0 ? '-' : '+');
    const std::int64_t a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    const auto hours = static_cast<std::uint64_t>(a / 3600);
    const auto minutes = static_cast<std::uint64_t>(a / 60 % 60);
    // One z gives hours without padding, two pad them to two digits, and three or more add the
    // minutes. An offset of 19800 seconds prints as "+5", "+05" or "+05:30".
    if (tokenLen <= 1) {
        AppendUnsignedDecimal(out, hours);
    } else {
        AppendPadded(out, hours, 2);
        if (tokenLen >= 3) {
            out.push_back(':');
            AppendPadded(out, minutes, 2);
        }
    }
}

std::int64_t LocalOffsetSeconds(std::int64_t days, std::int64_t tickOfDay)
{
    // The offset in force at that local wall-clock reading (first guess: as if it were UTC).
    days = std::clamp<std::int64_t>(days, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
    const std::time_t t = static_cast<std::time_t>(days * 86400 + tickOfDay / kTicksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    // The first lookup reads the wall clock as if it were UTC. Taking its offset away gives a
    // near-correct UTC time, and the offset there is the answer. The two differ only close to a
    // clock change.
    const std::time_t shifted = t - local.tm_gmtoff;
    if (localtime_r(&shifted, &local))
        return local.tm_gmtoff;
    return 0;
}

void FormatDateCustom(std::string& out, std::string_view format, std::int64_t days, std::int64_t tickOfDay,
                      TextInternal::DateTimeKind kind)
{
    // The fields are worked out once, and then each pass of the loop handles one token: a run of
    // equal letters, a quoted literal, an escape or a single character. Letters without a meaning
    // are copied.
    const CivilTime t = ToCivil(days, tickOfDay);
    const std::size_t itemStart = out.size();
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        std::size_t tokenLen = 1;
        switch (ch) {
        case 'g':
            tokenLen = RepeatCount(format, i);
            out.append("A.D.");
            break;
        case 'h': {
            tokenLen = RepeatCount(format, i);
            // Midnight and noon both show as 12, and 13 shows as 1.
            const int hour12 = t.Hour % 12 == 0 ? 12 : t.Hour % 12;
            AppendPadded(out, static_cast<std::uint64_t>(hour12), tokenLen >= 2 ? 2 : 1);
            break;
        }
        case 'H':
            tokenLen = RepeatCount(format, i);
            AppendPadded(out, static_cast<std::uint64_t>(t.Hour), tokenLen >= 2 ? 2 : 1);
            break;
        case 'm':
            tokenLen = RepeatCount(format, i);
            AppendPadded(out, static_cast<std::uint64_t>(t.Minute), tokenLen >= 2 ? 2 : 1);
            break;
        case 's':
            tokenLen = RepeatCount(format, i);
            AppendPadded(out, static_cast<std::uint64_t>(t.Second), tokenLen >= 2 ? 2 : 1);
            break;
        case 'f':
        case 'F': {
            tokenLen = RepeatCount(format, i);
            if (tokenLen > 7)
                ThrowFormatError();
            // Cuts, never rounds: 1234567 ticks with "fff" is divided by 10^4 and gives 123.
            std::int64_t fraction = t.Fraction / kPow10[7 - tokenLen];
            if (ch == 'f') {
                AppendPadded(out, static_cast<std::uint64_t>(fraction), static_cast<int>(tokenLen));
            } else {
                int effective = static_cast<int>(tokenLen);
                // F drops trailing zeros and lowers the width with them, so leading zeros survive.
                // 1200000 ticks with "FFF" start as 120 and print "12".
                while (effective > 0 && fraction % 10 == 0) {
                    fraction /= 10;
                    --effective;
                }
                if (effective > 0)
                    AppendPadded(out, static_cast<std::uint64_t>(fraction), effective);
                else if (out.size() > itemStart && out.back() == '.')
                    out.pop_back();
            }
            break;
        }
        case 't':
            tokenLen = RepeatCount(format, i);
            out.append(t.Hour < 12 ? (tokenLen == 1 ? "A" : "AM") : (tokenLen == 1 ? "P" : "PM"));
            break;
        case 'd':
            tokenLen = RepeatCount(format, i);
            if (tokenLen <= 2)
                AppendPadded(out, static_cast<std::uint64_t>(t.Day), static_cast<int>(tokenLen));
            else if (tokenLen == 3)
                out.append(kDayNames[t.DayOfWeek], 3);
            else
                out.append(kDayNames[t.DayOfWeek]);
            break;
        case 'M':
            tokenLen = RepeatCount(format, i);
            if (tokenLen <= 2)
                AppendPadded(out, static_cast<std::uint64_t>(t.Month), static_cast<int>(tokenLen));
            else if (tokenLen == 3)
                out.append(kMonthNames[t.Month - 1], 3);
            else
                out.append(kMonthNames[t.Month - 1]);
            break;
        case 'y': {
            tokenLen = RepeatCount(format, i);
            if (t.Year < 0)
                out.push_back('-');
            const std::uint64_t year = static_cast<std::uint64_t>(t.Year < 0 ? -t.Year : t.Year);
            // One or two letters show only the last two digits of the year: 2005 gives "5" with y
            // and "05" with yy.
            if (tokenLen <= 2)
                AppendPadded(out, year % 100, static_cast<int>(tokenLen));
            else
                AppendPadded(out, year, static_cast<int>(std::min<std::size_t>(tokenLen, 64)));
            break;
        }
        case 'z':
            tokenLen = RepeatCount(format, i);
            // Only the Utc kind is given offset zero; any other kind takes the offset of the local
            // zone.
            AppendUtcOffset(out, kind == TextInternal::DateTimeKind::Utc ? 0 : LocalOffsetSeconds(days, tickOfDay),
                            tokenLen);
            break;
        case 'K':
            if (kind == TextInternal::DateTimeKind::Utc)
                out.push_back('Z');
            else
                AppendUtcOffset(out, LocalOffsetSeconds(days, tickOfDay), 3);
            break;
        case ':':
        case '/':
            out.push_back(ch);
            break;
        case '\'':
        case '"':
            // AppendQuoted returns a position, while the loop needs a length.
            tokenLen = AppendQuoted(out, format, i) - i;
            break;
        case '%':
            // "%c" is the one-letter custom format c.
            if (i + 1 < format.size() && format[i + 1] != '%') {
                // Passing one character straight to this function skips the standard formats, so
                // "%d" is the day number and not the short date. "%%" is refused, so the nesting
                // stays one level deep.
                FormatDateCustom(out, format.substr(i + 1, 1), days, tickOfDay, kind);
                tokenLen = 2;
            } else {
                ThrowFormatError();
            }
            break;
        case '\\':
            if (i + 1 >= format.size())
                ThrowFormatError();
            out.push_back(format[i + 1]);
            tokenLen = 2;
            break;
        default:
            out.push_back(ch);
            break;
        }
        i += tokenLen;
    }
}

std::string_view ExpandStandardDateFormat(char c)
{
    // The 'GMT' and 'Z' of r and u are quoted literals: the clock fields go out as given, with no
    // conversion.
    switch (c) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M': return "MMMM dd";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss.fffffffK";
    case 'r':
    case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    default: ThrowFormatError();
    }
}

void FormatTimeSpanCustom(std::string& out, std::string_view format, std::uint64_t magnitude)
{
    // Works on the magnitude only, so the sign of the time span does not show in a custom format:
    // minus 90 minutes with "hh" gives "01".
    const std::uint64_t day = magnitude / kTicksPerDay;
    const std::uint64_t time = magnitude % kTicksPerDay;
    const std::uint64_t hours = time / kTicksPerHour;
    const std::uint64_t minutes = time / kTicksPerMinute % 60;
    const std::uint64_t seconds = time / kTicksPerSecond % 60;
    const std::uint64_t fraction = time % kTicksPerSecond;
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i];
        std::size_t tokenLen = 1;
        switch (ch) {
        case 'h':
        case 'm':
        case 's':
            tokenLen = RepeatCount(format, i);
            if (tokenLen > 2)
                ThrowFormatError();
            AppendPadded(out, ch == 'h' ? hours : ch == 'm' ? minutes : seconds, static_cast<int>(tokenLen));
            break;
        case 'f':
        case 'F': {
            tokenLen = RepeatCount(format, i);
            if (tokenLen > 7)
                ThrowFormatError();
            std::uint64_t value = fraction / static_cast<std::uint64_t>(kPow10[7 - tokenLen]);
            if (ch == 'f') {
                AppendPadded(out, value, static_cast<int>(tokenLen));
            } else {
                int effective = static_cast<int>(tokenLen);
                while (effective > 0 && value % 10 == 0) {
                    value /= 10;
                    --effective;
                }
                // An all-zero fraction prints nothing for F. A point before it stays, because here
                // it can only come from a quoted or escaped literal.
                if (effective > 0)
                    AppendPadded(out, value, effective);
            }
            break;
        }
        case 'd':
            tokenLen = RepeatCount(format, i);
            if (tokenLen > 8)
                ThrowFormatError();
            AppendPadded(out, day, static_cast<int>(tokenLen));
            break;
        case '\'':
        case '"':
            tokenLen = AppendQuoted(out, format, i) - i;
            break;
        case '%':
            if (i + 1 < format.size() && format[i + 1] != '%') {
                FormatTimeSpanCustom(out, format.substr(i + 1, 1), magnitude);
                tokenLen = 2;
            } else {
                ThrowFormatError();
            }
            break;
        case '\\':
            if (i + 1 >= format.size())
                ThrowFormatError();
            out.push_back(format[i + 1]);
            tokenLen = 2;
            break;
        default:
            // Unlike in date formats, plain characters are errors, even ':' and '.'. They must be
            // quoted or escaped, as in "hh\:mm".
            ThrowFormatError();
        }
        i += tokenLen;
    }
}

// ---------------------------------------------------------------------------------------------------
// The installed helper

std::atomic<Text::ITextHelper*> s_TextHelper{nullptr};

// Owns the installed helper. Formatting reads only the raw pointer in s_TextHelper and takes no
// lock, so replaced helpers stay in Retired in case another thread is still inside one. The mutex
// guards Current and Retired.
struct HelperSlot
{
    std::mutex Mutex;
    std::shared_ptr<Text::ITextHelper> Current;
    std::vector<std::shared_ptr<Text::ITextHelper>> Retired;
};

HelperSlot& GetHelperSlot()
{
    // Built on the first call, with thread-safe initialisation guaranteed by the language, so it
    // does not depend on the order of other static objects.
    static HelperSlot slot;
    return slot;
}

} // namespace

// -------------------------------------------------------------------------------------------------------
// Argument writers

namespace TextInternal {

void AppendSigned(std::string& out, std::int64_t value, int byteWidth, std::string_view format)
{
    const bool negative = value < 0;
    const auto raw = static_cast<std::uint64_t>(value);
    // Unsigned subtraction gives the magnitude of INT64_MIN too, 2^63, where negating the signed
    // value would overflow.
    AppendInteger(out, negative, negative ? 0 - raw : raw, raw, byteWidth, format);
}

void AppendUnsigned(std::string& out, std::uint64_t value, int byteWidth, std::string_view format)
{
    AppendInteger(out, false, value, value, byteWidth, format);
}

void AppendSingle(std::string& out, float value, std::string_view format) { AppendFloating(out, value, format); }

void AppendDouble(std::string& out, double value, std::string_view format) { AppendFloating(out, value, format); }

void AppendBool(std::string& out, bool value) { out.append(value ? "True" : "False"); }

void AppendCodePoint(std::string& out, char32_t c)
{
    // Surrogate halves and values above 0x10FFFF have no valid UTF-8 form, so U+FFFD replaces
    // them. After this check one of the four lengths below fits; U+20AC, for example, gives the
    // bytes E2 82 AC.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendDateTime(std::string& out, std::int64_t days, std::int64_t tickOfDay, DateTimeKind kind,
                    std::string_view format)
{
    if (format.empty())
        format = "G";
    // A single character is a standard format here, never a custom one, so an unknown letter
    // throws. To use a single custom letter, the caller writes "%d".
    if (format.size() == 1)
        format = ExpandStandardDateFormat(format[0]);
    FormatDateCustom(out, format, days, tickOfDay, kind);
}

void AppendTimeSpan(std::string& out, std::int64_t ticks, std::string_view format)
{
    const bool negative = ticks < 0;
    // Negated as unsigned, so the lowest tick count has a magnitude as well.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
    const char standard = format.empty() ? 'c' : format.size() == 1 ? format[0] : '\0';
    if (format.size() <= 1) {
        const std::uint64_t day = magnitude / kTicksPerDay;
        const std::uint64_t time = magnitude % kTicksPerDay;
        const std::uint64_t fraction = time % kTicksPerSecond;
        switch (standard) {
        case 'c':
        case 't':
        case 'T':
            if (negative)
                out.push_back('-');
            // Days and fraction appear only when they are not zero, and the fraction then has all
            // 7 digits. One day and two hours gives "1.02:00:00", and half a second
            // "00:00:00.5000000".
            if (day != 0) {
                AppendUnsignedDecimal(out, day);
                out.push_back('.');
            }
            AppendPadded(out, time / kTicksPerHour, 2);
            out.push_back(':');
            AppendPadded(out, time / kTicksPerMinute % 60, 2);
            out.push_back(':');
            AppendPadded(out, time / kTicksPerSecond % 60, 2);
            if (fraction != 0) {
                out.push_back('.');
                AppendPadded(out, fraction, 7);
            }
            return;
        case 'g':
        case 'G':
            if (negative)
                out.push_back('-');
            // G prints all fields at full width, while g leaves out zero days, the padding of
            // hours and the trailing zeros of the fraction.
            if (standard == 'G' || day != 0) {
                AppendUnsignedDecimal(out, day);
                out.push_back(':');
            }
            if (standard == 'G')
                AppendPadded(out, time / kTicksPerHour, 2);
            else
                AppendUnsignedDecimal(out, time / kTicksPerHour);
            out.push_back(':');
            AppendPadded(out, time / kTicksPerMinute % 60, 2);
            out.push_back(':');
            AppendPadded(out, time / kTicksPerSecond % 60, 2);
            if (standard == 'G') {
                out.push_back('.');
                AppendPadded(out, fraction, 7);
            } else if (fraction != 0) {
                std::uint64_t value = fraction;
                int digits = 7;
                // Ends because the fraction is not zero. `digits` falls with each zero removed and
                // so keeps the leading ones: 500000 ticks become 5 with 2 digits, ".05".
                while (value % 10 == 0) {
                    value /= 10;
                    --digits;
                }
                out.push_back('.');
                AppendPadded(out, value, digits);
            }
            return;
        default:
            ThrowFormatError();
        }
    }
    FormatTimeSpanCustom(out, format, magnitude);
}

void AppendVector(std::string& out, const float* components, int count, std::string_view format)
{
    // Components get two decimals by default, so 1 and 2.5 print as "(1.00, 2.50)". A given format
    // is applied to each component.
    if (format.empty())
        format = "F2";
    out.push_back('(');
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            out.append(", ");
        AppendFloating(out, components[i], format);
    }
    out.push_back(')');
}

char CheckEnumFormat(std::string_view format)
{
    // Accepts either letter case and returns the upper-case letter, so callers compare against G,
    // D, X and F only.
    if (format.empty())
        return 'G';
    if (format.size() == 1) {
        switch (format[0]) {
        case 'G':
        case 'g': return 'G';
        case 'D':
        case 'd': return 'D';
        case 'X':
        case 'x': return 'X';
        case 'F':
        case 'f': return 'F';
        default: break;
        }
    }
    throw ::Corvel::FormatException(
        "Format string can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
}

void AppendEnumNumber(std::string& out, std::uint64_t raw, bool isSigned, int byteWidth, std::string_view format)
{
    const char kind = CheckEnumFormat(format);
    if (kind == 'X') {
        // Hex has the full width of the type: the value 5 in 4 bytes gives "00000005".
        AppendHex(out, raw & WidthMask(byteWidth), byteWidth * 2, true);
        return;
    }
    // Relies on `raw` being sign-extended to 64 bits; a narrower negative value would otherwise
    // print as a large positive one.
    const bool negative = isSigned && static_cast<std::int64_t>(raw) < 0;
    if (negative)
        out.push_back('-');
    AppendUnsignedDecimal(out, negative ? 0 - raw : raw);
}

std::int64_t ToTicks(long double seconds) noexcept
{
    if (std::isnan(seconds))
        return 0;
    const long double ticks = seconds * 1e7L;
    // Converting an out-of-range floating-point value to an integer is undefined, so both ends
    // saturate before the cast. NaN gives 0, and the cast itself cuts toward zero.
    if (ticks >= 9.2233720368547758e18L)
        return INT64_MAX;
    if (ticks <= -9.2233720368547758e18L)
        return INT64_MIN;
    return static_cast<std::int64_t>(ticks);
}

std::int64_t ToTicks(std::int64_t count, std::intmax_t num, std::intmax_t den) noexcept
{
    // count·num·10^7 / den in magnitudes of 128 bits, so 32-bit targets compute the same ticks.
    using Wide = QEL::QELUInt128;
    const auto magnitude = [](std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); };
    if (count == 0 || num == 0 || den == 0)
        return 0;
    // The result is negative when an odd number of the three inputs is. From here on only
    // magnitudes are used, so INT64_MIN needs no special care.
    const bool negative = ((count < 0) != (num < 0)) != (den < 0);
    const Wide scale = Wide::Multiply(magnitude(num), static_cast<std::uint64_t>(kTicksPerSecond)); // < 2^87
    const Wide limit = Wide::FromParts(1ULL << 62, 0) / scale; // keeps |count|·scale under 2^126
    const Wide absCount = magnitude(count);
    // Stops before the product could leave 128 bits and saturates toward the sign of the result.
    if (absCount > limit)
        return negative ? INT64_MIN : INT64_MAX;
    // Multiplying before dividing keeps the precision. 250 counts of 1/10^9 second give 250 x 10^7
    // / 10^9, cut to 2 ticks.
    const Wide ticks = absCount * scale / Wide(magnitude(den));
    if (negative)
        return ticks >= Wide(1ULL << 63) ? INT64_MIN : -static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks));
    return ticks >= Wide(1ULL << 63) ? INT64_MAX : static_cast<std::int64_t>(static_cast<std::uint64_t>(ticks));
}

} // namespace TextInternal

// -------------------------------------------------------------------------------------------------------
// Text

void Text::SetTextHelper(std::shared_ptr<ITextHelper> textHelper)
{
    HelperSlot& slot = GetHelperSlot();
    std::lock_guard lock(slot.Mutex);
    // Installing the same helper again does not retire it. A null helper is accepted and brings
    // back the built-in formatting.
    if (slot.Current && slot.Current != textHelper)
        slot.Retired.push_back(slot.Current);
    slot.Current = std::move(textHelper);
    // Published last, once the slot owns the helper. The release pairs with the acquire in
    // FormatArgs, so a thread that sees the pointer also sees the finished object.
    s_TextHelper.store(slot.Current.get(), std::memory_order_release);
}

std::shared_ptr<Text::ITextHelper> Text::GetTextHelper()
{
    HelperSlot& slot = GetHelperSlot();
    std::lock_guard lock(slot.Mutex);
    // The copy is made under the lock, so the returned pointer keeps the helper alive even if it
    // is replaced afterwards.
    return slot.Current;
}

std::string Text::FormatArgs(FormatText format, std::span<const FormatArg> args)
{
    if (format.IsNull())
        internal::ThrowGameFrameworkException("Format is invalid.");
    // The helper receives the raw format and arguments and does the whole job. It may call
    // AppendFormat, which does not consult the helper; calling FormatArgs from inside would come
    // back to the helper.
    if (ITextHelper* helper = s_TextHelper.load(std::memory_order_acquire))
        return helper->Format(format, args);
    std::string result;
    // A guess of eight characters per argument saves repeated growth. Very short results often fit
    // into the string's own buffer, so no memory is reserved for them.
    const std::size_t estimate = format.View().size() + 8 * args.size();
    if (estimate > 15)
        result.reserve(estimate);
    AppendFormat(result, format.View(), args);
    return result;
}

void Text::AppendFormat(std::string& builder, std::string_view format, std::span<const FormatArg> args)
{
    // Each round copies the literal text up to a placeholder, parses the placeholder and appends
    // its argument. `format` must not point into `builder`, whose storage may move as it grows.
    const std::size_t len = format.size();
    std::size_t pos = 0;
    while (true) {
        // Literal text up to the next placeholder.
        std::size_t literalStart = pos;
        while (pos < len) {
            const char ch = format[pos];
            if (ch == '}') {
                if (pos + 1 < len && format[pos + 1] == '}') {
                    // Copies the text including the first brace and skips the second, so "}}"
                    // prints as "}". A brace without its twin is an error.
                    builder.append(format.data() + literalStart, pos + 1 - literalStart);
                    pos += 2;
                    literalStart = pos;
                    continue;
                }
                builder.append(format.data() + literalStart, pos - literalStart);
                ThrowFormatError();
            }
            if (ch == '{') {
                if (pos + 1 < len && format[pos + 1] == '{') {
                    builder.append(format.data() + literalStart, pos + 1 - literalStart);
                    pos += 2;
                    literalStart = pos;
                    continue;
                }
                break;
            }
            ++pos;
        }
        builder.append(format.data() + literalStart, pos - literalStart);
        if (pos == len)
            return;

        // "{index[,alignment][:format]}"
        ++pos;
        char ch = pos < len ? format[pos] : '\0';
        if (!IsDigit(ch))
            ThrowFormatError();
        int index = 0;
        do {
            index = index * 10 + (ch - '0');
            if (++pos == len)
                ThrowFormatError();
            ch = format[pos];
        } while (IsDigit(ch) && index < kIndexLimit);
        if (index >= static_cast<int>(args.size()))
            ThrowIndexError();
        while (pos < len && (ch = format[pos]) == ' ')
            ++pos;
        bool leftAlign = false;
        int width = 0;
        if (ch == ',') {
            ++pos;
            while (pos < len && format[pos] == ' ')
                ++pos;
            if (pos == len)
                ThrowFormatError();
            ch = format[pos];
            if (ch == '-') {
                leftAlign = true;
                if (++pos == len)
                    ThrowFormatError();
                ch = format[pos];
            }
            if (!IsDigit(ch))
                ThrowFormatError();
            do {
                // Reads at least one digit. If the limit stops the loop while digits remain, the
                // next one is neither ':' nor '}' and ends in a format error.
                width = width * 10 + (ch - '0');
                if (++pos == len)
                    ThrowFormatError();
                ch = format[pos];
            } while (IsDigit(ch) && width < kWidthLimit);
        }
        while (pos < len && (ch = format[pos]) == ' ')
            ++pos;
        std::string_view itemFormat;
        if (ch == ':') {
            const std::size_t start = ++pos;
            // The item format runs to the first '}', and braces inside it cannot be escaped.
            while (true) {
                if (pos == len)
                    ThrowFormatError();
                ch = format[pos];
                if (ch == '}')
                    break;
                if (ch == '{')
                    ThrowFormatError();
                ++pos;
            }
            itemFormat = format.substr(start, pos - start);
        } else if (ch != '}') {
            ThrowFormatError();
        }
        ++pos; // '}'

        const FormatArg& arg = args[static_cast<std::size_t>(index)];
        // Marks where the argument's text begins, so that padding measures and moves only that
        // part.
        const std::size_t itemStart = builder.size();
        if (arg.Append)
            arg.Append(builder, arg.Value, itemFormat);
        // The width is a minimum and longer text is not cut. The value 42 with "{0,5}" gets three
        // spaces in front, and with "{0,-5}" three behind.
        if (width > 0) {
            const std::size_t units = Utf16Length(builder.data() + itemStart, builder.size() - itemStart);
            if (units < static_cast<std::size_t>(width)) {
                const std::size_t pad = static_cast<std::size_t>(width) - units;
                if (leftAlign)
                    builder.append(pad, ' ');
                else
                    builder.insert(itemStart, pad, ' ');
            }
        }
    }
}

std::chrono::local_time<std::chrono::system_clock::duration> Text::ToLocalTime(std::chrono::system_clock::time_point utc)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm local{};
    const long offset = localtime_r(&t, &local) ? local.tm_gmtoff : 0;
    // The offset is added to the unrounded input, so fractions of a second survive. If the zone
    // lookup fails, the offset is 0 and the UTC reading comes back.
    return std::chrono::local_time<std::chrono::system_clock::duration>(utc.time_since_epoch() +
                                                                        std::chrono::seconds(offset));
}

} // namespace QEL::Utility
