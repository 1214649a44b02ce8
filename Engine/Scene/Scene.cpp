/*
 * Runs the life of scene objects: handle slots, hooks, removal, copying, transforms and JSON
 * references, all around one shared State. SceneBuilder builds a tree outside the scene, then
 * World::AttachToScene links it, lists its components and activates it. Activation settles the
 * flags of a subtree before it runs the first hook. Destroy only queues; ProcessDestroyed carries
 * out the removals, closes the gaps in the component list and frees the memory. It must therefore
 * not run inside a hook pass, which steps through that list by position.
 */
#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <new>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Scene/World.h"
#include "Engine/Tasks/Scheduler.h"

CORVEL_TYPE(Corvel::Component, "Corvel.Component", Corvel::Object)
CORVEL_TYPE(Corvel::Transform, "Corvel.Transform", Corvel::Component)
CORVEL_TYPE(Corvel::GameObject, "Corvel.GameObject", Corvel::Object)

namespace Corvel {
namespace internal {
namespace {

// Index 0 means "none" in both Slots and List, which is why each starts with a dummy entry.
struct State
{
    std::vector<HandleSlot> Slots;
    // The first reusable slot; the others follow through NextFree, and 0 ends the chain.
    std::uint32_t FreeHead = 0;
    int NextInstanceId = 0;
    ObjectList Roots;
    std::vector<Component*> List; // scene order; [0] unused; null for removed
    std::size_t ListHoles = 0;
    // Destroy adds to the pending vector while ProcessDestroyed walks the processing one, so a
    // hook that destroys something does not grow the vector being walked.
    std::vector<Ref<GameObject>> PendingObjects, ProcessingObjects;
    std::vector<Ref<Component>> PendingComponents, ProcessingComponents;
    // Removed objects and components whose handles are already released; their memory waits here
    // for ProcessDestroyed.
    std::vector<std::unique_ptr<Object>> Graveyard;

    State()
    {
        Slots.reserve(4096);
        Slots.emplace_back();
        List.reserve(1024);
        List.push_back(nullptr);
    }
};

// Never destroyed: objects may still be released from static destructors at exit.
State& S()
{
    // Placement new into static bytes registers no destructor, and the static pointer makes the
    // construction happen once, on first use.
    alignas(State) static unsigned char storage[sizeof(State)];
    static State* state = new (storage) State();
    return *state;
}

// This is the inverse only for a quaternion of unit length, which the inverse transforms below
// rely on.
Quaternion Conjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
Vector3 Mul(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// A zero scale cannot be undone; answering 0 for that axis keeps the division from putting
// infinity or NaN into a position.
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 Div(Vector3 a, Vector3 b) { return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)}; }

// Parents come before their children and siblings stay in order; hook order and the order of the
// component list follow from this.
void CollectSubtree(GameObject* root, std::vector<GameObject*>& out)
{
    out.push_back(root);
    Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i)
        CollectSubtree(t->GetChild(i)->gameObject(), out);
}

void LogNotAttached(const Component* c)
{
    Console::LogError("Can't destroy '" + c->GetType()->FullName() + "': it is not attached to a scene object.");
}

// A class's own fields come before those of its bases, and the first field of a name wins. A field
// redeclared in a derived class thus hides the base's, and a base reached along two paths adds its
// fields once.
void CollectFields(const Type* type, std::vector<const FieldCodec*>& out)
{
    for (const FieldCodec& f : type->Fields()) {
        bool seen = false;
        for (const FieldCodec* o : out)
            seen = seen || o->Name == f.Name;
        if (!seen)
            out.push_back(&f);
    }
    for (const Type* b : type->DirectBases())
        CollectFields(b, out);
}

} // namespace

HandleSlot* Handles::s_Slots = nullptr;
int World::s_FrameDepth = 0;

// Reuses the most recently released slot, or grows the table when none is free. The generation is
// handed out as it stands, because Release has already raised it.
void Handles::Acquire(EngineObject* object, std::uint32_t& slot, std::uint32_t& generation)
{
    State& s = S();
    if (s.FreeHead != 0) {
        slot = s.FreeHead;
        s.FreeHead = s.Slots[slot].NextFree;
    } else {
        s.Slots.emplace_back();
        slot = static_cast<std::uint32_t>(s.Slots.size() - 1);
        // Growing may move the vector, and IsAlive reads the table through this raw pointer.
        s_Slots = s.Slots.data();
    }
    s.Slots[slot].Object = object;
    s.Slots[slot].NextFree = 0;
    generation = s.Slots[slot].Generation;
}

bool Handles::IsAliveChecked(std::uint32_t slot, std::uint32_t generation) noexcept
{
    // The bounds test has to come first, since IsAlive indexes the table without one.
    return slot < S().Slots.size() && IsAlive(slot, generation);
}

// Raising the generation is what makes old handles read null: a handle of slot 5 at generation 3
// stays dead when slot 5 is used again at generation 4.
void Handles::Release(std::uint32_t slot) noexcept
{
    State& s = S();
    HandleSlot& h = s.Slots[slot];
    h.Object = nullptr;
    if (h.Generation == std::numeric_limits<std::uint32_t>::max())
        return; // every generation used: the slot is retired, so that no old handle can match again
    ++h.Generation;
    h.NextFree = s.FreeHead;
    s.FreeHead = slot;
}

void ThrowDestroyedAccess(const char* typeName)
{
    int status = 0;
    // The returned buffer comes from malloc and is null on failure; free accepts both.
    char* demangled = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : typeName;
    std::free(demangled);
    throw InvalidOperationException("The object of type '" + name +
                                    "' has been destroyed but you are still trying to access it.");
}

// ---- activation -------------------------------------------------------------------------------

void World::CallHook(Component* c, void (Component::*hook)())
{
    // An exception ends just this hook: it is logged, and the pass, activation or removal that
    // called it goes on with the next component.
    try {
        (c->*hook)();
    } catch (...) {
        Console::LogException(std::current_exception());
    }
}

