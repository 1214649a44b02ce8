/*
 * Draws the debugger's information pages, from device and screen to timing, quality and heap. At
 * each draw a page reads its values anew, turns them into text with the small helpers at the top
 * and hands label and value pairs to Section, which draws a titled box. Pages with controls or
 * conditional rows work on the Gui directly and apply a click before they read the state it
 * changes. Drawing needs a current Gui, since it is dereferenced without a check. Rows whose value
 * is a literal or Unsupported do not follow the running system.
 */
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <utility>

#include <malloc.h>

#include "Engine/Core/Type.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Input/Input.h"
#include "Engine/Packages/AssetPackage.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/DeviceInfo.h"
#include "Engine/Runtime/Display.h"
#include "Engine/Runtime/QualitySettings.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Debugger/DebuggerWindows.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "GameFramework/Utility/UtilityMarshal.h"
#include "GameFramework/Utility/UtilityPath.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameFramework/Version/Version.h"

namespace QEL {

namespace {

using Corvel::GuiOptions;
using Row = std::pair<const char*, std::string>;
using DebuggerText::Unsupported;

// Rows hold strings, so numbers and flags pass through here and get the formatter's default
// notation.
template <class T>
std::string Text(const T& value)
{
    return Utility::Text::Format("{0}", value);
}

// A std::string_view picks this overload over the template, because a non-template function wins
// when both match equally. The characters are copied without going through the formatter.
std::string Text(std::string_view value)
{
    return std::string(value);
}

std::string Vector(const Corvel::Vector2& v)
{
    return Utility::Text::Format("({0}, {1})", v.x, v.y);
}

std::string Vector(const Corvel::Vector3& v)
{
    return Utility::Text::Format("({0}, {1}, {2})", v.x, v.y, v.z);
}

// Passed by name to Join, which is possible because the name is not overloaded; the two Vector
// functions could not be passed that way without a cast or a lambda.
std::string RectText(const Corvel::Rect& r)
{
    return Utility::Text::Format("(x:{0}, y:{1}, width:{2}, height:{3})", r.x, r.y, r.width, r.height);
}

// Also passed to Join for the list of supported modes. A mode reads like 1920 x 1080 @ 60Hz.
std::string ResolutionText(const Corvel::Resolution& r)
{
    return Utility::Text::Format("{0} x {1} @ {2}Hz", r.width, r.height, r.refreshRate);
}

// Builds one line from a list, with text turning each item into a string. The separator goes
// before every item but the first, so two items give "a; b", one gives "a" and an empty list gives
// an empty string.
template <class T, class F>
std::string Join(const std::vector<T>& items, F text)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); i++) {
        if (i > 0)
            joined += "; ";
        joined += text(items[i]);
    }
    return joined;
}

// A bold title, then the rows in a box.
void Section(const char* title, std::initializer_list<Row> rows)
{
    // Must run while a Gui is current. The rows are complete strings by now, because the caller's
    // list is evaluated before the call, so no value is read between BeginVertical and
    // EndVertical.
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label(title);
    gui.BeginVertical(true);
    for (const Row& row : rows)
        DebuggerModule::ScrollableDebuggerWindowBase::DrawItem(row.first, row.second);
    gui.EndVertical();
}

// Enable and Disable, side by side; returns +1, -1 or 0.
int EnableButtons(float height)
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.BeginHorizontal();
    // Both buttons are drawn on every call, whatever the first one reports, so the layout does not
    // change on a click. Zero means no click, and callers then leave the device alone.
    int result = 0;
    if (gui.Button("Enable", GuiOptions{0.0f, height}))
        result = 1;
    if (gui.Button("Disable", GuiOptions{0.0f, height}))
        result = -1;
    gui.EndHorizontal();
    return result;
}

std::string TouchPhaseText(Corvel::TouchPhase phase)
{
    // There is no default case, so a compiler can warn when a phase is added to the enumeration
    // but not here. A value outside the enumeration falls through to the return below.
    switch (phase) {
    case Corvel::TouchPhase::Began: return "Began";
    case Corvel::TouchPhase::Moved: return "Moved";
    case Corvel::TouchPhase::Stationary: return "Stationary";
    case Corvel::TouchPhase::Ended: return "Ended";
    case Corvel::TouchPhase::Canceled: return "Canceled";
    }
    return "Began";
}

// The languages by name, in the order of the enumeration.
constexpr const char* LanguageNames[] = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Hindi",
    "Unknown",
};

