#include "Engine/Core/Clock.h"

#include <atomic>
#include <cstdint>

namespace Corvel {
namespace {

std::atomic<bool> g_Frozen{false};
std::atomic<std::int64_t> g_Ticks{0}; // the frozen moment, in system-clock ticks since the epoch

} // namespace

Clock::TimePoint Clock::UtcNow() noexcept
{
    if (g_Frozen.load(std::memory_order_acquire))
        return TimePoint(TimePoint::duration(g_Ticks.load(std::memory_order_relaxed)));
    return std::chrono::system_clock::now();
}

void Clock::Internal::SetUtcNow(TimePoint now) noexcept
{
    g_Ticks.store(now.time_since_epoch().count(), std::memory_order_relaxed);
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