void World::RaiseRemoved(Component* c)
{
    if (c->m_RemovedRaised)
        return;
    // Set before the first call, so that a nested removal does not start the event again and
    // AddRemovedHandler turns late handlers away.
    c->m_RemovedRaised = true;
    auto& handlers = c->m_RemovedHandlers;
    // Nothing is added once the event has started. Each entry is cleared as it is called, so that a
    // removal during the event finds only handlers still to come (and leaves a null entry).
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        if (!handlers[i])
            continue;
        // The local keeps the callable alive while it runs, whatever happens to its list entry.
        const Component::RemovedHandler handler = std::move(handlers[i]);
        handlers[i] = nullptr;
        try {
            handler(c);
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }
    std::vector<Component::RemovedHandler>().swap(handlers);
}

// Runs OnCreate if it has not run yet, even for a disabled component, then OnEnabled if the
// component should be on. Each flag is set before its hook, so a hook that leads back here does
// not run it twice.
void World::Enliven(GameObject* go, Component* c)
{
    if (!c->m_Created) {
        c->m_Created = true;
        World::CallHook(c, &Component::OnCreate);
    }
    // OnCreate may have destroyed the component, disabled it or deactivated its object, so the
    // state is tested anew. If OnCreate called SetEnabled(false) and then SetEnabled(true), the
    // second call already ran OnEnabled, and m_On stops it from running again.
    if (!c->IsDestroyed() && !c->m_Removing && go->activeInHierarchy() && c->m_Enabled && !c->m_On) {
        c->m_On = true;
        World::CallHook(c, &Component::OnEnabled);
    }
}

namespace {

// Recomputes the effective flag from this object down without running hooks, and records each
// object that changed, parents first.
void SetActiveFlags(GameObject* go, std::vector<Ref<GameObject>>& changed)
{
    if (go->IsDestroyed() || World::IsRemoving(go))
        return;
    Transform* parent = go->transform()->GetParent();
    const bool parentActive = parent ? parent->gameObject()->activeInHierarchy() : true;
    const bool want = go->IsInScene() && go->activeSelf() && parentActive;
    if (want == go->activeInHierarchy())
        return; // the subtree below already agrees
    World::SetActiveFlag(go, want);
    changed.emplace_back(go);
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i)
        SetActiveFlags(t->GetChild(i)->gameObject(), changed);
}

} // namespace

void World::SetActiveFlag(GameObject* go, bool active) { go->m_ActiveInHierarchy = active; }
bool World::IsRemoving(const GameObject* go) { return go->m_Removing; }

// Runs the hooks for flags that SetActiveFlags has already settled, so a hook on the first object
// sees the whole subtree in its new state. The entries are Refs because an earlier hook may
// destroy a later object.
void World::DeliverActivation(const std::vector<Ref<GameObject>>& changed)
{
    std::vector<Ref<Component>> components;
    for (const auto& ref : changed) {
        GameObject* go = ref.Get();
        if (!go || go->m_Removing)
            continue;
        const bool state = go->m_ActiveInHierarchy;
        // Works on a snapshot, because hooks may add or remove components of this object; one
        // added while the object is active is enlivened by Attach itself. The transform is left
        // out and gets none of these hooks.
        components.clear();
        for (auto& c : go->m_Components)
            if (c.get() != go->m_Transform)
                components.emplace_back(c.get());
        for (auto& cref : components) {
            Component* c = cref.Get();
            if (!c || c->m_Removing)
                continue;
            if (go->IsDestroyed() || go->m_ActiveInHierarchy != state)
                break; // a hook changed the state again; that change delivered its own hooks
            if (state) {
                Enliven(go, c);
            } else if (c->m_On) {
                c->m_On = false;
                CallHook(c, &Component::OnDisabled);
            }
        }
    }
}

void World::Activate(GameObject* go)
{
    std::vector<Ref<GameObject>> changed;
    SetActiveFlags(go, changed);
    DeliverActivation(changed);
}

// The flags under all given roots are settled before the first hook runs, so objects under one
// root find those under the others already active.
void World::ActivateAll(const std::vector<GameObject*>& roots)
{
    std::vector<Ref<GameObject>> changed;
    for (GameObject* go : roots)
        SetActiveFlags(go, changed);
    DeliverActivation(changed);
}

// ---- passes -----------------------------------------------------------------------------------

void World::RunPass(Hook hook)
{
    void (Component::*fn)() = nullptr;
    switch (hook) {
    case Hook::FixedStep: fn = &Component::OnFixedStep; break;
    case Hook::Frame: fn = &Component::OnFrame; break;
    case Hook::LateFrame: fn = &Component::OnLateFrame; break;
    case Hook::DrawOverlay: fn = &Component::OnDrawOverlay; break;
    }
    State& s = S();
    // The length is fixed first: a component added by a hook lands past n and waits for the next
    // pass. An index, unlike an iterator, survives growth of the list, and an entry removed
    // meanwhile reads null.
    const std::size_t n = s.List.size();
    for (std::size_t i = 1; i < n; ++i) {
        Component* c = s.List[i];
        // A component switched on after RunBegin gets no hook here until a later RunBegin has
        // given it OnBegin.
        if (c && c->m_On && c->m_Begun)
            CallHook(c, fn);
    }
}

void World::RunBegin()
{
    State& s = S();
    const std::size_t n = s.List.size();
    for (std::size_t i = 1; i < n; ++i) {
        Component* c = s.List[i];
        if (c && c->m_On && !c->m_Begun) {
            // Set before the call, so nothing that OnBegin does can begin the component a second
            // time.
            c->m_Begun = true;
            CallHook(c, &Component::OnBegin);
        }
    }
}

void World::RunQuit()
{
    State& s = S();
    const std::size_t n = s.List.size();
    // Disabled and inactive components get this too; having been through OnCreate is the only
    // condition.
    for (std::size_t i = 1; i < n; ++i)
        if (Component* c = s.List[i]; c && c->m_Created)
            CallHook(c, &Component::OnQuit);
}

