/*
 * Checks that the engine clock stays within a millisecond of the system clock and that tests can
 * set it by hand. Its state is shared, so the first test resets it before sampling and the second
 * resets it when done.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Engine/Core/Clock.h"

namespace {

using Corvel::Clock;
using std::chrono::system_clock;

TEST(ClockTest, FollowsTheSystemClockWithinAMillisecondAcrossManyAnchors)
{
    Clock::Internal::Reset();
    const auto start = system_clock::now();
    int samples = 0;
    while (system_clock::now() - start < std::chrono::milliseconds(60)) {
        const auto before = system_clock::now();
        const auto now = Clock::UtcNow();
        const auto after = system_clock::now();
        // The two system readings enclose the call, so a pause of the thread between them widens
        // the allowed range instead of failing the test.
        ASSERT_GE(now, before - std::chrono::milliseconds(1));
        ASSERT_LE(now, after + std::chrono::milliseconds(1));
        ++samples;
        if (samples % 64 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_GT(samples, 100);
}

TEST(ClockTest, TestsCanFreezeAndMoveIt)
{
    const Clock::TimePoint at(std::chrono::seconds(1'000'000));
    Clock::Internal::SetUtcNow(at);
    EXPECT_EQ(Clock::UtcNow(), at);
    Clock::Internal::Advance(std::chrono::seconds(11));
    EXPECT_EQ(Clock::UtcNow(), at + std::chrono::seconds(11));
    Clock::Internal::Reset();
    // The frozen time was 1,000,000 seconds, about 11.6 days, so after the reset the real time
    // must be more than a year past it.
    EXPECT_GT(Clock::UtcNow(), at + std::chrono::hours(24 * 365));
}

} // namespace
