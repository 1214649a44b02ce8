#pragma once
/// JSON forms of UI values in templates: a Vector2 is [x, y], a colour [r, g, b, a] (a defaults to 1).
/// Numbers must be finite and fit a float.

#include <nlohmann/json.hpp>

#include "Engine/Math/Color.h"
#include "Engine/Math/Vector.h"

namespace Corvel::internal {

[[nodiscard]] Vector2 ReadVector2(const nlohmann::json& j);
[[nodiscard]] nlohmann::json WriteVector2(Vector2 v);
[[nodiscard]] Color ReadColor(const nlohmann::json& j);
[[nodiscard]] nlohmann::json WriteColor(Color c);

} // namespace Corvel::internal