void World::RunPause(bool paused)
{
    State& s = S();
    const std::size_t n = s.List.size();
    for (std::size_t i = 1; i < n; ++i)
        if (Component* c = s.List[i]; c && c->m_Created) {
            // CallHook takes only hooks without arguments, so the same guard is written out here.
            try {
                c->OnPause(paused);
            } catch (...) {
                Console::LogException(std::current_exception());
            }
        }
}

void World::RunFocus(bool focused)
{
    State& s = S();
    const std::size_t n = s.List.size();
    for (std::size_t i = 1; i < n; ++i)
        if (Component* c = s.List[i]; c && c->m_Created) {
            try {
                c->OnFocus(focused);
            } catch (...) {
                Console::LogException(std::current_exception());
            }
        }
}

// ---- removal ----------------------------------------------------------------------------------

void World::Unlist(Component* c)
{
    State& s = S();
    // Leaves a null instead of erasing, so that a running pass keeps its positions. Index 0 means
    // not listed, which makes a second call do nothing.
    if (c->m_ListIndex != 0) {
        s.List[c->m_ListIndex] = nullptr;
        c->m_ListIndex = 0;
        ++s.ListHoles;
    }
}

namespace {

// Takes the object out of its parent's list, or out of the roots, and clears its parent pointer;
// the caller then owns it. Null when that list does not hold it, as for a template's root.
std::unique_ptr<GameObject> TakeOut(GameObject* go)
{
    Transform* parent = go->transform()->GetParent();
    std::unique_ptr<GameObject> owned = (parent ? World::ChildrenOf(parent) : S().Roots).Take(go);
    if (owned)
        World::SetParentPointer(go, nullptr);
    return owned;
}

// Closes the holes in place and keeps the order: with A at 1, a hole at 2 and B at 3, B moves to 2
// and its stored index follows.
void Compact()
{
    State& s = S();
    if (s.ListHoles == 0)
        return;
    std::size_t j = 1;
    for (std::size_t i = 1; i < s.List.size(); ++i)
        if (Component* c = s.List[i]) {
            s.List[j] = c;
            World::SetListIndex(c, j);
            ++j;
        }
    s.List.resize(j);
    s.ListHoles = 0;
}

} // namespace

// Goes over the whole subtree once per stage: OnDisabled, OnTeardown, the removed events, then the
// release of handles. The handles go last so that hooks and handlers can still reach the rest of
// the subtree through Refs.
void World::RemoveNow(GameObject* go)
{
    if (!go || go->IsDestroyed() || go->m_Removing)
        return;
    if (!go->m_InScene) {
        Console::LogError("Destroying a template is not permitted ('" + go->m_Name + "').");
        return;
    }
    std::vector<GameObject*> objects;
    CollectSubtree(go, objects);
    // The whole subtree is marked before any hook runs: from here on Attach, SetParent and
    // AttachToScene refuse to add to these objects, and a nested removal of one of them returns at
    // once.
    for (GameObject* o : objects)
        o->m_Removing = true;
    for (GameObject* o : objects) {
        o->m_ActiveInHierarchy = false;
        for (std::size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            if (c->m_On) {
                c->m_On = false;
                CallHook(c, &Component::OnDisabled);
            }
        }
    }
    for (GameObject* o : objects)
        for (std::size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            if (c->m_Removing)
                continue; // an ancestor removed while this subtree was being torn down
            c->m_Removing = true;
            // A component that never went through OnCreate gets no OnTeardown either.
            if (c->m_Created)
                CallHook(c, &Component::OnTeardown);
        }
    // No component can be added to or taken from these objects now, so the lists stay as they are; a
    // handler that removes an ancestor raises the remaining events itself, and each is raised once.
    for (GameObject* o : objects)
        for (std::size_t i = 0; i < o->m_Components.size(); ++i)
            RaiseRemoved(o->m_Components[i].get());
    for (GameObject* o : objects) {
        // If a hook has removed an ancestor, these objects have been through this already; Unlist
        // and ReleaseHandle then do nothing.
        for (auto& c : o->m_Components) {
            Scheduler_StopRoutinesOf(c.get());
            Unlist(c.get());
            c->ReleaseHandle();
        }
        Scheduler_NotifyObjectRemoved(o);
        o->ReleaseHandle();
    }
    // Only the top object leaves its list. The descendants go with it, since each parent still
    // owns its children.
    if (auto owned = TakeOut(go))
        S().Graveyard.push_back(std::move(owned));
}