std::string LanguageText(Corvel::SystemLanguage language)
{
    // The table is indexed by the enumeration's value, so its order must follow the enumeration: 0
    // gives Afrikaans and 10 gives English. A negative value becomes a huge index in the
    // conversion and, like any other value past the end, reads Unknown.
    const auto index = static_cast<std::size_t>(language);
    return index < std::size(LanguageNames) ? LanguageNames[index] : "Unknown";
}

std::string ReachabilityText(Corvel::NetworkReachability reachability)
{
    // NotReachable leaves the switch and shares the final return with values outside the
    // enumeration, so an unexpected value is reported as no connection.
    switch (reachability) {
    case Corvel::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case Corvel::NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    case Corvel::NetworkReachability::NotReachable: break;
    }
    return "NotReachable";
}

// Bytes of the process's heap in use and held, from the allocator.
struct HeapFacts
{
    // Used is what the program has allocated and Held is what the allocator has obtained from the
    // system. Mapped is the part served by separate memory mappings; it is contained in both of
    // the others, so the three must not be added up.
    std::int64_t Used = 0;
    std::int64_t Held = 0;
    std::int64_t Mapped = 0;
};

HeapFacts ReadHeap()
{
    // mallinfo2 reports mapped blocks apart from the arenas, so hblkhd is added to both sums. With
    // 10 MB of arena, 6 MB of it in use, and 4 MB mapped, Used is 10 MB and Held 14 MB. Its fields
    // are size_t wide, unlike the int fields of mallinfo, which overflow on large heaps.
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<std::int64_t>(info.uordblks + info.hblkhd), static_cast<std::int64_t>(info.arena + info.hblkhd),
            static_cast<std::int64_t>(info.hblkhd)};
}

} // namespace

// A negative level stands for no reading and is caught before formatting. Other levels are
// fractions shown as whole percentages, so 0.5 is half charge.
std::string DebuggerText::BatteryLevel(float level)
{
    if (level < 0.0f)
        return "Unavailable";
    return Utility::Text::Format("{0:P0}", level);
}

// The two special settings are compared first, because they would otherwise be printed as bare
// numbers that say nothing to the reader. Any other value is printed as it is.
std::string DebuggerText::SleepTimeout(int timeout)
{
    if (timeout == Corvel::Screen::SystemSetting)
        return "System Setting";
    if (timeout == Corvel::Screen::NeverSleep)
        return "Never Sleep";
    return Text(timeout);
}

// The order of the tests matters: zero and below is taken first, so Slower is left with the values
// between 0 and 1. A scale of 0.5 is Slower, 2 is Faster, and exactly 1 is Normal.
std::string DebuggerText::TimeScale(float scale)
{
    const char* kind = scale <= 0.0f ? "Pause" : scale < 1.0f ? "Slower" : scale > 1.0f ? "Faster" : "Normal";
    return Utility::Text::Format("{0} [{1}]", scale, kind);
}

// The level holds the major version in the tens and the minor in the units: 45 gives Shader Model
// 4.5 and 50 gives 5.0.
std::string DebuggerText::ShaderLevel(int level)
{
    return Utility::Text::Format("Shader Model {0}.{1}", level / 10, level % 10);
}

std::string DebuggerText::ScreenLength(int pixels, float dpi)
{
    // A density of zero or less is replaced by 96, which also avoids a division by zero. At 96 a
    // length of 1920 pixels comes to 20.00 inches, and the centimetres are worked out from those
    // inches.
    const float density = dpi > 0.0f ? dpi : 96.0f;
    const float inches = static_cast<float>(pixels) / density;
    return Utility::Text::Format("{0} px / {1:F2} in / {2:F2} cm", pixels, inches,
                                 inches * Utility::Converter::InchesToCentimeters);
}

