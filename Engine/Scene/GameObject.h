#pragma once
/// Scene objects. The scene owns its root objects, a transform owns its children, an object owns its
/// components (the transform first). Everything else holds `Ref<T>`.
///
/// An object lives either in the scene (hooks run) or outside it as a template (a loaded asset: its
/// components exist and carry values, but no hook ever runs; `Instantiate` copies it into the scene).
/// Destroyed objects read null at once; their memory is reclaimed at the end of the frame, so a raw
/// pointer held by the current call chain stays valid until then.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"

namespace Corvel {

class GameObject final : public EngineObject
{
public:
    ~GameObject() override;

    /// A new active root object in the scene. Its transform is its first component.
    static GameObject* Create(std::string name = "New Game Object");
    /// A new active object in the scene under `parent` (null: a root). Throws `ArgumentException` when
    /// the parent is no live scene object or is being destroyed.
    static GameObject* Create(std::string name, Transform* parent);
    /// The first active scene object of this name, or, for a name with "/", at that path from a root
    /// ("UIRoot/UICanvas"); null when none.
    [[nodiscard]] static GameObject* Find(std::string_view name);

    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    [[nodiscard]] Transform* transform() const noexcept { return m_Transform; }

    /// The object's own switch.
    [[nodiscard]] bool activeSelf() const noexcept { return m_ActiveSelf; }
    /// Active itself and every parent active (always false for templates).
    [[nodiscard]] bool activeInHierarchy() const noexcept { return m_ActiveInHierarchy; }
    /// Activates or deactivates the object; runs OnCreate/OnEnabled or OnDisabled down its subtree.
    void SetActive(bool active);

    [[nodiscard]] int GetLayer() const noexcept { return m_Layer; }
    void SetLayer(int layer) noexcept { m_Layer = layer; }

    /// True for objects of the scene, false for templates (assets outside any scene).
    [[nodiscard]] bool IsInScene() const noexcept { return m_InScene; }
    /// True when this object's root is kept across scene loads.
    [[nodiscard]] bool IsKeptOnLoad() const noexcept;

    /// Adds a component; `OnCreate` (and `OnEnabled`) run before it returns when the object is active.
    template <class T>
    T* AddComponent()
    {
        static_assert(std::is_base_of_v<Component, T>, "T must be a component");
        return static_cast<T*>(Attach(std::make_unique<T>()));
    }
    /// Adds a component of a registered class; throws `ArgumentException` when the class is no
    /// creatable component.
    Component* AddComponent(const Type* type);
    /// Adds a component of a registered class by its full name; throws `ArgumentException` when unknown.
    Component* AddComponent(std::string_view fullName);

    /// The first component that is a T, else a newly added T (see `AddComponent`).
    template <class T>
    T* GetOrAddComponent()
    {
        if (T* existing = GetComponent<T>())
            return existing;
        return AddComponent<T>();
    }
    /// The first component assignable to `type`, else a newly added one; throws `ArgumentNullException`
    /// for a null class and `ArgumentException` when it is no creatable component.
    Component* GetOrAddComponent(const Type* type);
    /// The same by the class's registered full name; throws `ArgumentException` when it is unknown.
    Component* GetOrAddComponent(std::string_view fullName);

