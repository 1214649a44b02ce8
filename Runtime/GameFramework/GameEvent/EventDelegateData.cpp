/*
 * Edits one id's listener list and puts edits off while that id is being dispatched. The add and
 * remove methods then only fill queues and set Dirty, and Finish merges them after the loop of
 * Callback. EndLoop, the exception path, merges nothing, so queued changes wait for the next
 * dispatch that completes.
 */
#include "GameFramework/GameEvent/EventDelegateData.h"

#include <algorithm>

namespace QEL {

void EventDelegateData::RemoveFirst(const AnyDelegate& handler)
{
    const auto it = std::find(m_listExist.begin(), m_listExist.end(), handler);
    if (it == m_listExist.end())
        return;
    // Running is still set here when a nested dispatch applies its queue inside an outer loop.
    if ((m_state & Running) != 0) {
        m_retired.push_back(std::move(*it)); // it may be running right now
        m_state |= Retired;
    }
    m_listExist.erase(it);
}

bool EventDelegateData::AddHandler(const AnyDelegate& handler)
{
    if (std::find(m_listExist.begin(), m_listExist.end(), handler) != m_listExist.end())
        return false;
    if ((m_state & Executing) != 0) {
        m_addList.push_back(handler);
        m_state |= Dirty;
    } else {
        m_listExist.push_back(handler);
    }
    return true;
}

void EventDelegateData::RmvHandler(const AnyDelegate& handler)
{
    if ((m_state & Executing) != 0) {
        m_deleteList.push_back(handler);
        m_state |= Dirty;
        return;
    }
    RemoveFirst(handler);
}

void EventDelegateData::ApplyDeferred()
{
    m_state &= static_cast<std::uint8_t>(~Dirty);
    // Additions go in first, so a new handler added and then removed during one dispatch ends up
    // unregistered.
    m_listExist.insert(m_listExist.end(), m_addList.begin(), m_addList.end());
    m_addList.clear();
    for (const AnyDelegate& handler : m_deleteList)
        RemoveFirst(handler);
    m_deleteList.clear();
}

void EventDelegateData::Finish(std::uint8_t outer)
{
    if ((m_state & Dirty) != 0)
        ApplyDeferred();
    // A nested dispatch passes Running as outer, which leaves the retired listeners to the
    // outermost one.
    if (outer == 0 && (m_state & Retired) != 0) {
        m_retired.clear();
        m_state &= static_cast<std::uint8_t>(~Retired);
    }
}

void EventDelegateData::EndLoop(std::uint8_t outer) noexcept
{
    m_state = static_cast<std::uint8_t>((m_state & ~Running) | outer);
    if (outer == 0 && (m_state & Retired) != 0) {
        m_retired.clear();
        m_state &= static_cast<std::uint8_t>(~Retired);
    }
}

} // namespace QEL
