#include "GameFramework/GameEvent/EventDelegateData.h"

#include <algorithm>

namespace QEL {

void EventDelegateData::RemoveFirst(const AnyDelegate& handler)
{
    const auto it = std::find(m_listExist.begin(), m_listExist.end(), handler);
    if (it == m_listExist.end())
        return;
    if (m_running)
        m_retired.push_back(std::move(*it)); // it may be running right now
    m_listExist.erase(it);
}

bool EventDelegateData::AddHandler(const AnyDelegate& handler)
{
    if (std::find(m_listExist.begin(), m_listExist.end(), handler) != m_listExist.end())
        return false;
    if (m_isExcute) {
        m_addList.push_back(handler);
        m_dirty = true;
    } else {
        m_listExist.push_back(handler);
    }
    return true;
}

void EventDelegateData::RmvHandler(const AnyDelegate& handler)
{
    if (m_isExcute) {
        m_deleteList.push_back(handler);
        m_dirty = true;
        return;
    }
    RemoveFirst(handler);
}

void EventDelegateData::ApplyDeferred()
{
    m_dirty = false;
    m_listExist.insert(m_listExist.end(), m_addList.begin(), m_addList.end());
    m_addList.clear();
    for (const AnyDelegate& handler : m_deleteList)
        RemoveFirst(handler);
    m_deleteList.clear();
}

} // namespace QEL
