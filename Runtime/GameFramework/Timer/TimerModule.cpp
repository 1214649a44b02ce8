/*
 * Fetches the timer manager once, at creation, and gives the forwarding members one checked way to
 * it, so a call without a manager throws instead of dereferencing null.
 */
#include "GameFramework/Timer/TimerModule.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"

CORVEL_TYPE(QEL::TimerModule, "QEL.TimerModule", QEL::GameFrameworkModuleBase)

namespace QEL {

void TimerModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    _timerManager = GameFrameworkModuleSystem::GetModule<TimerManager>();
}

TimerManager& TimerModule::Manager()
{
    if (!_timerManager)
        throw GameFrameworkException("TimerMgr is invalid.");
    return *_timerManager;
}

} // namespace QEL
