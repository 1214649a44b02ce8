#pragma once
/// Owner of an event dispatcher and of a small registry of interface wrappers, keyed by type.

#include <any>
#include <map>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "GameFramework/GameEvent/EventDispatcher.h"

namespace QEL {

struct EventEntryData
{
    /// The registered wrapper.
    std::any InterfaceWrap;
};

class EventMgr
{
public:
    EventMgr() = default;

    [[nodiscard]] EventDispatcher& Dispatcher() noexcept { return m_Dispatcher; }

    /// Registers `callerWrap` under the full name of `T`; a second registration for the same name throws
    /// `Corvel::ArgumentException`.
    template <class T>
    void RegWrapInterface(T callerWrap)
    {
        const std::string& name = Corvel::TypeOf<T>()->FullName();
        if (m_entry.contains(name))
            throw Corvel::ArgumentException("An item with the same key has already been added. Key: " + name);
        m_entry.emplace(name, EventEntryData{std::any(std::move(callerWrap))});
    }

    /// The wrapper registered for `T`, or `T{}` when there is none.
    template <class T>
    [[nodiscard]] T GetInterface() const
    {
        const auto it = m_entry.find(Corvel::TypeOf<T>()->FullName());
        if (it == m_entry.end())
            return T{};
        if (const T* wrap = std::any_cast<T>(&it->second.InterfaceWrap))
            return *wrap;
        throw Corvel::InvalidCastException("Specified cast is not valid.");
    }

private:
    EventDispatcher m_Dispatcher;
    std::map<std::string, EventEntryData, std::less<>> m_entry;
};

} // namespace QEL
