#pragma once
/// The scene's internal state and the passes the frame loop runs over it (engine use only).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/GameObject.h"

namespace Corvel::internal {

enum class Hook
{
    FixedStep,
    Frame,
    LateFrame,
    DrawOverlay,
};

struct World
{
    /// Calls the hook on every begun, active and enabled component, in scene order. Components added
    /// during the pass wait for the next one.
    static void RunPass(Hook hook);
    /// OnBegin for every active and enabled component not yet begun.
    static void RunBegin();
    /// OnQuit for every created component.
    static void RunQuit();
    /// OnPause / OnFocus for every created component.
    static void RunPause(bool paused);
    static void RunFocus(bool focused);
    /// Destroys the objects and components marked by `Destroy`, then reclaims the memory of everything
    /// destroyed so far (the end-of-frame safe point).
    static void ProcessDestroyed();
    /// Destroys every root not kept across loads (a scene change).
    static void DestroySceneRoots();
    /// Destroys every object (engine reset) and reclaims all memory.
    static void DestroyAll();
    /// Moves an object built outside the scene into it (under `parent` or as a root), then activates it.
    static GameObject* AttachToScene(std::unique_ptr<GameObject> object, Transform* parent, bool activate = true);
    /// Activates several newly attached roots together: every flag first, then the hooks in order.
    static void ActivateAll(const std::vector<GameObject*>& roots);
    /// Root objects of the scene, in order.
    [[nodiscard]] static std::vector<GameObject*> Roots();
    /// Number of components in the scene's list (including ones destroyed this frame).
    [[nodiscard]] static std::size_t ComponentSlots();
    /// True while a frame pass or scene load is running.
    static int s_FrameDepth;

    // Used by GameObject / Component / Transform.
    static void Activate(GameObject* object);
    static void DeliverActivation(const std::vector<Ref<GameObject>>& changed);
    static void SetActiveFlag(GameObject* object, bool active);
    static bool IsRemoving(const GameObject* object);
    static void RemoveNow(GameObject* object);
    static void RemoveNow(Component* component);
    static void CallHook(Component* c, void (Component::*hook)());
    /// Raises the component's removal event unless it has started already.
    static void RaiseRemoved(Component* c);
    static void Enliven(GameObject* object, Component* c);
    static void Unlist(Component* c);
    static ObjectList& ChildrenOf(Transform* t);
    static void SetParentPointer(GameObject* object, Transform* parent);
    static void SetListIndex(Component* c, std::size_t index);
    static void MarkPending(GameObject* object);
    static void MarkPending(Component* c);
    static void KeepOnLoad(GameObject* root);
};

/// What reference values resolve against while a file is read or an object copied.
struct ReferenceContext
{
    std::vector<GameObject*> FileRoots;          // a file's top objects ("ref" paths)
    const GameObject* CopySource = nullptr;      // the object being copied ("copy" paths)
    GameObject* CopyTarget = nullptr;
    ReferenceContext* Previous = nullptr;
    ReferenceContext();
    ~ReferenceContext();
    ReferenceContext(const ReferenceContext&) = delete;
    ReferenceContext& operator=(const ReferenceContext&) = delete;
};

/// Builds objects outside the scene (scene files, templates, copies).
struct SceneBuilder
{
    static std::unique_ptr<GameObject> NewObject(std::string name);
    static Component* AddComponentUnattached(GameObject* object, std::unique_ptr<Component> component);
    static void AddChild(GameObject* parent, std::unique_ptr<GameObject> child);
    static void SetActiveSelf(GameObject* object, bool active) { object->m_ActiveSelf = active; }
    static void SetEnabled(Component* component, bool enabled) { component->m_Enabled = enabled; }
    /// A deep copy outside the scene (see `Instantiate`).
    static std::unique_ptr<GameObject> Copy(const GameObject& original);
};

} // namespace Corvel::internal
