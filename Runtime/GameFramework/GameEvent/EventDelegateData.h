#pragma once
/// The listener list of one event id, with the changes deferred while the id is being dispatched.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

#include "GameFramework/GameEvent/AnyDelegate.h"

namespace QEL {

class EventDelegateData
{
public:
    explicit EventDelegateData(int eventType) noexcept : m_eventType(eventType) {}

    /// Registers `handler`; false when it is already in the list. During a dispatch of this id the
    /// addition waits until the dispatch ends (and only the current list is searched).
    bool AddHandler(const AnyDelegate& handler);
    /// Unregisters the first occurrence of `handler`; during a dispatch the removal waits until it ends
    /// (also for a handler that is not registered).
    void RmvHandler(const AnyDelegate& handler);

    /// Calls, in registration order, every listener whose signature takes exactly `T...`. The length of
    /// the list is read again before each step, so that a listener may add, remove or send again. A
    /// listener that throws ends the dispatch and leaves the id dispatching until its next dispatch
    /// completes.
    template <class... T>
    void Callback(const T&... args)
    {
        const std::uint32_t signature = AnyDelegate::SignatureIdOf<T...>();
        const std::tuple<const std::remove_cvref_t<T>&...> pack(args...);
        m_isExcute = true;
        const RunningScope running(*this);
        // index < m_listExist.size(), compared in bytes: no division by the element size.
        for (std::size_t index = 0; index * sizeof(AnyDelegate) < ListBytes(); ++index) {
            // A nested send may reallocate the list while a listener runs: the call reads the slot
            // before the target runs, and a listener erased meanwhile is retired (kept alive) until
            // the outermost loop ends.
            const AnyDelegate& entry = m_listExist[index];
            if (entry.m_Direct == signature) [[likely]]
                entry.m_Core.Call<void, AnyDelegate::Preferred<std::remove_cvref_t<T>>...>(args...);
            else if (entry.m_Signature == signature)
                entry.m_Generic(entry.m_Core, &pack);
        }
        CheckModify();
    }

    /// Ends a dispatch: applies the deferred additions (in order, without a duplicate test), then the
    /// deferred removals (first occurrence each, in order).
    void CheckModify()
    {
        m_isExcute = false;
        if (m_dirty)
            ApplyDeferred();
    }

    [[nodiscard]] int EventType() const noexcept { return m_eventType; }
    [[nodiscard]] const std::vector<AnyDelegate>& Listeners() const noexcept { return m_listExist; }
    [[nodiscard]] bool IsExecuting() const noexcept { return m_isExcute; }

private:
    // Marks the loops running over this entry; erased listeners wait in `m_retired` until none runs.
    struct RunningScope
    {
        explicit RunningScope(EventDelegateData& data) noexcept : Data(data), Outer(data.m_running)
        {
            Data.m_running = true;
        }
        ~RunningScope()
        {
            Data.m_running = Outer;
            if (!Outer && !Data.m_retired.empty()) [[unlikely]]
                Data.m_retired.clear();
        }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;
        EventDelegateData& Data;
        const bool Outer; // a loop over this entry runs further out
    };

    [[nodiscard]] std::size_t ListBytes() const noexcept
    {
        return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(m_listExist.data() + m_listExist.size()) -
                                        reinterpret_cast<const unsigned char*>(m_listExist.data()));
    }
    void RemoveFirst(const AnyDelegate& handler);
    void ApplyDeferred();

    int m_eventType = 0;
    std::vector<AnyDelegate> m_listExist;
    std::vector<AnyDelegate> m_addList;
    std::vector<AnyDelegate> m_deleteList;
    bool m_isExcute = false;
    bool m_dirty = false;
    bool m_running = false; // a loop over this entry runs
    std::vector<AnyDelegate> m_retired;
};

} // namespace QEL