void World::RemoveNow(Component* c)
{
    if (!c || c->IsDestroyed() || c->m_Removing)
        return;
    GameObject* go = c->m_GameObject;
    if (!go) {
        LogNotAttached(c);
        return;
    }
    if (go->m_Removing)
        return; // its object's removal takes care of it
    if (c == go->m_Transform) {
        Console::LogError("Can't destroy the Transform of '" + go->m_Name + "'; destroy the object instead.");
        return;
    }
    c->m_Removing = true;
    if (c->m_On) {
        c->m_On = false;
        CallHook(c, &Component::OnDisabled);
    }
    if (c->m_Created)
        CallHook(c, &Component::OnTeardown);
    // The handle is still live here, so handlers can use Refs to the component.
    RaiseRemoved(c);
    Scheduler_StopRoutinesOf(c);
    Unlist(c);
    c->ReleaseHandle();
    // Searched only now, because the hooks above may have changed the vector. Moving the component
    // to the Graveyard keeps its memory valid for callers further up the stack.
    auto& list = go->m_Components;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            S().Graveyard.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

void World::ProcessDestroyed()
{
    State& s = S();
    // Repeats until both queues stay empty, since teardown hooks may call Destroy again. An entry
    // that was removed some other way in the meantime reads null and is skipped.
    while (!s.PendingObjects.empty() || !s.PendingComponents.empty()) {
        std::swap(s.PendingObjects, s.ProcessingObjects);
        for (auto& ref : s.ProcessingObjects)
            RemoveNow(ref.Get());
        s.ProcessingObjects.clear();
        std::swap(s.PendingComponents, s.ProcessingComponents);
        for (auto& ref : s.ProcessingComponents)
            RemoveNow(ref.Get());
        s.ProcessingComponents.clear();
    }
    // Done after the removals, so that the holes they made are closed in one sweep.
    Compact();
    // Moved out first: destructors of reclaimed objects must not see a half-cleared list.
    while (!s.Graveyard.empty()) {
        std::vector<std::unique_ptr<Object>> dead;
        // Whatever the destructors add lands in the emptied Graveyard and gets another round.
        dead.swap(s.Graveyard);
        dead.clear();
    }
}

// The roots are gathered as Refs before anything is removed, because RemoveNow changes the root
// list and a teardown hook may destroy another root.
void World::DestroySceneRoots()
{
    std::vector<Ref<GameObject>> roots;
    for (auto& r : S().Roots.View())
        if (!r->m_KeepOnLoad)
            roots.emplace_back(r.get());
    for (auto& r : roots)
        RemoveNow(r.Get());
}

void World::DestroyAll()
{
    State& s = S();
    // Teardown hooks may create objects; a few rounds catch those, then the rest goes without hooks.
    for (int round = 0; round < 8 && !s.Roots.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (auto& r : s.Roots.View())
            roots.emplace_back(r.get());
        for (auto& r : roots)
            RemoveNow(r.Get());
    }
    // Queued requests are dropped, so that ProcessDestroyed below runs no hooks for the leftovers.
    s.PendingObjects.clear();
    s.PendingComponents.clear();
    std::vector<std::unique_ptr<GameObject>> rest = s.Roots.TakeAll();
    std::vector<GameObject*> objects;
    for (auto& r : rest)
        CollectSubtree(r.get(), objects);
    // These objects do not go through RemoveNow, so their components are taken off the list here.
    for (GameObject* o : objects)
        for (auto& c : o->m_Components)
            Unlist(c.get());
    ProcessDestroyed();
    rest.clear();
    Compact();
}

// Turns a detached tree into scene objects. The parent is tested before anything changes, so on a
// throw the tree is freed with `object` and the scene stays as it was.
GameObject* World::AttachToScene(std::unique_ptr<GameObject> object, Transform* parent, bool activate)
{
    if (parent && (parent->IsDestroyed() || !parent->m_GameObject->m_InScene))
        throw ArgumentException("The parent is not a live scene object.", "parent");
    if (parent && parent->m_GameObject->m_Removing)
        throw ArgumentException("Cannot attach '" + object->m_Name + "' under '" + parent->m_GameObject->m_Name +
                                    "': that object is being destroyed.",
                                "parent");
    std::vector<GameObject*> objects;
    CollectSubtree(object.get(), objects);
    State& s = S();
    for (GameObject* o : objects) {
        o->m_InScene = true;
        // Transforms stay off the list and so take no part in the passes.
        for (auto& c : o->m_Components)
            if (c.get() != o->m_Transform) {
                c->m_ListIndex = s.List.size();
                s.List.push_back(c.get());
            }
    }
    GameObject* raw = object.get();
    if (parent) {
        raw->m_Transform->m_Parent = parent;
        parent->m_Children.PushBack(std::move(object));
    } else {
        s.Roots.PushBack(std::move(object));
    }
    // Comes last, when the tree is linked and listed, so that hooks find it in its place. Without
    // `activate` no flag is set and no hook runs yet.
    if (activate)
        Activate(raw);
    return raw;
}

std::vector<GameObject*> World::Roots()
{
    std::vector<GameObject*> out;
    for (auto& r : S().Roots.View())
        out.push_back(r.get());
    return out;
}

// Holes count until the next Compact; the unused entry 0 does not.
std::size_t World::ComponentSlots() { return S().List.size() - 1; }

ObjectList& World::ChildrenOf(Transform* t) { return t->m_Children; }
void World::SetParentPointer(GameObject* go, Transform* parent) { go->m_Transform->m_Parent = parent; }
void World::SetListIndex(Component* c, std::size_t index) { c->m_ListIndex = index; }
void World::MarkPending(GameObject* go)
{
    if (go->m_DestroyPending)
        return;
    go->m_DestroyPending = true;
    S().PendingObjects.emplace_back(go);
}
void World::KeepOnLoad(GameObject* root) { root->m_KeepOnLoad = true; }
// Duplicates are let in: once the first entry has removed the component, the Ref in the second
// reads null.
void World::MarkPending(Component* c) { S().PendingComponents.emplace_back(c); }

// ---- building ---------------------------------------------------------------------------------

std::unique_ptr<GameObject> SceneBuilder::NewObject(std::string name)
{
    // The constructor is private and out of reach for std::make_unique. The object counts as
    // outside the scene until AttachToScene takes it.
    return std::unique_ptr<GameObject>(new GameObject(std::move(name), false));
}

Component* SceneBuilder::AddComponentUnattached(GameObject* object, std::unique_ptr<Component> component)
{
    // Unlike Attach, this makes no list entry and runs no hook; both wait until AttachToScene has
    // the finished tree.
    component->m_GameObject = object;
    object->m_Components.push_back(std::move(component));
    return object->m_Components.back().get();
}

void SceneBuilder::AddChild(GameObject* parent, std::unique_ptr<GameObject> child)
{
    child->m_Transform->m_Parent = parent->m_Transform;
    parent->m_Transform->m_Children.PushBack(std::move(child));
}

namespace {

using CopyPairs = std::vector<std::pair<const Component*, Component*>>;

// Builds the tree with freshly created components and records each original with its copy; the
// field values follow in Copy. Components and children keep their order, which the index paths in
// references depend on. A throw at any depth frees the partial copy.
std::unique_ptr<GameObject> CopyStructure(const GameObject& original, CopyPairs& pairs)
{
    auto copy = SceneBuilder::NewObject(original.GetName());
    copy->SetLayer(original.GetLayer());
    SceneBuilder::SetActiveSelf(copy.get(), original.activeSelf());
    const Transform* t = original.transform();
    copy->transform()->SetLocalPosition(t->GetLocalPosition());
    copy->transform()->SetLocalRotation(t->GetLocalRotation());
    copy->transform()->SetLocalScale(t->GetLocalScale());
    for (Component* c : original.GetAllComponents()) {
        // The copy got its transform from the constructor, and its local values are set above.
        if (c == t)
            continue;
        const Type* type = c->GetType();
        if (!type->CanCreateInstance())
            throw NotSupportedException("Cannot copy component '" + type->FullName() + "' of '" + original.GetName() +
                                        "': its class has no registered factory.");
        std::unique_ptr<Object> instance = type->CreateInstance();
        // Cast before release: as long as the cast can fail, `instance` still owns the object.
        auto* component = dynamic_cast<Component*>(instance.get());
        if (!component)
            throw NotSupportedException("Class '" + type->FullName() + "' is not a component.");
        instance.release();
        Component* added = SceneBuilder::AddComponentUnattached(copy.get(), std::unique_ptr<Component>(component));
        SceneBuilder::SetEnabled(added, c->GetEnabled());
        pairs.emplace_back(c, added);
    }
    for (int i = 0; i < t->childCount(); ++i)
        SceneBuilder::AddChild(copy.get(), CopyStructure(*t->GetChild(i)->gameObject(), pairs));
    return copy;
}

} // namespace

// Each value passes through its codec twice: written from the original, then read into the copy. A
// reference into the tree travels as an index path and is resolved against the copy; one to an
// object outside travels as slot and generation and still names that same object.
std::unique_ptr<GameObject> SceneBuilder::Copy(const GameObject& original)
{
    CopyPairs pairs;
    auto copy = CopyStructure(original, pairs);
    // Values after the structure, so that references into the copied tree find their copies.
    ReferenceContext context;
    context.CopySource = &original;
    context.CopyTarget = copy.get();
    std::vector<const FieldCodec*> fields;
    for (auto& [from, to] : pairs) {
        fields.clear();
        CollectFields(from->GetType(), fields);
        // A field that lacks either codec keeps the value the factory gave it.
        for (const FieldCodec* f : fields)
            if (f->Read && f->Write)
                f->Read(*to, f->Write(*from));
    }
    return copy;
}

} // namespace internal

