/*
 * Checks a timer that raises its event on a background thread, or on the main thread when
 * synchronized. The plain case polls atomics until the events have come, then waits longer to
 * catch one too many. The synchronized case has to call RunPending itself, since its handler runs
 * only from there. Timing stays loose: a test waits for a state to be reached and never expects an
 * exact number of ticks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "Engine/Core/Exception.h"
#include "Engine/Core/IntervalTimer.h"
#include "Engine/Core/MainThread.h"

namespace {

using Corvel::ElapsedEventArgs;
using Corvel::IntervalTimer;

/// Spins until `done` or ten seconds passed; true when done.
bool WaitFor(const std::function<bool()>& done)
{
    // The steady clock keeps the limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(IntervalTimerTest, IntervalMustBePositive)
{
    EXPECT_THROW(IntervalTimer(0.0), Corvel::ArgumentException);
    EXPECT_THROW(IntervalTimer(-5.0), Corvel::ArgumentException);
    IntervalTimer timer(10.0);
    // NaN is neither above nor below zero, so a plain "<= 0" test would let it pass. The refused
    // value must leave the earlier 10 in place.
    EXPECT_THROW(timer.SetInterval(std::nan("")), Corvel::ArgumentException);
    EXPECT_EQ(timer.GetInterval(), 10.0);
    EXPECT_FALSE(timer.GetEnabled());
}

TEST(IntervalTimerTest, OneShotAndStopFromInsideTheEvent)
{
    std::atomic<int> once{0};
    IntervalTimer oneShot(1.0);
    oneShot.SetAutoReset(false);
    oneShot.SetElapsed([&](IntervalTimer&, const ElapsedEventArgs&) { ++once; });
    oneShot.Start();

    std::atomic<int> calls{0};
    IntervalTimer selfStopping(1.0);
    selfStopping.SetElapsed([&](IntervalTimer& sender, const ElapsedEventArgs&) {
        ++calls;
        sender.Stop(); // must not wait for itself
    });
    selfStopping.Start();

    ASSERT_TRUE(WaitFor([&] { return once == 1 && calls == 1; }));
    // Twenty intervals of 1 ms: a timer that was still running would raise the counts above 1
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(once, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(oneShot.GetEnabled());
    EXPECT_FALSE(selfStopping.GetEnabled());
}

TEST(IntervalTimerTest, HandOffToTheMainThreadDropsEventsPostedBeforeAStop)
{
    Corvel::MainThread::Clear();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> posted{0};
    // Plain variables suffice, because the handler runs inside RunPending on this same thread.
    int ran = 0;
    bool onMain = true;
    IntervalTimer timer(1.0);
    timer.SetSynchronizeWithMainThread(true);
    timer.SetElapsed([&](IntervalTimer&, const ElapsedEventArgs&) {
        ++ran;
        onMain = onMain && std::this_thread::get_id() == mainThread;
    });
    timer.Start();
    ASSERT_TRUE(WaitFor([&] {
        posted += Corvel::MainThread::RunPending();
        return ran >= 2;
    }));
    EXPECT_TRUE(onMain);

    std::this_thread::sleep_for(std::chrono::milliseconds(10)); // more events queue up meanwhile
    timer.Stop();
    const int before = ran;
    Corvel::MainThread::RunPending();
    EXPECT_EQ(ran, before);
}

} // namespace
