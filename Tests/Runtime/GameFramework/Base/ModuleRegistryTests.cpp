/*
 * Covers the registry that creates framework managers on request, ticks them by priority and shuts
 * them down in reverse. Numbered test managers write "U" or "S" plus their number to a shared
 * trace, and the tests compare that trace with the expected order. Static switches on the manager
 * classes make a chosen one throw or run a callback in the middle of a pass. Further small types
 * feed the name lookup its failing cases. The trace and the switches are static, so the fixture
 * resets the trace before a test and the throw switches after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/Log/QELLogHelper.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Utility/UtilityMarshal.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QEL {

// Test managers: the interface ITestMgrN is served by the class TestMgrN.
inline std::vector<std::string>& Trace()
{
    static std::vector<std::string> trace;
    return trace;
}

// The number makes each instantiation a separate interface type with its own registered name.
template <int N>
struct ITestMgr
{
    virtual ~ITestMgr() = default;
};

// N is the manager's number and P its priority. The static members exist once per <N, P> pair, so
// a test has to name the exact pair, such as TestMgr<2, 0>, to reach the right switch.
template <int N, int P>
class TestMgr : public GameFrameworkModule, public ITestMgr<N>
{
public:
    static inline bool s_ThrowInUpdate = false;
    static inline bool s_ThrowInShutdown = false;
    static inline std::function<void()> s_OnUpdate;
    [[nodiscard]] int Priority() const override { return P; }

protected:
    void Update(float, float) override
    {
        // Recorded before the callback and the throw, so a failing update still shows in the
        // trace.
        Trace().push_back("U" + std::to_string(N));
        if (s_OnUpdate)
            s_OnUpdate();
        if (s_ThrowInUpdate)
            throw std::runtime_error("update " + std::to_string(N));
    }
    void Shutdown() override
    {
        // Recorded before the throw, which lets a test see that a failing manager was reached.
        Trace().push_back("S" + std::to_string(N));
        if (s_ThrowInShutdown)
            throw std::runtime_error("shutdown " + std::to_string(N));
    }
};

// A manager class found for an interface it does not implement.
struct ITestLiar
{
    virtual ~ITestLiar() = default;
};
// Found through the name of ITestLiar but not derived from it, so the conversion to the interface
// gives null.
class TestLiar : public GameFrameworkModule
{
protected:
    void Update(float, float) override {}
    void Shutdown() override {}
};

// Requested by its class: "QEL.estTimer" does not exist, the class itself does.
class TestTimer : public GameFrameworkModule
{
protected:
    void Update(float, float) override {}
    void Shutdown() override {}
};

// A class that cannot be created.
struct ITestAbstract
{
    virtual ~ITestAbstract() = default;
};
class TestAbstract : public GameFrameworkModule
{
protected:
    // Left without a body, which keeps the class abstract.
    virtual void Pure() = 0;
};

// Gives the memory pool something to hold, so that its reset can be observed.
struct TestPooled : IMemory
{
    void Clear() override {}
};

} // namespace QEL

namespace Outside {
// Its registered name lies outside "QEL.", which is what the registry rejects.
struct IThing
{
    virtual ~IThing() = default;
};
} // namespace Outside

// Registers interface N and class N under matching names. P has to be the priority used in the
// tests, because TestMgr<4, 6> and TestMgr<4, 5> would be different classes.
#define TEST_MGR(N, P)                                                                                     \
    CORVEL_INTERFACE(QEL::ITestMgr<N>, "QEL.ITestMgr" #N)                                                  \
    CORVEL_TYPE(QEL::TestMgr<N COMMA P>, "QEL.TestMgr" #N, QEL::GameFrameworkModule, QEL::ITestMgr<N>)
// A literal comma would split the template arguments into two macro arguments; this name is
// replaced only after the arguments have been separated. It may be defined after TEST_MGR, since a
// macro body is expanded where it is used.
#define COMMA ,
TEST_MGR(1, 0)
TEST_MGR(2, 0)
TEST_MGR(3, 1)
TEST_MGR(4, 6)
TEST_MGR(5, 4)
TEST_MGR(6, -2)
CORVEL_INTERFACE(QEL::ITestLiar, "QEL.ITestLiar")
CORVEL_TYPE(QEL::TestLiar, "QEL.TestLiar", QEL::GameFrameworkModule)
CORVEL_TYPE(QEL::TestTimer, "QEL.TestTimer", QEL::GameFrameworkModule)
CORVEL_INTERFACE(QEL::ITestAbstract, "QEL.ITestAbstract")
CORVEL_TYPE(QEL::TestAbstract, "QEL.TestAbstract", QEL::GameFrameworkModule)
CORVEL_INTERFACE(Outside::IThing, "Outside.IThing")

using namespace QEL;

class ModuleRegistryTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Trace().clear();
    }
    // Runs even when an assertion ends a test early, so a switch left on cannot make a later test
    // throw.
    void TearDown() override
    {
        TestMgr<2, 0>::s_ThrowInUpdate = false;
        TestMgr<2, 0>::s_ThrowInShutdown = false;
        TestMgr<3, 1>::s_ThrowInShutdown = false;
        FrameworkFixture::TearDown();
    }
    // Joins the class names in registry order, with a space after each one, the last included.
    static std::string Order()
    {
        std::string out;
        for (const auto& m : GameFrameworkModuleSystem::GetModules())
            out += m->GetType()->Name() + " ";
        return out;
    }
};

TEST_F(ModuleRegistryTests, DescendingPriorityTiesInCreationOrderAndShutdownReversed)
{
    // Two priority-0 managers A (1), B (2), then priority 1 (3): 3, 1, 2; shutdown 2, 1, 3.
    ASSERT_NE(GameFrameworkModuleSystem::GetModule<ITestMgr<1>>(), nullptr);
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<2>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<3>>();
    // Priority 1 moves ahead of both zeros, while 1 and 2 keep the order in which they were
    // requested.
    EXPECT_EQ(Order(), "TestMgr3 TestMgr1 TestMgr2 ");
    // 6 first, then 4 goes between 6 and 1; -2 last.
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<4>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<6>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<5>>();
    EXPECT_EQ(Order(), "TestMgr4 TestMgr5 TestMgr3 TestMgr1 TestMgr2 TestMgr6 ");
    // The same request gives the same manager.
    EXPECT_EQ(GameFrameworkModuleSystem::GetModule<ITestMgr<1>>(), GameFrameworkModuleSystem::GetModule<ITestMgr<1>>());

    GameFrameworkModuleSystem::Update(0.1f, 0.1f);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"U4", "U5", "U3", "U1", "U2", "U6"}));
    Trace().clear();
    GameFrameworkModuleSystem::Shutdown();
    // The exact reverse of the update order, so among equal priorities the newest goes first.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"S6", "S2", "S1", "S3", "S5", "S4"}));
    EXPECT_TRUE(GameFrameworkModuleSystem::GetModules().empty());
}

// An interface name loses the first letter after its namespace: "QEL.ITestMgr1" leads to
// "QEL.TestMgr1". If no such type exists, the requested type itself is tried.
TEST_F(ModuleRegistryTests, NameRuleAndItsErrors)
{
    // The class itself when the interface-style name misses.
    auto timer = GameFrameworkModuleSystem::GetModule<TestTimer>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetType()->FullName(), "QEL.TestTimer");

    // A found class that does not implement the interface: null, but created and kept.
    EXPECT_EQ(GameFrameworkModuleSystem::GetModule<ITestLiar>(), nullptr);
    EXPECT_EQ(Order(), "TestTimer TestLiar ");

    struct Case
    {
        std::function<void()> Request;
        std::string Message;
    };
    // The first request fails on its namespace, the second because no class is registered for
    // number 99, and the third because its class is found but is abstract.
    const Case cases[] = {
        {[] { (void)GameFrameworkModuleSystem::GetModule<Outside::IThing>(); },
         "You must get a Game Framework module, but 'Outside.IThing' is not."},
        {[] { (void)GameFrameworkModuleSystem::GetModule<ITestMgr<99>>(); },
         "Can not find Game Framework module type 'QEL.ITestMgr<99>'."},
        {[] { (void)GameFrameworkModuleSystem::GetModule<ITestAbstract>(); },
         "Can not create module 'QEL.TestAbstract'."},
    };
    for (const auto& c : cases) {
        try {
            c.Request();
            // Reached only if the request did not throw; the expected message tells which case it
            // was.
            ADD_FAILURE() << c.Message;
        } catch (const GameFrameworkException& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    }
}

TEST_F(ModuleRegistryTests, FailingUpdateEndsThePassAndTheNextFrameStartsAgain)
{
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<1>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<2>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<6>>();
    TestMgr<2, 0>::s_ThrowInUpdate = true;
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_THROW(GameFrameworkModuleSystem::Update(0, 0), std::runtime_error);
    // Manager 6 has priority -2 and comes after the failing 2, so it is not reached in either
    // frame. The second frame begins again with 1.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"U1", "U2", "U1", "U2"}));
}

TEST_F(ModuleRegistryTests, ManagerRequestedDuringAPassEndsItWithAnError)
{
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<4>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<1>>();
    // Creating manager 2 changes the list while the pass is walking it.
    TestMgr<4, 6>::s_OnUpdate = [] { (void)GameFrameworkModuleSystem::GetModule<ITestMgr<2>>(); };
    EXPECT_THROW(GameFrameworkModuleSystem::Update(0, 0), Corvel::InvalidOperationException);
    TestMgr<4, 6>::s_OnUpdate = nullptr;
    // The error comes on the step after manager 4, before 1 gets its turn. Manager 2 stays
    // registered and takes part in the next pass.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"U4"}));
    Trace().clear();
    GameFrameworkModuleSystem::Update(0, 0);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"U4", "U1", "U2"}));
}

TEST_F(ModuleRegistryTests, ThrowingShutdownStillShutsEveryManagerDownAndReportsTheFirstError)
{
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<1>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<2>>();
    (void)GameFrameworkModuleSystem::GetModule<ITestMgr<3>>();
    TestMgr<2, 0>::s_ThrowInShutdown = true;
    TestMgr<3, 1>::s_ThrowInShutdown = true;
    // This and the next two lines give the log helper, the pool and the cached buffer a state that
    // the shutdown has to undo.
    GameFrameworkLog::SetLogHelper(std::make_shared<QELLogHelper>());
    MemoryPool::Add<TestPooled>(1);
    Utility::Marshal::EnsureCachedHGlobalSize(16);
    try {
        GameFrameworkModuleSystem::Shutdown();
        FAIL();
    } catch (const std::runtime_error& e) {
        // Manager 2 is the newest of the lowest priority here and shuts down first. The later
        // error from manager 3 is dropped.
        EXPECT_STREQ(e.what(), "shutdown 2");
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"S2", "S1", "S3"}));
    // The shared state is reset all the same.
    EXPECT_TRUE(GameFrameworkModuleSystem::GetModules().empty());
    EXPECT_EQ(MemoryPool::Count(), 0);
    EXPECT_EQ(Utility::Marshal::CachedHGlobalSize(), 0);
    EXPECT_EQ(GameFrameworkLog::GetLogHelper(), nullptr);
}
