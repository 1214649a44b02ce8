#pragma once
/// Colliders: the shapes ray casts test against. Each shape is given in its object's local space and
/// follows the object's position, rotation and scale.

#include <optional>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"

namespace Corvel {

struct Ray;

/// Where a ray enters a shape: `distance` along the ray's unit direction.
struct ShapeHit
{
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
};

class Collider : public Component
{
public:
    /// Where the ray enters this shape, or nothing (a ray starting inside the shape does not hit it).
    [[nodiscard]] virtual std::optional<ShapeHit> Intersect(const Ray& ray) const = 0;
};

/// A box of `size` centred at `center`.
class BoxCollider final : public Collider
{
public:
    Vector3 center;
    Vector3 size = Vector3::One();
    [[nodiscard]] std::optional<ShapeHit> Intersect(const Ray& ray) const override;
};

/// A sphere of `radius` centred at `center` (an ellipsoid under a non-uniform scale).
class SphereCollider final : public Collider
{
public:
    Vector3 center;
    float radius = 0.5f;
    [[nodiscard]] std::optional<ShapeHit> Intersect(const Ray& ray) const override;
};

} // namespace Corvel
