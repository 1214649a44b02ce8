#pragma once
/// Operations on scene objects, components and transforms that take the component class as an argument
/// as well as generic forms, plus the engine's random numbers, ray casts, touches and a regular-
/// expression helper.
///
/// Null (or destroyed) objects and transforms: `FindChildByName`, `SetLayer` and `Instantiate` accept
/// them; every other operation throws `ArgumentNullException` naming the parameter.

#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Input/Input.h"
#include "Engine/Math/Vector.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Scene/GameObject.h"

namespace Corvel {
class Material;
}

namespace QEL {

class DCorvelUtil
{
public:
    /// The object's existing component of that class, else a newly added one.
    static Corvel::Component* AddHolonBehaviour(const Corvel::Type* type, Corvel::GameObject* go);
    template <class T>
    static T* AddHolonBehaviour(Corvel::GameObject* go)
    {
        return Require(go, "go")->GetOrAddComponent<T>();
    }
    /// The same on the component's own scene object.
    template <class T>
    static T* AddHolonBehaviour(Corvel::Component* component)
    {
        return Require(component, "component")->gameObject()->GetOrAddComponent<T>();
    }

    /// Destroys (at the end of the frame) the object's component of that class; nothing when it has none.
    static void RmvHolonBehaviour(const Corvel::Type* type, Corvel::GameObject* go);
    template <class T>
    static void RmvHolonBehaviour(Corvel::GameObject* go)
    {
        if (T* component = Require(go, "go")->GetComponent<T>())
            Corvel::Destroy(component);
    }

    /// The descendant at the "/"-separated path of child names below `transform`, or null.
    [[nodiscard]] static Corvel::Transform* FindChild(Corvel::Transform* transform, std::string_view path);
    /// The first descendant named `name` exactly, depth first (each child before its subtree, its subtree
    /// before the next child); the transform itself is not compared. Null when none or for null.
    [[nodiscard]] static Corvel::Transform* FindChildByName(Corvel::Transform* transform, std::string_view name);
    /// The component of that class on the descendant at `path`, or null.
    [[nodiscard]] static Corvel::Component* FindChildComponent(const Corvel::Type* type, Corvel::Transform* transform,
                                                               std::string_view path);
    template <class T>
    [[nodiscard]] static T* FindChildComponent(Corvel::Transform* transform, std::string_view path)
    {
        Corvel::Transform* child = FindChild(transform, path);
        return child ? child->gameObject()->GetComponent<T>() : nullptr;
    }

    /// Sets the layer of the object and of every descendant (pre-order); null does nothing.
    static void SetLayer(Corvel::GameObject* go, int layer);
    static void SetLayer(Corvel::Transform* transform, int layer);

    /// The engine's global generator: an integer from `min` inclusive to `max` exclusive.
    [[nodiscard]] static int RandomRangeInt(int min, int max);
    /// The engine's global generator: a float from `min` to `max`, both inclusive.
    [[nodiscard]] static float RandomRangeFloat(float min, float max);
    /// A random point of the unit disc with both coordinates multiplied by `radius`.
    [[nodiscard]] static Corvel::Vector2 RandomInsideCircle(float radius);

    /// A new array of `length` null elements of that class; throws `ArgumentNullException` for a null
    /// class and `ArgumentOutOfRangeException` for a negative length.
    [[nodiscard]] static std::vector<Corvel::Object*> CreateCorvelArray(const Corvel::Type* type, int length);
    /// A new array of `length` value-initialised elements; a negative length throws as above.
    template <class T>
    [[nodiscard]] static std::vector<T> CreateCorvelArray(int length)
    {
        return std::vector<T>(CheckedLength(length));
    }

    /// Null for null; otherwise the engine's copy of the object.
    [[nodiscard]] static Corvel::GameObject* Instantiate(const Corvel::GameObject* go);

    /// The engine's ray cast (see `Corvel::Physics::Raycast`).
    static bool Raycast(const Corvel::Ray& ray, Corvel::RaycastHit& hit, float maxDistance, int layerMask);

    /// The texts of the groups of the first match of `pattern` (ECMAScript syntax, matched on characters
    /// rather than UTF-8 bytes) in `input`, group 0
    /// (the whole match) first; a group that took no part is empty, and when nothing matches every text
    /// is empty. A malformed pattern throws `ArgumentException`.
    [[nodiscard]] static std::vector<std::string> GetRegexMatchGroups(std::string_view pattern, std::string_view input);

    /// Sets the material's vector property `nameId` to (x, y, z, 0).
    static void SetMaterialVector3(Corvel::Material* material, int nameId, Corvel::Vector3 val);
    /// The vector's components as separate values.
    static void GetVectorData(Corvel::Vector3 val, float& x, float& y, float& z);
    static void GetVector2Data(Corvel::Vector2 val, float& x, float& y);

    /// The first current touch (in index order) of that finger: true with it, false with the all-zero touch.
    static bool GetTouchByFingerId(int fingerId, Corvel::Touch& touch);

    /// A hash of the text, the same for equal texts within a run; never store it.
    [[nodiscard]] static int GetHashCodeByString(std::string_view str);

private:
    template <class T>
    static T* Require(T* object, const char* name)
    {
        if (!object || object->IsDestroyed())
            throw Corvel::ArgumentNullException(name);
        return object;
    }
    static std::size_t CheckedLength(int length);
};

} // namespace QEL
