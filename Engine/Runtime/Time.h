#pragma once
/// The engine clock, read by everything that runs in the frame loop. The frame loop advances it; tests
/// may set it directly through `Time::Internal`.

#include <cstdint>

namespace Corvel {

class Time
{
public:
    /// Scaled seconds since start-up (follows the time scale).
    [[nodiscard]] static double GetTime() noexcept { return s_Time; }
    /// Scaled duration of the current frame in seconds.
    [[nodiscard]] static float GetDeltaTime() noexcept { return s_DeltaTime; }
    /// Unscaled seconds since start-up of the frame loop.
    [[nodiscard]] static double GetUnscaledTime() noexcept { return s_UnscaledTime; }
    /// Unscaled duration of the current frame in seconds.
    [[nodiscard]] static float GetUnscaledDeltaTime() noexcept { return s_UnscaledDeltaTime; }
    /// Scaled time of the latest fixed step.
    [[nodiscard]] static double GetFixedTime() noexcept { return s_FixedTime; }
    /// Length of one fixed step in seconds (usually 0.02).
    [[nodiscard]] static float GetFixedDeltaTime() noexcept { return s_FixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds) noexcept
    {
        if (seconds > 0.0f)
            s_FixedDeltaTime = seconds;
    }
    /// Frames started so far (0 before the first frame).
    [[nodiscard]] static std::int64_t GetFrameCount() noexcept { return s_FrameCount; }
    /// Scale of scaled time against real time; 0 pauses scaled time. Negative values read as 0.
    [[nodiscard]] static float GetTimeScale() noexcept { return s_TimeScale; }
    static void SetTimeScale(float scale) noexcept { s_TimeScale = scale > 0.0f ? scale : 0.0f; }
    /// Real seconds since the application started, read from the wall clock (monotonic).
    [[nodiscard]] static double GetRealtimeSinceStartup() noexcept;

    /// Driver and test access.
    struct Internal
    {
        /// Starts a frame of `unscaledDelta` real seconds: advances the frame count and both clocks.
        static void BeginFrame(float unscaledDelta) noexcept
        {
            ++s_FrameCount;
            s_UnscaledDeltaTime = unscaledDelta;
            s_DeltaTime = unscaledDelta * s_TimeScale;
            s_UnscaledTime += unscaledDelta;
            s_Time += s_DeltaTime;
        }
        static void SetFixedTime(double t) noexcept { s_FixedTime = t; }
        /// Back to the state before the first frame (time scale 1, fixed step 0.02).
        static void Reset() noexcept
        {
            s_Time = s_UnscaledTime = s_FixedTime = 0.0;
            s_DeltaTime = s_UnscaledDeltaTime = 0.0f;
            s_FixedDeltaTime = 0.02f;
            s_TimeScale = 1.0f;
            s_FrameCount = 0;
        }
    };

private:
    static double s_Time;
    static float s_DeltaTime;
    static double s_UnscaledTime;
    static float s_UnscaledDeltaTime;
    static double s_FixedTime;
    static float s_FixedDeltaTime;
    static float s_TimeScale;
    static std::int64_t s_FrameCount;
};

} // namespace Corvel
