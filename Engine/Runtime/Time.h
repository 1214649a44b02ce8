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
    /// Scaled seconds since the latest scene load finished (since start-up before the first one).
    [[nodiscard]] static double GetTimeSinceLevelLoad() noexcept { return s_Time - s_LevelLoadTime; }
    /// The scaled frame duration smoothed over recent frames.
    [[nodiscard]] static float GetSmoothDeltaTime() noexcept { return s_SmoothDeltaTime; }
    /// Scaled time of the latest fixed step.
    [[nodiscard]] static double GetFixedTime() noexcept { return s_FixedTime; }
    /// Length of one fixed step in seconds (usually 0.02).
    [[nodiscard]] static float GetFixedDeltaTime() noexcept { return s_FixedDeltaTime; }
    /// Throws `ArgumentException` unless `seconds` is finite and above 0.
    static void SetFixedDeltaTime(float seconds);
    /// The longest frame the clock counts, in unscaled seconds (default 1/3): a longer frame (a stall)
    /// advances the clock by this much only, which also bounds the fixed steps that catch up.
    [[nodiscard]] static float GetMaximumDeltaTime() noexcept { return s_MaximumDeltaTime; }
    /// Throws `ArgumentException` unless `seconds` is finite and above 0.
    static void SetMaximumDeltaTime(float seconds);
    /// At most this many fixed steps run in one frame; a frame that would need more runs this many
    /// and drops the rest of its backlog.
    static constexpr int MaximumFixedStepsPerFrame = 1000;
    /// Frames started so far (0 before the first frame).
    [[nodiscard]] static std::int64_t GetFrameCount() noexcept { return s_FrameCount; }
    /// Scale of scaled time against real time; 0 pauses scaled time.
    [[nodiscard]] static float GetTimeScale() noexcept { return s_TimeScale; }
    /// Throws `ArgumentException` unless `scale` is finite and 0 or more.
    static void SetTimeScale(float scale);
    /// Real seconds since the application started, read from the wall clock (monotonic).
    [[nodiscard]] static double GetRealtimeSinceStartup() noexcept;

    /// Driver and test access.
    struct Internal
    {
        /// Starts a frame of `unscaledDelta` real seconds: advances the frame count and both clocks.
        /// The scaled duration stays finite.
        static void BeginFrame(float unscaledDelta) noexcept;
        static void SetFixedTime(double t) noexcept { s_FixedTime = t; }
        /// A scene load finished now.
        static void MarkLevelLoaded() noexcept { s_LevelLoadTime = s_Time; }
        /// Back to the state before the first frame (time scale 1, fixed step 0.02, maximum delta 1/3).
        static void Reset() noexcept;
    };

private:
    static double s_Time;
    static float s_DeltaTime;
    static float s_SmoothDeltaTime;
    static double s_LevelLoadTime;
    static double s_UnscaledTime;
    static float s_UnscaledDeltaTime;
    static double s_FixedTime;
    static float s_FixedDeltaTime;
    static float s_MaximumDeltaTime;
    static float s_TimeScale;
    static std::int64_t s_FrameCount;
};

} // namespace Corvel
