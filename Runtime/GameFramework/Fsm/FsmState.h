#pragma once
/// Base of every state of a machine of owner class T. A machine holds at most one state of each runtime
/// class; the same state object serves every entry, so its fields keep their values between entries.

#include <functional>
#include <type_traits>

#include "Engine/Core/Type.h"
#include "Engine/Tasks/Task.h"
#include "GameFramework/Fsm/IFsm.h"

namespace QEL {

template <class T>
class Fsm;

template <class T>
class FsmState : public Corvel::Object
{
public:
    ~FsmState() override = default;

protected:
    friend class Fsm<T>;

    FsmState() = default;

    /// Once, when the machine is created.
    virtual void OnInit(IFsm<T>& fsm) { (void)fsm; }
    /// On every entry. The machine waits for the task before it reports a state change complete; the
    /// default is already complete.
    virtual Corvel::Task<> OnEnter(IFsm<T>& fsm)
    {
        (void)fsm;
        return Corvel::Task<>::Completed();
    }
    /// Every tick while current.
    virtual void OnUpdate(IFsm<T>& fsm, float elapseSeconds, float realElapseSeconds)
    {
        (void)fsm;
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    /// When the state stops being current: a state change (false) or the machine's destruction (true).
    virtual void OnLeave(IFsm<T>& fsm, bool isShutdown)
    {
        (void)fsm;
        (void)isShutdown;
    }
    /// Once, when the machine is destroyed.
    virtual void OnDestroy(IFsm<T>& fsm) { (void)fsm; }

    /// Leaves the machine's current state and enters TState; `onEntercomplete` (may be empty) runs once
    /// the entry has completed. Only the null-machine and wrong-machine checks throw here; every later
    /// error (including those of the hooks) is logged as an unhandled error.
    template <class TState>
    void ChangeState(IFsm<T>* fsm, std::function<void()> onEntercomplete = {})
    {
        static_assert(std::is_base_of_v<FsmState<T>, TState>, "a state derives from FsmState<T>");
        CastFsm(fsm).ChangeState(Corvel::TypeOf<TState>(), std::move(onEntercomplete));
    }
    /// The Type form also rejects a null type and a class that is not a state of T.
    void ChangeState(IFsm<T>* fsm, const Corvel::Type* stateType, std::function<void()> onEntercomplete = {});

private:
    static Fsm<T>& CastFsm(IFsm<T>* fsm);
};

} // namespace QEL

#include "GameFramework/Fsm/Fsm.h"