void DebuggerModule::SystemInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::DeviceInfo;
    using Corvel::SystemInfo;
    // Each row is a label and a std::string, so getters that already return text are used
    // directly, while numbers, flags and enumeration names go through Text. Frequency and memory
    // size carry their unit in the text, and the battery level goes through its helper so that a
    // missing reading is not shown as a negative percentage.
    Section("<b>System Information</b>",
            {
                {"Device Unique ID", DeviceInfo::GetDeviceUniqueIdentifier()},
                {"Device Name", SystemInfo::GetDeviceName()},
                {"Device Type", Text(Corvel::ToString(DeviceInfo::GetDeviceType()))},
                {"Device Model", SystemInfo::GetDeviceModel()},
                {"Processor Type", SystemInfo::GetProcessorType()},
                {"Processor Count", Text(SystemInfo::GetProcessorCount())},
                {"Processor Frequency", Utility::Text::Format("{0} MHz", DeviceInfo::GetProcessorFrequency())},
                {"System Memory Size", Utility::Text::Format("{0} MB", SystemInfo::GetSystemMemorySize())},
                {"Operating System Family", Text(Corvel::ToString(DeviceInfo::GetOperatingSystemFamily()))},
                {"Operating System", SystemInfo::GetOperatingSystem()},
                {"Battery Status", Text(Corvel::ToString(DeviceInfo::GetBatteryStatus()))},
                {"Battery Level", DebuggerText::BatteryLevel(DeviceInfo::GetBatteryLevel())},
                {"Supports Audio", Text(DeviceInfo::SupportsAudio())},
                {"Supports Location Service", Text(DeviceInfo::SupportsLocationService())},
                {"Supports Accelerometer", Text(DeviceInfo::SupportsAccelerometer())},
                {"Supports Gyroscope", Text(DeviceInfo::SupportsGyroscope())},
                {"Supports Vibration", Text(DeviceInfo::SupportsVibration())},
            });
}

// Fetches the two modules once, when the page is set up. The handles are asked with Get() at every
// draw, and a null answer is handled there, so the page can be drawn without either module.
void DebuggerModule::EnvironmentInformationWindow::Initialize(std::span<const std::any> args)
{
    (void)args;
    _mRootModule = GameModuleSystem::GetModule<RootModule>();
    _mResourceModule = GameModuleSystem::GetModule<ResourceModule>();
}

void DebuggerModule::EnvironmentInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::Application;
    // Without the resource module its version is not known; the page draws all the same.
    std::string resourceVersion = "Unknown";
    if (ResourceModule* resource = _mResourceModule.Get()) {
        const std::string version = resource->ApplicableGameVersion();
        // The version is replaced only when the module reports one; an empty version leaves
        // Unknown in place, not an empty text with a number behind it. Version 1.2.0 with internal
        // version 7 reads 1.2.0 (7).
        if (!version.empty())
            resourceVersion = Utility::Text::Format("{0} ({1})", version, resource->InternalResourceVersion());
    }
    // The root module supplies the frame rate when it is present; otherwise the row falls back to
    // the application's own target.
    RootModule* root = _mRootModule.Get();
    // Platform and the mobile and console flags are literals for a Linux desktop player, so a
    // build for another platform needs them changed by hand. Is Batch Mode is derived: it is true
    // when no Gui is installed.
    Section("<b>Environment Information</b>",
            {
                {"Product Name", Unsupported},
                {"Company Name", Unsupported},
                {"Game Identifier", Unsupported},
                {"Game Framework Version", Version::GameFrameworkVersion()},
                {"Game Version", Utility::Text::Format("{0} ({1})", Version::GameVersion(), Version::InternalGameVersion())},
                {"Resource Version", resourceVersion},
                {"Application Version", Application::GetVersion()},
                {"Corvel Version", Application::GetVersion()},
                {"Platform", "LinuxPlayer"},
                {"System Language", LanguageText(Corvel::Device::GetSystemLanguage())},
                {"Cloud Project Id", Unsupported},
                {"Build Guid", Unsupported},
                {"Target Frame Rate", Text(root != nullptr ? root->GetFrameRate() : Application::GetTargetFrameRate())},
                {"Internet Reachability", ReachabilityText(Application::GetInternetReachability())},
                {"Background Loading Priority", Unsupported},
                {"Is Playing", Text(Application::IsPlaying())},
                {"Splash Screen Is Finished", Text(true)},
                {"Run In Background", Text(Application::GetRunInBackground())},
                {"Install Name", Unsupported},
                {"Install Mode", Unsupported},
                {"Sandbox Type", Unsupported},
                {"Is Mobile Platform", Text(false)},
                {"Is Console Platform", Text(false)},
                {"Is Editor", Text(Application::IsEditor())},
                {"Is Info Build", Text(Application::IsDevelopmentBuild())},
                {"Is Focused", Text(Application::IsFocused())},
                {"Is Batch Mode", Text(Corvel::Gui::Internal::GetInstalled() == nullptr)},
            });
}

