#pragma once
/// Turning world (under a root canvas: screen) points into a rectangle's own space: the inverse of
/// `RectTransform::TransformPoint`, through the same layout positions, rotations and scales.

#include "Engine/Math/Vector.h"

namespace Corvel {

class RectTransform;

/// A world point in `rect`'s own space (its origin at the pivot). An axis scaled by 0 maps to 0.
[[nodiscard]] Vector3 InverseTransformPoint(const RectTransform& rect, Vector3 world);

} // namespace Corvel
