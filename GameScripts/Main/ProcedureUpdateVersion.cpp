#include "GameScripts/Main/ProcedureUpdateVersion.h"

CORVEL_TYPE(GameMain::ProcedureUpdateVersion, "GameMain.ProcedureUpdateVersion", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureUpdateVersion::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
