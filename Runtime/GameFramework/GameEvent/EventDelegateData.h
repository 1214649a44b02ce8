#pragma once
/// The listener list of one event id, with the changes deferred while the id is being dispatched.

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
    /// the list is read again before each step, and each listener is copied before it is called, so
    /// that a listener may add, remove or send again. A listener that throws ends the dispatch and
    /// leaves the id dispatching until its next dispatch completes.
    template <class... T>
    void Callback(const T&... args)
    {
        const std::type_info& signature = AnyDelegate::SignatureOf<T...>();
        const std::tuple<const std::remove_cvref_t<T>&...> pack(args...);
        m_isExcute = true;
        for (std::size_t index = 0; index < m_listExist.size(); ++index) {
            if (!m_listExist[index].Is(signature))
                continue;
            // A copy: a nested send of this id may reallocate the list or erase this entry.
            const AnyDelegate listener = m_listExist[index];
            listener.InvokeUnchecked(pack);
        }
        CheckModify();
    }

    /// Ends a dispatch: applies the deferred additions (in order, without a duplicate test), then the
    /// deferred removals (first occurrence each, in order).
    void CheckModify();

    [[nodiscard]] int EventType() const noexcept { return m_eventType; }
    [[nodiscard]] const std::vector<AnyDelegate>& Listeners() const noexcept { return m_listExist; }
    [[nodiscard]] bool IsExecuting() const noexcept { return m_isExcute; }

private:
    int m_eventType = 0;
    std::vector<AnyDelegate> m_listExist;
    std::vector<AnyDelegate> m_addList;
    std::vector<AnyDelegate> m_deleteList;
    bool m_isExcute = false;
    bool m_dirty = false;
};

} // namespace QEL