    /// The first component that is a T (class or interface), or null.
    template <class T>
    [[nodiscard]] T* GetComponent() const
    {
        for (const auto& c : m_Components)
            if (!c->IsDestroyed())
                if (T* t = dynamic_cast<T*>(c.get()))
                    return t;
        return nullptr;
    }
    /// The first component assignable to `type`, or null.
    [[nodiscard]] Component* GetComponent(const Type* type) const;
    /// Every component that is a T, in order.
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (const auto& c : m_Components)
            if (!c->IsDestroyed())
                if (T* t = dynamic_cast<T*>(c.get()))
                    out.push_back(t);
        return out;
    }
    /// A T on this object or a descendant, depth first; inactive objects only with `includeInactive`.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !m_ActiveInHierarchy && m_InScene)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (int i = 0; i < m_Transform->childCount(); ++i)
            if (T* t = m_Transform->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    /// A T on this object or one of its parents, nearest first.
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const
    {
        for (const Transform* t = m_Transform; t; t = t->GetParent())
            if (T* found = t->gameObject()->GetComponent<T>())
                return found;
        return nullptr;
    }

    /// Every component, the transform first.
    [[nodiscard]] std::vector<Component*> GetAllComponents() const;
    [[nodiscard]] std::size_t ComponentCount() const noexcept { return m_Components.size(); }

    [[nodiscard]] std::string ToString() const override { return m_Name; }

private:
    friend class Component;
    friend class Transform;
    friend struct internal::World;
    friend struct internal::SceneBuilder;
    friend class internal::ObjectList;

    GameObject(std::string name, bool inScene);
    Component* Attach(std::unique_ptr<Component> component);

    std::string m_Name;
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::size_t m_Place = 0; // position in the parent's (or the scene's) object list
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_InScene = false;
    bool m_KeepOnLoad = false;
    bool m_DestroyPending = false;
    bool m_Removing = false;
};

template <class T>
T* Component::GetComponent() const
{
    return m_GameObject ? m_GameObject->GetComponent<T>() : nullptr;
}

/// Removes an object (with its subtree) or a component at the end of the frame. Null does nothing; a
/// component attached to no object is logged as an error and left alone.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Removes at once: OnDisabled and OnTeardown run now and handles read null on return.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
/// Keeps the object's root across scene loads.
void DontDestroyOnLoad(GameObject* object);

/// A deep copy of an object (a template or a live one) into the scene, under `parent` (null: a root).
/// Component values are copied through their registered field codecs; a component class that cannot be
/// created by the registry makes the copy fail with `NotSupportedException` and nothing is added.
/// Returns null for a null original. The copy keeps the original's names. Throws `ArgumentException`
/// when the parent is no live scene object or is being destroyed.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
/// The same, placed at a world position and rotation before its hooks run.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
/// Copies the component's object and returns the copy's matching component.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr)
{
    static_assert(std::is_base_of_v<Component, T>, "T must be a component");
    if (!original)
        return nullptr;
    const GameObject* source = original->gameObject();
    std::size_t index = 0;
    auto all = source->GetAllComponents();
    while (index < all.size() && all[index] != original)
        ++index;
    GameObject* copy = Instantiate(source, parent);
    auto copied = copy->GetAllComponents();
    return index < copied.size() ? dynamic_cast<T*>(copied[index]) : nullptr;
}

namespace internal {

/// The object or component a reference value names (see the scene file schema); throws
/// `FormatException` when it names nothing. Null JSON gives null.
EngineObject* ResolveReference(const nlohmann::json& value);
/// The reference value of an object or component (null for null).
nlohmann::json WriteReference(const EngineObject* target);

} // namespace internal
} // namespace Corvel

/// `Ref<T>` fields of components read and write references: in files by path, in copies so that
/// references inside the copied tree point into the copy.
template <class T>
struct nlohmann::adl_serializer<Corvel::Ref<T>>
{
    static void from_json(const nlohmann::json& j, Corvel::Ref<T>& ref)
    {
        Corvel::EngineObject* target = Corvel::internal::ResolveReference(j);
        if (!target) {
            ref = nullptr;
            return;
        }
        if (T* direct = dynamic_cast<T*>(target)) {
            ref = direct;
            return;
        }
        if (auto* object = dynamic_cast<Corvel::GameObject*>(target))
            if (T* component = object->GetComponent<T>()) {
                ref = component;
                return;
            }
        throw Corvel::FormatException("reference " + j.dump() + " names no " +
                                      Corvel::TypeOf<T>()->FullName());
    }
    static void to_json(nlohmann::json& j, const Corvel::Ref<T>& ref)
    {
        T* target = ref.Get();
        const Corvel::EngineObject* base = nullptr;
        if constexpr (std::is_base_of_v<Corvel::EngineObject, T>)
            base = target;
        else
            base = dynamic_cast<const Corvel::EngineObject*>(target);
        j = Corvel::internal::WriteReference(base);
    }
};
