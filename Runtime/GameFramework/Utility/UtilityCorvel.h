#pragma once
/// Frame-loop access for plain code: runs routines and calls frame, fixed-step, late-frame, removal,
/// guide and pause listeners on one hidden scene object, "__HolonUtility__", kept across scene loads
/// and created on first use. Listener lists may be changed from any thread (the whole list is replaced
/// by compare-and-swap); they are called on the main thread.

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Scene/Component.h"
#include "Engine/Tasks/Routine.h"

namespace QEL::Utility {

class Corvel
{
public:
    using Callback = ::Corvel::Delegate<void()>;
    using PauseCallback = ::Corvel::Delegate<void(bool)>;

    /// An ordered multicast list: a callback added twice runs twice; removal drops its latest occurrence.
    template <class D>
    class ListenerList
    {
    public:
        ListenerList() : m_List(std::make_shared<const std::vector<D>>()) {}
        void Add(const D& callback);
        void Remove(const D& callback);
        void Clear() { m_List.store(std::make_shared<const std::vector<D>>()); }
        [[nodiscard]] std::shared_ptr<const std::vector<D>> Snapshot() const { return m_List.load(); }

    private:
        std::atomic<std::shared_ptr<const std::vector<D>>> m_List;
    };

    /// The six lists of one hidden object, shared so that other threads reach them without touching
    /// the scene.
    struct Listeners
    {
        ListenerList<Callback> UpdateEvent;
        ListenerList<Callback> FixedUpdateEvent;
        ListenerList<Callback> LateUpdateEvent;
        ListenerList<Callback> DestroyEvent;
        ListenerList<Callback> OnDrawGizmosEvent;
        ListenerList<PauseCallback> OnApplicationPause;
        // Taken over by a hidden object; lists made on another thread wait for the object.
        std::atomic<bool> Adopted{false};

        void Clear();
    };

    class MainBehaviour : public ::Corvel::Component
    {
    public:
        MainBehaviour() : m_Listeners(std::make_shared<Listeners>()) {}

        void AddUpdateListener(const Callback& c) { m_Listeners->UpdateEvent.Add(c); }
        void RemoveUpdateListener(const Callback& c) { m_Listeners->UpdateEvent.Remove(c); }
        void AddFixedUpdateListener(const Callback& c) { m_Listeners->FixedUpdateEvent.Add(c); }
        void RemoveFixedUpdateListener(const Callback& c) { m_Listeners->FixedUpdateEvent.Remove(c); }
        void AddLateUpdateListener(const Callback& c) { m_Listeners->LateUpdateEvent.Add(c); }
        void RemoveLateUpdateListener(const Callback& c) { m_Listeners->LateUpdateEvent.Remove(c); }
        void AddDestroyListener(const Callback& c) { m_Listeners->DestroyEvent.Add(c); }
        void RemoveDestroyListener(const Callback& c) { m_Listeners->DestroyEvent.Remove(c); }
        void AddOnDrawGizmosListener(const Callback& c) { m_Listeners->OnDrawGizmosEvent.Add(c); }
        void RemoveOnDrawGizmosListener(const Callback& c) { m_Listeners->OnDrawGizmosEvent.Remove(c); }
        void AddOnApplicationPauseListener(const PauseCallback& c) { m_Listeners->OnApplicationPause.Add(c); }
        void RemoveOnApplicationPauseListener(const PauseCallback& c) { m_Listeners->OnApplicationPause.Remove(c); }
        /// Empties all six lists.
        void Release() { m_Listeners->Clear(); }
        /// The editor's guide pass (never runs on a device).
        void OnDrawGuides();

    protected:
        void OnFrame() override;
        void OnFixedStep() override;
        void OnLateFrame() override;
        void OnTeardown() override;
        void OnPause(bool pauseStatus) override;

    private:
        friend class Corvel;
        std::shared_ptr<Listeners> m_Listeners;
    };

