#pragma once
/// Ray casts against the colliders of the scene.

#include <limits>

#include "Engine/Math/Vector.h"

namespace Corvel {

class Collider;
class Transform;

/// A half-line: `origin` and a unit `direction` (normalised on construction; zero stays zero).
struct Ray
{
    Vector3 origin;
    Vector3 direction;
    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.Normalized()) {}
    [[nodiscard]] Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit
{
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;
    Transform* transform = nullptr;
};

class Physics
{
public:
    static constexpr int AllLayers = -1;

    /// The nearest collider the ray enters within `maxDistance`, among enabled colliders of active scene
    /// objects whose layer (0 to 31) is set in `layerMask`. False (and `hit` reset) when there is none or
    /// the ray has no direction.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = AllLayers);
};

} // namespace Corvel