void DebuggerModule::ScreenInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::Display;
    using Corvel::Screen;
    // Used for the two length rows only. The Screen DPI row prints what Screen itself reports, so
    // it need not match the density behind the inches and centimetres.
    const float dpi = Utility::Converter::GetScreenDpi();
    // Cutouts and resolutions are lists of any length that Join puts into one row each; a screen
    // without cutouts gets an empty value, and the row itself stays.
    Section("<b>Screen Information</b>",
            {
                {"Current Resolution", ResolutionText(Display::GetCurrentResolution())},
                {"Screen Width", DebuggerText::ScreenLength(Screen::GetWidth(), dpi)},
                {"Screen Height", DebuggerText::ScreenLength(Screen::GetHeight(), dpi)},
                {"Screen DPI", Utility::Text::Format("{0:F2}", Screen::GetDpi())},
                {"Screen Orientation", Text(Corvel::ToString(Display::GetOrientation()))},
                {"Is Full Screen", Text(Display::IsFullScreen())},
                {"Full Screen Mode", Text(Corvel::ToString(Display::GetFullScreenMode()))},
                {"Sleep Timeout", DebuggerText::SleepTimeout(Screen::GetSleepTimeout())},
                {"Brightness", Utility::Text::Format("{0:F2}", Display::GetBrightness())},
                {"Cursor Visible", Text(Display::IsCursorVisible())},
                {"Cursor Lock State", Text(Corvel::ToString(Display::GetCursorLockState()))},
                {"Auto Landscape Left", Text(Display::GetAutorotateToLandscapeLeft())},
                {"Auto Landscape Right", Text(Display::GetAutorotateToLandscapeRight())},
                {"Auto Portrait", Text(Display::GetAutorotateToPortrait())},
                {"Auto Portrait Upside Down", Text(Display::GetAutorotateToPortraitUpsideDown())},
                {"Safe Area", RectText(Screen::GetSafeArea())},
                {"Cutouts", Join(Display::GetCutouts(), RectText)},
                {"Support Resolutions", Join(Display::GetResolutions(), ResolutionText)},
            });
}

void DebuggerModule::GraphicsInformationWindow::OnDrawScrollableWindow()
{
    // Read once into a local copy, so all rows that describe the device come from the same
    // reading.
    const Corvel::GraphicsDeviceInfo device = Corvel::DeviceInfo::GetGraphicsDevice();
    // The two flag texts are made once, because many of the rows below repeat them.
    const std::string no = Text(false);
    const std::string yes = Text(true);
    // The identity rows, memory size, threading, shader level and maximum texture size come from
    // device. The remaining rows are literals: a no or a 0 there is a fixed answer and was not
    // asked of the graphics hardware. A row that is to show a real capability has to be given a
    // field of device first.
    Section("<b>Graphics Information</b>",
            {
                {"Device ID", Text(device.DeviceId)},
                {"Device Name", device.Name},
                {"Device Vendor ID", Text(device.VendorId)},
                {"Device Vendor", device.Vendor},
                {"Device Type", device.Type},
                {"Device Version", device.Version},
                {"Memory Size", Utility::Text::Format("{0} MB", device.MemorySize)},
                {"Multi Threaded", Text(device.MultiThreaded)},
                {"Rendering Threading Mode", device.MultiThreaded ? "MultiThreaded" : "Direct"},
                {"HRD Display Support Flags", Unsupported},
                {"Shader Level", DebuggerText::ShaderLevel(device.ShaderLevel)},
                {"Global Maximum LOD", Unsupported},
                {"Global Render Pipeline", Unsupported},
                {"Min OpenGLES Version", Unsupported},
                {"Active Tier", Unsupported},
                {"Active Color Gamut", "sRGB"},
                {"Preserve Frame Buffer Alpha", no},
                {"NPOT Support", "Full"},
                {"Max Texture Size", Text(device.MaxTextureSize)},
                {"Supported Render Target Count", Text(1)},
                {"Supported Random Write Target Count", Text(0)},
                {"Copy Texture Support", Unsupported},
                {"Uses Reversed ZBuffer", no},
                {"Max Cubemap Size", Text(0)},
                {"Graphics UV Starts At Top", no},
                {"Constant Buffer Offset Alignment", Unsupported},
                {"Has Hidden Surface Removal On GPU", no},
                {"Has Dynamic Uniform Array Indexing In Fragment Shaders", no},
                {"Has Mip Max Level", no},
                {"Uses Load Store Actions", no},
                {"Max Compute Buffer Inputs Compute", Text(0)},
                {"Max Compute Buffer Inputs Domain", Text(0)},
                {"Max Compute Buffer Inputs Fragment", Text(0)},
                {"Max Compute Buffer Inputs Geometry", Text(0)},
                {"Max Compute Buffer Inputs Hull", Text(0)},
                {"Max Compute Buffer Inputs Vertex", Text(0)},
                {"Max Compute Work Group Size", Text(0)},
                {"Max Compute Work Group Size X", Text(0)},
                {"Max Compute Work Group Size Y", Text(0)},
                {"Max Compute Work Group Size Z", Text(0)},
                {"Supports Sparse Textures", no},
                {"Supports 3D Textures", no},
                {"Supports Shadows", no},
                {"Supports Raw Shadow Depth Sampling", no},
                {"Supports Compute Shader", no},
                {"Supports Instancing", no},
                {"Supports 2D Array Textures", no},
                {"Supports Motion Vectors", no},
                {"Supports Cubemap Array Textures", no},
                {"Supports 3D Render Textures", no},
                {"Supports Texture Wrap Mirror Once", no},
                {"Supports Graphics Fence", no},
                {"Supports Async Compute", no},
                {"Supports Multi-sampled Textures", no},
                {"Supports Async GPU Readback", no},
                {"Supports 32bits Index Buffer", yes},
                {"Supports Hardware Quad Topology", no},
                {"Supports Mip Streaming", no},
                {"Supports Multi-sample Auto Resolve", no},
                {"Supports Separated Render Targets Blend", no},
                {"Supports Set Constant Buffer", no},
                {"Supports Geometry Shaders", no},
                {"Supports Ray Tracing", no},
                {"Supports Tessellation Shaders", no},
                {"Supports Compressed 3D Textures", no},
                {"Supports Conservative Raster", no},
                {"Supports GPU Recorder", no},
                {"Supports Multi-sampled 2D Array Textures", no},
                {"Supports Multiview", no},
                {"Supports Render Target Array Index From Vertex Shader", no},
            });
}

