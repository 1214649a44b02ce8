/*
 * Runs procedures, the states of a machine the procedure manager sets up, through start-up,
 * change, failure and shutdown. Two recording procedures and an overlay probe append to one shared
 * event list, with the frame number where timing matters, so a test can compare the exact order of
 * calls. Tests either build a small scene that names its procedures by type string and run whole
 * frames, or drive a manager directly with procedure instances. Several destroy the machine while
 * the manager still refers to it and check what happens to later calls.
 */
#include <gtest/gtest.h>

#include "GameFramework/MemoryPool/MemoryPool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Fsm/FsmManager.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Procedure/ProcedureManager.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameFramework/RootModule.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {

// One list for the whole process, so SetUp has to empty it before each test.
inline std::vector<std::string>& ProcedureEvents()
{
    static std::vector<std::string> events;
    return events;
}

std::string Frame()
{
    return "@" + std::to_string(Corvel::Time::GetFrameCount());
}

class ProcLaunch : public QEL::ProcedureBase
{
public:
    int Visits = 0;
    // One-shot request, taken back by OnUpdate when it acts on it.
    bool GoNext = false;

protected:
    void OnInit(ProcedureOwner& owner) override
    {
        ProcedureBase::OnInit(owner);
        ProcedureEvents().push_back("Launch.init");
    }
    Corvel::Task<> OnEnter(ProcedureOwner& owner) override
    {
        // The base entry records the machine that ChangeProcedure later uses; a procedure that
        // leaves this call out gets the error "FSM is invalid." instead. Its task is not awaited.
        ProcedureBase::OnEnter(owner).Forget();
        Visits++;
        ProcedureEvents().push_back("Launch.enter" + Frame());
        return Corvel::Task<>::Completed();
    }
    // Defined after ProcNext because it names that class, and ProcNext in turn names this one.
    void OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(ProcedureOwner&, bool isShutdown) override
    {
        ProcedureEvents().push_back(isShutdown ? "Launch.leave(shutdown)" : "Launch.leave");
    }
    void OnDestroy(ProcedureOwner& owner) override
    {
        ProcedureBase::OnDestroy(owner);
        ProcedureEvents().push_back("Launch.destroy");
    }
};

/// Skips the base entry, so it cannot change procedure through the recorded machine.
class ProcNext : public QEL::ProcedureBase
{
public:
    bool GoBack = false;

protected:
    void OnInit(ProcedureOwner&) override { ProcedureEvents().push_back("Next.init"); }
    Corvel::Task<> OnEnter(ProcedureOwner& owner) override
    {
        ProcedureEvents().push_back("Next.enter");
        // Goes through the owner passed in, since no machine was recorded, and asks for the change
        // during entry instead of waiting for an update.
        if (GoBack)
            ChangeState<ProcLaunch>(&owner);
        return Corvel::Task<>::Completed();
    }
    void OnDestroy(ProcedureOwner&) override { ProcedureEvents().push_back("Next.destroy"); }
};

void ProcLaunch::OnUpdate(ProcedureOwner& owner, float elapseSeconds, float realElapseSeconds)
{
    ProcedureBase::OnUpdate(owner, elapseSeconds, realElapseSeconds);
    ProcedureEvents().push_back("Launch.update" + Frame());
    if (GoNext) {
        // Cleared first so that a visit that comes straight back through GoBack stays, instead of
        // leaving again on the next update.
        GoNext = false;
        ChangeProcedure<ProcNext>({});
    }
}

/// Not a procedure.
class NotAProcedure : public Corvel::Object
{};

/// Records, in the GUI pass, whether a procedure is current.
class OverlayProbe : public Corvel::Component
{
public:
    QEL::ProcedureModule* Module = nullptr;

protected:
    void OnDrawOverlay() override
    {
        // Stays at this value when CurrentProcedure throws, which it does before the manager is
        // initialized. A null result is the different state in which procedures exist but none has
        // started.
        std::string state = "overlay:uninitialized";
        try {
            state = Module->CurrentProcedure() ? "overlay:running" : "overlay:none";
        } catch (const QEL::GameFrameworkException&) {
        }
        ProcedureEvents().push_back(state + Frame());
    }
};

} // namespace QELTest

// The module finds procedures by these strings, so the name lists in the tests must match them.
// NotAProcedure is registered so that its name resolves and fails only for its base type, unlike a
// name that is not registered.
CORVEL_TYPE(QELTest::ProcLaunch, "QELTest.ProcLaunch", QEL::ProcedureBase)
CORVEL_TYPE(QELTest::ProcNext, "QELTest.ProcNext", QEL::ProcedureBase)
CORVEL_TYPE(QELTest::NotAProcedure, "QELTest.NotAProcedure", Corvel::Object)
CORVEL_TYPE(QELTest::OverlayProbe, "QELTest.OverlayProbe", Corvel::Component)

