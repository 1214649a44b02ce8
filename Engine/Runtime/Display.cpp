/*
 * Answers queries about the display from one shared record, which the functions in
 * Display::Internal fill in and the getters read under the same mutex. The setters only store
 * values, and each stored field has a default, so getters work before any setter has run. Width
 * and height are not stored: they are read from Screen on each call. Brightness, cursor lock,
 * autorotation and cut-outs are fixed answers that no setter changes.
 */
#include "Engine/Runtime/Display.h"

#include <mutex>

#include "Engine/Runtime/Application.h"

namespace Corvel {
namespace {

struct State
{
    int RefreshRate = 60;
    std::vector<Resolution> Resolutions;
    FullScreenMode Mode = FullScreenMode::Windowed;
    bool CursorVisible = true;
};

std::mutex g_Mutex;

// Built on first use, so a call from another file's static initialiser still finds a constructed
// record. Callers must hold g_Mutex for as long as they use the returned reference.
State& S()
{
    static State state;
    return state;
}

} // namespace

std::string_view ToString(ScreenOrientation value) noexcept
{
    switch (value) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
    case ScreenOrientation::Unknown: break;
    }
    return "Unknown";
}

std::string_view ToString(FullScreenMode value) noexcept
{
    switch (value) {
    case FullScreenMode::ExclusiveFullScreen: return "ExclusiveFullScreen";
    case FullScreenMode::FullScreenWindow: return "FullScreenWindow";
    case FullScreenMode::MaximizedWindow: return "MaximizedWindow";
    case FullScreenMode::Windowed: break;
    }
    return "Windowed";
}

std::string_view ToString(CursorLockMode value) noexcept
{
    switch (value) {
    case CursorLockMode::Locked: return "Locked";
    case CursorLockMode::Confined: return "Confined";
    case CursorLockMode::None: break;
    }
    return "None";
}

Resolution Display::GetCurrentResolution() noexcept
{
    std::lock_guard lock(g_Mutex);
    // Screen is read while g_Mutex is held, so its getters must not call back into a Display
    // function that locks.
    return {Screen::GetWidth(), Screen::GetHeight(), S().RefreshRate};
}

std::vector<Resolution> Display::GetResolutions()
{
    {
        // The inner scope releases the lock before the fallback calls GetCurrentResolution, which
        // locks g_Mutex itself; std::mutex is not recursive, so holding it across that call would
        // deadlock.
        std::lock_guard lock(g_Mutex);
        if (!S().Resolutions.empty())
            return S().Resolutions;
    }
    return {GetCurrentResolution()};
}

ScreenOrientation Display::GetOrientation() noexcept
{
    // Derived from the size alone, so only two values can result: 1080 x 1920 gives Portrait,
    // while a square 800 x 800 gives LandscapeLeft.
    return Screen::GetWidth() >= Screen::GetHeight() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

bool Display::IsFullScreen() noexcept
{
    // MaximizedWindow counts as full screen here too.
    return GetFullScreenMode() != FullScreenMode::Windowed;
}

FullScreenMode Display::GetFullScreenMode() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().Mode;
}

float Display::GetBrightness() noexcept { return 1.0f; }

bool Display::IsCursorVisible() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().CursorVisible;
}

CursorLockMode Display::GetCursorLockState() noexcept { return CursorLockMode::None; }
bool Display::GetAutorotateToLandscapeLeft() noexcept { return false; }
bool Display::GetAutorotateToLandscapeRight() noexcept { return false; }
bool Display::GetAutorotateToPortrait() noexcept { return false; }
bool Display::GetAutorotateToPortraitUpsideDown() noexcept { return false; }
std::vector<Rect> Display::GetCutouts() { return {}; }

void Display::Internal::SetRefreshRate(int hertz) noexcept
{
    std::lock_guard lock(g_Mutex);
    // Zero or a negative rate falls back to 60, so readers get a positive rate.
    S().RefreshRate = hertz > 0 ? hertz : 60;
}

void Display::Internal::SetResolutions(std::vector<Resolution> resolutions)
{
    std::lock_guard lock(g_Mutex);
    // An empty list makes GetResolutions return to its single-entry fallback.
    S().Resolutions = std::move(resolutions);
}

void Display::Internal::SetFullScreenMode(FullScreenMode mode) noexcept
{
    std::lock_guard lock(g_Mutex);
    S().Mode = mode;
}

void Display::Internal::SetCursorVisible(bool visible) noexcept
{
    std::lock_guard lock(g_Mutex);
    S().CursorVisible = visible;
}

void Display::Internal::Reset()
{
    std::lock_guard lock(g_Mutex);
    S() = State();
}

} // namespace Corvel
