#pragma once
// States that record their hooks, an entry gate the test opens by hand, and an owner class.

#include <coroutine>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameFramework/Fsm/FsmState.h"
#include "GameFramework/Fsm/IFsmManager.h"

namespace QELTest {

struct Owner : Corvel::Object
{};

inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

/// Completes the waits on it when the test opens it: `auto wait = gate.Wait(); co_await wait;`.
struct Gate
{
    std::coroutine_handle<> Waiting;
    bool IsOpen = false;

    struct Awaiter
    {
        Gate* Owner;
        [[nodiscard]] bool await_ready() const noexcept { return Owner->IsOpen; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { Owner->Waiting = handle; }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter Wait() noexcept { return Awaiter{this}; }
    void Open()
    {
        IsOpen = true;
        if (auto handle = std::exchange(Waiting, {}))
            handle.resume();
    }
};

class Recording : public QEL::FsmState<Owner>
{
public:
    using Fsm = QEL::IFsm<Owner>;
    using FsmState::ChangeState;

    std::string Tag;
    int Entries = 0;
    float LastElapse = 0;
    /// Runs inside OnEnter before the gate; may throw or request a change.
    std::function<void(Fsm&)> OnEnterAction;
    std::shared_ptr<Gate> EnterGate;
    bool ThrowAfterGate = false;
    std::function<void(Fsm&)> OnUpdateAction;
    std::function<void(Fsm&)> OnLeaveAction;

protected:
    explicit Recording(std::string tag) : Tag(std::move(tag)) {}

    void OnInit(Fsm&) override { Events().push_back(Tag + ".init"); }
    Corvel::Task<> OnEnter(Fsm& fsm) override
    {
        Events().push_back(Tag + ".enter");
        Entries++;
        if (OnEnterAction)
            OnEnterAction(fsm);
        if (EnterGate) {
            std::shared_ptr<Gate> gate = EnterGate;
            auto wait = gate->Wait(); // awaited through a local (see Task.h)
            co_await wait;
            Events().push_back(Tag + ".entered");
        }
        if (ThrowAfterGate)
            throw QEL::GameFrameworkException(Tag + " entry failed");
    }
    void OnUpdate(Fsm& fsm, float elapseSeconds, float) override
    {
        Events().push_back(Tag + ".update");
        LastElapse = elapseSeconds;
        if (OnUpdateAction)
            OnUpdateAction(fsm);
    }
    void OnLeave(Fsm& fsm, bool isShutdown) override
    {
        Events().push_back(Tag + (isShutdown ? ".leave(shutdown)" : ".leave"));
        if (OnLeaveAction)
            OnLeaveAction(fsm);
    }
    void OnDestroy(Fsm&) override { Events().push_back(Tag + ".destroy"); }
};

class StateA : public Recording
{
public:
    StateA() : Recording("A") {}
};
class StateB : public Recording
{
public:
    StateB() : Recording("B") {}
};
class StateC : public Recording
{
public:
    StateC() : Recording("C") {}
};
/// Registered, but not a state of Owner.
class NotAState : public Corvel::Object
{};

} // namespace QELTest
