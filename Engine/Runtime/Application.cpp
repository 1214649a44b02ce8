/*
 * Drives the engine frame by frame and holds the process-wide state behind the application and
 * screen getters. RunFrames, RunUntil and Run differ in how they choose the frame length and when
 * they stop, but each goes through RunFrame, which steps the other systems in a fixed order. Quit
 * merely sets a flag, which the end of a frame turns into HasQuit, and that stops the drivers. The
 * settings are plain statics without a lock; the low-memory listeners have a mutex because they
 * can be raised from any thread. Machine facts are read once, on first request.
 */
#include "Engine/Runtime/Application.h"

#include "Engine/Storage/KeyValueStore.h"
#include "Engine/Storage/Storage.h"

#include <sys/utsname.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Engine/Audio/AudioSystem.h"
#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Clipboard.h"
#include "Engine/Runtime/DeviceInfo.h"
#include "Engine/Runtime/Display.h"
#include "Engine/Runtime/QualitySettings.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Scene/World.h"
#include "Engine/Tasks/Scheduler.h"
#include "Engine/Tween/TweenSystem.h"
#include "Engine/UI/EventSystem.h"

namespace Corvel {
namespace {

// The initialisers here are the start state: Reset assigns a fresh Settings, so a new field needs
// its default in this struct and nothing else.
struct Settings
{
    int TargetFrameRate = -1;
    bool RunInBackground = false;
    bool QuitRequested = false;
    bool HasQuit = false;
    int ExitCode = 0;
    std::string LastUrl;
    std::function<void(const std::string&)> UrlHandler;
    NetworkReachability Reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool Editor = false;
    bool Development = false;
    bool Playing = false;
    bool Paused = false;
    bool Focused = true;
    std::string DataRoot;
    std::string DataPath; // DataRoot made absolute; empty without one
    std::string Version = CORVEL_APPLICATION_VERSION;
    int SleepTimeout = Screen::SystemSetting;
    float Dpi = 0.0f;
    int Width = 1280;
    int Height = 720;
    bool SafeAreaSet = false;
    Rect SafeArea;
};

// Kept apart from Settings because a mutex cannot be assigned, and Reset replaces Settings by
// assignment.
struct LowMemory
{
    std::mutex Mutex;
    std::vector<std::pair<std::uint64_t, std::function<void()>>> Listeners;
    // Reset leaves this counter running, so a token handed out before a reset cannot match a
    // listener added after it.
    std::uint64_t Next = 1;
};

Settings& S()
{
    static Settings s;
    return s;
}

LowMemory& L()
{
    static LowMemory l;
    return l;
}

// Set by the first frame and left alone by Reset, so binding happens once per process.
bool g_Bound = false;

/// `folder` absolute and normalised, without a trailing "/" (except for the file-system root).
std::string AbsoluteFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error)
        absolute = folder;
    std::string text = absolute.lexically_normal().string();
    // Normalising can leave a trailing slash: "/opt/game/." becomes "/opt/game/" and then
    // "/opt/game". The size test keeps a lone "/" intact.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// Calls the listeners from a copy with the mutex released, because a listener may add or remove
// listeners and the mutex is not recursive. One added during delivery is first called at the next
// notification.
void DeliverLowMemory()
{
    std::vector<std::pair<std::uint64_t, std::function<void()>>> copy;
    {
        std::lock_guard lock(L().Mutex);
        copy = L().Listeners;
    }
    for (auto& [token, listener] : copy) {
        bool present = false;
        {
            // Looks the token up again before each call, since the copy still holds listeners that
            // were removed after it was taken.
            std::lock_guard lock(L().Mutex);
            for (auto& l : L().Listeners)
                present = present || l.first == token;
        }
        if (!present)
            continue; // removed by an earlier listener
        try {
            listener();
        } catch (...) {
            // A throwing listener is logged and the remaining ones still run.
            Console::LogException(std::current_exception());
        }
    }
}

// Marks a frame as running for the lifetime of the object, so the depth and the playing flag are
// restored even when a hook throws out of RunFrame.
struct FrameScope
{
    FrameScope()
    {
        // Throws before the increment: the destructor does not run for an object whose constructor
        // threw, so the depth of the outer frame stays right.
        if (internal::World::s_FrameDepth > 0)
            throw InvalidOperationException("A frame is already running; frames cannot nest.");
        ++internal::World::s_FrameDepth;
        S().Playing = true;
    }
    ~FrameScope()
    {
        --internal::World::s_FrameDepth;
        S().Playing = false;
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};

} // namespace

void Application::Internal::RunFrame(float deltaTime)
{
    FrameScope scope;
    // The thread that runs the first frame is bound before RunPending is reached below.
    if (!g_Bound) {
        MainThread::Bind();
        g_Bound = true;
    }
    using internal::Hook;
    using internal::World;
    // NaN and negative durations count as 0; a stall counts as the longest frame the clock allows.
    Time::Internal::BeginFrame(deltaTime > 0.0f ? std::min(deltaTime, Time::GetMaximumDeltaTime()) : 0.0f);
    // Input is updated before any hook or posted work, so the whole frame works from the same
    // poll.
    Input::Internal::Update();
    MainThread::RunPending();
    if (SceneManager::Internal::RunPendingLoad())
        Time::Internal::MarkLevelLoaded();
    World::RunBegin();
    // Runs fixed steps until the next one would pass the frame's time. With a step of 0.02, fixed
    // time 0 and time 0.05, it steps to 0.02 and 0.04 and stops because 0.06 is too late; the
    // remaining 0.01 counts towards the next frame.
    for (int steps = 0;; ++steps) {
        const double next = Time::GetFixedTime() + Time::GetFixedDeltaTime();
        if (next > Time::GetTime())
            break;
        if (steps == Time::MaximumFixedStepsPerFrame) {
            // Too far behind (or a step too small to advance the clock): drop the rest of the backlog
            // rather than carry it into the next frames.
            Time::Internal::SetFixedTime(Time::GetTime());
            break;
        }
        // The fixed clock moves first, so the hooks of this step read the time of their own step.
        Time::Internal::SetFixedTime(next);
        World::RunPass(Hook::FixedStep);
    }
    EventSystem::Internal::Process();
    World::RunPass(Hook::Frame);
    internal::Scheduler_ResumeFrameWaiters();
    TweenSystem::Advance(Time::GetDeltaTime(), Time::GetUnscaledDeltaTime());
    World::RunPass(Hook::LateFrame);
    // Audio advances by unscaled time, so slowing or stopping scaled time does not slow it.
    AudioSystem::Advance(Time::GetUnscaledDeltaTime());
    Gui::Internal::BeginPass();
    World::RunPass(Hook::DrawOverlay);
    Gui::Internal::EndPass();
    internal::Scheduler_ResumeEndOfFrameWaiters();
    // Destroyed objects are removed only after every pass and waiter of the frame has run, and
    // before the quit hooks.
    World::ProcessDestroyed();
    Settings& s = S();
    // HasQuit is set before the hooks run, so they already read it as true, and a further direct
    // RunFrame call does not run them again.
    if (s.QuitRequested && !s.HasQuit) {
        s.HasQuit = true;
        World::RunQuit();
        // The engine's local store is written when the application ends.
        KeyValueStore::Flush();
    }
}

// The frame that honours a quit is counted: a quit requested in the third of ten frames returns 3.
// A zero or negative count runs nothing.
int Application::RunFrames(int frames, float deltaTime)
{
    int ran = 0;
    for (; ran < frames && !S().HasQuit; ++ran)
        Internal::RunFrame(deltaTime);
    return ran;
}

bool Application::RunUntil(const std::function<bool()>& predicate, int maxFrames, float deltaTime)
{
    for (int i = 0; i < maxFrames && !S().HasQuit; ++i) {
        if (predicate())
            return true;
        Internal::RunFrame(deltaTime);
    }
    // Tests once more, because the last frame, or the one that honoured a quit, may have made the
    // predicate true. With maxFrames 0 this is the only test.
    return predicate();
}

int Application::Run()
{
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool first = true;
    while (!S().HasQuit) {
        // Read again on each pass, so a new target applies from the next frame. Zero and negative
        // values mean 60.
        const int fps = S().TargetFrameRate > 0 ? S().TargetFrameRate : 60;
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const auto start = Clock::now();
        // The first frame has no predecessor to measure from and takes the nominal length, 1/60 s
        // at 60 fps. Later frames take the time between the starts of successive frames, sleep
        // included.
        float dt = first ? static_cast<float>(1.0 / fps) : std::chrono::duration<float>(start - last).count();
        first = false;
        last = start;
        Internal::RunFrame(dt); // a long stall counts as one frame of the maximum delta time
        // Sleeping until a point counted from the start absorbs the frame's own work: at 60 fps a
        // 5 ms frame sleeps about 11.7 ms. A frame that overran does not sleep, and the lost time
        // is not made up by shorter periods.
        std::this_thread::sleep_until(start + period);
    }
    return S().ExitCode;
}

int Application::GetTargetFrameRate() noexcept { return S().TargetFrameRate; }
void Application::SetTargetFrameRate(int fps) noexcept { S().TargetFrameRate = fps; }
bool Application::GetRunInBackground() noexcept { return S().RunInBackground; }
void Application::SetRunInBackground(bool run) noexcept { S().RunInBackground = run; }

// The first request wins: later calls change neither the flag nor the exit code. Called outside a
// frame, it takes effect at the end of the next one.
void Application::Quit(int exitCode)
{
    Settings& s = S();
    if (s.QuitRequested)
        return;
    s.QuitRequested = true;
    s.ExitCode = exitCode;
}

bool Application::IsQuitRequested() noexcept { return S().QuitRequested; }
bool Application::HasQuit() noexcept { return S().HasQuit; }
int Application::GetExitCode() noexcept { return S().ExitCode; }
void Application::OpenURL(const std::string& url)
{
    S().LastUrl = url;
    if (S().UrlHandler)
        S().UrlHandler(url);
}
const std::string& Application::GetLastOpenedURL() { return S().LastUrl; }
NetworkReachability Application::GetInternetReachability() noexcept { return S().Reachability; }
bool Application::IsEditor() noexcept { return S().Editor; }
bool Application::IsDevelopmentBuild() noexcept { return S().Development; }
bool Application::IsPlaying() noexcept { return S().Playing; }
bool Application::IsPaused() noexcept { return S().Paused; }
bool Application::IsFocused() noexcept { return S().Focused; }
const std::string& Application::GetDataRoot() { return S().DataRoot; }
// An empty root clears both stored paths but is not passed on to Storage. The move comes last
// because the lines before it still read the argument.
void Application::SetDataRoot(std::string root)
{
    if (!root.empty())
        Storage::SetDataRoot(root);
    S().DataPath = root.empty() ? std::string() : AbsoluteFolder(root);
    S().DataRoot = std::move(root);
}

std::string Application::GetDataPath()
{
    if (!S().DataPath.empty())
        return S().DataPath;
    // Worked out once, on the first call without a data root. If the executable's link cannot be
    // read, the working directory of that moment is used, and later directory changes do not
    // affect it.
    static const std::string installed = [] {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return AbsoluteFolder(error ? std::filesystem::path(".") : executable.parent_path());
    }();
    return installed;
}

const std::string& Application::GetVersion() { return S().Version; }
void Application::Internal::SetVersion(std::string version) { S().Version = std::move(version); }

std::uint64_t Application::AddLowMemoryListener(std::function<void()> listener)
{
    std::lock_guard lock(L().Mutex);
    const std::uint64_t token = L().Next++;
    L().Listeners.emplace_back(token, std::move(listener));
    return token;
}

// An unknown or already removed token changes nothing. Removal during a delivery also stops a
// listener whose turn has not come yet.
void Application::RemoveLowMemoryListener(std::uint64_t token)
{
    std::lock_guard lock(L().Mutex);
    auto& v = L().Listeners;
    v.erase(std::remove_if(v.begin(), v.end(), [token](const auto& l) { return l.first == token; }), v.end());
}

// On the main thread the listeners have run when this returns; from another thread they are queued
// and run when the main thread handles its posted work.
void Application::Internal::RaiseLowMemory()
{
    if (MainThread::IsCurrent())
        DeliverLowMemory();
    else
        MainThread::Post(DeliverLowMemory);
}

// Setting the current value again runs no hooks. The new value is stored first, so the hooks read
// it through IsPaused.
void Application::Internal::SetPaused(bool paused)
{
    if (S().Paused == paused)
        return;
    S().Paused = paused;
    internal::World::RunPause(paused);
}

// Works as SetPaused does: hooks run on a change only, after the new value is stored.
void Application::Internal::SetFocused(bool focused)
{
    if (S().Focused == focused)
        return;
    S().Focused = focused;
    internal::World::RunFocus(focused);
}

void Application::Internal::SetInternetReachability(NetworkReachability r) noexcept { S().Reachability = r; }
void Application::Internal::SetOpenURLHandler(std::function<void(const std::string&)> handler)
{
    S().UrlHandler = std::move(handler);
}
void Application::Internal::SetEditor(bool editor) noexcept { S().Editor = editor; }
void Application::Internal::SetDevelopmentBuild(bool development) noexcept { S().Development = development; }

void Application::Internal::Reset()
{
    if (internal::World::s_FrameDepth > 0)
        throw InvalidOperationException("The engine cannot be reset during a frame.");
    // The world goes first, so teardown hooks run while the other systems still hold their state,
    // and whatever those hooks post or schedule is cleared by the calls that follow.
    internal::World::DestroyAll();
    internal::Scheduler_Reset();
    MainThread::Clear();
    SceneManager::Internal::Reset();
    Resources::Internal::Reset();
    Time::Internal::Reset();
    AudioSystem::Internal::Reset();
    TweenSystem::Internal::Reset();
    RenderTexture::Internal::Reset();
    Shader::Internal::Reset();
    Input::Internal::Reset();
    EventSystem::Internal::Reset();
    Display::Internal::Reset();
    DeviceInfo::Internal::Reset();
    QualitySettings::Internal::Reset();
    Clipboard::Internal::Reset();
    // Also drops the open-URL handler and clears a quit, so the drivers can run frames again.
    S() = Settings();
    std::lock_guard lock(L().Mutex);
    L().Listeners.clear();
}

// ---- Screen -----------------------------------------------------------------------------------

int Screen::GetSleepTimeout() noexcept { return S().SleepTimeout; }
void Screen::SetSleepTimeout(int timeout) noexcept { S().SleepTimeout = timeout; }
float Screen::GetDpi() noexcept { return S().Dpi; }
int Screen::GetWidth() noexcept { return S().Width; }
int Screen::GetHeight() noexcept { return S().Height; }
Rect Screen::GetSafeArea() noexcept
{
    const Settings& s = S();
    // Built on each call while no area is set, so it follows later SetSize calls; once set, the
    // area stays fixed when the size changes.
    return s.SafeAreaSet ? s.SafeArea : Rect(0.0f, 0.0f, static_cast<float>(s.Width), static_cast<float>(s.Height));
}
void Screen::Internal::SetDpi(float dpi) noexcept { S().Dpi = dpi; }
void Screen::Internal::SetSafeArea(Rect area) noexcept
{
    S().SafeArea = area;
    S().SafeAreaSet = true;
}
void Screen::Internal::SetSize(int width, int height) noexcept
{
    S().Width = width;
    S().Height = height;
}

// ---- SystemInfo -------------------------------------------------------------------------------

namespace {

// Each fact has a fallback, so a missing system file leaves a usable or empty value instead of an
// error.
struct Facts
{
    std::string DeviceModel, DeviceName, OperatingSystem, ProcessorType;
    int ProcessorCount = 1;
    int MemoryMb = 0;

