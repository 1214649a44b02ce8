#pragma once
/// The registry of loaded engine objects by kind, with the memory each one takes, for the debugger's
/// memory pages. An object takes part by holding a `LoadedObjectHandle` member: the handle registers
/// on construction (a copy registers as a new object) and leaves on destruction. Handles keep plain
/// facts (kind, type name, name, size), so reading the registry never calls into an object and is
/// safe from any thread while objects come and go.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

/// Kinds of loaded objects. `Object` is the root: every other kind is one of its subkinds.
enum class ObjectKind
{
    Object,
    Texture,
    Mesh,
    Material,
    Shader,
    AnimationClip,
    AudioClip,
    Font,
    TextAsset,
    ScriptableObject,
};

/// The name of a kind ("Object", "Texture", ...).
[[nodiscard]] std::string_view ObjectKindName(ObjectKind kind) noexcept;

/// One loaded object as the registry knows it.
struct LoadedObjectInfo
{
    ObjectKind Kind = ObjectKind::Object;
    /// The object's concrete type ("Texture2D").
    std::string TypeName;
    std::string Name;
    /// Bytes the object takes at run time.
    std::int64_t Size = 0;
};

class LoadedObjectHandle
{
public:
    LoadedObjectHandle(ObjectKind kind, std::string typeName, std::string name = {}, std::int64_t size = 0);
    /// Registers another object with the same facts.
    LoadedObjectHandle(const LoadedObjectHandle& other);
    /// Takes the other's facts; this object stays registered once.
    LoadedObjectHandle& operator=(const LoadedObjectHandle& other);
    ~LoadedObjectHandle();

    void SetTypeName(std::string typeName);
    void SetName(std::string name);
    void SetSize(std::int64_t size);

private:
    void Register();
    std::size_t m_Index = 0;
    LoadedObjectInfo m_Info;
    friend class LoadedObjects;
};

class LoadedObjects
{
public:
    /// Every loaded object of `kind` or of one of its subkinds, in no set order.
    [[nodiscard]] static std::vector<LoadedObjectInfo> Enumerate(ObjectKind kind);
    /// How many objects `Enumerate(kind)` would give.
    [[nodiscard]] static std::size_t Count(ObjectKind kind);
    /// Whether an object of kind `kind` is listed under `parent`.
    [[nodiscard]] static constexpr bool IsKindOf(ObjectKind kind, ObjectKind parent) noexcept
    {
        return parent == ObjectKind::Object || kind == parent;
    }
};

} // namespace Corvel