    /// Starts a routine on the hidden object; an empty routine gives the null handle and creates nothing.
    static ::Corvel::RoutineHandle StartCoroutine(::Corvel::Routine routine);
    /// Starts the hidden component's routine of that method name. The component declares none, so
    /// nothing is started; an empty name creates nothing.
    static ::Corvel::RoutineHandle StartCoroutine(std::string_view methodName);
    /// The same with one argument value for the routine.
    template <class T>
    static ::Corvel::RoutineHandle StartCoroutine(std::string_view methodName, const T& value)
    {
        (void)value;
        return StartCoroutine(methodName);
    }
    static void StopCoroutine(::Corvel::RoutineHandle routine);
    static void StopCoroutine(std::string_view methodName);
    /// Stops every routine of the hidden component; creates nothing.
    static void StopAllCoroutines();

    /// The twelve listener operations may be called from any thread. On the main thread they create
    /// the hidden object when it is absent; on another thread they change the lists that the object
    /// holds or, while it is absent, will take over when the main thread creates it.
    static void AddUpdateListener(const Callback& c) { Lists()->UpdateEvent.Add(c); }
    static void RemoveUpdateListener(const Callback& c) { Lists()->UpdateEvent.Remove(c); }
    static void AddFixedUpdateListener(const Callback& c) { Lists()->FixedUpdateEvent.Add(c); }
    static void RemoveFixedUpdateListener(const Callback& c) { Lists()->FixedUpdateEvent.Remove(c); }
    static void AddLateUpdateListener(const Callback& c) { Lists()->LateUpdateEvent.Add(c); }
    static void RemoveLateUpdateListener(const Callback& c) { Lists()->LateUpdateEvent.Remove(c); }
    static void AddDestroyListener(const Callback& c) { Lists()->DestroyEvent.Add(c); }
    static void RemoveDestroyListener(const Callback& c) { Lists()->DestroyEvent.Remove(c); }
    static void AddOnDrawGizmosListener(const Callback& c) { Lists()->OnDrawGizmosEvent.Add(c); }
    static void RemoveOnDrawGizmosListener(const Callback& c) { Lists()->OnDrawGizmosEvent.Remove(c); }
    static void AddOnApplicationPauseListener(const PauseCallback& c) { Lists()->OnApplicationPause.Add(c); }
    static void RemoveOnApplicationPauseListener(const PauseCallback& c) { Lists()->OnApplicationPause.Remove(c); }
    /// Creates the hidden object if absent, then empties every list; running routines go on.
    static void Release() { Lists()->Clear(); }

    /// The hidden component, or null when the object is absent (creates nothing). Main thread.
    [[nodiscard]] static MainBehaviour* GetBehaviour();

private:
    /// The hidden component, creating the object when absent (main thread).
    static MainBehaviour* Behaviour();
    /// The lists a listener operation of the calling thread works on.
    static std::shared_ptr<Listeners> Lists();
};

template <class D>
void Corvel::ListenerList<D>::Add(const D& callback)
{
    if (!callback)
        return;
    auto current = m_List.load();
    for (;;) {
        auto next = std::make_shared<std::vector<D>>(*current);
        next->push_back(callback);
        std::shared_ptr<const std::vector<D>> replacement = std::move(next);
        if (m_List.compare_exchange_weak(current, replacement))
            return;
    }
}

template <class D>
void Corvel::ListenerList<D>::Remove(const D& callback)
{
    if (!callback)
        return;
    auto current = m_List.load();
    for (;;) {
        auto at = current->end();
        for (auto it = current->begin(); it != current->end(); ++it)
            if (*it == callback)
                at = it;
        if (at == current->end())
            return;
        auto next = std::make_shared<std::vector<D>>(*current);
        next->erase(next->begin() + (at - current->begin()));
        std::shared_ptr<const std::vector<D>> replacement = std::move(next);
        if (m_List.compare_exchange_weak(current, replacement))
            return;
    }
}

} // namespace QEL::Utility