using internal::Conjugate;
using internal::Div;
using internal::Mul;
using internal::S;
using internal::World;

// ---- EngineObject -----------------------------------------------------------------------------

EngineObject::EngineObject()
{
    internal::Handles::Acquire(this, m_Slot, m_Generation);
    auto& s = S();
    // Starting over before the increment keeps the int from overflowing and the id from being 0:
    // after INT_MAX comes 1.
    if (s.NextInstanceId == INT_MAX)
        s.NextInstanceId = 0;
    m_InstanceId = ++s.NextInstanceId;
}

EngineObject::~EngineObject() { ReleaseHandle(); }

void EngineObject::ReleaseHandle() noexcept
{
    // Removal releases the handle well before the destructor calls this again; the zeroed slot
    // keeps that second call from releasing a slot that may belong to another object by then.
    if (m_Slot != 0) {
        internal::Handles::Release(m_Slot);
        m_Slot = 0;
    }
}

// ---- Component --------------------------------------------------------------------------------

// A component reclaimed without its removal (which unlists it) must not stay in the scene's list.
Component::~Component() { World::Unlist(this); }

Transform* Component::transform() const noexcept { return m_GameObject ? m_GameObject->m_Transform : nullptr; }

const std::string& Component::GetName() const
{
    // A reference is returned, so the empty name has to outlive the call.
    static const std::string empty;
    return m_GameObject ? m_GameObject->m_Name : empty;
}

void Component::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // Stored even when the object is inactive or a template; Enliven reads it once the object
    // becomes active.
    m_Enabled = enabled;
    if (IsDestroyed() || m_Removing || !m_GameObject || !m_GameObject->m_ActiveInHierarchy)
        return;
    if (enabled && !m_On) {
        m_On = true;
        World::CallHook(this, &Component::OnEnabled);
    } else if (!enabled && m_On) {
        m_On = false;
        World::CallHook(this, &Component::OnDisabled);
    }
}

bool Component::AddRemovedHandler(RemovedHandler handler)
{
    // Once the event has started nothing would call a new handler, so it is refused.
    if (!handler || m_RemovedRaised || IsDestroyed())
        return false;
    m_RemovedHandlers.push_back(std::move(handler));
    return true;
}

// Removes the first match only; a handler added twice needs two calls.
bool Component::RemoveRemovedHandler(const RemovedHandler& handler)
{
    for (auto it = m_RemovedHandlers.begin(); it != m_RemovedHandlers.end(); ++it)
        if (*it && *it == handler) {
            if (m_RemovedRaised)
                *it = nullptr; // the event is running over this list
            else
                m_RemovedHandlers.erase(it);
            return true;
        }
    return false;
}

std::size_t Component::RemovedHandlerCount() const noexcept
{
    std::size_t n = 0;
    for (const auto& h : m_RemovedHandlers)
        n += h ? 1 : 0;
    return n;
}

std::string Component::ToString() const { return GetName() + " (" + GetType()->FullName() + ")"; }

// ---- GameObject -------------------------------------------------------------------------------

GameObject::GameObject(std::string name, bool inScene) : m_Name(std::move(name)), m_InScene(inScene)
{
    // The transform is put in directly, since Attach refuses transforms. It becomes entry 0, and
    // RemoveNow will not take it out.
    auto t = std::make_unique<Transform>();
    t->m_GameObject = this;
    m_Transform = t.get();
    m_Components.push_back(std::move(t));
}

GameObject::~GameObject()
{
    // Children first (they point at this transform), then the components.
    if (m_Transform)
        m_Transform->m_Children.Clear();
}

