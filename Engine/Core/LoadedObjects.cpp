/*
 * Keeps a process-wide list of pointers to live handles and answers queries by kind from it.
 * Handles add themselves through Register and take themselves out in the destructor. One mutex
 * guards both the list and the facts inside the handles, so the setters, copies and queries all
 * take it.
 */
#include "Engine/Core/LoadedObjects.h"

#include <mutex>
#include <utility>

namespace Corvel {
namespace {

struct Registry
{
    std::mutex Mutex;
    // Each handle's m_Index is its position here; the destructor relies on that to remove without
    // a search.
    std::vector<LoadedObjectHandle*> Handles;
};

// Never destroyed: objects held by statics may leave it during exit.
Registry& R()
{
    static Registry* registry = new Registry();
    return *registry;
}

} // namespace

std::string_view ObjectKindName(ObjectKind kind) noexcept
{
    switch (kind) {
    case ObjectKind::Object: return "Object";
    case ObjectKind::Texture: return "Texture";
    case ObjectKind::Mesh: return "Mesh";
    case ObjectKind::Material: return "Material";
    case ObjectKind::Shader: return "Shader";
    case ObjectKind::AnimationClip: return "AnimationClip";
    case ObjectKind::AudioClip: return "AudioClip";
    case ObjectKind::Font: return "Font";
    case ObjectKind::TextAsset: return "TextAsset";
    case ObjectKind::ScriptableObject: return "ScriptableObject";
    }
    // Reached only by a value outside the enum, which gets the root kind's name.
    return "Object";
}

LoadedObjectHandle::LoadedObjectHandle(ObjectKind kind, std::string typeName, std::string name, std::int64_t size)
    : m_Info{kind, std::move(typeName), std::move(name), size}
{
    Register();
}

LoadedObjectHandle::LoadedObjectHandle(const LoadedObjectHandle& other)
{
    {
        // The other handle may be changed by a setter meanwhile. The inner scope ends the lock
        // before Register, which takes the same non-recursive mutex.
        std::lock_guard lock(R().Mutex);
        m_Info = other.m_Info;
    }
    Register();
}

LoadedObjectHandle& LoadedObjectHandle::operator=(const LoadedObjectHandle& other)
{
    if (this != &other) {
        std::lock_guard lock(R().Mutex);
        // Only the facts are copied; m_Index keeps pointing at this handle's own slot.
        m_Info = other.m_Info;
    }
    return *this;
}

LoadedObjectHandle::~LoadedObjectHandle()
{
    Registry& r = R();
    std::lock_guard lock(r.Mutex);
    // Swap with the last handle: removal in constant time.
    LoadedObjectHandle* last = r.Handles.back();
    // With handles A, B, C, removing A (index 0) puts C in slot 0 and sets its index to 0.
    // Removing C itself just writes it back before the pop.
    r.Handles[m_Index] = last;
    last->m_Index = m_Index;
    r.Handles.pop_back();
}

void LoadedObjectHandle::Register()
{
    Registry& r = R();
    std::lock_guard lock(r.Mutex);
    m_Index = r.Handles.size();
    r.Handles.push_back(this);
}

void LoadedObjectHandle::SetTypeName(std::string typeName)
{
    std::lock_guard lock(R().Mutex);
    m_Info.TypeName = std::move(typeName);
}

void LoadedObjectHandle::SetName(std::string name)
{
    std::lock_guard lock(R().Mutex);
    m_Info.Name = std::move(name);
}

void LoadedObjectHandle::SetSize(std::int64_t size)
{
    std::lock_guard lock(R().Mutex);
    m_Info.Size = size;
}

std::vector<LoadedObjectInfo> LoadedObjects::Enumerate(ObjectKind kind)
{
    Registry& r = R();
    std::lock_guard lock(r.Mutex);
    std::vector<LoadedObjectInfo> infos;
    // The pointers stay valid during the walk, since a handle needs the lock to leave. Facts are
    // copied out, so the result outlives the objects.
    for (const LoadedObjectHandle* handle : r.Handles)
        if (IsKindOf(handle->m_Info.Kind, kind))
            infos.push_back(handle->m_Info);
    return infos;
}

std::size_t LoadedObjects::Count(ObjectKind kind)
{
    Registry& r = R();
    std::lock_guard lock(r.Mutex);
    std::size_t count = 0;
    for (const LoadedObjectHandle* handle : r.Handles)
        if (IsKindOf(handle->m_Info.Kind, kind))
            ++count;
    return count;
}

} // namespace Corvel
