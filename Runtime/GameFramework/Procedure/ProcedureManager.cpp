/*
 * Wraps one state machine whose states are procedures. Queries and starts reach it through
 * `Machine()`, which throws until `Initialize` has succeeded and again after `Shutdown`. The FSM
 * manager creates and destroys the machine, while this class keeps a raw pointer and a separate
 * hold on it.
 */
#include "GameFramework/Procedure/ProcedureManager.h"

CORVEL_TYPE(QEL::ProcedureManager, "QEL.ProcedureManager", QEL::GameFrameworkModule, QEL::IProcedureManager)

namespace QEL {

IFsm<IProcedureManager>& ProcedureManager::Machine() const
{
    if (m_ProcedureFsm == nullptr)
        throw GameFrameworkException("You must initialize procedure first.");
    return *m_ProcedureFsm;
}

ProcedureBase* ProcedureManager::CurrentProcedure() const
{
    // The downcast relies on `Initialize` accepting only `ProcedureBase` objects as states; a null
    // state stays null.
    return static_cast<ProcedureBase*>(Machine().CurrentState());
}

float ProcedureManager::CurrentProcedureTime() const
{
    return Machine().CurrentStateTime();
}

void ProcedureManager::Initialize(std::shared_ptr<IFsmManager> fsmManager, const ProcedureList& procedures)
{
    if (fsmManager == nullptr)
        throw GameFrameworkException("FSM manager is invalid.");
    IFsm<IProcedureManager>::StateList states(procedures.begin(), procedures.end());
    // Nothing changes until the machine exists: a failed creation keeps the machine held so far,
    // together with the hold that keeps it out of the pool.
    IFsm<IProcedureManager>* fsm = fsmManager->CreateFsm<IProcedureManager>(this, states);
    m_FsmManager = std::move(fsmManager);
    m_ProcedureFsm = fsm;
    // Drops the hold on an earlier machine even if the cast below yields null, when `emplace`
    // would not replace it.
    m_ProcedureFsmReference.reset();
    if (auto* machine = dynamic_cast<FsmBase*>(fsm))
        m_ProcedureFsmReference.emplace(*machine);
}

void ProcedureManager::StartProcedure(const Corvel::Type* procedureType)
{
    Machine().Start(procedureType);
}

bool ProcedureManager::HasProcedure(const Corvel::Type* procedureType) const
{
    return Machine().HasState(procedureType);
}

ProcedureBase* ProcedureManager::GetProcedure(const Corvel::Type* procedureType) const
{
    return static_cast<ProcedureBase*>(Machine().GetState(procedureType));
}

void ProcedureManager::StartProcedureOf(const Corvel::Type* procedureType)
{
    Machine().Start(procedureType);
}

bool ProcedureManager::HasProcedureOf(const Corvel::Type* procedureType) const
{
    return Machine().HasState(procedureType);
}

ProcedureBase* ProcedureManager::GetProcedureOf(const Corvel::Type* procedureType) const
{
    return static_cast<ProcedureBase*>(Machine().GetState(procedureType));
}

void ProcedureManager::Update(float elapseSeconds, float realElapseSeconds)
{
    (void)elapseSeconds;
    (void)realElapseSeconds;
}

void ProcedureManager::Shutdown()
{
    // Makes a call before `Initialize`, or a second call, do nothing.
    if (m_FsmManager == nullptr)
        return;
    if (m_ProcedureFsm != nullptr) {
        // The pointer is cleared before the destruction, so code that calls back into this manager
        // meanwhile gets the "initialize" exception instead of a half-destroyed machine.
        IFsm<IProcedureManager>* fsm = std::exchange(m_ProcedureFsm, nullptr);
        m_FsmManager->DestroyFsm<IProcedureManager>(fsm);
    }
    // Released after `DestroyFsm`, so the machine stays out of the pool until its destruction has
    // finished.
    m_ProcedureFsmReference.reset();
    m_FsmManager.reset();
}

} // namespace QEL