namespace QELTest {
namespace {

using Events_t = std::vector<std::string>;

class ProcedureTest : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        ProcedureEvents().clear();
    }

    // Builds the framework object the module runs on and returns the module before its first
    // frame, so a caller can still see the uninitialized state. The two fields are written by name
    // and must be in place before start-up reads them in that frame.
    QEL::ProcedureModule* Scene(std::vector<std::string> names, std::string entrance)
    {
        auto* go = Corvel::GameObject::Create("Framework");
        go->AddComponent<QEL::RootModule>();
        auto* module = go->AddComponent<QEL::ProcedureModule>();
        // As the scene file sets them.
        module->GetType()->SetField(*module, "m_AvailableProcedureTypeNames", nlohmann::json(names));
        module->GetType()->SetField(*module, "m_EntranceProcedureTypeName", nlohmann::json(entrance));
        go->AddComponent<OverlayProbe>()->Module = module;
        return module;
    }
};

TEST_F(ProcedureTest, EntranceStartsAtTheEndOfTheFirstFrameAndTicksFromTheSecond)
{
    QEL::ProcedureModule* module = Scene({"QELTest.ProcLaunch", "QELTest.ProcNext"}, "QELTest.ProcLaunch");
    EXPECT_THROW((void)module->CurrentProcedure(), QEL::GameFrameworkException);
    const std::int64_t first = Corvel::Time::GetFrameCount() + 1;
    const std::string f1 = "@" + std::to_string(first), f2 = "@" + std::to_string(first + 1);

    Corvel::Application::RunFrames(1);
    // Both procedures are initialized in list order, then the overlay draws while none is current,
    // and only then is the entrance entered. The first update therefore falls in the second frame,
    // where the overlay already sees a running procedure.
    EXPECT_EQ(ProcedureEvents(), (Events_t{"Launch.init", "Next.init", "overlay:none" + f1, "Launch.enter" + f1}));
    auto* launch = dynamic_cast<ProcLaunch*>(module->CurrentProcedure());
    ASSERT_NE(launch, nullptr);
    EXPECT_EQ(module->GetProcedure<ProcLaunch>(), launch);
    EXPECT_TRUE(module->HasProcedure(Corvel::TypeOf<ProcNext>()));

    ProcedureEvents().clear();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(ProcedureEvents(), (Events_t{"Launch.update" + f2, "overlay:running" + f2}));
    EXPECT_GT(module->CurrentProcedureTime(), 0.0f);

    // Procedures are reused: a second visit keeps the fields of the first.
    launch->GoNext = true;
    // Within the one frame below, Launch updates, Next is entered and sends control back, and
    // Launch is entered again, so Visits goes from 1 to 2.
    module->GetProcedure<ProcNext>()->GoBack = true;
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(launch->Visits, 2);
    EXPECT_EQ(module->CurrentProcedure(), launch);
    EXPECT_TRUE(Errors().empty());

    // Shutdown: the procedure manager destroys its machine.
    ProcedureEvents().clear();
    QEL::GameFrameworkModuleSystem::Shutdown();
    // Only the current procedure gets a leave, flagged as shutdown; then both are destroyed in
    // list order.
    EXPECT_EQ(ProcedureEvents(), (Events_t{"Launch.leave(shutdown)", "Launch.destroy", "Next.destroy"}));
}

TEST_F(ProcedureTest, StartUpThatCannotBuildItsProceduresRunsNone)
{
    struct Case
    {
        std::vector<std::string> Names;
        std::string Entrance;
        std::string Error; // empty: silent
    };
    // In order: an entrance outside the list, a name that resolves to no type, a type with the
    // wrong base, a duplicate, and a name refused as invalid. The first two log no error; the
    // other three log exactly one each.
    const std::vector<Case> cases = {
        {{"QELTest.ProcLaunch"}, "QELTest.ProcNext", ""},
        {{"QELTest.ProcLaunch", "QELTest.Missing"}, "QELTest.ProcLaunch", ""},
        {{"QELTest.ProcLaunch", "QELTest.NotAProcedure"}, "QELTest.ProcLaunch", "QEL.ProcedureBase"},
        {{"QELTest.ProcLaunch", "QELTest.ProcLaunch"}, "QELTest.ProcLaunch",
         "FSM 'QEL.IProcedureManager' state 'QELTest.ProcLaunch' is already exist."},
        {{"QELTest.ProcLaunch", ""}, "QELTest.ProcLaunch", "Type name is invalid."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Entrance + " / " + test.Names.back());
        // Each case needs a fresh framework and an empty log, or a machine or error from the
        // previous one would count against it.
        QELTest::ResetFramework();
        m_Log.clear();
        (void)Scene(test.Names, test.Entrance);
        // An entrance is entered at the end of the first frame and updated in the second, so two
        // frames give a wrongly started one time to show.
        Corvel::Application::RunFrames(2);
        auto manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IProcedureManager>();
        bool running = false;
        // Not initialized throws and not started gives null; both mean that nothing runs.
        try {
            running = manager->CurrentProcedure() != nullptr;
        } catch (const QEL::GameFrameworkException&) {
        }
        EXPECT_FALSE(running);
        if (test.Error.empty()) {
            EXPECT_TRUE(Errors().empty());
        } else {
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_NE(Errors()[0].find(test.Error), std::string::npos) << Errors()[0];
        }
    }
}

