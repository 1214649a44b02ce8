/*
 * Runs single machines through start, change, tick, data and destruction, using states that log
 * their hooks to Events() and gates that hold an entry open. Errors reach a test in two ways: bad
 * arguments are thrown to the caller and compared through ErrorOf, while failures during a state
 * change are logged and read through Errors(). Destroyed machines return to a memory pool and may
 * be handed out again, so several tests keep using a pointer after DestroyFsm to see what was
 * reset and when reuse begins.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/Fsm/Fsm.h"
#include "GameFramework/Fsm/FsmManager.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "Tests/Runtime/GameFramework/Fsm/FsmTestStates.h"
#include "Tests/Support/FrameworkFixture.h"

// These names are part of the results checked here and in FsmManagerTests.cpp: FullName() and the
// error texts are built from them, so renaming one breaks those strings.
CORVEL_TYPE(QELTest::Owner, "QELTest.Owner", Corvel::Object)
CORVEL_TYPE(QELTest::Recording, "QELTest.Recording", QEL::FsmState<QELTest::Owner>)
CORVEL_TYPE(QELTest::StateA, "QELTest.StateA", QELTest::Recording)
CORVEL_TYPE(QELTest::StateB, "QELTest.StateB", QELTest::Recording)
CORVEL_TYPE(QELTest::StateC, "QELTest.StateC", QELTest::Recording)
CORVEL_TYPE(QELTest::NotAState, "QELTest.NotAState", Corvel::Object)

namespace QELTest {
namespace {

using Events_t = std::vector<std::string>;

// Folds type name and message into one string so that a single comparison covers both. A call that
// does not throw gives "no error"; an exception outside the Corvel::Exception hierarchy passes
// through and fails the test.
template <class F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const Corvel::Exception& e) {
        return std::string(e.TypeName()) + ": " + e.what();
    }
    return "no error";
}

/// Another implementation of the interface, which states cannot change.
class ForeignFsm : public QEL::IFsm<Owner>
{
public:
    const std::string& Name() const override { return m_Name; }
    std::string FullName() const override { return ""; }
    // Owner is qualified because the method of the same name hides the type inside this class.
    QELTest::Owner* Owner() const override { return nullptr; }
    int FsmStateCount() const override { return 0; }
    bool IsRunning() const override { return true; }
    bool IsDestroyed() const override { return false; }
    QEL::FsmState<QELTest::Owner>* CurrentState() const override { return nullptr; }
    float CurrentStateTime() const override { return 0; }
    void Start(const Corvel::Type*) override {}
    bool HasState(const Corvel::Type*) const override { return false; }
    QEL::FsmState<QELTest::Owner>* GetState(const Corvel::Type*) const override { return nullptr; }
    StateList GetAllStates() const override { return {}; }
    void GetAllStates(StateList*) const override {}
    bool HasData(const std::string&) const override { return false; }
    bool RemoveData(const std::string&) override { return false; }

protected:
    void StartState(const Corvel::Type*) override {}
    QEL::FsmState<QELTest::Owner>* FindState(const Corvel::Type*) const override { return nullptr; }
    const std::any* FindData(const std::string&) const override { return nullptr; }
    void StoreData(const std::string&, std::any) override {}

private:
    std::string m_Name;
};

class FsmTest : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Events().clear();
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IFsmManager>();
    }
    void TearDown() override
    {
        m_Manager.reset();
        FrameworkFixture::TearDown();
    }

    // Registers the fixture's current a, b and c in that order, which fixes the order of the init
    // and destroy hooks. A test that replaces a member must do so before calling this.
    QEL::IFsm<Owner>* Make(const std::string& name = "")
    {
        return m_Manager->CreateFsm<Owner>(name, &m_Owner, {a, b, c});
    }
    static void Tick(float dt = 0.5f, float real = 0.25f) { QEL::GameFrameworkModuleSystem::Update(dt, real); }

    Owner m_Owner;
    std::shared_ptr<StateA> a = std::make_shared<StateA>();
    std::shared_ptr<StateB> b = std::make_shared<StateB>();
    std::shared_ptr<StateC> c = std::make_shared<StateC>();
    std::shared_ptr<QEL::IFsmManager> m_Manager;
};

TEST_F(FsmTest, LifecycleRunsHooksInOrderAndRecyclesTheMachine)
{
    QEL::IFsm<Owner>* fsm = Make();
    EXPECT_EQ(Events(), (Events_t{"A.init", "B.init", "C.init"}));
    EXPECT_EQ(fsm->FsmStateCount(), 3);
    auto states = fsm->GetAllStates();
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], a);
    EXPECT_EQ(states[2], c);
    EXPECT_EQ(fsm->FullName(), "QELTest.Owner");
    // The owner type's name is joined to the machine's name with a dot, which is left out for an
    // unnamed one. This second machine is never started, so its StateA adds no update or leave to
    // the lists below.
    EXPECT_EQ(m_Manager->CreateFsm<Owner>("named", &m_Owner, {std::make_shared<StateA>()})->FullName(),
              "QELTest.Owner.named");
    EXPECT_EQ(fsm->Owner(), &m_Owner);
    auto* base = dynamic_cast<QEL::FsmBase*>(fsm);
    EXPECT_EQ(base->OwnerType(), Corvel::TypeOf<Owner>());
    EXPECT_EQ(base->CurrentStateName(), std::nullopt);
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_FALSE(fsm->IsDestroyed());

    Events().clear();
    fsm->Start<StateA>();
    EXPECT_TRUE(fsm->IsRunning());
    EXPECT_EQ(fsm->CurrentState(), a.get());
    EXPECT_EQ(base->CurrentStateName(), "QELTest.StateA");
    Tick(0.5f, 0.25f);
    Tick(0.5f, 0.25f);
    // Two ticks of 0.5 give 1.0; counting the real time of 0.25 would give 0.5.
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 1.0f); // scaled time only

    // A change from the state's own update; changing to the current state enters it again.
    a->OnUpdateAction = [&](Recording::Fsm& f) { a->ChangeState<StateB>(&f); };
    // A's update runs, then B is entered in the same tick. B's time stays 0, so the 0.5 of this
    // tick is not credited to the new state.
    Tick();
    EXPECT_EQ(fsm->CurrentState(), b.get());
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);
    b->ChangeState(fsm, Corvel::TypeOf<StateB>());
    EXPECT_EQ(b->Entries, 2);
    EXPECT_EQ(Events(), (Events_t{"A.enter", "A.update", "A.update", "A.update", "A.leave", "B.enter", "B.leave",
                                  "B.enter"}));

    fsm->SetData("k", 1);
    Events().clear();
    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>());
    // Only the current state leaves, then all states are destroyed in registration order. The
    // machine called "named" has another key and is not touched.
    EXPECT_EQ(Events(), (Events_t{"B.leave(shutdown)", "A.destroy", "B.destroy", "C.destroy"}));
    // The pointer may still be read because the machine went back to the pool and was not deleted.
    // Its name, data, owner and states have been cleared for the next user.
    EXPECT_TRUE(fsm->IsDestroyed());
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_EQ(fsm->FsmStateCount(), 0);
    EXPECT_EQ(fsm->Name(), "");
    EXPECT_FALSE(fsm->HasData("k"));
    EXPECT_EQ(fsm->Owner(), nullptr);

    // The pool hands the same object out again.
    EXPECT_EQ(Make(), fsm);
    EXPECT_EQ(fsm->FsmStateCount(), 3);
}

TEST_F(FsmTest, ChangeRequestedInsideOnEnterEntersTheNextStateAndCallsBackLater)
{
    QEL::IFsm<Owner>* fsm = Make();
    fsm->Start<StateC>();
    auto gate = std::make_shared<Gate>();
    a->EnterGate = gate;
    a->OnEnterAction = [&](Recording::Fsm& f) {
        a->ChangeState<StateB>(&f, [] { Events().push_back("cb(B)"); });
    };
    Events().clear();
    c->ChangeState<StateA>(fsm, [] { Events().push_back("cb(A)"); });
    // cb(A) is missing: it waits for A's entry, which is now held at the gate, although the
    // machine has already moved on to B.
    EXPECT_EQ(Events(), (Events_t{"C.leave", "A.enter", "A.leave", "B.enter", "cb(B)"}));
    EXPECT_EQ(fsm->CurrentState(), b.get());

    // B is current and ticked while A's entry is still pending.
    Tick();
    // Resumes A's OnEnter inside this call, so the list can be checked at once without another
    // tick. A's callback still runs, though A is no longer current.
    gate->Open();
    EXPECT_EQ(Events(), (Events_t{"C.leave", "A.enter", "A.leave", "B.enter", "cb(B)", "B.update", "A.entered",
                                  "cb(A)"}));
    EXPECT_EQ(fsm->CurrentState(), b.get());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FsmTest, FailingStateChangesAreLoggedNotThrown)
{
    struct Case
    {
        const char* Name;
        std::function<void(StateA&, StateB&)> Arrange;
        std::string Error;
        Events_t Expected;
        // True when the failure leaves B as the current state; false when A never got out.
        bool TargetCurrent;
    };
    const std::vector<Case> cases = {
        {"OnEnter throws before suspending",
         [](StateA&, StateB& b) { b.OnEnterAction = [](Recording::Fsm&) { throw QEL::GameFrameworkException("enter"); }; },
         "enter", {"A.leave", "B.enter"}, true},
        {"OnEnter throws after an await", [](StateA&, StateB& b) { b.ThrowAfterGate = true; }, "B entry failed",
         {"A.leave", "B.enter"}, true},
        {"OnLeave throws",
         [](StateA& a, StateB&) { a.OnLeaveAction = [](Recording::Fsm&) { throw QEL::GameFrameworkException("leave"); }; },
         "leave", {"A.leave"}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each case starts from a new framework, an empty log and new a and b, so that a throwing
        // action set by one case cannot fire in the next. The manager has to be fetched again
        // because the old pointer belongs to the framework just reset.
        QELTest::ResetFramework();
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IFsmManager>();
        m_Log.clear();
        a = std::make_shared<StateA>();
        b = std::make_shared<StateB>();
        QEL::IFsm<Owner>* fsm = Make();
        fsm->Start<StateA>();
        // Gives A 0.5 of state time, so the 0 checked after the change proves that the clock was
        // restarted.
        Tick();
        test.Arrange(*a, *b);
        Events().clear();
        bool called = false;
        EXPECT_NO_THROW(a->ChangeState<StateB>(fsm, [&] { called = true; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(Events(), test.Expected);
        EXPECT_EQ(fsm->CurrentState(), test.TargetCurrent ? static_cast<Recording*>(b.get()) : a.get());
        if (test.TargetCurrent) {
            EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.0f);
        }
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find(test.Error), std::string::npos) << Errors()[0];
    }
}

TEST_F(FsmTest, AsynchronousChangeErrorsAreLogged)
{
    QEL::IFsm<Owner>* fsm = Make();
    a->ChangeState<StateB>(fsm); // never started
    // Holds a StateA of its own and no StateB. It is started so that the change gets past the
    // check for a current state.
    auto other = m_Manager->CreateFsm<Owner>("other", &m_Owner, {std::make_shared<StateA>()});
    other->Start<StateA>();
    a->ChangeState<StateB>(other); // not a state of that machine
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_NE(Errors()[0].find("Current state is invalid."), std::string::npos);
    EXPECT_NE(Errors()[1].find("FSM 'QELTest.Owner.other' can not change state to 'QELTest.StateB' which is not exist."),
              std::string::npos)
        << Errors()[1];
}

TEST_F(FsmTest, ArgumentAndStateErrors)
{
    QEL::IFsm<Owner>* fsm = Make("m");
    ForeignFsm foreign;
    // A registered type that does not derive from FsmState<Owner>, so it is rejected by kind and
    // not as a state the machine lacks.
    const Corvel::Type* notState = Corvel::TypeOf<NotAState>();
    EXPECT_EQ(ErrorOf([&] { fsm->Start(nullptr); }), "QEL.GameFrameworkException: State type is invalid.");
    EXPECT_EQ(ErrorOf([&] { fsm->Start(notState); }),
              "QEL.GameFrameworkException: State type 'QELTest.NotAState' is invalid.");
    EXPECT_EQ(ErrorOf([&] { (void)fsm->HasState(notState); }),
              "QEL.GameFrameworkException: State type 'QELTest.NotAState' is invalid.");
    EXPECT_EQ(ErrorOf([&] { (void)fsm->GetState(nullptr); }), "QEL.GameFrameworkException: State type is invalid.");
    EXPECT_EQ(ErrorOf([&] { fsm->GetAllStates(nullptr); }), "QEL.GameFrameworkException: Results is invalid.");
    EXPECT_EQ(ErrorOf([&] { a->ChangeState<StateB>(nullptr); }), "QEL.GameFrameworkException: FSM is invalid.");
    // rfind with position 0 is a starts-with test: the exception type is fixed, the wording after
    // it is not.
    EXPECT_EQ(ErrorOf([&] { a->ChangeState<StateB>(&foreign); }).rfind("System.InvalidCastException", 0), 0u);
    EXPECT_EQ(ErrorOf([&] { a->ChangeState(fsm, notState); }),
              "QEL.GameFrameworkException: State type 'QELTest.NotAState' is invalid.");

    auto d = m_Manager->CreateFsm<Owner>("d", &m_Owner, {std::make_shared<StateA>()});
    EXPECT_EQ(ErrorOf([&] { d->Start<StateB>(); }),
              "QEL.GameFrameworkException: FSM 'QELTest.Owner.d' can not start state 'QELTest.StateB' which is not exist.");
    fsm->Start<StateA>();
    EXPECT_EQ(ErrorOf([&] { fsm->Start<StateB>(); }), "QEL.GameFrameworkException: FSM is running, can not start again.");
    EXPECT_TRUE(fsm->HasState(Corvel::TypeOf<StateC>()));
    EXPECT_EQ(fsm->GetState<StateC>(), c.get());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FsmTest, CreateErrors)
{
    using List = QEL::IFsm<Owner>::StateList;
    EXPECT_EQ(ErrorOf([&] { (void)QEL::Fsm<Owner>::Create("", nullptr, {a}); }),
              "QEL.GameFrameworkException: FSM owner is invalid.");
    EXPECT_EQ(ErrorOf([&] { (void)QEL::Fsm<Owner>::Create("", &m_Owner, List{}); }),
              "QEL.GameFrameworkException: FSM states is invalid.");
    EXPECT_EQ(ErrorOf([&] { (void)QEL::Fsm<Owner>::Create("", &m_Owner, {a, nullptr}); }),
              "QEL.GameFrameworkException: FSM states is invalid.");
    Events().clear();
    EXPECT_EQ(ErrorOf([&] { (void)m_Manager->CreateFsm<Owner>("x", &m_Owner, {a, b, std::make_shared<StateA>()}); }),
              "QEL.GameFrameworkException: FSM 'QELTest.Owner.x' state 'QELTest.StateA' is already exist.");
    // Earlier states stay initialised and are not destroyed; nothing is registered.
    EXPECT_EQ(Events(), (Events_t{"A.init", "B.init"}));
    EXPECT_FALSE(m_Manager->HasFsm<Owner>("x"));
    // The two machines dropped in step 3 (null entry, duplicate) are not handed out again.
    (void)Make();
    int usingCount = -1;
    for (const auto& info : QEL::MemoryPool::GetAllMemoryPoolInfos())
        if (info.Type() == Corvel::TypeOf<QEL::Fsm<Owner>>())
            usingCount = info.UsingMemoryCount();
    // Three in use: the two dropped machines and the one from Make(). The calls with a null owner
    // and with no states took nothing from the pool.
    EXPECT_EQ(usingCount, 3);
}

TEST_F(FsmTest, DataStore)
{
    QEL::IFsm<Owner>* fsm = Make();
    auto* machine = dynamic_cast<QEL::Fsm<Owner>*>(fsm);
    // A missing entry reads as null for a pointer type. An int has no null, so the same lookup
    // throws below.
    EXPECT_EQ(fsm->GetData<std::shared_ptr<Owner>>("none"), nullptr);
    EXPECT_FALSE(machine->GetData("none").has_value());
    EXPECT_FALSE(fsm->HasData("none"));
    EXPECT_FALSE(fsm->RemoveData("none"));
    EXPECT_THROW((void)fsm->GetData<int>("none"), Corvel::InvalidCastException);

    fsm->SetData("n", 1);
    // A second write under the same name replaces the value, and N is a separate key because names
    // are case-sensitive.
    fsm->SetData("n", 2);
    fsm->SetData("N", "upper");
    EXPECT_EQ(fsm->GetData<int>("n"), 2);
    EXPECT_EQ(fsm->GetData<std::string>("N"), "upper");
    EXPECT_THROW((void)fsm->GetData<float>("n"), Corvel::InvalidCastException);

    // Objects are referenced and read back through their base class.
    auto owner = std::make_shared<Owner>();
    fsm->SetData("o", owner);
    EXPECT_EQ(fsm->GetData<std::shared_ptr<Corvel::Object>>("o"), owner);
    EXPECT_EQ(fsm->GetData<std::shared_ptr<Owner>>("o"), owner);
    // The stored object is an Owner, so asking for a class it does not derive from is a cast error
    // and not a null.
    EXPECT_THROW((void)fsm->GetData<std::shared_ptr<NotAState>>("o"), Corvel::InvalidCastException);

    EXPECT_TRUE(fsm->RemoveData("n"));
    EXPECT_FALSE(fsm->HasData("n"));
    for (auto call : std::vector<std::function<void()>>{
             [&] { (void)fsm->HasData(""); }, [&] { (void)fsm->GetData<int>(""); }, [&] { fsm->SetData("", 1); },
             [&] { (void)fsm->RemoveData(""); }, [&] { (void)machine->GetData(""); }})
        EXPECT_EQ(ErrorOf(call), "QEL.GameFrameworkException: Data name is invalid.");
}

TEST_F(FsmTest, MachineDestroyedDuringAPendingEntryStaysValidAndStillCallsBack)
{
    QEL::IFsm<Owner>* fsm = Make();
    fsm->Start<StateA>();
    auto gate = std::make_shared<Gate>();
    b->EnterGate = gate;
    bool called = false;
    a->ChangeState<StateB>(fsm, [&] { called = true; });
    auto* machine = dynamic_cast<QEL::FsmBase*>(fsm);

    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>());
    EXPECT_TRUE(machine->IsDestroyed());
    // Out of the pool while the entry is pending: neither handed out again nor deleted by a clear.
    QEL::MemoryPool::ClearAll();
    auto* fresh = Make("fresh");
    // The old machine is still held by its pending entry, so the pool must supply another object;
    // sharing it would let the resumed entry act on the new machine.
    EXPECT_NE(dynamic_cast<QEL::FsmBase*>(fresh), machine);
    b.reset(); // the pending entry keeps its state alive

    gate->Open();
    EXPECT_TRUE(called);
    // Back in the pool once the entry has ended.
    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>("fresh"));
    auto* again = dynamic_cast<QEL::FsmBase*>(m_Manager->CreateFsm<Owner>("again", &m_Owner, {std::make_shared<StateA>()}));
    // Two machines are in the pool by now and either may come out first, so both are accepted.
    EXPECT_TRUE(again == machine || again == dynamic_cast<QEL::FsmBase*>(fresh));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(FsmTest, FirstEntryStillPendingWhenTheMachineIsDestroyed)
{
    auto gate = std::make_shared<Gate>();
    a->EnterGate = gate;
    a->ThrowAfterGate = true;
    QEL::IFsm<Owner>* fsm = Make();
    fsm->Start<StateA>(); // not awaited
    EXPECT_EQ(fsm->CurrentState(), a.get());
    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>());
    QEL::MemoryPool::ClearAll();
    // After the gate, OnEnter still reads Tag and ThrowAfterGate from the state, so the pending
    // entry has to keep it alive once the fixture lets go.
    a.reset();
    gate->Open();
    // The entry's error is nobody's result: it is logged.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("A entry failed"), std::string::npos) << Errors()[0];
}

} // namespace
} // namespace QELTest
