/*
 * Runs the frame loop with chosen frame lengths and checks what the clock, the components and the
 * application report afterwards. A Counter component counts its fixed steps and frames and writes
 * its other hooks to a shared log, so tests can check both numbers and order. Clock, scene and
 * application settings are process-wide; tests that run several cases reset them before each case
 * and only then apply settings and create objects. Frame lengths are passed in or left at the
 * default, so the results do not depend on how fast the machine is.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;
using ::testing::ElementsAre;

namespace {

// The log is a function-local static, created on first use and kept for the whole process, which
// is why SetUp has to clear it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// Only the hooks that run once per object or per quit go to the log. Fixed steps and frames are
// merely counted, as logging them would drown the order the tests look at.
class Counter : public Component
{
public:
    int fixed = 0, frames = 0, quits = 0;
    // The frame count is at least 1 when compared, so -1 means never quit.
    int quitAt = -1;
    std::vector<double> fixedTimes;

protected:
    void OnBegin() override { Log().push_back("OnBegin"); }
    void OnFixedStep() override
    {
        ++fixed;
        // Keeps the fixed time as seen from inside the step, which can be checked against the
        // step's index later.
        fixedTimes.push_back(Time::GetFixedTime());
    }
    void OnFrame() override
    {
        // The count goes up before the comparison, so quitAt = 3 asks to quit during the third
        // frame. The 3 passed to Quit is the exit code and has nothing to do with the frame
        // number.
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
    // The log is cleared after the base set-up, so entries made during that are dropped too.
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
    }
    static Counter* Make() { return GameObject::Create("C")->AddComponent<Counter>(); }
};

} // namespace

// The number of steps is the scaled time divided by the step, rounded down, with the remainder
// carried to the next frame. Two frames of 0.375 s give 0.75 / 0.25 = 3 steps, while one gives 1
// and leaves 0.125 s over. A scale of 0 stops fixed steps, but frames and unscaled time go on.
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
        // The reset comes first: it empties the scene and the clock, so a counter made before it
        // would be gone.
        Application::Internal::Reset();
        Time::SetFixedDeltaTime(0.25f);
        // Several cases use frames longer than the default maximum of 1/3 s, which would be cut
        // short without this.
        Time::SetMaximumDeltaTime(1.0f);
        Time::SetTimeScale(c.scale);
        Counter* counter = Make();
        Application::RunFrames(c.frames, c.dt);
        EXPECT_EQ(counter->fixed, c.expectedSteps) << c.scale << " " << c.dt << " " << c.frames;
        EXPECT_EQ(Time::GetFrameCount(), c.frames);
        EXPECT_DOUBLE_EQ(Time::GetUnscaledTime(), c.dt * c.frames);
        EXPECT_DOUBLE_EQ(Time::GetTime(), c.dt * c.frames * c.scale);
        EXPECT_LE(Time::GetFixedTime(), Time::GetTime());
        // The fixed clock has already moved on when a step runs: the first step sees 0.25, the
        // second 0.5.
        for (std::size_t i = 0; i < counter->fixedTimes.size(); ++i)
            EXPECT_DOUBLE_EQ(counter->fixedTimes[i], 0.25 * double(i + 1));
    }
}

TEST_F(ApplicationTests, ClockSettingsRefuseValuesNoFrameCanRunWith)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        void (*set)(float);
        float (*get)();
        float value;
        bool accepted;
    };
    // The unary plus turns a lambda without captures into a plain function pointer, the type the
    // table stores.
    const auto scale = +[](float v) { Time::SetTimeScale(v); };
    const auto step = +[](float v) { Time::SetFixedDeltaTime(v); };
    const auto maximum = +[](float v) { Time::SetMaximumDeltaTime(v); };
    const auto getScale = +[] { return Time::GetTimeScale(); };
    const auto getStep = +[] { return Time::GetFixedDeltaTime(); };
    const auto getMaximum = +[] { return Time::GetMaximumDeltaTime(); };
    // A scale of 0 is accepted because time may stand still, but a step of 0 is not, since fixed
    // time would never catch up. NaN fails every ordered comparison, so a check that only looks
    // for values that are too small would let it through.
    const Case cases[] = {
        {"scale", scale, getScale, 0.0f, true},     {"scale", scale, getScale, 1e30f, true},
        {"scale", scale, getScale, -1.0f, false},   {"scale", scale, getScale, inf, false},
        {"scale", scale, getScale, -inf, false},    {"scale", scale, getScale, nan, false},
        {"step", step, getStep, 1e-30f, true},      {"step", step, getStep, 0.0f, false},
        {"step", step, getStep, -0.02f, false},     {"step", step, getStep, inf, false},
        {"step", step, getStep, nan, false},        {"maximum", maximum, getMaximum, 10.0f, true},
        {"maximum", maximum, getMaximum, 0.0f, false}, {"maximum", maximum, getMaximum, -1.0f, false},
        {"maximum", maximum, getMaximum, inf, false},  {"maximum", maximum, getMaximum, nan, false},
    };
    for (const Case& c : cases) {
        Time::Internal::Reset();
        // The value before the call is kept to show that a refused setting leaves the old one in
        // place.
        const float before = c.get();
        if (c.accepted) {
            EXPECT_NO_THROW(c.set(c.value)) << c.name << " " << c.value;
            EXPECT_EQ(c.get(), c.value) << c.name;
        } else {
            EXPECT_THROW(c.set(c.value), ArgumentException) << c.name << " " << c.value;
            EXPECT_EQ(c.get(), before) << c.name;
        }
    }
    Time::Internal::Reset();
    EXPECT_FLOAT_EQ(Time::GetMaximumDeltaTime(), 1.0f / 3.0f);
}

TEST_F(ApplicationTests, EveryFrameEndsWhateverTheClockSettings)
{
    struct Case
    {
        float scale;
        float step;
        float dt;
        float maximum; // 0: the default
    };
    // The cases combine huge scales, tiny steps and huge frame lengths. In the second, 10 s times
    // the largest float overflows a float, yet the delta must stay finite. In the third, a step of
    // 1e-30 is too small to change a clock that has reached ordinary values, so a loop that only
    // waited for fixed time to catch up would never end.
    const Case cases[] = {
        {1e30f, 0.02f, 1.0f / 60.0f, 0.0f},
        {std::numeric_limits<float>::max(), 0.02f, 10.0f, 1e30f},
        {1.0f, 1e-30f, 1.0f / 60.0f, 0.0f},
        {1.0f, 0.02f, 1e30f, 1e30f},
        {2.0f, 1e-6f, 1e30f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.step << " " << c.dt << " " << c.maximum);
        Application::Internal::Reset();
        Time::SetTimeScale(c.scale);
        Time::SetFixedDeltaTime(c.step);
        if (c.maximum > 0.0f)
            Time::SetMaximumDeltaTime(c.maximum);
        Counter* counter = Make();
        // Several frames are run one at a time, because a backlog left by one frame would only
        // show in the next. The count before each frame isolates that frame's own steps.
        for (int frame = 1; frame <= 3; ++frame) {
            const int before = counter->fixed;
            Application::RunFrames(1, c.dt);
            EXPECT_LE(counter->fixed - before, Time::MaximumFixedStepsPerFrame);
            EXPECT_TRUE(std::isfinite(Time::GetDeltaTime()));
            EXPECT_LE(Time::GetFixedTime(), Time::GetTime());
        }
        EXPECT_EQ(counter->frames, 3);
    }
}

TEST_F(ApplicationTests, LongFramesCountAsTheMaximumDeltaTime)
{
    Counter* counter = Make();
    Application::RunFrames(1, 10.0f);
    EXPECT_FLOAT_EQ(Time::GetUnscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_DOUBLE_EQ(Time::GetTime(), 1.0f / 3.0f);
    // 16 steps take 0.32 s; a 17th would need 0.34 s, more than the 1/3 s that counts.
    EXPECT_EQ(counter->fixed, 16); // 0.02 s steps in 1/3 s

    // A backlog beyond the bound is dropped: the next frame runs only its own steps.
    Time::SetMaximumDeltaTime(8.0f);
    Time::SetFixedDeltaTime(1.0f / 1024.0f); // exact in binary
    // Moves the fixed clock up to the current time, so that no remainder from the first frame
    // mixes into the counts below.
    Time::Internal::SetFixedTime(Time::GetTime());
    counter->fixed = 0;
    Application::RunFrames(1, 8.0f); // 8192 steps due
    // 8 s in steps of 1/1024 s makes 8192 steps due, but only the permitted number runs. The fixed
    // clock then jumps to the current time, which drops the rest.
    EXPECT_EQ(counter->fixed, Time::MaximumFixedStepsPerFrame);
    EXPECT_DOUBLE_EQ(Time::GetFixedTime(), Time::GetTime());
    counter->fixed = 0;
    Application::RunFrames(1, 0.25f);
    // 0.25 s at 1024 steps per second is 256. A larger count would mean that part of the backlog
    // had been kept.
    EXPECT_EQ(counter->fixed, 256);
}

TEST_F(ApplicationTests, QuitIsHonouredAtTheEndOfTheFrame)
{
    Counter* c = Make();
    c->quitAt = 3;
    // RunFrames returns how many frames it ran: the third one, where the quit is requested, is
    // completed and counted, and the other seven are not started.
    EXPECT_EQ(Application::RunFrames(10), 3);
    EXPECT_TRUE(Application::HasQuit());
    EXPECT_EQ(Application::GetExitCode(), 3);
    EXPECT_EQ(c->quits, 1);
    EXPECT_EQ(Application::RunFrames(5), 0); // no frames after quitting
    EXPECT_FALSE(Application::RunUntil([] { return false; }, 5));
    // Teardown belongs to the reset and not to quitting, so OnTeardown comes last in the log. The
    // reset also clears the quit request.
    Application::Internal::Reset();
    EXPECT_THAT(Log(), ElementsAre("OnBegin", "OnQuit", "OnTeardown"));
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST_F(ApplicationTests, RunUntilStopsWhenThePredicateHolds)
{
    Counter* c = Make();
    // The predicate is checked between frames, so the run ends as soon as the fourth frame has
    // finished.
    EXPECT_TRUE(Application::RunUntil([c] { return c->frames == 4; }, 100));
    EXPECT_EQ(Time::GetFrameCount(), 4);
    EXPECT_FALSE(Application::RunUntil([] { return false; }, 3));
    EXPECT_EQ(Time::GetFrameCount(), 7);
    // With a limit of 0 frames the result is still true, so the predicate is checked before the
    // first frame as well.
    EXPECT_TRUE(Application::RunUntil([] { return true; }, 0));
}

TEST_F(ApplicationTests, PostedWorkRunsAtTheStartOfTheFrame)
{
    // The component exists before the work is posted, yet the posted work logs first: OnBegin
    // waits for the frame, and the queue is run ahead of it.
    Make();
    MainThread::Post([] { Log().push_back("posted"); });
    Application::RunFrames(1);
    EXPECT_THAT(Log(), ElementsAre("posted", "OnBegin"));
}

TEST_F(ApplicationTests, FramesDoNotNest)
{
    // Calls RunFrames from inside a frame. The failure must end up as one logged error, with the
    // outer RunFrames returning normally.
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
    // Removing the same token a second time has no effect and leaves the other listener
    // subscribed. The first listener thus hears one call and the second hears two.
    Application::RemoveLowMemoryListener(ta);
    Application::Internal::RaiseLowMemory();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    // From another thread: delivered on the main thread with the next frame.
    Application::RunFrames(1); // binds the main thread
    // The join means the thread has finished before the check, so an unchanged count shows that
    // delivery waits for the next frame and is not just late.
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
    // Settings are moved away from their defaults first, as otherwise the checks after the reset
    // would pass even if it did nothing.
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

    // These facts depend on the machine, so only lower bounds and non-empty texts can be checked.
    EXPECT_GE(SystemInfo::GetProcessorCount(), 1);
    EXPECT_GT(SystemInfo::GetSystemMemorySize(), 0);
    EXPECT_FALSE(SystemInfo::GetOperatingSystem().empty());
    EXPECT_FALSE(SystemInfo::GetDeviceModel().empty());
}

TEST_F(ApplicationTests, OpenURLIsRecordedAndHandedToTheHandlerUntilReset)
{
    std::vector<std::string> opened;
    // The handler holds a reference to a local vector, so it must not be called after this test
    // ends; the reset below removes it.
    Application::Internal::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    Application::OpenURL("https://example.invalid/a");
    Application::OpenURL("");
    EXPECT_THAT(opened, ElementsAre("https://example.invalid/a", ""));
    EXPECT_EQ(Application::GetLastOpenedURL(), "");
    Application::Internal::Reset();
    Application::OpenURL("https://example.invalid/b");
    // After the reset the address is still recorded, but the handler is gone, so its list stays at
    // two entries.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(Application::GetLastOpenedURL(), "https://example.invalid/b");
}

TEST_F(ApplicationTests, VersionAndDataPath)
{
    // The build gives the project's version ("x.y.z"); tests may replace it until the next reset.
    EXPECT_THAT(Application::GetVersion(), ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
    // The version depends on the build, so it is remembered here to compare with after the reset.
    const std::string built = Application::GetVersion();
    Application::Internal::SetVersion("9.8.7");
    EXPECT_EQ(Application::GetVersion(), "9.8.7");
    Application::Internal::Reset();
    EXPECT_EQ(Application::GetVersion(), built);

    // Without a data root: the folder of the running executable.
    const auto installed = std::filesystem::canonical(std::string(CORVEL_BINARY_DIR) + "/bin").string();
    EXPECT_EQ(Application::GetDataPath(), installed);
    Testing::TempStorageRoots storage;
    // The trailing slash is dropped on the way, so the path reads the same with or without it. An
    // empty root later brings back the executable's folder.
    Application::SetDataRoot(storage.Root().Path() + "/");
    EXPECT_EQ(Application::GetDataPath(), storage.Root().Path());
    Application::SetDataRoot("");
    EXPECT_EQ(Application::GetDataPath(), installed);
}

TEST_F(ApplicationTests, ResetEmptiesTheSceneAndTheClock)
{
    Make();
    // An object marked to outlive scene loads is still removed by the reset, so nothing passes
    // from one test to the next this way.
    DontDestroyOnLoad(GameObject::Create("Kept"));
    Application::RunFrames(3);
    Application::Internal::Reset();
    EXPECT_TRUE(internal::World::Roots().empty());
    EXPECT_EQ(internal::World::ComponentSlots(), 0u);
    EXPECT_EQ(Time::GetFrameCount(), 0);
    EXPECT_EQ(Time::GetTime(), 0.0);
    // OnQuit is missing from the log because a reset tears objects down without counting as a
    // quit.
    EXPECT_THAT(Log(), ElementsAre("OnBegin", "OnTeardown"));
}
