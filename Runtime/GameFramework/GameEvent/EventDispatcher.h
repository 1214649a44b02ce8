#pragma once
/// The table of event ids. It is process-wide: every dispatcher works on the same table, which lives
/// until the process ends. Main thread only; nothing is locked.

#include <cstddef>
#include <cstdint>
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
        Dispatch(eventType, args...);
    }

    /// `Send` on the process-wide table, without a dispatcher.
    template <class... T>
    static void Dispatch(int eventType, const T&... args)
    {
        static_assert(((!std::is_array_v<T>) && ...),
                      "pass a std::string or a pointer instead of an array (a string literal)");
        if (EventDelegateData* data = Find(eventType))
            data->Callback(args...);
    }

    /// The entry of an id, or null when it never had a listener added.
    [[nodiscard]] static EventDelegateData* Find(int eventType) noexcept
    {
        const std::uint32_t index = DenseIndex(eventType);
        if (index < s_eventTable.DenseLength)
            return s_eventTable.Dense[index];
        return FindSparse(eventType);
    }

    /// Test access.
    struct Internal
    {
        /// Forgets every entry, as in a new process. Never while a dispatch runs.
        static void Reset();
        /// Number of ids that have an entry.
        [[nodiscard]] static std::size_t EntryCount();
    };

private:
    // Ids from -DenseBelowZero up to the dense length's end sit in one flat array: the names that
    // StringId hands out (1, 2, ...) and small constant ids. Other ids go to an open-addressing hash.
    static constexpr std::uint32_t DenseBelowZero = 64;
    static constexpr std::uint32_t DenseLimit = 1u << 16;

    struct SparseSlot
    {
        int Key;
        EventDelegateData* Data; // null: an empty slot
    };

    // Plain pointers and counts only: constant-initialised, never destroyed (sends may come from
    // static destructors). Entries are allocated one by one and keep their address.
    struct Table
    {
        EventDelegateData** Dense = nullptr;
        std::uint32_t DenseLength = 0;
        SparseSlot* Sparse = nullptr;
        std::uint32_t SparseMask = 0; // slot count - 1; 0 while there are no slots
        std::uint32_t SparseCount = 0;
        std::size_t EntryCount = 0;
    };

    [[nodiscard]] static constexpr std::uint32_t DenseIndex(int eventType) noexcept
    {
        return static_cast<std::uint32_t>(eventType) + DenseBelowZero;
    }
    [[nodiscard]] static EventDelegateData* FindSparse(int eventType) noexcept;
    static EventDelegateData& FindOrAdd(int eventType);

    static constinit Table s_eventTable;
};

} // namespace QEL
