/*
 * Holds the engine clock's state and advances it one frame at a time. BeginFrame derives the
 * scaled duration from the real one and adds each to its own running total, while the setters
 * check their input before storing it. Real time since startup is separate: it is measured from a
 * steady clock and is unaffected by frames, the time scale or Reset.
 */
#include "Engine/Runtime/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "Engine/Core/Exception.h"

namespace Corvel {

namespace {
constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr float kDefaultMaximumDeltaTime = 1.0f / 3.0f;
const auto g_Start = std::chrono::steady_clock::now();

// The isfinite test also rejects NaN, which the comparison with 0 alone would let through. Callers
// run this before assigning, so a throw leaves the old setting in place.
void RequirePositive(float seconds, const char* what, const char* paramName)
{
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        throw ArgumentException(std::string(what) + " must be a finite number of seconds above 0.", paramName);
}
} // namespace

// Totals are double because a float near 262144 seconds advances in steps of 0.03125, longer than
// a 60 Hz frame.
double Time::s_Time = 0.0;
float Time::s_DeltaTime = 0.0f;
float Time::s_SmoothDeltaTime = 0.0f;
double Time::s_LevelLoadTime = 0.0;
double Time::s_UnscaledTime = 0.0;
float Time::s_UnscaledDeltaTime = 0.0f;
double Time::s_FixedTime = 0.0;
float Time::s_FixedDeltaTime = kDefaultFixedDeltaTime;
float Time::s_MaximumDeltaTime = kDefaultMaximumDeltaTime;
float Time::s_TimeScale = 1.0f;
std::int64_t Time::s_FrameCount = 0;

void Time::SetFixedDeltaTime(float seconds)
{
    RequirePositive(seconds, "The fixed step", "seconds");
    s_FixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds)
{
    RequirePositive(seconds, "The maximum delta time", "seconds");
    s_MaximumDeltaTime = seconds;
}

void Time::SetTimeScale(float scale)
{
    if (!std::isfinite(scale) || scale < 0.0f)
        throw ArgumentException("The time scale must be a finite number of 0 or more.", "scale");
    s_TimeScale = scale;
}

double Time::GetRealtimeSinceStartup() noexcept
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_Start).count();
}

void Time::Internal::BeginFrame(float unscaledDelta) noexcept
{
    ++s_FrameCount;
    s_UnscaledDeltaTime = unscaledDelta;
    // Multiplied as double, since the product of two large floats can exceed the float range; the
    // next line caps it before narrowing.
    const double scaled = static_cast<double>(unscaledDelta) * s_TimeScale;
    s_DeltaTime = static_cast<float>(std::min(scaled, static_cast<double>(std::numeric_limits<float>::max())));
    s_UnscaledTime += unscaledDelta;
    // Adds the capped duration, so the clock moves by what GetDeltaTime reports. The smoothed
    // value then moves a fifth of the way towards it: from 0.020, a frame of 0.030 gives 0.022.
    s_Time += s_DeltaTime;
    // An exponential average; the first frame starts it.
    s_SmoothDeltaTime = s_FrameCount == 1 ? s_DeltaTime : s_SmoothDeltaTime + (s_DeltaTime - s_SmoothDeltaTime) * 0.2f;
}

void Time::Internal::Reset() noexcept
{
    s_Time = s_UnscaledTime = s_FixedTime = 0.0;
    s_DeltaTime = s_UnscaledDeltaTime = s_SmoothDeltaTime = 0.0f;
    s_LevelLoadTime = 0.0;
    s_FixedDeltaTime = kDefaultFixedDeltaTime;
    s_MaximumDeltaTime = kDefaultMaximumDeltaTime;
    s_TimeScale = 1.0f;
    // Zero makes the next BeginFrame count as the first, which restarts the smoothed average.
    s_FrameCount = 0;
}

} // namespace Corvel
