#pragma once
/// Base of every procedure: a state of the procedure machine. Its entry records the machine, so that
/// `ChangeProcedure<T>` can change state later; an `OnEnter` override calls this base step first.

#include <functional>

#include "GameFramework/Fsm/FsmState.h"
#include "GameFramework/Procedure/IProcedureManager.h"

namespace QEL {

class ProcedureBase : public FsmState<IProcedureManager>
{
public:
    using ProcedureOwner = IFsm<IProcedureManager>;

    /// A hook for subclasses; nothing calls it.
    virtual void ChangeProcedure() {}
    /// Changes the machine that last entered this procedure to T; "FSM is invalid." before any entry.
    /// Once that machine has been destroyed, the change fails as it does on a machine that is not
    /// running: "Current state is invalid." is logged as an unhandled error and nothing else happens.
    template <class T>
    void ChangeProcedure(std::function<void()> onEntercomplete)
    {
        if (_procedureOwner == nullptr && m_ProcedureOwnerDestroyed) {
            ReportChangeOfDestroyedMachine();
            return;
        }
        ChangeState<T>(_procedureOwner, std::move(onEntercomplete));
    }

protected:
    ProcedureBase() = default;

    void OnInit(ProcedureOwner& procedureOwner) override;
    /// Records the machine; already complete.
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
    void OnDestroy(ProcedureOwner& procedureOwner) override;

private:
    static void ReportChangeOfDestroyedMachine();

    ProcedureOwner* _procedureOwner = nullptr;
    // The machine recorded by the last entry has been destroyed (and may be deleted with the pool).
    bool m_ProcedureOwnerDestroyed = false;
};

} // namespace QEL