    Facts()
    {
        utsname u{};
        std::string machine = "unknown";
        // If uname fails, the device name and operating system stay empty and the machine stays
        // "unknown".
        if (uname(&u) == 0) {
            machine = u.machine;
            DeviceName = u.nodename;
            OperatingSystem = std::string(u.sysname) + " " + u.release;
        }
        DeviceModel = FirstLine("/sys/devices/virtual/dmi/id/product_name");
        if (DeviceModel.empty())
            DeviceModel = machine;
        ProcessorType = machine;
        std::ifstream cpu("/proc/cpuinfo");
        for (std::string line; std::getline(cpu, line);)
            if (line.rfind("model name", 0) == 0 || line.rfind("Hardware", 0) == 0) {
                // Skips the colon and the blank after it, so "model name : ABC" gives "ABC". The
                // length test keeps substr in range when nothing follows the colon. The first
                // match ends the search.
                if (auto colon = line.find(':'); colon != std::string::npos && colon + 2 <= line.size()) {
                    ProcessorType = line.substr(colon + 2);
                    break;
                }
            }
        // The library may report 0 when the count is unknown, hence the minimum of 1.
        ProcessorCount = std::max(1u, std::thread::hardware_concurrency());
        std::ifstream mem("/proc/meminfo");
        for (std::string line; std::getline(mem, line);)
            if (line.rfind("MemTotal:", 0) == 0) {
                // Skips the nine characters of "MemTotal:" and converts kB to MB, so 16384000 kB
                // gives 16000.
                MemoryMb = static_cast<int>(std::strtoll(line.c_str() + 9, nullptr, 10) / 1024);
                break;
            }
    }

    // A file that cannot be opened gives an empty string, which the caller takes as absent.
    static std::string FirstLine(const char* path)
    {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        return line;
    }
};

const Facts& F()
{
    static const Facts f;
    return f;
}

} // namespace

const std::string& SystemInfo::GetDeviceModel() { return F().DeviceModel; }
const std::string& SystemInfo::GetDeviceName() { return F().DeviceName; }
const std::string& SystemInfo::GetOperatingSystem() { return F().OperatingSystem; }
const std::string& SystemInfo::GetProcessorType() { return F().ProcessorType; }
int SystemInfo::GetProcessorCount() { return F().ProcessorCount; }
int SystemInfo::GetSystemMemorySize() { return F().MemoryMb; }

} // namespace Corvel