void DebuggerModule::InputSummaryInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::Input;
    // The mouse position and the two key rows are read from Input at each draw. The others are
    // constants, so an empty Input String or Composition String does not mean that nothing was
    // typed.
    Section("<b>Input Summary Information</b>",
            {
                {"Back Button Leaves App", Text(false)},
                {"Device Orientation", "Unknown"},
                {"Mouse Present", Text(true)},
                {"Mouse Position", Vector(Input::GetMousePosition())},
                {"Mouse Scroll Delta", Vector(Corvel::Vector2{})},
                {"Any Key", Text(Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::GetMouseButton(2))},
                {"Any Key Down", Text(Input::GetAnyKeyDown())},
                {"Input String", std::string()},
                {"IME Is Selected", Text(false)},
                {"IME Composition Mode", "Auto"},
                {"Compensate Sensors", Text(true)},
                {"Composition Cursor Position", Vector(Corvel::Vector2{})},
                {"Composition String", std::string()},
            });
}

void DebuggerModule::InputTouchInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::Input;
    // Each touch becomes five parts separated by commas: position, movement, raw position,
    // pressure and phase. Join sets touches apart with semicolons, so the parts of one touch stay
    // recognisable. Without touches the row is empty.
    const std::string touches = Join(Input::GetTouches(), [](const Corvel::Touch& touch) {
        // The raw position is the position, and a desktop's touches have no pressure.
        return Utility::Text::Format("{0}, {1}, {2}, {3}, {4}", Vector(touch.position), Vector(touch.deltaPosition),
                                     Vector(touch.position), 1.0f, TouchPhaseText(touch.phase));
    });
    // The support flags are fixed. The mouse simulation setting, the touch count and the touch
    // list come from Input, so touches can be listed although Touch Supported reads false.
    Section("<b>Input Touch Information</b>",
            {
                {"Touch Supported", Text(false)},
                {"Touch Pressure Supported", Text(false)},
                {"Stylus Touch Supported", Text(false)},
                {"Simulate Mouse With Touches", Text(Input::GetSimulateMouseWithTouches())},
                {"Multi Touch Enabled", Text(true)},
                {"Touch Count", Text(Input::touchCount())},
                {"Touches", touches},
            });
}

void DebuggerModule::InputLocationInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::DeviceInfo;
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Input Location Information</b>");
    gui.BeginVertical(true);
    // The buttons come first and a click takes effect at once, so the rows below already show the
    // state after the start or stop request.
    const int change = EnableButtons(0.0f);
    if (change > 0)
        DeviceInfo::StartLocationService();
    else if (change < 0)
        DeviceInfo::StopLocationService();
    DrawItem("Is Enabled By User", Text(DeviceInfo::IsLocationEnabledByUser()));
    DrawItem("Status", Text(Corvel::ToString(DeviceInfo::GetLocationStatus())));
    // A position is asked for only while the service runs; in any other state the page ends with
    // the status row, and no stale or empty coordinates are shown.
    if (DeviceInfo::GetLocationStatus() == Corvel::LocationServiceStatus::Running) {
        const Corvel::LocationInfo location = DeviceInfo::GetLastLocation();
        DrawItem("Horizontal Accuracy", Text(location.HorizontalAccuracy));
        DrawItem("Vertical Accuracy", Text(location.VerticalAccuracy));
        DrawItem("Longitude", Text(location.Longitude));
        DrawItem("Latitude", Text(location.Latitude));
        DrawItem("Altitude", Text(location.Altitude));
        DrawItem("Timestamp", Text(location.Timestamp));
    }
    gui.EndVertical();
}

