/*
 * Converts vectors and colours to and from JSON arrays, checking the array's size and each number
 * before anything is converted, so malformed input ends in a FormatException.
 */
#include "Engine/UI/UIFields.h"

#include <cmath>
#include <limits>

#include "Engine/Core/Exception.h"

namespace Corvel::internal {
namespace {

bool IsFloat(const nlohmann::json& j)
{
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    // The range is tested as a double because narrowing a number too large for a float is
    // undefined: 1e39 is refused here, while 1e38 passes.
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

} // namespace

Vector2 ReadVector2(const nlohmann::json& j)
{
    if (!j.is_array() || j.size() != 2 || !IsFloat(j[0]) || !IsFloat(j[1]))
        throw FormatException("expected an array of 2 numbers");
    return {j[0].get<float>(), j[1].get<float>()};
}

nlohmann::json WriteVector2(Vector2 v) { return nlohmann::json::array({v.x, v.y}); }

Color ReadColor(const nlohmann::json& j)
{
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw FormatException("expected an array of 3 or 4 numbers");
    for (const auto& v : j)
        if (!IsFloat(v))
            throw FormatException("expected an array of 3 or 4 numbers");
    // Three numbers give an opaque colour: [1, 0, 0] reads as 1, 0, 0, 1.
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}

nlohmann::json WriteColor(Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

} // namespace Corvel::internal
