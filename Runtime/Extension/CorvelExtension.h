#pragma once
/// Extension operations on scene objects and transforms: components by class, scene membership, layers,
/// ground-plane vector conversions, single-axis position and scale setters and a yaw-only look-at.
/// Objects and transforms must be live: a null or destroyed one throws `ArgumentNullException`.

#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Math/Vector.h"
#include "Engine/Scene/GameObject.h"

namespace QEL {

class CorvelExtension
{
public:
    /// The object's existing component of that class, else a newly added one.
    template <class T>
    static T* GetOrAddComponent(Corvel::GameObject* go)
    {
        return Require(go)->GetOrAddComponent<T>();
    }
    static Corvel::Component* GetOrAddComponent(Corvel::GameObject* go, const Corvel::Type* type);

    /// Destroys (at the end of the frame) the object's component of that class when there is one; a
    /// null class throws `ArgumentNullException` naming "type".
    static void RemoveHolonBehaviour(Corvel::GameObject* go, const Corvel::Type* type);
    template <class T>
    static void RemoveHolonBehaviour(Corvel::GameObject* go)
    {
        if (T* component = Require(go)->GetComponent<T>())
            Corvel::Destroy(component);
    }

    /// True when the object belongs to the loaded scene; false for templates that exist only as assets.
    [[nodiscard]] static bool InScene(const Corvel::GameObject* go);

    /// Sets the layer of the object and of all its descendants, inactive ones included.
    static void SetLayerRecursively(Corvel::GameObject* go, int layer);

    /// (v.x, v.z): the ground-plane coordinates.
    [[nodiscard]] static Corvel::Vector2 ToVector2(Corvel::Vector3 v) { return {v.x, v.z}; }
    /// (v.x, 0, v.y) and (v.x, y, v.y).
    [[nodiscard]] static Corvel::Vector3 ToVector3(Corvel::Vector2 v) { return {v.x, 0.0f, v.y}; }
    [[nodiscard]] static Corvel::Vector3 ToVector3(Corvel::Vector2 v, float y) { return {v.x, y, v.y}; }

    /// Replace or add to one coordinate of the world position.
    static void SetPositionX(Corvel::Transform* t, float newValue);
    static void SetPositionY(Corvel::Transform* t, float newValue);
    static void SetPositionZ(Corvel::Transform* t, float newValue);
    static void AddPositionX(Corvel::Transform* t, float deltaValue);
    static void AddPositionY(Corvel::Transform* t, float deltaValue);
    static void AddPositionZ(Corvel::Transform* t, float deltaValue);
    /// The same on the local position.
    static void SetLocalPositionX(Corvel::Transform* t, float newValue);
    static void SetLocalPositionY(Corvel::Transform* t, float newValue);
    static void SetLocalPositionZ(Corvel::Transform* t, float newValue);
    static void AddLocalPositionX(Corvel::Transform* t, float deltaValue);
    static void AddLocalPositionY(Corvel::Transform* t, float deltaValue);
    static void AddLocalPositionZ(Corvel::Transform* t, float deltaValue);
    /// The same on the local scale.
    static void SetLocalScaleX(Corvel::Transform* t, float newValue);
    static void SetLocalScaleY(Corvel::Transform* t, float newValue);
    static void SetLocalScaleZ(Corvel::Transform* t, float newValue);
    static void AddLocalScaleX(Corvel::Transform* t, float deltaValue);
    static void AddLocalScaleY(Corvel::Transform* t, float deltaValue);
    static void AddLocalScaleZ(Corvel::Transform* t, float deltaValue);

    /// Turns the transform about the vertical axis towards the ground-plane point (x, z) =
    /// `lookAtPoint2D`; nothing when the point is the transform's own ground position.
    static void LookAt2D(Corvel::Transform* t, Corvel::Vector2 lookAtPoint2D);

private:
    template <class T>
    static T* Require(T* object, const char* name = "go")
    {
        if (!object || object->IsDestroyed())
            throw Corvel::ArgumentNullException(name);
        return object;
    }

    /// Reused by `SetLayerRecursively`; empty between calls.
    static std::vector<Corvel::Transform*> s_CachedTransforms;
};

} // namespace QEL
