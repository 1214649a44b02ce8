#include "GameScripts/Main/ProcedureDownloadFile.h"

CORVEL_TYPE(GameMain::ProcedureDownloadFile, "GameMain.ProcedureDownloadFile", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureDownloadFile::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
