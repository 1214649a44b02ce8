/*
 * Holds the bus's single manager, built on the first call.
 */
#include "GameFramework/GameEvent/GameEvent.h"

namespace QEL {

EventMgr& GameEvent::EventManager() noexcept
{
    static EventMgr s_EventMgr;
    return s_EventMgr;
}

} // namespace QEL
