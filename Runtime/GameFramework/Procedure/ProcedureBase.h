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
    template <class T>
    void ChangeProcedure(std::function<void()> onEntercomplete)
    {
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
    ProcedureOwner* _procedureOwner = nullptr;
};

} // namespace QEL
