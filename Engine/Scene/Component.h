#pragma once
/// Components: the behaviour attached to a scene object. The engine calls the hooks below from its frame
/// loop; an exception thrown by a hook is written to the console's error channel and the loop goes on.

#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Scene/Ref.h"

namespace Corvel {

class GameObject;
class Transform;

namespace internal {
struct World;
struct SceneBuilder;
} // namespace internal

class Component : public EngineObject
{
public:
    Component() = default;
    ~Component() override;

    /// The scene object this component is attached to.
    [[nodiscard]] GameObject* gameObject() const noexcept { return m_GameObject; }
    /// The transform of that scene object.
    [[nodiscard]] Transform* transform() const noexcept;
    /// The scene object's name.
    [[nodiscard]] const std::string& GetName() const;

    /// The behaviour switch: a disabled component gets no per-frame hooks.
    [[nodiscard]] bool GetEnabled() const noexcept { return m_Enabled; }
    void SetEnabled(bool enabled);
    /// Enabled and its scene object active in the hierarchy.
    [[nodiscard]] bool IsActiveAndEnabled() const noexcept { return m_On; }

    template <class T>
    [[nodiscard]] T* GetComponent() const;

    [[nodiscard]] std::string ToString() const override;

    /// A handler of the removal event; it receives the component being removed.
    using RemovedHandler = Delegate<void(Component*)>;
    /// Subscribes to this component's removal: raised once, when the component leaves the scene by
    /// `Destroy`, `DestroyImmediate`, its object's removal or a scene unload, after its `OnTeardown` and
    /// while the component and its object still read live (handles non-null). Handlers run in the order
    /// added; one that throws is logged and the rest still run; handlers may destroy other objects and
    /// components. Returns false, adding nothing, for a null handler, once the event has started or
    /// when the component is destroyed (adding from its own `OnTeardown` still counts). The same
    /// handler may be added twice.
    /// A template's components are never removed, so theirs never runs; neither does it for what an
    /// engine reset frees after giving up on teardown hooks that keep creating objects.
    bool AddRemovedHandler(RemovedHandler handler);
    /// Unsubscribes the first handler equal to `handler` (see `Delegate`) that has not run yet: while the
    /// event runs, that is the first one still to come, which is then not called. False when none.
    bool RemoveRemovedHandler(const RemovedHandler& handler);
    /// Number of handlers subscribed and not yet run.
    [[nodiscard]] std::size_t RemovedHandlerCount() const noexcept;

protected:
    /// Created (first time its object is active in the scene); runs inside `AddComponent` when it is.
    virtual void OnCreate() {}
    /// Became enabled and active.
    virtual void OnEnabled() {}
    /// First frame after creation, before its first fixed step or frame.
    virtual void OnBegin() {}
    /// Each fixed step (zero or more per frame).
    virtual void OnFixedStep() {}
    /// Every frame.
    virtual void OnFrame() {}
    /// Every frame, after every `OnFrame` and the frame's task resumptions.
    virtual void OnLateFrame() {}
    /// The GUI pass.
    virtual void OnDrawOverlay() {}
    /// Became disabled or inactive, or is being removed.
    virtual void OnDisabled() {}
    /// Being removed (only when `OnCreate` ran).
    virtual void OnTeardown() {}
    /// The application is quitting.
    virtual void OnQuit() {}
    /// The application was paused (true) or resumed (false).
    virtual void OnPause(bool paused) { (void)paused; }
    /// The application gained (true) or lost (false) the focus.
    virtual void OnFocus(bool focused) { (void)focused; }

private:
    friend class GameObject;
    friend class Transform;
    friend struct internal::World;
    friend struct internal::SceneBuilder;

    GameObject* m_GameObject = nullptr;
    std::size_t m_ListIndex = 0; // place in the scene's component list; 0 when not listed
    bool m_Enabled = true;
    bool m_Created = false;  // OnCreate ran
    bool m_On = false;       // OnEnabled delivered and not yet OnDisabled
    bool m_Begun = false;    // OnBegin ran
    bool m_Removing = false; // teardown in progress
    bool m_RemovedRaised = false; // the removal event has started
    std::vector<RemovedHandler> m_RemovedHandlers; // null entries: run or removed during the event
};

} // namespace Corvel
