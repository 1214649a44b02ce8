#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using ::testing::ElementsAre;

namespace {

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class Counter : public Component
{
public:
    int fixed = 0, frames = 0, quits = 0;
    int quitAt = -1;
    std::vector<double> fixedTimes;

protected:
    void OnBegin() override { Log().push_back("OnBegin"); }
    void OnFixedStep() override
    {
        ++fixed;
        fixedTimes.push_back(Time::GetFixedTime());
    }
    void OnFrame() override
    {
        if (++frames == quitAt)
            Application::Quit(3);
    }
    void OnTeardown() override { Log().push_back("OnTeardown"); }
    void OnQuit() override
    {
        ++quits;
        Log().push_back("OnQuit");
    }
};

class ApplicationTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
    }
    static Counter* Make() { return GameObject::Create("C")->AddComponent<Counter>(); }
};

} // namespace

TEST_F(ApplicationTests, FixedStepsFollowScaledTime)
{
    struct Case
    {
        float scale;
        float dt;
        int frames;
        int expectedSteps;
    };
    // Step 0.25 s; all values exact in binary.
    const Case cases[] = {{1.0f, 0.375f, 1, 1}, {1.0f, 0.375f, 2, 3}, {2.0f, 0.25f, 3, 6},
                          {0.0f, 0.5f, 4, 0},   {1.0f, 0.125f, 3, 1}, {0.5f, 1.0f, 2, 4}};
    for (const Case& c : cases) {
        Application::Internal::Reset();
        Time::SetFixedDeltaTime(0.25f);
        Time::SetTimeScale(c.scale);
        Counter* counter = Make();
        Application::RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter->fixed, c.expectedSteps) << c.scale << " " << c.dt << " " << c.frames;
        EXPECT_EQ(Time::GetFrameCount(), c.frames);
        EXPECT_DOUBLE_EQ(Time::GetUnscaledTime(), c.dt * c.frames);
        EXPECT_DOUBLE_EQ(Time::GetTime(), c.dt * c.frames * c.scale);
        EXPECT_LE(Time::GetFixedTime(), Time::GetTime());
        for (std::size_t i = 0; i < counter->fixedTimes.size(); ++i)
            EXPECT_DOUBLE_EQ(counter->fixedTimes[i], 0.25 * double(i + 1));
    }
}

TEST_F(ApplicationTests, QuitIsHonouredAtTheEndOfTheFrame)
{
    Counter* c = Make();
    c->quitAt = 3;
    EXPECT_EQ(Application::RunFrames(10), 3);
    EXPECT_TRUE(Application::HasQuit());
    EXPECT_EQ(Application::GetExitCode(), 3);
    EXPECT_EQ(c->quits, 1);
    EXPECT_EQ(Application::RunFrames(5), 0); // no frames after quitting
    EXPECT_FALSE(Application::RunUntil([] { return false; }, 5));
    Application::Internal::Reset();
    EXPECT_THAT(Log(), ElementsAre("OnBegin", "OnQuit", "OnTeardown"));
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST_F(ApplicationTests, RunUntilStopsWhenThePredicateHolds)
{
    Counter* c = Make();
    EXPECT_TRUE(Application::RunUntil([c] { return c->frames == 4; }, 100));
    EXPECT_EQ(Time::GetFrameCount(), 4);
    EXPECT_FALSE(Application::RunUntil([] { return false; }, 3));
    EXPECT_EQ(Time::GetFrameCount(), 7);
    EXPECT_TRUE(Application::RunUntil([] { return true; }, 0));
}

TEST_F(ApplicationTests, PostedWorkRunsAtTheStartOfTheFrame)
{
    Make();
    MainThread::Post([] { Log().push_back("posted"); });
    Application::RunFrames(1);
    EXPECT_THAT(Log(), ElementsAre("posted", "OnBegin"));
}

TEST_F(ApplicationTests, FramesDoNotNest)
{
    struct Nester : Component
    {
        void OnFrame() override { Application::RunFrames(1); }
    };
    GameObject::Create("N")->AddComponent<Nester>();
    Application::RunFrames(1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], ::testing::HasSubstr("frames cannot nest"));
}

TEST_F(ApplicationTests, LowMemoryListenersBySubscriptionToken)
{
    int a = 0, b = 0;
    const auto ta = Application::AddLowMemoryListener([&a] { ++a; });
    const auto tb = Application::AddLowMemoryListener([&b] { ++b; });
    EXPECT_NE(ta, tb);
    Application::Internal::RaiseLowMemory();
    Application::RemoveLowMemoryListener(ta);
    Application::RemoveLowMemoryListener(ta);
    Application::Internal::RaiseLowMemory();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    // From another thread: delivered on the main thread with the next frame.
    Application::RunFrames(1); // binds the main thread
    std::thread([] { Application::Internal::RaiseLowMemory(); }).join();
    EXPECT_EQ(b, 2);
    Application::RunFrames(1);
    EXPECT_EQ(b, 3);
}

TEST_F(ApplicationTests, SettingsAndFactsStartAtTheirDefaults)
{
    EXPECT_EQ(Application::GetTargetFrameRate(), -1);
    EXPECT_EQ(Screen::GetSleepTimeout(), Screen::SystemSetting);
    EXPECT_EQ(Screen::GetDpi(), 0.0f);
    EXPECT_FALSE(Application::IsEditor());
    Application::SetTargetFrameRate(120);
    Screen::SetSleepTimeout(Screen::NeverSleep);
    Screen::Internal::SetDpi(326.0f);
    Application::Internal::SetInternetReachability(NetworkReachability::NotReachable);
    Application::OpenURL("https://example.invalid/pmoq_yh.html");
    EXPECT_EQ(Application::GetLastOpenedURL(), "https://example.invalid/pmoq_yh.html");
    Application::Internal::Reset();
    EXPECT_EQ(Application::GetTargetFrameRate(), -1);
    EXPECT_EQ(Screen::GetSleepTimeout(), -2);
    EXPECT_EQ(Screen::GetDpi(), 0.0f);
    EXPECT_EQ(Application::GetInternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(Application::GetLastOpenedURL().empty());

    EXPECT_GE(SystemInfo::GetProcessorCount(), 1);
    EXPECT_GT(SystemInfo::GetSystemMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::GetOperatingSystem().empty());
    EXPECT_FALSE(SystemInfo::GetDeviceModel().empty());
}

TEST_F(ApplicationTests, ResetEmptiesTheSceneAndTheClock)
{
    Make();
    DontDestroyOnLoad(GameObject::Create("Kept"));
    Application::RunFrames(3);
    Application::Internal::Reset();
    EXPECT_TRUE(internal::World::Roots().empty());
    EXPECT_EQ(internal::World::ComponentSlots(), 0u);
    EXPECT_EQ(Time::GetFrameCount(), 0);
    EXPECT_EQ(Time::GetTime(), 0.0);
    EXPECT_THAT(Log(), ElementsAre("OnBegin", "OnTeardown"));
}
