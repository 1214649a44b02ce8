/*
 * Fetches the manager on creation and destroys the procedure machine by its owner class.
 */
#include "GameFramework/Fsm/FsmModule.h"

#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Procedure/IProcedureManager.h"

CORVEL_TYPE(QEL::FsmModule, "QEL.FsmModule", QEL::GameFrameworkModuleBase)

namespace QEL {

void FsmModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    // The forwarding calls dereference this pointer, so they need `OnCreate` first.
    m_FsmManager = GameFrameworkModuleSystem::GetModule<IFsmManager>();
}

bool FsmModule::DestroyCurrentProcedureFsm()
{
    return DestroyFsm<IProcedureManager>();
}

} // namespace QEL