TEST_F(ProcedureTest, ManagerChecks)
{
    auto manager = std::make_shared<QEL::ProcedureManager>();
    EXPECT_EQ(manager->Priority(), -2);
    auto expectError = [](const std::function<void()>& call, const char* text) {
        try {
            call();
            ADD_FAILURE() << text;
        } catch (const QEL::GameFrameworkException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    const char* uninitialized = "You must initialize procedure first.";
    expectError([&] { (void)manager->CurrentProcedure(); }, uninitialized);
    expectError([&] { (void)manager->CurrentProcedureTime(); }, uninitialized);
    expectError([&] { manager->StartProcedure<ProcLaunch>(); }, uninitialized);
    expectError([&] { (void)manager->HasProcedure(Corvel::TypeOf<ProcLaunch>()); }, uninitialized);
    expectError([&] { (void)manager->GetProcedure<ProcLaunch>(); }, uninitialized);
    expectError([&] { manager->Initialize(nullptr, {}); }, "FSM manager is invalid.");

    // A procedure whose entry skipped the base step has no machine to change.
    auto fsmManager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IFsmManager>();
    auto next = std::make_shared<ProcNext>();
    manager->Initialize(fsmManager, {std::make_shared<ProcLaunch>(), next});
    EXPECT_TRUE(fsmManager->HasFsm<QEL::IProcedureManager>());
    manager->StartProcedure<ProcNext>();
    expectError([&] { next->ChangeProcedure<ProcLaunch>({}); }, "FSM is invalid.");

    // The machine destroyed behind the manager's back, then the pool emptied: the manager's queries
    // still reach a live (cleared) machine, never freed memory.
    EXPECT_TRUE(fsmManager->DestroyFsm<QEL::IProcedureManager>());
    QEL::MemoryPool::ClearAll();
    // A null answer, not the uninitialized error: the manager still holds its reference to the
    // machine and finds no current state in it.
    EXPECT_EQ(manager->CurrentProcedure(), nullptr);
    EXPECT_FALSE(manager->HasProcedure(Corvel::TypeOf<ProcLaunch>()));
}

TEST_F(ProcedureTest, SecondProcedureModuleFailsAndLeavesTheFirstMachineInPlace)
{
    const std::vector<std::string> names = {"QELTest.ProcLaunch", "QELTest.ProcNext"};
    QEL::ProcedureModule* module = Scene(names, "QELTest.ProcLaunch");
    // A second module with the same lists asks for another machine under the same name, which is
    // refused with one logged error while the first keeps running.
    auto* second = Corvel::GameObject::Create("Second")->AddComponent<QEL::ProcedureModule>();
    second->GetType()->SetField(*second, "m_AvailableProcedureTypeNames", nlohmann::json(names));
    second->GetType()->SetField(*second, "m_EntranceProcedureTypeName", nlohmann::json("QELTest.ProcLaunch"));
    Corvel::Application::RunFrames(1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Already exist FSM 'QEL.IProcedureManager'."), std::string::npos) << Errors()[0];
    ASSERT_NE(dynamic_cast<ProcLaunch*>(module->CurrentProcedure()), nullptr);

    // The manager still holds its machine: destroyed behind its back and the pool emptied, the
    // machine it reads is cleared, not freed.
    auto fsmManager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IFsmManager>();
    EXPECT_TRUE(fsmManager->DestroyFsm<QEL::IProcedureManager>());
    QEL::MemoryPool::ClearAll();
    EXPECT_EQ(module->CurrentProcedure(), nullptr);
}

TEST_F(ProcedureTest, ChangeAfterTheMachineIsDestroyedIsLoggedNotThrown)
{
    auto manager = std::make_shared<QEL::ProcedureManager>();
    auto fsmManager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IFsmManager>();
    auto launch = std::make_shared<ProcLaunch>();
    manager->Initialize(fsmManager, {launch, std::make_shared<ProcNext>()});
    // Entry through the base records the machine in launch, so the later change finds a cleared
    // machine rather than none. That case is logged and the completion callback is not run, while
    // a procedure with no recorded machine throws.
    manager->StartProcedure<ProcLaunch>();
    ASSERT_TRUE(fsmManager->DestroyFsm<QEL::IProcedureManager>());
    QEL::MemoryPool::ClearAll();

    bool completed = false;
    EXPECT_NO_THROW(launch->ChangeProcedure<ProcNext>([&] { completed = true; }));
    EXPECT_FALSE(completed);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Current state is invalid."), std::string::npos) << Errors()[0];
}

} // namespace
} // namespace QELTest
