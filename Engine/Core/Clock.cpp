#include "Engine/Core/Clock.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace Corvel {
namespace {

using SystemClock = std::chrono::system_clock;
using Ticks = SystemClock::duration;

std::atomic<bool> g_Frozen{false};
std::atomic<Ticks::rep> g_FrozenTicks{0};

// Reading the system clock costs tens of nanoseconds, too much for stamps taken on every spawn and
// unspawn of a pooled object. Between anchors the time is extrapolated from the processor's cycle
// counter; an anchor is renewed from the system clock once it is `kAnchorSpan` old, so a change of the
// wall clock shows within that span and the extrapolation error stays far below a millisecond. The
// counter's rate is measured against the steady clock between consecutive anchors.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kHasCounter = true;
inline std::uint64_t ReadCounter() noexcept
{
    return __rdtsc();
}
#elif defined(__aarch64__)
constexpr bool kHasCounter = true;
inline std::uint64_t ReadCounter() noexcept
{
    std::uint64_t value;
    asm volatile("mrs %0, cntvct_el0" : "=r"(value));
    return value;
}
#else
constexpr bool kHasCounter = false;
inline std::uint64_t ReadCounter() noexcept
{
    return 0;
}
#endif

constexpr std::chrono::milliseconds kAnchorSpan{10};

struct Anchors
{
    // Published anchor, read under the sequence number (odd while it is written).
    std::atomic<std::uint32_t> Sequence{0};
    std::atomic<Ticks::rep> Utc{0};
    std::atomic<std::uint64_t> Counter{0};
    std::atomic<std::uint64_t> SpanCounts{0};      // counter steps in one anchor span; 0: not measured yet
    std::atomic<std::uint64_t> TicksPerCountBits{0}; // clock ticks per counter step, as double bits

    // The measuring baseline, and the writers' lock.
    std::mutex Mutex;
    bool HasBase = false;
    std::chrono::steady_clock::time_point BaseSteady;
    std::uint64_t BaseCounter = 0;
};

Anchors& A()
{
    static Anchors anchors;
    return anchors;
}

// Reads the system clock, and renews the anchor (measuring the counter's rate) on the way.
SystemClock::time_point Renew() noexcept
{
    Anchors& a = A();
    std::lock_guard lock(a.Mutex);
    const auto steady = std::chrono::steady_clock::now();
    const std::uint64_t counter = ReadCounter();
    const SystemClock::time_point utc = SystemClock::now();
    if (!a.HasBase) {
        a.HasBase = true;
        a.BaseSteady = steady;
        a.BaseCounter = counter;
        return utc;
    }
    const auto elapsed = std::chrono::duration_cast<Ticks>(steady - a.BaseSteady);
    if (elapsed < kAnchorSpan || counter <= a.BaseCounter)
        return utc; // too short a baseline to measure the rate yet
    const double ticksPerCount =
        static_cast<double>(elapsed.count()) / static_cast<double>(counter - a.BaseCounter);
    if (!(ticksPerCount > 0.0))
        return utc;
    const auto spanCounts = static_cast<std::uint64_t>(
        static_cast<double>(std::chrono::duration_cast<Ticks>(kAnchorSpan).count()) / ticksPerCount);
    a.Sequence.fetch_add(1, std::memory_order_acq_rel); // odd: writing
    a.Utc.store(utc.time_since_epoch().count(), std::memory_order_relaxed);
    a.Counter.store(counter, std::memory_order_relaxed);
    a.SpanCounts.store(spanCounts, std::memory_order_relaxed);
    a.TicksPerCountBits.store(std::bit_cast<std::uint64_t>(ticksPerCount), std::memory_order_relaxed);
    a.Sequence.fetch_add(1, std::memory_order_release); // even: published
    // The next rate is measured from here: a pause of the process (or the device) spoils one span at most.
    a.BaseSteady = steady;
    a.BaseCounter = counter;
    return utc;
}

SystemClock::time_point Now() noexcept
{
    if constexpr (!kHasCounter)
        return SystemClock::now();
    Anchors& a = A();
    Ticks::rep utc = 0;
    std::uint64_t base = 0, span = 0, rateBits = 0;
    for (;;) {
        const std::uint32_t before = a.Sequence.load(std::memory_order_acquire);
        if (before & 1u)
            continue;
        utc = a.Utc.load(std::memory_order_relaxed);
        base = a.Counter.load(std::memory_order_relaxed);
        span = a.SpanCounts.load(std::memory_order_relaxed);
        rateBits = a.TicksPerCountBits.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (a.Sequence.load(std::memory_order_relaxed) == before)
            break;
    }
    const std::uint64_t counter = ReadCounter();
    // Not measured yet, stale, or a counter behind the anchor (another core's): ask the system clock.
    if (span == 0 || counter < base || counter - base >= span)
        return Renew();
    const double ticks = static_cast<double>(counter - base) * std::bit_cast<double>(rateBits);
    return SystemClock::time_point(Ticks(utc + static_cast<Ticks::rep>(ticks)));
}

} // namespace

Clock::TimePoint Clock::UtcNow() noexcept
{
    if (g_Frozen.load(std::memory_order_acquire))
        return TimePoint(TimePoint::duration(g_FrozenTicks.load(std::memory_order_relaxed)));
    return Now();
}

void Clock::Internal::SetUtcNow(TimePoint now) noexcept
{
    g_FrozenTicks.store(now.time_since_epoch().count(), std::memory_order_relaxed);
    g_Frozen.store(true, std::memory_order_release);
}

void Clock::Internal::Advance(std::chrono::system_clock::duration by) noexcept
{
    SetUtcNow(UtcNow() + by);
}

void Clock::Internal::Reset() noexcept
{
    g_Frozen.store(false, std::memory_order_release);
}

} // namespace Corvel
