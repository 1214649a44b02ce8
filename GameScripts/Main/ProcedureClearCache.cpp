/*
 * Clears unused cache files, then moves the launcher on to assembly loading. Entry starts the work
 * as a detached coroutine and returns at once, and the attempt it carries decides whether the
 * stage may still change.
 */
#include "GameScripts/Main/ProcedureClearCache.h"

#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/ProcedureLoadAssembly.h"

CORVEL_TYPE(GameMain::ProcedureClearCache, "GameMain.ProcedureClearCache", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureClearCache::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("清理未使用的缓存文件...");
    ClearCache(CurrentAttempt()).Forget();
    return Corvel::Task<>::Completed();
}

Corvel::Task<> ProcedureClearCache::ClearCache(Attempt attempt)
{
    std::shared_ptr<Corvel::ClearUnusedCacheFilesOperation> operation = LauncherResource().ClearUnusedCacheFilesAsync();
    co_await operation;
    // The attempt lives in the coroutine frame, so it can be tested before the member call touches
    // a stage that may be gone.
    if (attempt.IsCurrent())
        Operation_Completed(attempt);
}

void ProcedureClearCache::Operation_Completed(const Attempt& attempt)
{
    Status("清理完成 即将进入游戏...");
    (void)ChangeStage<ProcedureLoadAssembly>(attempt);
}

} // namespace GameMain
