#pragma once
/// Application control and the frame loop. One frame runs, in this order: input is polled (`Input`);
/// work posted to the main thread; a pending scene load (old scene torn down, new objects created:
/// OnCreate, OnEnabled); OnBegin for components not yet begun; OnFixedStep (zero or more, one per fixed
/// step of scaled time); pointer events to widgets (`EventSystem`); OnFrame; resumption of tasks
/// waiting for the next frame or a delay; OnLateFrame; OnDrawOverlay; resumption of end-of-frame
/// waits; removal of objects destroyed this frame (OnDisabled, OnTeardown); then a quit request is
/// honoured (OnQuit).
///
/// Every value here is settable by tests; `Application::Internal::Reset` returns the whole engine to
/// its start state.

#include <cstdint>
#include <functional>
#include <string>

#include "Engine/Math/Rect.h"

namespace Corvel {

enum class NetworkReachability
{
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class Application
{
public:
    /// Runs `frames` frames of `deltaTime` seconds each (headless, fixed step; usually 1/60), each at
    /// most `Time::GetMaximumDeltaTime()` long. Stops early after a quit request. Returns the number of
    /// frames run.
    static int RunFrames(int frames, float deltaTime = 1.0f / 60.0f);
    /// Runs frames until `predicate` holds (tested before each frame) or `maxFrames` ran. Returns
    /// whether the predicate held.
    static bool RunUntil(const std::function<bool()>& predicate, int maxFrames, float deltaTime = 1.0f / 60.0f);
    /// Runs in real time, paced to the target frame rate, until a quit request. Returns the exit code.
    static int Run();

    /// Target frames per second of the real-time driver; -1 (default) means 60.
    [[nodiscard]] static int GetTargetFrameRate() noexcept;
    static void SetTargetFrameRate(int fps) noexcept;
    [[nodiscard]] static bool GetRunInBackground() noexcept;
    static void SetRunInBackground(bool run) noexcept;

    /// Requests quitting: honoured at the end of the current frame (OnQuit hooks run, drivers stop).
    static void Quit(int exitCode = 0);
    [[nodiscard]] static bool IsQuitRequested() noexcept;
    /// True once the quit request was honoured; drivers run no more frames.
    [[nodiscard]] static bool HasQuit() noexcept;
    [[nodiscard]] static int GetExitCode() noexcept;

    /// Records the address and hands it to the open-URL handler, if one is set (no browser here).
    static void OpenURL(const std::string& url);
    [[nodiscard]] static const std::string& GetLastOpenedURL();

    [[nodiscard]] static NetworkReachability GetInternetReachability() noexcept;
    [[nodiscard]] static bool IsEditor() noexcept;
    [[nodiscard]] static bool IsDevelopmentBuild() noexcept;
    /// True while a driver runs a frame.
    [[nodiscard]] static bool IsPlaying() noexcept;
    /// True while the application is in the background.
    [[nodiscard]] static bool IsPaused() noexcept;
    [[nodiscard]] static bool IsFocused() noexcept;

    /// Root folder for persistent and temporary data (the player's --data-root); empty for the default.
    [[nodiscard]] static const std::string& GetDataRoot();
    static void SetDataRoot(std::string root);
    /// The application's data folder, absolute and without a trailing "/": the data root when one is
    /// set, else the folder the application is installed in (that of its executable).
    [[nodiscard]] static std::string GetDataPath();
    /// The application's version, given by the build (the project's version).
    [[nodiscard]] static const std::string& GetVersion();

    /// Low-memory notification: listeners run on the main thread, in subscription order.
    [[nodiscard]] static std::uint64_t AddLowMemoryListener(std::function<void()> listener);
    static void RemoveLowMemoryListener(std::uint64_t token);

    struct Internal
    {
        /// Runs one frame of `deltaTime` unscaled seconds (at most the maximum delta time; NaN and
        /// negative values count as 0), with at most `Time::MaximumFixedStepsPerFrame` fixed steps.
        static void RunFrame(float deltaTime);
        /// Raises the low-memory notification (from any thread; delivered on the main thread).
        static void RaiseLowMemory();
        /// Moves the application to the background (true) or back; runs OnPause hooks.
        static void SetPaused(bool paused);
        /// Gives or takes the focus; runs OnFocus hooks.
        static void SetFocused(bool focused);
        static void SetInternetReachability(NetworkReachability reachability) noexcept;
        /// Receives each address given to `OpenURL`, on the caller's thread; null (default) for none.
        static void SetOpenURLHandler(std::function<void(const std::string&)> handler);
        static void SetEditor(bool editor) noexcept;
        static void SetDevelopmentBuild(bool development) noexcept;
        /// Replaces the application's version (until `Reset`).
        static void SetVersion(std::string version);
        /// Empties the scene (teardown hooks run), resets the clock, the scene list, the resources root,
        /// pending main-thread work and waiting tasks, and every setting here.
        static void Reset();
    };
};

class Screen
{
public:
    /// Screen sleep timeouts.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    /// Seconds of inactivity before the screen sleeps, or NeverSleep / SystemSetting (default).
    [[nodiscard]] static int GetSleepTimeout() noexcept;
    static void SetSleepTimeout(int timeout) noexcept;
    /// Screen density in dots per inch; 0 when unknown (the headless default).
    [[nodiscard]] static float GetDpi() noexcept;
    [[nodiscard]] static int GetWidth() noexcept;
    [[nodiscard]] static int GetHeight() noexcept;
    /// The part of the screen clear of notches and rounded corners, in pixels from the bottom left;
    /// the whole screen unless one was set.
    [[nodiscard]] static Rect GetSafeArea() noexcept;

    struct Internal
    {
        static void SetDpi(float dpi) noexcept;
        static void SetSize(int width, int height) noexcept;
        /// Sets the safe area; until then (and after `Reset`) it follows the screen size.
        static void SetSafeArea(Rect area) noexcept;
    };
};

/// Facts about the device, read once from uname and /proc.
class SystemInfo
{
public:
    [[nodiscard]] static const std::string& GetDeviceModel();
    [[nodiscard]] static const std::string& GetDeviceName();
    [[nodiscard]] static const std::string& GetOperatingSystem();
    [[nodiscard]] static const std::string& GetProcessorType();
    [[nodiscard]] static int GetProcessorCount();
    /// Physical memory in megabytes.
    [[nodiscard]] static int GetSystemMemorySize();
};

} // namespace Corvel
