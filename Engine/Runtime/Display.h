#pragma once
/// Facts about the display beyond its size (`Screen`): resolutions and refresh rate, orientation,
/// full-screen mode, brightness, cursor and cut-outs. The driver that opens a window fills what it
/// knows; the headless defaults describe a desktop window at the screen's size and 60 Hz.

#include <string_view>
#include <vector>

#include "Engine/Math/Rect.h"

namespace Corvel {

struct Resolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;

    friend bool operator==(const Resolution&, const Resolution&) = default;
};

enum class ScreenOrientation
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

enum class FullScreenMode
{
    ExclusiveFullScreen = 0,
    FullScreenWindow = 1,
    MaximizedWindow = 2,
    Windowed = 3,
};

enum class CursorLockMode
{
    None = 0,
    Locked = 1,
    Confined = 2,
};

[[nodiscard]] std::string_view ToString(ScreenOrientation value) noexcept;
[[nodiscard]] std::string_view ToString(FullScreenMode value) noexcept;
[[nodiscard]] std::string_view ToString(CursorLockMode value) noexcept;

class Display
{
public:
    /// The screen's size at the display's refresh rate.
    [[nodiscard]] static Resolution GetCurrentResolution() noexcept;
    /// The modes the display offers; the current one when the driver gave none.
    [[nodiscard]] static std::vector<Resolution> GetResolutions();
    /// Landscape (left) when the screen is at least as wide as it is high, else portrait.
    [[nodiscard]] static ScreenOrientation GetOrientation() noexcept;
    [[nodiscard]] static bool IsFullScreen() noexcept;
    [[nodiscard]] static FullScreenMode GetFullScreenMode() noexcept;
    /// 0 ... 1; a desktop reports 1.
    [[nodiscard]] static float GetBrightness() noexcept;
    [[nodiscard]] static bool IsCursorVisible() noexcept;
    [[nodiscard]] static CursorLockMode GetCursorLockState() noexcept;
    /// Which orientations automatic rotation may take (a desktop never rotates).
    [[nodiscard]] static bool GetAutorotateToLandscapeLeft() noexcept;
    [[nodiscard]] static bool GetAutorotateToLandscapeRight() noexcept;
    [[nodiscard]] static bool GetAutorotateToPortrait() noexcept;
    [[nodiscard]] static bool GetAutorotateToPortraitUpsideDown() noexcept;
    /// Areas of the screen not drawn on (notches); none on a desktop.
    [[nodiscard]] static std::vector<Rect> GetCutouts();

    struct Internal
    {
        static void SetRefreshRate(int hertz) noexcept;
        static void SetResolutions(std::vector<Resolution> resolutions);
        static void SetFullScreenMode(FullScreenMode mode) noexcept;
        static void SetCursorVisible(bool visible) noexcept;
        static void Reset();
    };
};

} // namespace Corvel
