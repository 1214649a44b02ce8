#pragma once
/// The table of event ids. It is process-wide: every dispatcher works on the same table, which lives
/// until the process ends. Main thread only; nothing is locked.

#include <cstddef>
#include <type_traits>

#include "GameFramework/GameEvent/AnyDelegate.h"
#include "GameFramework/GameEvent/EventDelegateData.h"

namespace QEL {

class EventDispatcher
{
public:
    EventDispatcher() noexcept = default;

    /// Registers `handler` under `eventType` (making the id's entry on first use); false when that
    /// listener is already registered there.
    bool AddEventListener(int eventType, const AnyDelegate& handler);
    /// Unregisters `handler`; an id without an entry is left without one.
    void RemoveEventListener(int eventType, const AnyDelegate& handler);

    /// Calls the listeners of `eventType` whose parameter types are exactly `T...` (the static types of
    /// the send, not of the values), synchronously and in registration order. An id without an entry
    /// is left without one. Allocates nothing.
    template <class... T>
    void Send(int eventType, const T&... args)
    {
        static_assert(((!std::is_array_v<T>) && ...),
                      "pass a std::string or a pointer instead of an array (a string literal)");
        if (EventDelegateData* data = Find(eventType))
            data->Callback(args...);
    }

    /// The entry of an id, or null when it never had a listener added.
    [[nodiscard]] static EventDelegateData* Find(int eventType) noexcept;

    /// Test access.
    struct Internal
    {
        /// Forgets every entry, as in a new process. Never while a dispatch runs.
        static void Reset();
        /// Number of ids that have an entry.
        [[nodiscard]] static std::size_t EntryCount();
    };
};

} // namespace QEL
