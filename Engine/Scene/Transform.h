#pragma once
/// The transform of a scene object: its place in the hierarchy (parent, ordered children) and its local
/// position, rotation and scale. A transform owns its child objects.

#include <string_view>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ObjectList.h"

namespace Corvel {

class Transform final : public Component
{
public:
    Transform();
    ~Transform() override;

    /// The parent transform, or null for a root object.
    [[nodiscard]] Transform* GetParent() const noexcept { return m_Parent; }
    /// Moves this object under `parent` (null: to the scene's roots), as the last child. With
    /// `worldPositionStays` the world position and rotation are kept. Throws `ArgumentException` for a
    /// parent inside this object's own subtree, in another world (template versus scene) or being
    /// destroyed, and `InvalidOperationException` when this object is destroyed or being destroyed.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// The topmost transform of this hierarchy.
    [[nodiscard]] Transform* GetRoot() noexcept;

    [[nodiscard]] int childCount() const noexcept { return static_cast<int>(m_Children.size()); }
    /// The child at `index`; throws `ArgumentOutOfRangeException` outside [0, childCount).
    [[nodiscard]] Transform* GetChild(int index) const;
    /// The descendant at a "/"-separated path of child names ("a/b"), inactive ones included; null when
    /// a segment is missing.
    [[nodiscard]] Transform* Find(std::string_view path) const;
    /// True when this transform is `parent` or lies below it.
    [[nodiscard]] bool IsChildOf(const Transform* parent) const noexcept;

    /// Index among the parent's children (or among the scene's roots).
    [[nodiscard]] int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    [[nodiscard]] Vector3 GetLocalPosition() const noexcept { return m_LocalPosition; }
    void SetLocalPosition(Vector3 p) noexcept { m_LocalPosition = p; }
    [[nodiscard]] Quaternion GetLocalRotation() const noexcept { return m_LocalRotation; }
    void SetLocalRotation(Quaternion q) noexcept { m_LocalRotation = q; }
    [[nodiscard]] Vector3 GetLocalScale() const noexcept { return m_LocalScale; }
    void SetLocalScale(Vector3 s) noexcept { m_LocalScale = s; }

    /// World position (through the parents' positions, rotations and scales).
    [[nodiscard]] Vector3 GetPosition() const noexcept;
    void SetPosition(Vector3 world) noexcept;
    /// World rotation.
    [[nodiscard]] Quaternion GetRotation() const noexcept;
    void SetRotation(Quaternion world) noexcept;
    /// A point of this transform's local space in world space, and back.
    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const noexcept;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const noexcept;

private:
    friend class GameObject;
    friend struct internal::World;
    friend struct internal::SceneBuilder;

    Transform* m_Parent = nullptr;
    internal::ObjectList m_Children;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale = Vector3::One();
};

} // namespace Corvel
