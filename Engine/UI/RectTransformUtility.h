#pragma once
/// Conversions between screen points and UI rectangles.

#include "Engine/Math/Vector.h"

namespace Corvel {

class Camera;
class RectTransform;

class RectTransformUtility
{
public:
    /// The world point where the screen point's ray meets the plane of `rect` (rotation included).
    /// Canvases here draw in screen space, so the ray runs straight into the screen from the point,
    /// whatever `camera` is. False, with `worldPoint` zero, for a null rectangle, one of no area, or
    /// one seen edge-on.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
};

} // namespace Corvel
