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
        const std::uint8_t outer = m_state & Running;
        m_state |= Executing | Running;
        try {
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
        } catch (...) {
            // The id stays dispatching; only this loop ends.
            EndLoop(outer);
            throw;
        }
        // CheckModify, and the end of this loop, in one step while nothing was deferred or retired.
        const std::uint8_t state = m_state;
        m_state = static_cast<std::uint8_t>((state & ~(Executing | Running)) | outer);
        if ((state & (Dirty | Retired)) != 0) [[unlikely]]
            Finish(outer);
    }

    /// Ends a dispatch: applies the deferred additions (in order, without a duplicate test), then the
    /// deferred removals (first occurrence each, in order).
    void CheckModify()
    {
        m_state &= static_cast<std::uint8_t>(~Executing);
        if ((m_state & Dirty) != 0)
            ApplyDeferred();
    }

    [[nodiscard]] int EventType() const noexcept { return m_eventType; }
    [[nodiscard]] const std::vector<AnyDelegate>& Listeners() const noexcept { return m_listExist; }
    [[nodiscard]] bool IsExecuting() const noexcept { return (m_state & Executing) != 0; }

private:
    // Bits of `m_state`.
    static constexpr std::uint8_t Executing = 1; // the id is being dispatched
    static constexpr std::uint8_t Dirty = 2;     // a change was deferred during a dispatch
    static constexpr std::uint8_t Running = 4;   // a loop over this entry runs (nested sends run several)
    static constexpr std::uint8_t Retired = 8;   // `m_retired` holds listeners erased while a loop ran

    [[nodiscard]] std::size_t ListBytes() const noexcept
    {
        return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(m_listExist.data() + m_listExist.size()) -
                                        reinterpret_cast<const unsigned char*>(m_listExist.data()));
    }
    void RemoveFirst(const AnyDelegate& handler);
    void ApplyDeferred();
    // After the loop of a dispatch, with `Running` already restored: the deferred changes, and the
    // retired listeners once no loop runs.
    void Finish(std::uint8_t outer);
    // A loop ends by an exception: restores `Running`, leaves `Executing` as it is.
    void EndLoop(std::uint8_t outer) noexcept;

    int m_eventType = 0;
    std::uint8_t m_state = 0;
    std::vector<AnyDelegate> m_listExist;
    std::vector<AnyDelegate> m_addList;
    std::vector<AnyDelegate> m_deleteList;
    // Erased while a loop ran, kept alive until none runs.
    std::vector<AnyDelegate> m_retired;
};

} // namespace QEL