void DebuggerModule::InputAccelerationInformationWindow::OnDrawScrollableWindow()
{
    // The first row is read from the device. The event count and event list are constants, so they
    // stay at 0 and empty while the acceleration changes.
    Section("<b>Input Acceleration Information</b>",
            {
                {"Acceleration", Vector(Corvel::DeviceInfo::GetAcceleration())},
                {"Acceleration Event Count", Text(0)},
                {"Acceleration Events", std::string()},
            });
}

void DebuggerModule::InputGyroscopeInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::DeviceInfo;
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Input Gyroscope Information</b>");
    gui.BeginVertical(true);
    const int change = EnableButtons(30.0f);
    // The setter is called only on a click, not at every draw. Enable gives +1 and so true,
    // Disable gives -1 and so false.
    if (change != 0)
        DeviceInfo::SetGyroscopeEnabled(change > 0);
    DrawItem("Enabled", Text(DeviceInfo::IsGyroscopeEnabled()));
    // The state is asked again after the click, so the detail rows appear or vanish in the same
    // draw as the button press. Their values are constant zeros, not sensor readings.
    if (DeviceInfo::IsGyroscopeEnabled()) {
        const std::string zero = Vector(Corvel::Vector3{});
        DrawItem("Update Interval", Text(0.0f));
        DrawItem("Attitude", zero);
        DrawItem("Gravity", zero);
        DrawItem("Rotation Rate", zero);
        DrawItem("Rotation Rate Unbiased", zero);
        DrawItem("User Acceleration", zero);
    }
    gui.EndVertical();
}

void DebuggerModule::InputCompassInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::DeviceInfo;
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Input Compass Information</b>");
    gui.BeginVertical(true);
    const int change = EnableButtons(30.0f);
    // Works as on the gyroscope page: no click leaves the compass as it is, and a click is applied
    // before the Enabled row is read.
    if (change != 0)
        DeviceInfo::SetCompassEnabled(change > 0);
    DrawItem("Enabled", Text(DeviceInfo::IsCompassEnabled()));
    // The detail rows depend on the compass being enabled, but their values are constants; a
    // heading of 0 here is not a measured direction.
    if (DeviceInfo::IsCompassEnabled()) {
        DrawItem("Heading Accuracy", Text(0.0f));
        DrawItem("Magnetic Heading", Text(0.0f));
        DrawItem("Raw Vector", Vector(Corvel::Vector3{}));
        DrawItem("Timestamp", Text(0.0));
        DrawItem("True Heading", Text(0.0f));
    }
    gui.EndVertical();
}

void DebuggerModule::SceneInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::SceneManager;
    // Bound by reference, so the rows read the scene manager's scene without copying its name and
    // path. The reference is used within this draw only and is not kept.
    const Corvel::Scene& scene = SceneManager::GetActiveScene();
    // The scene count is derived from the active scene: 1 when it is valid, 0 otherwise. The same
    // validity also answers whether the scene is loaded, and the build index serves as the handle
    // too.
    Section("<b>Scene Information</b>",
            {
                {"Scene Count", Text(scene.IsValid() ? 1 : 0)},
                {"Scene Count In Build Settings", Text(SceneManager::sceneCountInBuildSettings())},
                {"Active Scene Handle", Text(scene.buildIndex)},
                {"Active Scene Name", scene.name},
                {"Active Scene Path", scene.path},
                {"Active Scene Build Index", Text(scene.buildIndex)},
                {"Active Scene Is Dirty", Text(false)},
                {"Active Scene Is Loaded", Text(scene.IsValid())},
                {"Active Scene Is Valid", Text(scene.IsValid())},
                {"Active Scene Root Count", Text(SceneManager::GetRootCount())},
                {"Active Scene Is Sub Scene", Text(false)},
            });
}

