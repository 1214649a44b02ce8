#include "GameFramework/GameEvent/EventDispatcher.h"

#include <unordered_map>

namespace QEL {

namespace {

// Node-based: entries keep their address while other ids are added from inside a dispatch.
std::unordered_map<int, EventDelegateData>& EventTable()
{
    static std::unordered_map<int, EventDelegateData> s_eventTable;
    return s_eventTable;
}

} // namespace

EventDelegateData* EventDispatcher::Find(int eventType) noexcept
{
    auto& table = EventTable();
    const auto it = table.find(eventType);
    return it == table.end() ? nullptr : &it->second;
}

bool EventDispatcher::AddEventListener(int eventType, const AnyDelegate& handler)
{
    auto& table = EventTable();
    auto it = table.find(eventType);
    if (it == table.end())
        it = table.emplace(eventType, EventDelegateData(eventType)).first;
    return it->second.AddHandler(handler);
}

void EventDispatcher::RemoveEventListener(int eventType, const AnyDelegate& handler)
{
    if (EventDelegateData* data = Find(eventType))
        data->RmvHandler(handler);
}

void EventDispatcher::Internal::Reset()
{
    EventTable().clear();
}

std::size_t EventDispatcher::Internal::EntryCount()
{
    return EventTable().size();
}

} // namespace QEL
