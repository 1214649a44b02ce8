/*
 * Registers the procedure types and gives procedures their default state steps, which run the
 * `FsmState` step before anything else. Entry records the machine and its destruction forgets it,
 * which lets `ChangeProcedure<T>` tell a procedure never entered from one whose machine is gone.
 * An override that skips the base call breaks this bookkeeping.
 */
#include "GameFramework/Procedure/ProcedureBase.h"

#include <exception>

#include "Engine/Console/Console.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Fsm/FsmBase.h"

CORVEL_INTERFACE(QEL::IProcedureManager, "QEL.IProcedureManager")
CORVEL_INTERFACE(QEL::IFsm<QEL::IProcedureManager>, "QEL.IFsm`1[QEL.IProcedureManager]")
CORVEL_TYPE(QEL::FsmState<QEL::IProcedureManager>, "QEL.FsmState`1[QEL.IProcedureManager]", Corvel::Object)
CORVEL_TYPE(QEL::Fsm<QEL::IProcedureManager>, "QEL.Fsm`1[QEL.IProcedureManager]", QEL::FsmBase, QEL::IMemory,
            QEL::IFsm<QEL::IProcedureManager>)
CORVEL_TYPE(QEL::ProcedureBase, "QEL.ProcedureBase", QEL::FsmState<QEL::IProcedureManager>)

namespace QEL {

void ProcedureBase::OnInit(ProcedureOwner& procedureOwner)
{
    FsmState::OnInit(procedureOwner);
}

Corvel::Task<> ProcedureBase::OnEnter(ProcedureOwner& procedureOwner)
{
    // The base task is not awaited, so the machine is recorded before this call returns.
    FsmState::OnEnter(procedureOwner).Forget();
    _procedureOwner = &procedureOwner;
    m_ProcedureOwnerDestroyed = false;
    return Corvel::Task<>::Completed();
}

void ProcedureBase::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    FsmState::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
}

void ProcedureBase::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown)
{
    // The recorded machine is kept on leaving, so `ChangeProcedure<T>` still reaches it
    // afterwards.
    FsmState::OnLeave(procedureOwner, isShutdown);
}

void ProcedureBase::OnDestroy(ProcedureOwner& procedureOwner)
{
    FsmState::OnDestroy(procedureOwner);
    // The machine goes back to the pool and may be deleted with it: never change it from here on.
    if (_procedureOwner == &procedureOwner) {
        // If machine A and then B entered this procedure, destroying A leaves the record of B
        // alone.
        _procedureOwner = nullptr;
        m_ProcedureOwnerDestroyed = true;
    }
}

void ProcedureBase::ReportChangeOfDestroyedMachine()
{
    // What the machine's detached change reports when it has no current state.
    Corvel::Console::LogException(std::make_exception_ptr(GameFrameworkException("Current state is invalid.")));
}

} // namespace QEL
