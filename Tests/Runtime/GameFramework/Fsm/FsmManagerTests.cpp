/*
 * Drives the machine registry through the IFsmManager interface: creation and lookup by owner type
 * plus name, ticking, destruction and module shutdown. The fixture fetches the manager from the
 * module system, and Tick goes through that same system. The states append their hooks to the
 * shared Events() list, which is cleared before a checked step and then compared in full, so the
 * exact order of hooks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Scene/GameObject.h"
#include "GameFramework/Fsm/FsmManager.h"
#include "GameFramework/Fsm/FsmModule.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "Tests/Runtime/GameFramework/Fsm/FsmTestStates.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using Events_t = std::vector<std::string>;

class FsmManagerTest : public QELTest::FrameworkFixture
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
    static void Tick() { QEL::GameFrameworkModuleSystem::Update(0.1f, 0.1f); }

    Owner m_Owner;
    std::shared_ptr<QEL::IFsmManager> m_Manager;
};

TEST_F(FsmManagerTest, RegistryByOwnerClassAndName)
{
    auto manager = std::dynamic_pointer_cast<QEL::FsmManager>(m_Manager);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Priority(), 1);

    auto a = std::make_shared<StateA>();
    QEL::IFsm<Owner>* first = m_Manager->CreateFsm<Owner>("x", &m_Owner, {a});
    QEL::IFsm<Owner>* unnamed = m_Manager->CreateFsm<Owner>(&m_Owner, {std::make_shared<StateA>()});
    EXPECT_EQ(m_Manager->Count(), 2);
    // Drops the init records of the two machines above, so the empty list checked below proves
    // that the rejected StateB never ran OnInit.
    Events().clear();
    try {
        (void)m_Manager->CreateFsm<Owner>("x", &m_Owner, {std::make_shared<StateB>()});
        ADD_FAILURE();
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), "Already exist FSM 'QELTest.Owner.x'.");
    }
    EXPECT_TRUE(Events().empty()); // nothing was made
    EXPECT_EQ(m_Manager->GetFsm<Owner>("x"), first);
    EXPECT_EQ(first->GetState<StateA>(), a.get());
    // Lookup by type alone finds the unnamed machine, not the first one registered. CreateFsm
    // returns IFsm and the registry FsmBase, so dynamic_cast crosses over to compare the same
    // object.
    EXPECT_EQ(m_Manager->GetFsm(Corvel::TypeOf<Owner>()), dynamic_cast<QEL::FsmBase*>(unnamed));
    EXPECT_EQ(m_Manager->GetFsm<Owner>("missing"), nullptr);
    EXPECT_TRUE(m_Manager->HasFsm<Owner>());
    EXPECT_EQ(m_Manager->GetAllFsms(), (std::vector<QEL::FsmBase*>{dynamic_cast<QEL::FsmBase*>(first),
                                                                   dynamic_cast<QEL::FsmBase*>(unnamed)}));

    EXPECT_FALSE(m_Manager->DestroyFsm<Owner>("missing"));
    EXPECT_TRUE(m_Manager->DestroyFsm(dynamic_cast<QEL::FsmBase*>(first)));
    EXPECT_FALSE(m_Manager->HasFsm(Corvel::TypeOf<Owner>(), "x"));
    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>(unnamed));
    EXPECT_EQ(m_Manager->Count(), 0);

    // A null owner type throws from each of these calls, unlike an unknown name, which gave null
    // or false above.
    for (auto call : std::vector<std::function<void()>>{[&] { (void)m_Manager->HasFsm(nullptr); },
                                                        [&] { (void)m_Manager->GetFsm(nullptr, "x"); },
                                                        [&] { (void)m_Manager->DestroyFsm(nullptr, ""); }}) {
        try {
            call();
            ADD_FAILURE();
        } catch (const QEL::GameFrameworkException& e) {
            EXPECT_STREQ(e.what(), "Owner type is invalid.");
        }
    }
    EXPECT_THROW(m_Manager->DestroyFsm(static_cast<QEL::FsmBase*>(nullptr)), QEL::GameFrameworkException);
    EXPECT_THROW(m_Manager->GetAllFsms(nullptr), QEL::GameFrameworkException);
}

TEST_F(FsmManagerTest, TickUsesASnapshot)
{
    auto a1 = std::make_shared<StateA>();
    auto b2 = std::make_shared<StateB>();
    auto c3 = std::make_shared<StateC>();
    QEL::IFsm<Owner>* m1 = m_Manager->CreateFsm<Owner>("1", &m_Owner, {a1});
    QEL::IFsm<Owner>* m2 = m_Manager->CreateFsm<Owner>("2", &m_Owner, {b2});
    QEL::IFsm<Owner>* m3 = m_Manager->CreateFsm<Owner>("3", &m_Owner, {c3});
    m1->Start<StateA>();
    m2->Start<StateB>();
    m3->Start<StateC>();
    auto late = std::make_shared<StateA>();
    // The first machine destroys itself and the third from its update, empties the memory pool (the
    // snapshot still refers to both) and creates a fourth.
    a1->OnUpdateAction = [&](Recording::Fsm& fsm) {
        m_Manager->DestroyFsm<Owner>(&fsm);
        m_Manager->DestroyFsm<Owner>("3");
        QEL::MemoryPool::ClearAll();
        QEL::IFsm<Owner>* fourth = m_Manager->CreateFsm<Owner>("4", &m_Owner, {late});
        // The running machine must not be handed out again while its own update is still on the
        // stack, although it has already been destroyed.
        EXPECT_NE(fourth, &fsm);
        fourth->Start<StateA>();
    };
    Events().clear();
    Tick();
    // Machines 1, 2 and 3 were in this tick. Machine 1 updates and is destroyed, 3 goes before its
    // turn and so never shows C.update, 4 is created and started but waits for the next tick, and
    // then 2 updates.
    EXPECT_EQ(Events(), (Events_t{"A.update", "A.leave(shutdown)", "A.destroy", "C.leave(shutdown)", "C.destroy",
                                  "A.init", "A.enter", "B.update"}));
    Events().clear();
    Tick();
    // Machine 4 now follows 2 in order. Its state is late, which has no OnUpdateAction, so nothing
    // more is created and two machines remain.
    EXPECT_EQ(Events(), (Events_t{"B.update", "A.update"}));
    EXPECT_EQ(m_Manager->Count(), 2);

    // An update error ends the tick and reaches the caller.
    b2->OnUpdateAction = [](Recording::Fsm&) { throw QEL::GameFrameworkException("update"); };
    Events().clear();
    EXPECT_THROW(Tick(), QEL::GameFrameworkException);
    EXPECT_EQ(Events(), (Events_t{"B.update"}));

    Events().clear();
    QEL::GameFrameworkModuleSystem::Shutdown();
    EXPECT_EQ(m_Manager->Count(), 0);
    // Shutdown runs through the machines in the order they were created, and both were running, so
    // each leaves its current state before its destroy hook.
    EXPECT_EQ(Events(), (Events_t{"B.leave(shutdown)", "B.destroy", "A.leave(shutdown)", "A.destroy"}));
}

TEST_F(FsmManagerTest, ThrowingShutdownHookStillRecyclesEveryMachine)
{
    auto a = std::make_shared<StateA>();
    a->OnLeaveAction = [](Recording::Fsm&) { throw QEL::GameFrameworkException("leave"); };
    QEL::IFsm<Owner>* first = m_Manager->CreateFsm<Owner>("1", &m_Owner, {a, std::make_shared<StateB>()});
    first->Start<StateA>();
    // Never started, so it has no current state: its shutdown later records C.destroy without a
    // leave.
    m_Manager->CreateFsm<Owner>("2", &m_Owner, {std::make_shared<StateC>()});
    Events().clear();
    EXPECT_THROW(m_Manager->DestroyFsm<Owner>("1"), QEL::GameFrameworkException);
    // The throw from A's leave hook does not cut the teardown short: both states still get their
    // destroy hook before the error reaches the caller.
    EXPECT_EQ(Events(), (Events_t{"A.leave(shutdown)", "A.destroy", "B.destroy"}));
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_FALSE(m_Manager->HasFsm<Owner>("1"));
    // Back in the pool: the next machine is the same object.
    EXPECT_EQ(m_Manager->CreateFsm<Owner>("3", &m_Owner, {a}), first);
    first->Start<StateA>();

    Events().clear();
    EXPECT_THROW(QEL::GameFrameworkModuleSystem::Shutdown(), QEL::GameFrameworkException);
    EXPECT_EQ(Events(), (Events_t{"C.destroy", "A.leave(shutdown)", "A.destroy"}));
    EXPECT_EQ(m_Manager->Count(), 0);
}

// A state's OnInit that creates a machine under the same key leaves one registered machine.
class ReentrantInit : public Recording
{
public:
    ReentrantInit() : Recording("R") {}
    std::function<void()> Action;

protected:
    void OnInit(Fsm& fsm) override
    {
        Recording::OnInit(fsm);
        // Action is emptied before it is called, so it runs once even if the state is initialised
        // again from inside it.
        if (auto action = std::exchange(Action, {}))
            action();
    }
};

// The key is free when the outer call starts and taken by the time OnInit returns, so the manager
// has to look for a duplicate again after initialising the states. Otherwise two machines would
// share one key.
TEST_F(FsmManagerTest, KeyRegisteredDuringCreationFailsTheOuterCreate)
{
    auto reentrant = std::make_shared<ReentrantInit>();
    QEL::IFsm<Owner>* inner = nullptr;
    reentrant->Action = [&] { inner = m_Manager->CreateFsm<Owner>("k", &m_Owner, {std::make_shared<StateA>()}); };
    try {
        (void)m_Manager->CreateFsm<Owner>("k", &m_Owner, {reentrant});
        ADD_FAILURE();
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), "Already exist FSM 'QELTest.Owner.k'.");
    }
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(m_Manager->Count(), 1);
    EXPECT_EQ(m_Manager->GetAllFsms(), (std::vector<QEL::FsmBase*>{dynamic_cast<QEL::FsmBase*>(inner)}));
    EXPECT_TRUE(m_Manager->DestroyFsm<Owner>("k"));
    EXPECT_EQ(m_Manager->Count(), 0);
}

TEST_F(FsmManagerTest, ModuleForwardsAndFindsNoProcedureMachine)
{
    auto* module = Corvel::GameObject::Create("Fsm")->AddComponent<QEL::FsmModule>();
    EXPECT_FALSE(module->DestroyCurrentProcedureFsm());
    module->CreateFsm<Owner>(&m_Owner, {std::make_shared<StateA>()});
    EXPECT_EQ(module->Count(), 1);
    // A machine created through the module is visible in the manager fetched by the fixture, so
    // both work on one registry.
    EXPECT_TRUE(m_Manager->HasFsm<Owner>());
    EXPECT_TRUE(module->DestroyFsm<Owner>());
    EXPECT_EQ(m_Manager->Count(), 0);
}

} // namespace
} // namespace QELTest