GameObject* GameObject::Create(std::string name) { return Create(std::move(name), nullptr); }

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    return World::AttachToScene(internal::SceneBuilder::NewObject(std::move(name)), parent);
}

GameObject* GameObject::Find(std::string_view name)
{
    const auto& roots = S().Roots.View();
    // A name with a slash is a path from a root. "/UIRoot" and "UIRoot/" both leave `rest` empty
    // and give the root itself.
    if (name.find('/') != std::string_view::npos) {
        if (name.front() == '/')
            name.remove_prefix(1);
        const auto slash = name.find('/');
        const std::string_view first = name.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
        for (auto& r : roots) {
            if (r->m_Name != first || !r->m_ActiveInHierarchy)
                continue;
            if (rest.empty())
                return r.get();
            // Transform::Find ignores activity, so the result is tested here; its flag already
            // takes its parents into account. On a miss the next root of the same name is tried.
            if (Transform* t = r->m_Transform->Find(rest); t && t->gameObject()->m_ActiveInHierarchy)
                return t->gameObject();
        }
        return nullptr;
    }
    std::vector<GameObject*> stack;
    // Pushed in reverse so that the first root is popped first. The children below are pushed the
    // same way, which makes the search depth first in sibling order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // An inactive object ends its branch, since nothing below it can be active.
        if (!g->m_ActiveInHierarchy || g->IsDestroyed())
            continue;
        if (g->m_Name == name)
            return g;
        const auto& children = g->m_Transform->m_Children.View();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void GameObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
        return;
    m_ActiveSelf = active;
    // A template just records the switch, and its copies take it over.
    if (m_InScene)
        World::Activate(this);
}

bool GameObject::IsKeptOnLoad() const noexcept
{
    const Transform* t = m_Transform;
    while (t->GetParent())
        t = t->GetParent();
    return t->gameObject()->m_KeepOnLoad;
}

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    // Refusing during removal keeps the component lists fixed while RemoveNow walks them. On a
    // throw the new component is freed.
    if (IsDestroyed() || m_Removing)
        throw InvalidOperationException("Cannot add a component to the destroyed object '" + m_Name + "'.");
    if (dynamic_cast<Transform*>(component.get()))
        throw ArgumentException("A scene object has exactly one Transform.", "type");
    component->m_GameObject = this;
    Component* c = component.get();
    m_Components.push_back(std::move(component));
    if (m_InScene) {
        auto& s = S();
        // Listed before its hooks run, so that a hook which removes the component finds an entry
        // to clear.
        c->m_ListIndex = s.List.size();
        s.List.push_back(c);
        if (m_ActiveInHierarchy)
            World::Enliven(this, c);
    }
    return c;
}

Component* GameObject::AddComponent(const Type* type)
{
    if (!type)
        throw ArgumentNullException("type");
    if (!type->CanCreateInstance())
        throw ArgumentException("Class '" + type->FullName() + "' cannot be created as a component.", "type");
    std::unique_ptr<Object> instance = type->CreateInstance();
    auto* component = dynamic_cast<Component*>(instance.get());
    if (!component)
        throw ArgumentException("Class '" + type->FullName() + "' is not a component.", "type");
    instance.release();
    return Attach(std::unique_ptr<Component>(component));
}

Component* GameObject::AddComponent(std::string_view fullName)
{
    const Type* type = Type::Find(fullName);
    if (!type)
        throw ArgumentException("No class named '" + std::string(fullName) + "' is registered.", "fullName");
    return AddComponent(type);
}

Component* GameObject::GetOrAddComponent(const Type* type)
{
    if (!type)
        throw ArgumentNullException("type");
    if (Component* existing = GetComponent(type))
        return existing;
    return AddComponent(type);
}

Component* GameObject::GetOrAddComponent(std::string_view fullName)
{
    const Type* type = Type::Find(fullName);
    if (!type)
        throw ArgumentException("No class named '" + std::string(fullName) + "' is registered.", "fullName");
    return GetOrAddComponent(type);
}

Component* GameObject::GetComponent(const Type* type) const
{
    if (!type)
        return nullptr;
    // The components of a removed object stay in the vector until the object is freed, so
    // destroyed ones have to be skipped.
    for (const auto& c : m_Components)
        if (!c->IsDestroyed() && type->IsAssignableFrom(c->GetType()))
            return c.get();
    return nullptr;
}

std::vector<Component*> GameObject::GetAllComponents() const
{
    std::vector<Component*> out;
    for (const auto& c : m_Components)
        if (!c->IsDestroyed())
            out.push_back(c.get());
    return out;
}

// ---- Transform --------------------------------------------------------------------------------

Transform::Transform() = default;
Transform::~Transform() = default;

Transform* Transform::GetRoot() noexcept
{
    Transform* t = this;
    while (t->m_Parent)
        t = t->m_Parent;
    return t;
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount())
        throw ArgumentOutOfRangeException("index");
    return m_Children[static_cast<std::size_t>(index)]->m_Transform;
}

// Follows one segment per level and takes the first child of that name without going back: if the
// first of two children named A has no child B, "A/B" gives null. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const Transform* t = this;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& child : t->m_Children.View())
            if (!child->IsDestroyed() && child->m_Name == segment) {
                next = child->m_Transform;
                break;
            }
        if (!next)
            return nullptr;
        t = next;
        if (slash == std::string_view::npos)
            return const_cast<Transform*>(t);
        path.remove_prefix(slash + 1);
    }
}

// A transform counts as its own child here; for a null `parent` the answer is false.
bool Transform::IsChildOf(const Transform* parent) const noexcept
{
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == parent)
            return true;
    return false;
}

