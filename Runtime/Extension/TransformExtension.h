#pragma once
/// Transform helpers: the yaw of a transform, and emptying or listing its direct children.
/// Transforms must be live: a null or destroyed one throws `ArgumentNullException`.

#include <vector>

#include "Engine/Scene/Transform.h"

namespace QEL {

class TransformExtension
{
public:
    /// The world rotation about the vertical axis in degrees: the y of its Euler angles (z, then x,
    /// then y), in [0, 360).
    [[nodiscard]] static float YDeg(const Corvel::Transform* transform);
    /// Destroys every child at once (`DestroyImmediate`), first child first.
    static void RemoveAllChildren(Corvel::Transform* transform);
    /// A new list of the direct children, in order.
    [[nodiscard]] static std::vector<Corvel::Transform*> GetAllChildren(const Corvel::Transform* transform);
};

} // namespace QEL
