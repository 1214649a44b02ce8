/*
 * Prints the exact decimal expansion of a float and rounds the digit string by hand, so the result
 * does not depend on how the C library rounds at the requested place.
 */
#include "QELBattleEngine/QELFix64/Base/QELFormat.h"

#include <cmath>
#include <cstdio>

namespace QEL::internal {

std::string FormatFixed(float value, int decimals)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "∞" : "-∞";
    // Every float has a finite decimal expansion; 160 places hold it exactly.
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.160f", static_cast<double>(std::fabs(value)));
    std::string digits = buf;
    const auto point = digits.find('.');
    std::string integer = digits.substr(0, point);
    std::string fraction = digits.substr(point + 1);
    // The digits are exact, so the first dropped one decides alone: 0.25 at one decimal sees '5'
    // and becomes 0.3. decimals must not be negative or exceed 160.
    const bool roundUp = fraction[static_cast<std::size_t>(decimals)] >= '5';
    fraction.resize(static_cast<std::size_t>(decimals));
    std::string all = integer + fraction;
    if (roundUp)
    {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i)
        {
            if (all[i] == '9')
                all[i] = '0';
            else
            {
                ++all[i];
                break;
            }
        }
        // The carry passed every digit, so the number grows by one: 9.96 at one decimal goes from
        // "99" to "00" to "100", printed as 10.0.
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    std::string out = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0)
        out += "." + all.substr(all.size() - static_cast<std::size_t>(decimals));
    if (std::signbit(value))
        out.insert(out.begin(), '-');
    return out;
}

} // namespace QEL::internal
