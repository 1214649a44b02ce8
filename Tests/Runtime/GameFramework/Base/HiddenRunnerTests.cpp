/*
 * Exercises the static runner that keeps update listeners and coroutines on one hidden scene
 * object, and the factory that makes helper components. Listeners are plain function pointers that
 * bump global counters, so each test runs a known number of frames and compares the totals. The
 * object is made on first need: at once for a call on the main thread, in the next frame for a
 * call from another thread. The last test checks which source the helper factory picks: the type
 * name, the given component or a copy of it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Tasks/Tasks.h"
#include "GameFramework/Utility/UtilityCorvel.h"
#include "Runtime/Utility/Helper.h"
#include "Tests/Support/FrameworkFixture.h"

using HiddenRunner = QEL::Utility::Corvel;

namespace {
int g_Frames = 0;
void CountFrame() { ++g_Frames; }
int g_Late = 0;
void CountLate() { ++g_Late; }
std::atomic<int> g_Other{0};
void CountOther() { ++g_Other; }
// Changes the list before throwing, so one call covers both a change made during the pass and a
// failing listener.
void AddOtherThenThrow()
{
    ++g_Frames;
    QEL::Utility::Corvel::AddUpdateListener(&CountOther);
    throw std::runtime_error("listener failed");
}

::Corvel::Routine Ticker(int& n)
{
    for (;;) {
        ++n;
        co_yield nullptr;
    }
}

// Destroys what it counts, so it belongs at the end of a test. The immediate destroy matters: if
// the object stayed findable, the loop would not end.
int CountHidden()
{
    int n = 0;
    while (::Corvel::GameObject::Find("__HolonUtility__")) {
        ++n;
        ::Corvel::DestroyImmediate(::Corvel::GameObject::Find("__HolonUtility__"));
    }
    return n;
}
} // namespace

class HiddenRunnerTests : public QELTest::FrameworkFixture
{
protected:
    // The counters are globals and would otherwise carry totals from one test into the next.
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        g_Frames = g_Late = 0;
        g_Other = 0;
    }
};

TEST_F(HiddenRunnerTests, ListenersRunPerOccurrenceAndSurviveSceneLoads)
{
    EXPECT_EQ(HiddenRunner::GetBehaviour(), nullptr);
    HiddenRunner::StopAllCoroutines(); // creates nothing
    EXPECT_EQ(HiddenRunner::GetBehaviour(), nullptr);
    // An empty routine name is refused with false before the hidden object is created.
    EXPECT_FALSE(HiddenRunner::StartCoroutine(std::string_view()));
    EXPECT_FALSE(HiddenRunner::StartCoroutine(std::string_view(), 3));
    EXPECT_EQ(HiddenRunner::GetBehaviour(), nullptr);

    HiddenRunner::AddUpdateListener(&CountFrame);
    HiddenRunner::AddUpdateListener(&CountFrame);
    HiddenRunner::AddLateUpdateListener(&CountLate);
    auto* behaviour = HiddenRunner::GetBehaviour();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->gameObject()->GetName(), "__HolonUtility__");
    ::Corvel::Application::RunFrames(1);
    // The same function was added twice and runs twice a frame.
    EXPECT_EQ(g_Frames, 2);
    // Takes away one of the two occurrences, so the next frame adds 1: 2 + 1 = 3.
    HiddenRunner::RemoveUpdateListener(&CountFrame);
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(g_Frames, 3);

    ::Corvel::SceneManager::SetBuildScenes({std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/First.scene.json"});
    ::Corvel::SceneManager::LoadScene(0);
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(HiddenRunner::GetBehaviour(), behaviour);
    EXPECT_EQ(g_Frames, 4);

    int ticks = 0;
    ASSERT_TRUE(HiddenRunner::StartCoroutine(Ticker(ticks)));
    // Drops the listeners but keeps the hidden object and its coroutines.
    HiddenRunner::Release();
    ::Corvel::Application::RunFrames(2);
    EXPECT_EQ(g_Frames, 4); // no listener after Release
    // One late call for each of the three frames before Release.
    EXPECT_EQ(g_Late, 3);
    // Two frames give three ticks, because the body also runs once up to its first yield when
    // started.
    EXPECT_EQ(ticks, 3);    // the routine goes on
    HiddenRunner::StopAllCoroutines();
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(CountHidden(), 1);
}

TEST_F(HiddenRunnerTests, AThrowingListenerEndsItsListAndChangesApplyFromTheNextCall)
{
    HiddenRunner::AddUpdateListener(&AddOtherThenThrow);
    HiddenRunner::AddUpdateListener(&CountLate);
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(g_Frames, 1);
    EXPECT_EQ(g_Late, 0);  // after the throwing one: not called this frame
    EXPECT_EQ(g_Other, 0); // added during the call: not called in it
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("listener failed"), std::string::npos);

    // Only the thrower goes. The CountOther it added during the failed pass is still listed, so
    // both remaining listeners run once.
    HiddenRunner::RemoveUpdateListener(&AddOtherThenThrow);
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(g_Late, 1);
    EXPECT_EQ(g_Other, 1);
}

TEST_F(HiddenRunnerTests, OtherThreadsChangeListsWithoutTouchingTheScene)
{
    ::Corvel::Application::RunFrames(1); // binds the main thread
    std::thread([] {
        HiddenRunner::AddUpdateListener(&CountFrame);
        HiddenRunner::AddUpdateListener(&CountLate);
        // CountLate is added to and removed from the update list, then added to the late list. A
        // total of 1 after the frame shows that the removal took effect and that the two lists are
        // separate.
        HiddenRunner::RemoveUpdateListener(&CountLate);
        HiddenRunner::AddLateUpdateListener(&CountLate);
    }).join();
    // The hidden object is made on the main thread, by the next frame.
    EXPECT_EQ(HiddenRunner::GetBehaviour(), nullptr);
    EXPECT_EQ(::Corvel::GameObject::Find("__HolonUtility__"), nullptr);
    ::Corvel::Application::RunFrames(1);
    ASSERT_NE(HiddenRunner::GetBehaviour(), nullptr);
    EXPECT_EQ(g_Frames, 1);
    EXPECT_EQ(g_Late, 1);

    // Adds and removes from several threads while frames run and the scene grows.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&go] {
            // Holds the threads back until they have been started, so that their changes overlap
            // the frames.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                // The threads share one function pointer, so a removal may hit another thread's
                // entry. The pairs still cancel out.
                HiddenRunner::AddUpdateListener(&CountOther);
                HiddenRunner::RemoveUpdateListener(&CountOther);
            }
            // Leaves one entry per thread, hence the 4 calls in the single frame counted below.
            HiddenRunner::AddUpdateListener(&CountOther);
        });
    go = true;
    for (int frame = 0; frame < 20; ++frame) {
        ::Corvel::GameObject::Create("Filler");
        ::Corvel::Application::RunFrames(1);
    }
    for (auto& th : threads)
        th.join();
    // How many calls the earlier frames made depends on thread timing, so counting restarts after
    // the joins.
    g_Other = 0;
    ::Corvel::Application::RunFrames(1);
    EXPECT_EQ(g_Other.load(), 4);

    // A destroyed object takes its lists along: the next object starts with what was added since.
    ::Corvel::DestroyImmediate(HiddenRunner::GetBehaviour()->gameObject());
    std::thread([] { HiddenRunner::AddLateUpdateListener(&CountLate); }).join();
    g_Frames = g_Late = 0;
    ::Corvel::Application::RunFrames(1);
    // CountFrame was listed on the destroyed object and is gone with it.
    EXPECT_EQ(g_Frames, 0);
    EXPECT_EQ(g_Late, 1);
    EXPECT_EQ(CountHidden(), 1);
}

namespace QEL {
// The type asked of the factory. TestHelper derives from it and OtherHelper does not, which
// separates a usable type name from a wrong one.
class TestHelperBase : public ::Corvel::Component
{
public:
    int m_Value = 0;
};
class TestHelper : public TestHelperBase
{
};
class OtherHelper : public ::Corvel::Component
{
};
} // namespace QEL

// The registered strings are the names by which the factory is asked for a type below.
CORVEL_TYPE_FIELDS(QEL::TestHelperBase, "QEL.TestHelperBase", Corvel::Component)
{
    fields.Add("m_Value", &QEL::TestHelperBase::m_Value);
}
CORVEL_TYPE(QEL::TestHelper, "QEL.TestHelper", QEL::TestHelperBase)
CORVEL_TYPE(QEL::OtherHelper, "QEL.OtherHelper", Corvel::Component)

TEST_F(HiddenRunnerTests, HelperFactoryTable)
{
    using QEL::Helper;
    using QEL::TestHelperBase;
    EXPECT_EQ(Helper::CreateHelper<TestHelperBase>("", nullptr), nullptr);

    auto* inScene = ::Corvel::GameObject::Create("Custom")->AddComponent<TestHelperBase>();
    inScene->m_Value = 5;
    // With an empty type name the given component itself is returned; the index 1 in the next call
    // makes it a copy with the same field value.
    EXPECT_EQ(Helper::CreateHelper<TestHelperBase>("", inScene), inScene);
    TestHelperBase* copy = Helper::CreateHelper<TestHelperBase>("", inScene, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, inScene);
    EXPECT_EQ(copy->m_Value, 5);

    auto before = ::Corvel::GameObject::Find("Custom");
    (void)before;
    // A type that exists but is not a TestHelperBase gives null, just like an unknown name.
    EXPECT_EQ(Helper::CreateHelper<TestHelperBase>("QEL.OtherHelper", nullptr), nullptr);
    EXPECT_EQ(Helper::CreateHelper<TestHelperBase>("QEL.NoSuch", nullptr), nullptr);
    // Helpers made from a type name sit on an object with an empty name, so this search would find
    // a leftover.
    EXPECT_EQ(::Corvel::GameObject::Find(""), nullptr); // nothing was created for them

    // A type name takes precedence over the component passed with it.
    TestHelperBase* named = Helper::CreateHelper<TestHelperBase>("QEL.TestHelper", inScene);
    ASSERT_NE(named, nullptr);
    EXPECT_NE(dynamic_cast<QEL::TestHelper*>(named), nullptr);
    EXPECT_EQ(named->gameObject()->GetName(), "");
}