// Moves the object to the end of the new parent's list, or of the roots for null. The checks come
// before the first change, so a throw leaves the tree as it was.
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    GameObject* go = m_GameObject;
    if (parent == m_Parent)
        return;
    if (go->IsDestroyed() || go->m_Removing)
        throw InvalidOperationException("Cannot move '" + go->m_Name + "': it " +
                                        (go->IsDestroyed() ? "has been destroyed." : "is being destroyed."));
    // This catches the object itself as well; either case would cut the subtree loose in an
    // ownership cycle.
    if (parent && parent->IsChildOf(this))
        throw ArgumentException("Cannot parent '" + go->m_Name + "' under its own descendant.", "parent");
    if (parent && (parent->IsDestroyed() || parent->m_GameObject->m_InScene != go->m_InScene))
        throw ArgumentException("The parent belongs to another world or was destroyed.", "parent");
    if (parent && parent->m_GameObject->m_Removing)
        throw ArgumentException("Cannot move '" + go->m_Name + "' under '" + parent->m_GameObject->m_Name +
                                    "': that object is being destroyed.",
                                "parent");
    // No list owns a template's root, so it cannot be moved, and a template's child cannot become
    // a scene root.
    if (!go->m_InScene && (!parent || !m_Parent))
        throw ArgumentException("A template's root stays where it is.", "parent");
    // Read before the move, while the old chain of parents still applies.
    const Vector3 position = GetPosition();
    const Quaternion rotation = GetRotation();
    std::unique_ptr<GameObject> owned = internal::TakeOut(go);
    if (!owned)
        return;
    if (parent) {
        m_Parent = parent;
        parent->m_Children.PushBack(std::move(owned));
    } else {
        S().Roots.PushBack(std::move(owned));
    }
    // Turns the saved world values into local ones under the new parent; the scale is not
    // adjusted. Otherwise the local values stay and the world position follows from the new
    // parent.
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
    }
    // The old and new parents may differ in activity. When the effective state stays the same, no
    // hook runs.
    if (go->m_InScene)
        World::Activate(go);
}

int Transform::GetSiblingIndex() const
{
    const auto& container = m_Parent ? m_Parent->m_Children : S().Roots;
    const std::size_t index = container.IndexOf(m_GameObject);
    // A template's root is in no list and counts as 0.
    return index == internal::ObjectList::npos ? 0 : static_cast<int>(index);
}

void Transform::SetSiblingIndex(int index)
{
    if (!m_Parent && !m_GameObject->m_InScene)
        return;
    auto& container = m_Parent ? m_Parent->m_Children : S().Roots;
    const std::size_t from = container.IndexOf(m_GameObject);
    if (from == internal::ObjectList::npos)
        return;
    // Positions out of range are clamped: among 4 siblings, 9 becomes 3 and -2 becomes 0.
    const int last = static_cast<int>(container.size()) - 1;
    container.Move(from, static_cast<std::size_t>(std::clamp(index, 0, last)));
}

