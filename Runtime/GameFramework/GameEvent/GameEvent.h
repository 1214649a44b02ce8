#pragma once
/// The event bus: code announces that something happened under an int id (or a name, interned by
/// `StringId`) and every listener of that id whose parameter types match the send is called at once,
/// synchronously, in registration order.
///
///     QEL::Action<int> onScore(this, &Hud::OnScore);
///     QEL::GameEvent::AddEventListener(ScoreChanged, onScore);
///     QEL::GameEvent::Send(ScoreChanged, 42);          // reaches Action<int> listeners only
///     QEL::GameEvent::RemoveEventListener(ScoreChanged, onScore);
///
/// One id may carry listeners of several signatures; a send reaches only its own kind (`Send(7)` calls
/// `Action<>` listeners, `Send(7, 5)` calls `Action<int>` ones, `Send<long>(7, 5)` calls `Action<long>`
/// ones). Listeners added while their id is dispatched run from the next send on; listeners removed
/// meanwhile still run in that dispatch if not yet reached. A listener that throws ends the dispatch and
/// the exception reaches the sender. Process-wide; main thread only; a send allocates nothing.

#include <cstddef>
#include <string_view>

#include "GameFramework/GameEvent/AnyDelegate.h"
#include "GameFramework/GameEvent/EventDispatcher.h"
#include "GameFramework/GameEvent/EventMgr.h"
#include "GameFramework/GameEvent/StringId.h"

namespace QEL {

class GameEvent
{
public:
    GameEvent() = delete;

    /// Registers a listener; false when the same listener is already registered under the id.
    template <class... T>
    static bool AddEventListener(int eventType, const Action<T...>& handler)
    {
        return Dispatcher().AddEventListener(eventType, AnyDelegate(handler));
    }
    static bool AddEventListener(int eventType, const AnyDelegate& handler)
    {
        return Dispatcher().AddEventListener(eventType, handler);
    }
    template <class... T>
    static bool AddEventListener(std::string_view eventType, const Action<T...>& handler)
    {
        return Dispatcher().AddEventListener(StringId::StringToHash(eventType), AnyDelegate(handler));
    }

    /// Unregisters a listener; nothing happens when it is not registered.
    template <class... T>
    static void RemoveEventListener(int eventType, const Action<T...>& handler)
    {
        Dispatcher().RemoveEventListener(eventType, AnyDelegate(handler));
    }
    static void RemoveEventListener(int eventType, const AnyDelegate& handler)
    {
        Dispatcher().RemoveEventListener(eventType, handler);
    }
    template <class... T>
    static void RemoveEventListener(std::string_view eventType, const Action<T...>& handler)
    {
        Dispatcher().RemoveEventListener(StringId::StringToHash(eventType), AnyDelegate(handler));
    }
    static void RemoveEventListener(std::string_view eventType, const AnyDelegate& handler)
    {
        Dispatcher().RemoveEventListener(StringId::StringToHash(eventType), handler);
    }

    /// Calls the id's listeners whose parameter types are exactly `T...`. An `AnyDelegate` argument is
    /// passed as a value to `Action<AnyDelegate>` listeners, never called.
    template <class... T>
    static void Send(int eventType, const T&... args)
    {
        // The table is process-wide: the same as sending through the manager's dispatcher.
        EventDispatcher::Dispatch(eventType, args...);
    }
    template <class... T>
    static void Send(std::string_view eventType, const T&... args)
    {
        EventDispatcher::Dispatch(StringId::StringToHash(eventType), args...);
    }

    /// The interface wrapper registered for `T` in the bus's own manager: always `T{}`, since that
    /// manager is private and nothing registers with it.
    template <class T>
    [[nodiscard]] static T Get()
    {
        return EventManager().GetInterface<T>();
    }

    // A name is required: a null one would not reach the string forms.
    template <class H>
    static bool AddEventListener(std::nullptr_t, const H&) = delete;
    template <class H>
    static void RemoveEventListener(std::nullptr_t, const H&) = delete;
    template <class... T>
    static void Send(std::nullptr_t, const T&...) = delete;

private:
    [[nodiscard]] static EventMgr& EventManager() noexcept;
    [[nodiscard]] static EventDispatcher& Dispatcher() noexcept { return EventManager().Dispatcher(); }
};

} // namespace QEL
