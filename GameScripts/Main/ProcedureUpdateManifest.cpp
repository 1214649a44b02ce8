#include "GameScripts/Main/ProcedureUpdateManifest.h"

CORVEL_TYPE(GameMain::ProcedureUpdateManifest, "GameMain.ProcedureUpdateManifest", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureUpdateManifest::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