void DebuggerModule::PathInformationWindow::OnDrawScrollableWindow()
{
    // With an error code current_path does not throw when the directory cannot be read, for
    // instance because it was deleted. It then returns an empty path, and the page still draws its
    // other rows.
    std::error_code error;
    const std::string current = std::filesystem::current_path(error).string();
    // All available paths pass through GetRegularPath, so they are written in one style whichever
    // source they come from.
    Section("<b>Path Information</b>",
            {
                {"Current Directory", Utility::Path::GetRegularPath(current)},
                {"Data Path", Utility::Path::GetRegularPath(Corvel::Application::GetDataPath())},
                {"Persistent Data Path", Utility::Path::GetRegularPath(Corvel::Storage::GetPersistentDataPath())},
                {"Streaming Assets Path", Utility::Path::GetRegularPath(Corvel::Storage::GetStreamingAssetsPath())},
                {"Temporary Cache Path", Utility::Path::GetRegularPath(Corvel::Storage::GetTemporaryCachePath())},
                {"Console Log Path", Unsupported},
            });
}

void DebuggerModule::TimeInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::Time;
    // Clock values are narrowed to float before printing, so they show float precision, which gets
    // coarser as the run grows longer. Some rows share a source and therefore agree: the fixed
    // clock and step also fill their unscaled rows, the maximum step fills the particle row, and
    // the frame count fills the rendered frame row.
    Section("<b>Time Information</b>",
            {
                {"Time Scale", DebuggerText::TimeScale(Time::GetTimeScale())},
                {"Realtime Since Startup", Text(static_cast<float>(Time::GetRealtimeSinceStartup()))},
                {"Time Since Level Load", Text(static_cast<float>(Time::GetTimeSinceLevelLoad()))},
                {"Time", Text(static_cast<float>(Time::GetTime()))},
                {"Fixed Time", Text(static_cast<float>(Time::GetFixedTime()))},
                {"Unscaled Time", Text(static_cast<float>(Time::GetUnscaledTime()))},
                {"Fixed Unscaled Time", Text(static_cast<float>(Time::GetFixedTime()))},
                {"Delta Time", Text(Time::GetDeltaTime())},
                {"Fixed Delta Time", Text(Time::GetFixedDeltaTime())},
                {"Unscaled Delta Time", Text(Time::GetUnscaledDeltaTime())},
                {"Fixed Unscaled Delta Time", Text(Time::GetFixedDeltaTime())},
                {"Smooth Delta Time", Text(Time::GetSmoothDeltaTime())},
                {"Maximum Delta Time", Text(Time::GetMaximumDeltaTime())},
                {"Maximum Particle Delta Time", Text(Time::GetMaximumDeltaTime())},
                {"Frame Count", Text(Time::GetFrameCount())},
                {"Rendered Frame Count", Text(Time::GetFrameCount())},
                {"Capture Framerate", Text(0)},
                {"Capture Delta Time", Text(0.0f)},
                {"In Fixed Time Step", Text(false)},
            });
}

