#include "GameScripts/Main/ProcedureCreateDownloader.h"

CORVEL_TYPE(GameMain::ProcedureCreateDownloader, "GameMain.ProcedureCreateDownloader", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureCreateDownloader::OnEnter(ProcedureOwner& procedureOwner)
{
    return ProcedureBase::OnEnter(procedureOwner);
}

} // namespace GameMain
