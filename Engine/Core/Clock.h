#pragma once
/// The wall clock (UTC). Code that stamps or compares moments of real time reads `Clock::UtcNow()`
/// instead of the system clock, so that tests can hold the clock still and move it by hand.

#include <chrono>

namespace Corvel {

class Clock
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    /// The current UTC time: the system clock, or the moment a test set.
    [[nodiscard]] static TimePoint UtcNow() noexcept;

    /// Test access; safe from any thread.
    struct Internal
    {
        /// Freezes the clock at `now`.
        static void SetUtcNow(TimePoint now) noexcept;
        /// Moves a frozen clock on (freezing it at the system time first when it runs).
        static void Advance(std::chrono::system_clock::duration by) noexcept;
        /// Back to the system clock.
        static void Reset() noexcept;
    };
};

} // namespace Corvel