void DebuggerModule::QualityInformationWindow::OnDrawScrollableWindow()
{
    using Corvel::QualitySettings;
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    const std::vector<std::string> names = QualitySettings::GetNames();
    // The level as it was before this draw's click. It names the row below, marks the current
    // entry in the grid and is what the pick is compared with.
    const int current = QualitySettings::GetQualityLevel();
    gui.Label("<b>Quality Level</b>");
    gui.BeginVertical(true);
    // The index is checked at both ends before the lookup, so a level that has no name, or an
    // empty list of names, gives an empty row and no access outside the vector.
    DrawItem("Current Quality Level", current >= 0 && current < static_cast<int>(names.size())
                                          ? names[static_cast<std::size_t>(current)]
                                          : std::string());
    // The toggle returns its new state and does not keep it, so the result is stored in a member
    // for the next draw. It is drawn before the grid, so a level picked below uses the current
    // choice.
    m_ApplyExpensiveChanges =
        gui.Toggle(m_ApplyExpensiveChanges, "Apply expensive changes on quality level change.");
    // Without a click the grid returns the level passed in. The comparison keeps SetQualityLevel
    // from being called again at every draw.
    const int picked = gui.SelectionGrid(current, names, 3);
    if (picked != current)
        QualitySettings::SetQualityLevel(picked, m_ApplyExpensiveChanges);
    gui.EndVertical();

    // Read after a possible change, so the three sections below already describe the new level,
    // while the name row above still shows the previous one until the next draw.
    const Corvel::QualityLevel level = QualitySettings::GetCurrent();
    // Rows that use level follow the chosen quality. The colour spaces, queued frames, DPI factor
    // and texture streaming rows are constants and stay the same at each level.
    Section("<b>Rendering Information</b>",
            {
                {"Active Color Space", "Gamma"},
                {"Desired Color Space", "Gamma"},
                {"Max Queued Frames", Text(2)},
                {"Pixel Light Count", Text(level.PixelLightCount)},
                {"Master Texture Limit", Text(level.MasterTextureLimit)},
                {"Anisotropic Filtering", level.AnisotropicFiltering},
                {"Anti Aliasing", Text(level.AntiAliasing)},
                {"Soft Particles", Text(level.SoftParticles)},
                {"Soft Vegetation", Text(level.SoftVegetation)},
                {"Realtime Reflection Probes", Text(level.RealtimeReflectionProbes)},
                {"Billboards Face Camera Position", Text(level.BillboardsFaceCameraPosition)},
                {"Resolution Scaling Fixed DPI Factor", Text(1.0f)},
                {"Texture Streaming Enabled", Text(false)},
                {"Texture Streaming Add All Cameras", Text(false)},
                {"Texture Streaming Memory Budget", Text(512.0f)},
                {"Texture Streaming Renderers Per Frame", Text(512)},
                {"Texture Streaming Max Level Reduction", Text(2)},
                {"Texture Streaming Max File IO Requests", Text(1024)},
            });
    // Quality, resolution, distance and number of cascades come from the level. The mode,
    // projection, near plane offset and both split rows are fixed, so the splits are shown
    // whatever the number of cascades is.
    Section("<b>Shadows Information</b>",
            {
                {"Shadowmask Mode", "DistanceShadowmask"},
                {"Shadow Quality", level.ShadowQuality},
                {"Shadow Resolution", level.ShadowResolution},
                {"Shadow Projection", "StableFit"},
                {"Shadow Distance", Text(level.ShadowDistance)},
                {"Shadow Near Plane Offset", Text(3.0f)},
                {"Shadow Cascades", Text(level.ShadowCascades)},
                {"Shadow Cascade 2 Split", Text(0.333333343f)},
                {"Shadow Cascade 4 Split", Vector(Corvel::Vector3{0.0666666701f, 0.2f, 0.466666669f})},
            });
    // The three upload rows are fixed values, the first two with their unit put in by the
    // formatter; the rows above them come from the level.
    Section("<b>Other Information</b>",
            {
                {"Skin Weights", level.SkinWeights},
                {"VSync Count", Text(level.VSyncCount)},
                {"LOD Bias", Text(level.LodBias)},
                {"Maximum LOD Level", Text(level.MaximumLodLevel)},
                {"Particle Raycast Budget", Text(level.ParticleRaycastBudget)},
                {"Async Upload Time Slice", Utility::Text::Format("{0} ms", 2)},
                {"Async Upload Buffer Size", Utility::Text::Format("{0} MB", 16)},
                {"Async Upload Persistent Buffer", Text(true)},
            });
}

void DebuggerModule::ProfilerInformationWindow::OnDrawScrollableWindow()
{
    // The heap is read once for the whole page. With separate readings, allocations made in
    // between could leave the used, reserved and unused rows out of step with each other.
    const HeapFacts heap = ReadHeap();
    // Several rows show the same figure under different labels, since all memory figures but the
    // graphics and marshal rows come from the one heap reading. The unused memory is Held minus
    // Used: with 14 MB held and 10 MB used it is 4 MB. Mapped blocks are part of both figures and
    // cancel out, so this is the free space within the arenas.
    Section("<b>Profiler Information</b>",
            {
                {"Supported", Text(true)},
                {"Enabled", Text(false)},
                {"Enable Binary Log", "False"},
                {"Enable Allocation Callstacks", Text(false)},
                {"Area Count", Text(0)},
                {"Max Used Memory", GetByteLengthString(heap.Held)},
                {"Holon Used Size", GetByteLengthString(heap.Used)},
                {"Holon Heap Size", GetByteLengthString(heap.Held)},
                {"Used Heap Size", GetByteLengthString(heap.Used)},
                {"Total Allocated Memory", GetByteLengthString(heap.Used)},
                {"Total Reserved Memory", GetByteLengthString(heap.Held)},
                {"Total Unused Reserved Memory", GetByteLengthString(heap.Held - heap.Used)},
                {"Allocated Memory For Graphics Driver", GetByteLengthString(0)},
                {"Temp Allocator Size", GetByteLengthString(heap.Mapped)},
                {"Marshal Cached HGlobal Size", GetByteLengthString(Utility::Marshal::CachedHGlobalSize())},
            });
}

} // namespace QEL