// Scales, rotates, then shifts, and hands the result up the parents. With local position (1, 0,
// 0), scale 2 and no rotation, the point (1, 0, 0) becomes (3, 0, 0) in the parent's space.
Vector3 Transform::TransformPoint(Vector3 local) const noexcept
{
    const Vector3 p = m_LocalPosition + m_LocalRotation * Mul(m_LocalScale, local);
    return m_Parent ? m_Parent->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root inwards, with the steps reversed: (3, 0, 0) less (1, 0, 0),
// divided by 2, gives back (1, 0, 0). An axis with zero scale gives 0.
Vector3 Transform::InverseTransformPoint(Vector3 world) const noexcept
{
    const Vector3 p = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    return Div(Conjugate(m_LocalRotation) * (p - m_LocalPosition), m_LocalScale);
}

Vector3 Transform::GetPosition() const noexcept
{
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(Vector3 world) noexcept
{
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::GetRotation() const noexcept
{
    return m_Parent ? m_Parent->GetRotation() * m_LocalRotation : m_LocalRotation;
}

// Solves parent * local = world for the local rotation.
void Transform::SetRotation(Quaternion world) noexcept
{
    m_LocalRotation = m_Parent ? Conjugate(m_Parent->GetRotation()) * world : world;
}

// ---- free functions ---------------------------------------------------------------------------

void Destroy(GameObject* object)
{
    if (!object || object->IsDestroyed())
        return;
    if (!object->IsInScene()) {
        Console::LogError("Destroying a template is not permitted ('" + object->GetName() + "').");
        return;
    }
    // Only queued: until ProcessDestroyed runs, the object goes on receiving hooks and its Refs
    // stay live.
    World::MarkPending(object);
}

void Destroy(Component* component)
{
    if (!component || component->IsDestroyed())
        return;
    if (!component->gameObject()) {
        internal::LogNotAttached(component);
        return;
    }
    World::MarkPending(component);
}

// The hooks run now, but the memory still waits for ProcessDestroyed.
void DestroyImmediate(GameObject* object) { World::RemoveNow(object); }
void DestroyImmediate(Component* component) { World::RemoveNow(component); }

void DontDestroyOnLoad(GameObject* object)
{
    if (!object || object->IsDestroyed() || !object->IsInScene())
        return;
    // Marks the root of the moment; an object moved later goes by the mark of its new root.
    World::KeepOnLoad(object->transform()->GetRoot()->gameObject());
}

GameObject* Instantiate(const GameObject* original, Transform* parent)
{
    if (!original || original->IsDestroyed())
        return nullptr;
    return World::AttachToScene(internal::SceneBuilder::Copy(*original), parent);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent)
{
    if (!original || original->IsDestroyed())
        return nullptr;
    std::unique_ptr<GameObject> copy = internal::SceneBuilder::Copy(*original);
    // A destroyed parent is not asked for its space; AttachToScene then throws for it.
    const bool placeUnder = parent && !parent->IsDestroyed();
    Transform* t = copy->transform();
    // The copy has no parent yet, so SetPosition would store the world value as it is; the
    // conversion is done here instead. Under an unrotated, unscaled parent at (10, 0, 0), the
    // position (12, 0, 0) becomes local (2, 0, 0).
    t->SetLocalPosition(placeUnder ? parent->InverseTransformPoint(position) : position);
    t->SetLocalRotation(placeUnder ? Conjugate(parent->GetRotation()) * rotation : rotation);
    return World::AttachToScene(std::move(copy), parent);
}

} // namespace Corvel

// ---- references -------------------------------------------------------------------------------

namespace Corvel::internal {
namespace {

// The innermost live ReferenceContext of this thread. References are resolved inside JSON
// conversions, which have no parameter to pass it through.
thread_local ReferenceContext* t_Context = nullptr;

// Climbs from the target to `root`, noting sibling indices, and then reverses them: the first
// child of the root's third child gives [2, 0], and the root itself gives []. False when the climb
// does not meet the root.
bool IndexPath(const GameObject* root, const GameObject* target, nlohmann::json& path)
{
    std::vector<int> reversed;
    for (const Transform* t = target->transform(); t; t = t->GetParent()) {
        if (t == root->transform()) {
            path = nlohmann::json::array();
            for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
                path.push_back(*it);
            return true;
        }
        reversed.push_back(t->GetSiblingIndex());
    }
    return false;
}

// Counts in the order of GetAllComponents, which CopyStructure keeps, so the index means the same
// component in the copy.
int ComponentIndex(const Component* c)
{
    const auto all = c->gameObject()->GetAllComponents();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == c)
            return static_cast<int>(i);
    return -1;
}

[[noreturn]] void Unresolved(const nlohmann::json& value, const std::string& why)
{
    throw FormatException("reference " + value.dump() + " " + why);
}

} // namespace

// Contexts nest like a stack, so they have to end in the reverse order of their start.
ReferenceContext::ReferenceContext() : Previous(t_Context) { t_Context = this; }
ReferenceContext::~ReferenceContext() { t_Context = Previous; }

// Accepts three forms: "ref" is a path of names in a file, "copy" a path of child indices in the
// tree being copied, and "object" with "generation" a handle slot. The first two may add a
// "component". What cannot be resolved throws, except a dead slot, which gives null.
EngineObject* ResolveReference(const nlohmann::json& value)
{
    if (value.is_null())
        return nullptr;
    if (!value.is_object())
        Unresolved(value, "is not a reference (expected {\"ref\": \"path\"})");
    GameObject* object = nullptr;
    if (auto ref = value.find("ref"); ref != value.end()) {
        if (!ref->is_string() || ref->get<std::string>().empty())
            Unresolved(value, "needs a path");
        if (!t_Context || t_Context->FileRoots.empty())
            Unresolved(value, "is only valid inside a scene or template file");
        const std::string path = ref->get<std::string>();
        const auto slash = path.find('/');
        const std::string first = path.substr(0, slash);
        // Roots may share a name, so when one lacks the rest of the path the search goes on to the
        // next.
        for (GameObject* root : t_Context->FileRoots)
            if (root->GetName() == first) {
                if (slash == std::string::npos) {
                    object = root;
                } else if (Transform* t = root->transform()->Find(std::string_view(path).substr(slash + 1))) {
                    object = t->gameObject();
                }
                if (object)
                    break;
            }
        if (!object)
            Unresolved(value, "names no object of this file");
    } else if (auto copy = value.find("copy"); copy != value.end()) {
        if (!t_Context || !t_Context->CopyTarget || !copy->is_array())
            Unresolved(value, "is only valid inside a copy");
        Transform* t = t_Context->CopyTarget->transform();
        // An empty array skips the loop and stands for the copy's root.
        for (const auto& index : *copy) {
            if (!index.is_number_integer() || index.get<int>() < 0 || index.get<int>() >= t->childCount())
                Unresolved(value, "leaves the copied tree");
            t = t->GetChild(index.get<int>());
        }
        object = t->gameObject();
    } else if (auto slot = value.find("object"); slot != value.end()) {
        auto generation = value.find("generation");
        if (!slot->is_number_unsigned() || generation == value.end() || !generation->is_number_unsigned())
            Unresolved(value, "needs an object slot and generation");
        // Read as 64 bits and tested before the casts, because narrowing could turn a number that
        // is too large into a valid slot.
        const auto index = slot->get<std::uint64_t>();
        const auto gen = generation->get<std::uint64_t>();
        if (index > 0xffffffffu || gen > 0xffffffffu ||
            !Handles::IsAliveChecked(static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(gen)))
            return nullptr; // destroyed meanwhile: reads as null
        // The slot names the object or the component itself, so "component" is not looked at in
        // this form.
        return Handles::s_Slots[index].Object;
    } else {
        Unresolved(value, "has neither \"ref\", \"copy\" nor \"object\"");
    }
    auto component = value.find("component");
    if (component == value.end())
        return object;
    if (component->is_string()) {
        const Type* type = Type::Find(component->get<std::string>());
        if (Component* c = type ? object->GetComponent(type) : nullptr)
            return c;
        Unresolved(value, "names a component the object does not have");
    }
    // The number counts as in ComponentIndex, with 0 for the transform.
    if (component->is_number_integer()) {
        const auto all = object->GetAllComponents();
        const auto i = component->get<std::int64_t>();
        if (i >= 0 && i < static_cast<std::int64_t>(all.size()))
            return all[static_cast<std::size_t>(i)];
    }
    Unresolved(value, "names a component the object does not have");
}

nlohmann::json WriteReference(const EngineObject* target)
{
    if (!target || target->IsDestroyed())
        return nullptr;
    const auto* component = dynamic_cast<const Component*>(target);
    const GameObject* object = component ? component->gameObject() : dynamic_cast<const GameObject*>(target);
    nlohmann::json path;
    // Only a target inside the tree being copied gets an index path. Others, and references
    // written outside a copy, fall through to slot and generation.
    if (object && t_Context && t_Context->CopySource && IndexPath(t_Context->CopySource, object, path)) {
        nlohmann::json out = {{"copy", path}};
        if (component)
            out["component"] = ComponentIndex(component);
        return out;
    }
    return {{"object", target->HandleSlot()}, {"generation", target->HandleGeneration()}};
}

} // namespace Corvel::internal
