/*
 * Drives the timer manager through hand-made time steps and checks which callbacks run, in what
 * order and with how much time left. Timers lie in two lists, one for game time and one for real
 * time, and an update passes over the game list before the real one. Callbacks write to a shared
 * log, which is how order across both lists is seen. The later tests change timers from inside a
 * pass, throw from callbacks and run a system timer on a worker thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Timer/TimerManager.h"
#include "GameFramework/Timer/TimerModule.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using Log = std::vector<std::string>;
using QEL::TimerManager;

class TimerTest : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // Frames here last up to 0.5 s: above the engine's default cap on one frame's delta.
        Corvel::Time::SetMaximumDeltaTime(1.0f);
        m_Timers = QEL::GameFrameworkModuleSystem::GetModule<TimerManager>();
    }
    void TearDown() override
    {
        // The fixture's reference goes before the base tears the framework down, so it does not
        // keep the manager alive beyond that.
        m_Timers.reset();
        FrameworkFixture::TearDown();
    }

    // Updates the framework modules directly, without an engine frame, so a test sets both time
    // steps exactly and game speed plays no part.
    static void Tick(float scaled, float real) { QEL::GameFrameworkModuleSystem::Update(scaled, real); }
    static void Tick(float both) { Tick(both, both); }

    /// A callback that appends `name` to the log.
    std::function<void()> Note(std::string name)
    {
        return [this, name] { m_Log.push_back(name); };
    }
    // Gives the ids as they lie in the list, without sorting, so a test sees the manager's own
    // order.
    std::vector<int> Order(bool isUnscaled) const
    {
        std::vector<int> ids;
        for (const TimerManager::Timer* timer : m_Timers->GetTimers(isUnscaled))
            ids.push_back(timer->timerId);
        return ids;
    }

    std::shared_ptr<TimerManager> m_Timers;
    Log m_Log;
};

TEST_F(TimerTest, IdsCountFromOneAndTimersLieInTheOrderOfTheirTimeLeft)
{
    const int three = m_Timers->AddTimer(Note("3"), 3.0f);
    const int one = m_Timers->AddTimer(Note("1"), 1.0f);
    const int two = m_Timers->AddTimer(Note("2"), 2.0f);
    const int secondTwo = m_Timers->AddTimer(Note("2b"), 2.0f);
    EXPECT_EQ(three, 1);
    EXPECT_EQ(secondTwo, 4);
    // Times of 3, 1, 2 and 2 s end up as 1, 2, 2, 3. Of two equal times the one added first stays
    // in front.
    EXPECT_EQ(Order(false), (std::vector<int>{one, two, secondTwo, three}));

    m_Timers->RemoveTimerImmediate(one);
    EXPECT_EQ(m_Timers->AddTimer(Note("x"), 0.5f, false, true), 5); // never reused
    // The fifth timer runs on real time and so is not in this list, short as it is.
    EXPECT_EQ(Order(false), (std::vector<int>{two, secondTwo, three}));

    // Places are kept while timers count down: a later 1.5 s timer goes before the 3 s one, whose 2 s left
    // are not looked at again.
    Tick(1.0f);
    const int late = m_Timers->AddTimer(Note("late"), 1.5f);
    // After 1 s the two 2 s timers have 1 s left, so 1.5 s goes behind them. Measured against
    // their full 2 s it would have gone in front.
    EXPECT_EQ(Order(false), (std::vector<int>{two, secondTwo, late, three}));
}

TEST_F(TimerTest, OneShotFiresInTheFrameItIsDueAndIsGoneAfterIt)
{
    const int id = m_Timers->AddTimer(Note("fired"), 1.0f);
    Tick(0.4f);
    Tick(0.4f);
    EXPECT_TRUE(m_Log.empty());
    // Two steps of 0.4 s leave 0.2 s; the third takes the timer below zero and it fires in that
    // same step.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(id), 0.2f);
    Tick(0.4f);
    EXPECT_EQ(m_Log, (Log{"fired"}));
    EXPECT_EQ(m_Timers->GetTimer(id), nullptr);
    // An id that is no longer known reads as 0 s left and not running, instead of raising an
    // error.
    EXPECT_EQ(m_Timers->GetLeftTime(id), 0.0f);
    EXPECT_FALSE(m_Timers->IsRunning(id));
    Tick(5.0f);
    EXPECT_EQ(m_Log.size(), 1u);
}

TEST_F(TimerTest, LoopDropsTheOvershootAndAddsItsPeriod)
{
    const int withCallback = m_Timers->AddTimer(Note("loop"), 1.0f, true);
    const int silent = m_Timers->AddTimer(TimerManager::Action(), 1.0f, true);
    Tick(2.5f);
    EXPECT_EQ(m_Log, (Log{"loop"})); // once, not three times
    // 1 - 2.5 is -1.5; with a callback that overshoot is thrown away and a full period starts
    // again. The long step therefore costs the missed rounds.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(withCallback), 1.0f);
    // Without a callback the time left keeps the overshoot: -1.5 + 1 + 1.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(silent), 0.5f);
    Tick(0.5f);
    EXPECT_EQ(m_Log, (Log{"loop"}));
    // 1 - 0.5 - 0.5 is exactly 0, and a timer that reaches 0 is due without having to go below it.
    Tick(0.5f);
    EXPECT_EQ(m_Log, (Log{"loop", "loop"}));
}

TEST_F(TimerTest, GameTimeStopsAtGameSpeedZeroRealTimeGoesOn)
{
    auto* root = Corvel::GameObject::Create("Root")->AddComponent<QEL::RootModule>();
    auto* module = root->gameObject()->AddComponent<QEL::TimerModule>();
    const int game = module->AddTimer(Note("game"), 1.0f, true);
    const int real = module->AddTimer(Note("real"), 1.0f, true, true);
    root->PauseGame();
    // Uses engine frames because pausing acts on the engine's game time, which Tick would bypass.
    // Over three frames the real timer goes 0.5, 0 (fires, back to 1), 0.5.
    Corvel::Application::RunFrames(3, 0.5f);
    EXPECT_EQ(m_Log, (Log{"real"}));
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(game), 1.0f);
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(real), 0.5f);
    root->ResumeGame();
    // The real timer is due in the first of these frames and the game timer, still with its full 1
    // s, in the second. That gives "real" before "game".
    Corvel::Application::RunFrames(2, 0.5f);
    EXPECT_EQ(m_Log, (Log{"real", "real", "game"}));
}

TEST_F(TimerTest, PauseRestartRemoveAndResetAcrossKindsOfTime)
{
    const int paused = m_Timers->AddTimer(Note("paused"), 1.0f);
    const int removed = m_Timers->AddTimer(Note("removed"), 0.5f);
    const int moved = m_Timers->AddTimer(Note("moved"), 3.0f);
    const int realShort = m_Timers->AddTimer(Note("real 1"), 1.0f, false, true);
    const int realLong = m_Timers->AddTimer(Note("real 4"), 4.0f, false, true);
    Tick(0.4f);
    m_Timers->Stop(paused);
    // RemoveTimer marks the timer and leaves it in its list until the next pass, which is why it
    // still shows up in the order below. The step of 0 s then clears it away.
    m_Timers->RemoveTimer(removed); // due in the next frame: must not fire
    m_Timers->Reset(moved, 2.0f, false, true);
    EXPECT_EQ(Order(false), (std::vector<int>{removed, paused}));
    // Changing the kind of time moves the timer to the other list, at the place for its new time:
    // 2 s lies between 0.6 s and 3.6 s left.
    EXPECT_EQ(Order(true), (std::vector<int>{realShort, moved, realLong}));
    Tick(0.0f, 0.0f);
    EXPECT_EQ(Order(false), (std::vector<int>{paused}));

    Tick(5.0f, 0.1f);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(m_Timers->IsRunning(paused));
    // 1 - 0.4 is 0.6, and the 5 s step took nothing off while the timer was stopped.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(paused), 0.6f);
    m_Timers->Restart(paused);
    EXPECT_TRUE(m_Timers->IsRunning(paused));
    // Restart gives back the full period, not the 0.6 s at which the timer was stopped.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(paused), 1.0f);
    // On real time, 0.5 s and 1.9 s were left, so 2 s makes both due. The 4 s timer had 3.5 s and
    // stays quiet.
    Tick(1.0f, 2.0f);
    EXPECT_EQ(m_Log, (Log{"paused", "real 1", "moved"}));

    m_Timers->RemoveAllTimer();
    EXPECT_TRUE(Order(false).empty());
    EXPECT_TRUE(Order(true).empty());
    // Operations on ids no timer has do nothing.
    m_Timers->Stop(99);
    m_Timers->Reset(99, 1.0f);
    m_Timers->RemoveTimerImmediate(99);
}

TEST_F(TimerTest, CallbacksThatAddResetAndRemoveTimersMidPass)
{
    // Declared ahead because the callbacks capture them by reference: the first callback is
    // created before most of these ids are known and reads them when the pass runs.
    int added = 0, blocker = 0, revived = 0, mover = 0, self = 0;
    const int first = m_Timers->AddTimer(
        [&] {
            m_Log.push_back("first");
            added = m_Timers->AddTimer(Note("added"), 0.0f); // joins after the pass: not in this frame
            m_Timers->RemoveTimerImmediate(blocker);         // due in this pass, must not fire
            m_Timers->Reset(revived, 0.25f);                 // still due in this pass: fires once
            m_Timers->Reset(mover, 0.25f, false, true);      // moves to real time: fires there, once
        },
        0.5f);
    blocker = m_Timers->AddTimer(Note("blocker"), 0.5f);
    revived = m_Timers->AddTimer(Note("revived"), 0.5f);
    mover = m_Timers->AddTimer(Note("mover"), 0.5f);
    self = m_Timers->AddTimer(
        [&] {
            m_Log.push_back("self");
            m_Timers->RemoveTimerImmediate(self); // a looping timer dropping itself
        },
        0.5f, true);
    const int last = m_Timers->AddTimer(Note("last"), 0.5f);
    (void)first;

    Tick(0.5f);
    // "mover" comes last because its new place is in the real list, whose pass follows the game
    // pass.
    EXPECT_EQ(m_Log, (Log{"first", "revived", "self", "last", "mover"}));
    EXPECT_EQ(m_Timers->GetTimer(self), nullptr);
    EXPECT_EQ(m_Timers->GetTimer(last), nullptr);
    EXPECT_EQ(Order(false), (std::vector<int>{added}));
    EXPECT_TRUE(Order(true).empty());
    m_Log.clear();
    Tick(0.1f);
    EXPECT_EQ(m_Log, (Log{"added"}));

    // Emptying everything from a callback leaves the rest of the pass with nothing to run.
    m_Log.clear();
    m_Timers->AddTimer(
        [&] {
            m_Log.push_back("clear");
            m_Timers->RemoveAllTimer();
            m_Timers->AddTimer(Note("after clear"), 0.0f);
        },
        0.1f);
    m_Timers->AddTimer(Note("gone"), 0.1f);
    m_Timers->AddTimer(Note("gone real"), 0.1f, false, true);
    // The first step runs "clear", which takes both "gone" timers with it although they are due in
    // the same step. The timer it adds has to wait for the second step.
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_EQ(m_Log, (Log{"clear", "after clear"}));
}

TEST_F(TimerTest, LoopsWithoutAPositivePeriodAreRefused)
{
    EXPECT_EQ(FrameworkError([&] { m_Timers->AddTimer(Note("zero"), 0.0f, true); }), "Loop timer time is invalid.");
    // NaN compares false with every number, so a plain "not above zero" check written as time <= 0
    // would let it through.
    EXPECT_EQ(FrameworkError([&] { m_Timers->AddTimer(Note("nan"), std::nanf(""), true); }),
              "Loop timer time is invalid.");
    EXPECT_TRUE(Order(false).empty());
    const int oneShot = m_Timers->AddTimer(Note("one-shot 0"), 0.0f); // a one-shot of 0 s is fine
    // The refused timers used up no ids.
    EXPECT_EQ(oneShot, 1);

    // From inside a pass: the refused reset leaves the timer as it was and the frame ends.
    int loop = 0;
    loop = m_Timers->AddTimer(
        [&] {
            m_Log.push_back("loop");
            m_Timers->Reset(loop, 0.0f, true);
        },
        1.0f, true);
    // The error thrown inside the callback comes out of the update, after the pass has put the
    // loop back to its full period.
    EXPECT_EQ(FrameworkError([&] { Tick(1.0f); }), "Loop timer time is invalid.");
    EXPECT_EQ(m_Log, (Log{"one-shot 0", "loop"}));
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(loop), 1.0f);
    EXPECT_EQ(FrameworkError([&] { m_Timers->Reset(loop, -1.0f, true); }), "Loop timer time is invalid.");
    EXPECT_TRUE(m_Timers->GetTimer(loop)->isLoop);
}

TEST_F(TimerTest, AThrowingCallbackDoesNotStopThePassOrFireAgain)
{
    const int oneShot = m_Timers->AddTimer(
        [&] {
            m_Log.push_back("one-shot");
            throw QEL::GameFrameworkException("one-shot failed");
        },
        0.5f);
    const int loop = m_Timers->AddTimer(
        [&] {
            m_Log.push_back("loop");
            throw QEL::GameFrameworkException("loop failed");
        },
        0.5f, true);
    m_Timers->AddTimer(Note("after"), 0.5f);
    m_Timers->AddTimer(Note("real"), 0.5f, false, true);
    EXPECT_EQ(FrameworkError([&] { Tick(0.5f); }), "one-shot failed"); // the first error of the frame
    // Each of the four ran, also the one on real time, so an error is held back until both passes
    // are over. "loop failed" does not reach the caller, since one exception can leave the update.
    EXPECT_EQ(m_Log, (Log{"one-shot", "loop", "after", "real"}));
    EXPECT_EQ(m_Timers->GetTimer(oneShot), nullptr);
    // The loop started its next period although its callback threw; the step of 0.1 s below thus
    // leaves it 0.4 s short of firing.
    EXPECT_FLOAT_EQ(m_Timers->GetLeftTime(loop), 0.5f);
    m_Log.clear();
    Tick(0.1f); // neither fires again before its time
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(TimerTest, SystemTimersRunOnWorkerThreadsAndStopWaitsForTheirCallback)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    // The worker writes these while the test reads them, so they have to be atomic. The callback
    // holds references to them, so it must have ended before the test returns.
    std::atomic<int> calls{0};
    std::atomic<bool> offMain{true};
    std::atomic<bool> inside{false};
    m_Timers->AddSystemTimer(
        [&](Corvel::IntervalTimer&, const Corvel::ElapsedEventArgs&) {
            inside = true;
            if (std::this_thread::get_id() == mainThread)
                offMain = false;
            // Keeps the callback busy long enough for the destroy call below to arrive while it is
            // still running.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Counted before the flag is cleared, so once inside is false the count includes that
            // callback.
            ++calls;
            inside = false;
        },
        1);
    // Bounds both waits, so a timer that does not fire fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Waits for a callback to be under way, as destroying between two callbacks would not show
    // that the call waits.
    while (!inside && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    m_Timers->DestroySystemTimer();
    EXPECT_FALSE(inside); // the running callback had returned
    const int stopped = calls;
    EXPECT_GE(stopped, 2);
    EXPECT_TRUE(offMain);
    // Longer than the callback's 20 ms, so one started after the destroy would have raised the
    // count by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls, stopped);
}

} // namespace
} // namespace QELTest
