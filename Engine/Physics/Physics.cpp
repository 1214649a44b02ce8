/*
 * Finds the nearest collider a ray enters, and registers the collider types with their stored
 * fields. `Raycast` walks the scene from its roots, gathers the enabled colliders of active
 * objects, filters them by layer and asks each one for its own hit. The shapes do their maths in
 * local space, where they are unrotated and unscaled, and hand back a distance that is valid in
 * world space, so hits on differently scaled objects can be compared directly.
 */
#include "Engine/Physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Physics/Collider.h"
#include "Engine/Scene/World.h"

CORVEL_TYPE(Corvel::Collider, "Corvel.Collider", Corvel::Component)

namespace {

nlohmann::json WriteVector(Corvel::Vector3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
Corvel::Vector3 ReadVector(const nlohmann::json& j)
{
    // The array test matters as well as the count, since a JSON object with three members also has
    // size 3.
    if (!j.is_array() || j.size() != 3)
        throw Corvel::FormatException("a vector needs three numbers, got " + j.dump());
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

} // namespace

CORVEL_TYPE_FIELDS(Corvel::BoxCollider, "Corvel.BoxCollider", Corvel::Collider)
{
    fields.Add("center", [](BoxCollider& c, const nlohmann::json& j) { c.center = ReadVector(j); },
               [](const BoxCollider& c) { return WriteVector(c.center); });
    fields.Add("size", [](BoxCollider& c, const nlohmann::json& j) { c.size = ReadVector(j); },
               [](const BoxCollider& c) { return WriteVector(c.size); });
}

CORVEL_TYPE_FIELDS(Corvel::SphereCollider, "Corvel.SphereCollider", Corvel::Collider)
{
    fields.Add("center", [](SphereCollider& c, const nlohmann::json& j) { c.center = ReadVector(j); },
               [](const SphereCollider& c) { return WriteVector(c.center); });
    fields.Add("radius", &SphereCollider::radius);
}

namespace Corvel {
namespace {

/// The ray in the collider's local space: the same parameter names the same point in both spaces.
struct LocalRay
{
    Vector3 origin, direction;
};

LocalRay ToLocal(const Transform* t, const Ray& ray)
{
    const Vector3 o = t->InverseTransformPoint(ray.origin);
    // The direction is the difference of two transformed points and is deliberately not
    // normalised; that keeps distances equal in both spaces. With a scale of 2, a world ray from x
    // = -10 along +x becomes origin -5, direction 0.5. It meets the low face of a unit box at -0.5
    // after (-0.5 + 5) / 0.5 = 9, and in the world -10 + 9 = -1 is that same face.
    return {o, t->InverseTransformPoint(ray.origin + ray.direction) - o};
}

ShapeHit Finish(const Transform* t, const Ray& ray, float distance, Vector3 localNormal)
{
    return {distance, ray.GetPoint(distance), (t->GetRotation() * localNormal).Normalized()};
}

void Collect(GameObject* go, std::vector<Collider*>& out)
{
    // Returning here also skips the children, so an inactive or destroyed object hides its whole
    // subtree.
    if (go->IsDestroyed() || !go->activeInHierarchy())
        return;
    for (Collider* c : go->GetComponents<Collider>())
        if (c->GetEnabled())
            out.push_back(c);
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        Collect(t->GetChild(i)->gameObject(), out);
}

} // namespace

std::optional<ShapeHit> BoxCollider::Intersect(const Ray& ray) const
{
    const LocalRay r = ToLocal(transform(), ray);
    const float o[3] = {r.origin.x, r.origin.y, r.origin.z};
    const float d[3] = {r.direction.x, r.direction.y, r.direction.z};
    // `fabs` keeps `lo` at or below `hi` when a size is negative.
    const float lo[3] = {center.x - std::fabs(size.x) * 0.5f, center.y - std::fabs(size.y) * 0.5f,
                         center.z - std::fabs(size.z) * 0.5f};
    const float hi[3] = {center.x + std::fabs(size.x) * 0.5f, center.y + std::fabs(size.y) * 0.5f,
                         center.z + std::fabs(size.z) * 0.5f};
    // The box is the overlap of three slabs, one an axis. The ray is inside it from the latest
    // entry to the earliest exit, so `enter` only grows and `leave` only shrinks.
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab would divide by zero. It misses if it starts outside the
        // slab; otherwise this axis sets no limit.
        if (d[i] == 0.0f) {
            if (o[i] < lo[i] || o[i] > hi[i])
                return std::nullopt;
            continue;
        }
        float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
        float s = -1.0f; // entering through the low face
        // A ray running towards lower coordinates meets the high face first, so the two distances
        // swap and the normal points the other way.
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        // On an exact tie, such as a hit on an edge, the earlier axis keeps the normal.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            sign = s;
        }
        leave = std::min(leave, t1);
    }
    // `axis` stays -1 when the local direction is zero. A negative `enter` means the ray starts
    // inside the box or has already passed it; exactly 0, starting on the entry face, still counts
    // as a hit.
    if (axis < 0 || enter > leave || enter < 0.0f)
        return std::nullopt;
    Vector3 normal;
    (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = sign;
    return Finish(transform(), ray, enter, normal);
}

std::optional<ShapeHit> SphereCollider::Intersect(const Ray& ray) const
{
    const LocalRay r = ToLocal(transform(), ray);
    const Vector3 oc = r.origin - center;
    const float a = Vector3::Dot(r.direction, r.direction);
    if (a == 0.0f)
        return std::nullopt;
    const float b = Vector3::Dot(oc, r.direction);
    const float c = Vector3::Dot(oc, oc) - radius * radius;
    // Solves a·t² + 2b·t + c = 0, where `b` is half the usual middle term, so the factors 4 and 2
    // drop out. For `oc` = (-2, 0, 0), direction (1, 0, 0) and radius 0.5: a = 1, b = -2, c =
    // 3.75, disc = 0.25 and t = (2 - 0.5) / 1 = 1.5.
    const float disc = b * b - a * c;
    if (disc < 0.0f || c < 0.0f)
        return std::nullopt; // missed, or starting inside
    // The smaller root is the entry point. Dividing by `a` is needed because the local direction
    // need not have length 1.
    const float t = (-b - std::sqrt(disc)) / a;
    if (t < 0.0f)
        return std::nullopt;
    return Finish(transform(), ray, t, r.origin + r.direction * t - center);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask)
{
    hit = RaycastHit();
    // Written as a negated comparison so that a NaN distance is refused along with negative ones.
    if (ray.direction == Vector3::Zero() || !(maxDistance >= 0.0f))
        return false;
    std::vector<Collider*> colliders;
    for (GameObject* root : internal::World::Roots())
        Collect(root, colliders);
    const auto mask = static_cast<std::uint32_t>(layerMask);
    bool found = false;
    for (Collider* c : colliders) {
        const int layer = c->gameObject()->GetLayer();
        // The range is tested before the shift, because shifting a 32-bit value by a negative
        // count or by 32 or more is undefined.
        if (layer < 0 || layer > 31 || ((mask >> layer) & 1u) == 0)
            continue;
        const auto shape = c->Intersect(ray);
        // A hit exactly at `maxDistance` counts. Between equal distances the collider gathered
        // first stays, which puts a parent before its children.
        if (!shape || shape->distance > maxDistance || (found && shape->distance >= hit.distance))
            continue;
        found = true;
        hit = {shape->point, shape->normal, shape->distance, c, c->transform()};
    }
    return found;
}

} // namespace Corvel
