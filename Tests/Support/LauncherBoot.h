#pragma once
/// The launcher booted in this process from the start scene, on a fixed-step frame driver, with what
/// a player sees recorded: the stages entered, the status lines, the tip dialog, with taps on its two
/// buttons. Code modules stay loaded for the life of a process, so a boot that reaches the hot-update
/// loading belongs in a process of its own (`RunInChildProcess`).
///
///     CorvelTest::LauncherBoot boot({.ResourcesDir = site.ResourcesDir(), ...});
///     boot.RunUntil([&] { return boot.TipShown(); }, 2000);
///     boot.TapApply();

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace CorvelTest {

class LauncherBoot
{
public:
    struct Options
    {
        /// Built-in resources (settings asset, templates, built-in file list).
        std::string ResourcesDir;
        /// Streaming-assets folder (the built-in package files under Packages/<name>/).
        std::string StreamingAssetsDir;
        /// Data root: the persistent-data (download cache) and temporary-cache folders.
        std::string DataRoot;
        /// The start scene; its resource module's play mode is replaced by `PlayMode`.
        std::string ScenePath = std::string(CORVEL_CONTENT_DIR) + "/Scenes/Launch.scene.json";
        int PlayMode = 2;
        /// Game seconds per frame on the fixed step.
        float FixedDt = 0.05f;
        /// Real time given to the network between two frames (none for a benchmark's busy loop).
        int PauseMicroseconds = 500;
        /// Frames as long as the real time since the previous one (at most 0.1 s) instead of `FixedDt`.
        bool RealTime = false;
    };

    /// Sets the roots and requests the scene; the first `Frame` loads it.
    explicit LauncherBoot(Options options);
    ~LauncherBoot();
    LauncherBoot(const LauncherBoot&) = delete;
    LauncherBoot& operator=(const LauncherBoot&) = delete;

    /// Runs one frame (then pauses for `PauseMicroseconds`).
    void Frame();
    /// Runs frames until `done` holds (checked before each frame) or `maxFrames` ran, or the
    /// application quit; returns `done()`.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    /// The current stage's class name without "GameMain." ("" before the first).
    [[nodiscard]] std::string Stage() const;
    /// Every stage entered, in order, a re-entry of the same stage counted again.
    [[nodiscard]] const std::vector<std::string>& Stages() const noexcept { return m_Stages; }
    /// Every status line set, in order.
    [[nodiscard]] const std::vector<std::string>& Statuses() const noexcept { return m_Statuses; }
    [[nodiscard]] std::string Status() const;
    [[nodiscard]] float Progress() const;
    [[nodiscard]] bool TipShown() const;
    [[nodiscard]] std::string TipMessage() const;
    /// Presses the tip's apply or cancel button.
    void TapApply();
    void TapCancel();
    [[nodiscard]] bool QuitRequested() const;
    /// Game seconds since the boot began.
    [[nodiscard]] double GameSeconds() const;
    [[nodiscard]] int FrameCount() const noexcept { return m_Frames; }

private:
    Options m_Options;
    std::string m_SceneCopy;
    std::vector<std::string> m_Stages;
    std::vector<std::string> m_Statuses;
    int m_Frames = 0;
    std::chrono::steady_clock::time_point m_LastFrame = std::chrono::steady_clock::now();
};

} // namespace CorvelTest
