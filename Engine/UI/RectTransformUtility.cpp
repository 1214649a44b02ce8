/*
 * Finds where a line running straight into the screen meets a rectangle's plane, using the
 * rectangle's world corners.
 */
#include "Engine/UI/RectTransformUtility.h"

#include <cmath>

#include "Engine/UI/RectTransform.h"

namespace Corvel {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& worldPoint)
{
    (void)camera;
    worldPoint = Vector3::Zero();
    if (!rect)
        return false;
    const auto c = rect->GetWorldCorners(); // LB, LT, RT, RB
    // Its z is 0 when the rectangle has no area or is seen edge-on; the ray then has no single
    // meeting point.
    const Vector3 normal = Vector3::Cross(c[1] - c[0], c[3] - c[0]);
    // The ray is (x, y, 0) + s (0, 0, 1); the plane holds c[0].
    if (!(std::fabs(normal.z) > 1e-12f))
        return false;
    const Vector3 origin(screenPoint.x, screenPoint.y, 0.0f);
    // Solves dot(normal, origin + s * (0, 0, 1) - c[0]) = 0 for s. For an unrotated rectangle at
    // depth 5 this gives 5.
    const float s = Vector3::Dot(normal, c[0] - origin) / normal.z;
    worldPoint = {origin.x, origin.y, s};
    return std::isfinite(s);
}

} // namespace Corvel
