#pragma once
/// Fixed-decimal text of a float for the text forms ("{0:f1}", "{0:f3}"): the exact value of the
/// float rounded half away from zero at the given place, invariant culture; a negative value keeps
/// its sign even when it rounds to zero ("-0.0").

#include <string>

namespace QEL::internal {

std::string FormatFixed(float value, int decimals);

} // namespace QEL::internal
