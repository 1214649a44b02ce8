/*
 * Carries out the scene object and transform helpers, each of which passes its object through
 * `Require` before touching it. The single-axis setters all run through `Change`, which reads a
 * whole vector, alters one coordinate and writes the vector back. `SetLayerRecursively` gathers a
 * hierarchy into one static list shared by all calls, so two calls must not overlap.
 */
#include "Extension/CorvelExtension.h"

namespace QEL {

using Corvel::Transform;
using Corvel::Vector3;

std::vector<Transform*> CorvelExtension::s_CachedTransforms;

namespace {

// Appends `t` and then its descendants depth first, parents before children. It does not clear
// `out`, so the caller must pass an empty list.
void Collect(Transform* t, std::vector<Transform*>& out)
{
    out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i)
        Collect(t->GetChild(i), out);
}

enum Axis
{
    X,
    Y,
    Z
};

// Returns a reference into `v` so that `With` can write through it.
float& Coordinate(Vector3& v, Axis axis) { return axis == X ? v.x : axis == Y ? v.y : v.z; }

// Works on its own copy of the vector: (1, 2, 3) with Y and 5 gives (1, 5, 3), or (1, 7, 3) when
// `add` is set.
Vector3 With(Vector3 v, Axis axis, float value, bool add)
{
    float& c = Coordinate(v, axis);
    c = add ? c + value : value;
    return v;
}

} // namespace

Corvel::Component* CorvelExtension::GetOrAddComponent(Corvel::GameObject* go, const Corvel::Type* type)
{
    return Require(go)->GetOrAddComponent(type);
}

void CorvelExtension::RemoveHolonBehaviour(Corvel::GameObject* go, const Corvel::Type* type)
{
    // Checked before the object, so when both are null the exception names "type".
    if (!type)
        throw Corvel::ArgumentNullException("type");
    if (Corvel::Component* component = Require(go)->GetComponent(type))
        Corvel::Destroy(component);
}

bool CorvelExtension::InScene(const Corvel::GameObject* go) { return Require(go)->IsInScene(); }

void CorvelExtension::SetLayerRecursively(Corvel::GameObject* go, int layer)
{
    Collect(Require(go)->transform(), s_CachedTransforms);
    for (Transform* t : s_CachedTransforms)
        t->gameObject()->SetLayer(layer);
    // Needed because `Collect` only appends: leftover entries would get the next call's layer too.
    // Clearing keeps the list's capacity for reuse.
    s_CachedTransforms.clear();
}

namespace {

// `Get` and `Set` must belong to the same property, because the two untouched coordinates are
// written back just as they were read.
template <auto Get, auto Set>
void Change(Transform* t, Axis axis, float value, bool add)
{
    (t->*Set)(With((t->*Get)(), axis, value, add));
}

} // namespace

namespace {

// `auto` can deduce these pointers only while each accessor has a single overload; adding a second
// one would need an explicit type here.
constexpr auto GPosition = &Transform::GetPosition;
constexpr auto SPosition = &Transform::SetPosition;
constexpr auto GLocalPosition = &Transform::GetLocalPosition;
constexpr auto SLocalPosition = &Transform::SetLocalPosition;
constexpr auto GLocalScale = &Transform::GetLocalScale;
constexpr auto SLocalScale = &Transform::SetLocalScale;

} // namespace

// "t" replaces the default name "go" in the exception that `Require` throws.
void CorvelExtension::SetPositionX(Transform* t, float newValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), X, newValue, false);
}

void CorvelExtension::SetPositionY(Transform* t, float newValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), Y, newValue, false);
}

void CorvelExtension::SetPositionZ(Transform* t, float newValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), Z, newValue, false);
}

// The delta runs along the world axis, whichever way the transform is turned.
void CorvelExtension::AddPositionX(Transform* t, float deltaValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), X, deltaValue, true);
}

void CorvelExtension::AddPositionY(Transform* t, float deltaValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), Y, deltaValue, true);
}

void CorvelExtension::AddPositionZ(Transform* t, float deltaValue)
{
    Change<GPosition, SPosition>(Require(t, "t"), Z, deltaValue, true);
}

void CorvelExtension::SetLocalPositionX(Transform* t, float newValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), X, newValue, false);
}

void CorvelExtension::SetLocalPositionY(Transform* t, float newValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), Y, newValue, false);
}

void CorvelExtension::SetLocalPositionZ(Transform* t, float newValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), Z, newValue, false);
}

void CorvelExtension::AddLocalPositionX(Transform* t, float deltaValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), X, deltaValue, true);
}

void CorvelExtension::AddLocalPositionY(Transform* t, float deltaValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), Y, deltaValue, true);
}

void CorvelExtension::AddLocalPositionZ(Transform* t, float deltaValue)
{
    Change<GLocalPosition, SLocalPosition>(Require(t, "t"), Z, deltaValue, true);
}

void CorvelExtension::SetLocalScaleX(Transform* t, float newValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), X, newValue, false);
}

void CorvelExtension::SetLocalScaleY(Transform* t, float newValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), Y, newValue, false);
}

void CorvelExtension::SetLocalScaleZ(Transform* t, float newValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), Z, newValue, false);
}

// The delta is added, not multiplied: a scale of 2 with a delta of 0.5 becomes 2.5.
void CorvelExtension::AddLocalScaleX(Transform* t, float deltaValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), X, deltaValue, true);
}

void CorvelExtension::AddLocalScaleY(Transform* t, float deltaValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), Y, deltaValue, true);
}

void CorvelExtension::AddLocalScaleZ(Transform* t, float deltaValue)
{
    Change<GLocalScale, SLocalScale>(Require(t, "t"), Z, deltaValue, true);
}

// The point's y is compared with the world z, and the height difference is fixed at 0, which keeps
// the direction level. From (1, 5, 1) towards (4, 5), `d` is (3, 0, 4) with length 5, so the
// transform faces (0.6, 0, 0.8). The rotation is replaced as a whole, so earlier pitch and roll
// are lost.
void CorvelExtension::LookAt2D(Transform* t, Corvel::Vector2 lookAtPoint2D)
{
    const Vector3 position = Require(t, "t")->GetPosition();
    const Vector3 d(lookAtPoint2D.x - position.x, 0.0f, lookAtPoint2D.y - position.z);
    // A zero vector has no direction to normalize or face, so the rotation stays as it was.
    if (d.Magnitude() == 0.0f)
        return;
    t->SetRotation(Corvel::Quaternion::LookRotation(d.Normalized(), Vector3::Up()));
}

} // namespace QEL
