/*
 * Sets a status line on entry and leaves the stage change to the first update, so that the entry
 * has finished before the stage is left.
 */
#include "GameScripts/Main/ProcedureDownloadOver.h"

#include "GameScripts/Main/ProcedureClearCache.h"
#include "GameScripts/Main/ProcedureLoadAssembly.h"

CORVEL_TYPE(GameMain::ProcedureDownloadOver, "GameMain.ProcedureDownloadOver", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureDownloadOver::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("下载完成...");
    return Corvel::Task<>::Completed();
}

void ProcedureDownloadOver::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    // The base update runs first, before a change of stage is asked for.
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    if (_needClearCache)
        (void)ChangeStage<ProcedureClearCache>(CurrentAttempt());
    else
        (void)ChangeStage<ProcedureLoadAssembly>(CurrentAttempt());
}

} // namespace GameMain
