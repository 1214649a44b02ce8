#include "GameScripts/Main/ProcedureDownloadOver.h"

CORVEL_TYPE(GameMain::ProcedureDownloadOver, "GameMain.ProcedureDownloadOver", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureDownloadOver::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
