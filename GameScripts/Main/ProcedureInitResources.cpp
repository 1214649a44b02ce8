/*
 * Has no waiting work of its own: entry sets the complete flag, and the first update that sees it
 * moves to the preload stage.
 */
#include "GameScripts/Main/ProcedureInitResources.h"

#include "GameScripts/Main/ProcedurePreload.h"

CORVEL_TYPE(GameMain::ProcedureInitResources, "GameMain.ProcedureInitResources", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureInitResources::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    // Cleared first, since the flag is still true from an earlier entry of the same object.
    m_InitResourcesComplete = false;
    Status("初始化资源中...");
    m_InitResourcesComplete = true;
    return Corvel::Task<>::Completed();
}

void ProcedureInitResources::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (m_InitResourcesComplete)
        (void)ChangeStage<ProcedurePreload>(CurrentAttempt());
}

} // namespace GameMain
