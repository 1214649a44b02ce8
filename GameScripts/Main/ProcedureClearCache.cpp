#include "GameScripts/Main/ProcedureClearCache.h"

CORVEL_TYPE(GameMain::ProcedureClearCache, "GameMain.ProcedureClearCache", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureClearCache::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
