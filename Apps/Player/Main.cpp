// qel-player: loads the start scene and runs the frame loop.
//
//   qel-player [--scene PATH] [--frames N] [--fixed-dt S] [--data-root DIR] [--audio]
//              [--window] [--screenshot FILE] [--host URL]
//
// Real time by default; --frames or --fixed-dt run headless with a fixed step (until a quit request,
// or for N frames). --audio plays the engine's mixed sound through the default sound card. Exit code: 0 on a quit request or when the frames ran out, 1 for a scene that
// cannot be loaded, 2 for a bad option.
// --window shows the UI canvases and the GUI pass in an SDL2 + OpenGL 3 window (headless without it);
// --screenshot FILE opens the window and writes the last frame (the N-th with --frames N) to FILE as
// PNG; exit code 3 when there is no display or the file cannot be written.
// --host URL plays the start scene in host mode against the resource server at URL (update data at
// URL/UpdateData.json, package files under URL/CDN/Android).

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <SDL2/SDL.h>

#include "Apps/Player/GuiWindow.h"
#include "Apps/Player/HostPlay.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Console/Console.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/SceneManager.h"

namespace {

constexpr const char* kUsage =
    "usage: qel-player [--scene PATH] [--frames N] [--fixed-dt S] [--data-root DIR] [--audio]\n"
    "                  [--window] [--screenshot FILE] [--host URL]\n";

/// Plays the mixer's output on the default sound card; the frames are queued from the main thread.
class SoundCard
{
public:
    ~SoundCard()
    {
        Corvel::AudioSystem::SetOutput(nullptr);
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device);
        if (m_Started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// False (with a message) when there is no sound card to open.
    bool Open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "qel-player: no audio: %s\n", SDL_GetError());
            return false;
        }
        m_Started = true;
        SDL_AudioSpec want{};
        want.freq = Corvel::AudioSystem::SampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = Corvel::AudioSystem::Channels;
        want.samples = 1024;
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0); // SDL converts to the card's format
        if (m_Device == 0) {
            std::fprintf(stderr, "qel-player: no audio: %s\n", SDL_GetError());
            return false;
        }
        const SDL_AudioDeviceID device = m_Device;
        Corvel::AudioSystem::SetOutput([device](std::span<const float> samples) {
            // Frames running faster than real time would queue without end: keep at most a second.
            constexpr Uint32 MaxQueued = Corvel::AudioSystem::SampleRate * Corvel::AudioSystem::Channels * sizeof(float);
            if (SDL_GetQueuedAudioSize(device) < MaxQueued)
                SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size_bytes()));
        });
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

private:
    bool m_Started = false;
    SDL_AudioDeviceID m_Device = 0;
};

/// Prints an address the application asked to open, as one line (control characters shown as '?').
void PrintOpenedURL(const std::string& url)
{
    std::string line = "qel-player: open URL ";
    for (const char c : url)
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int BadOption(const std::string& message)
{
    std::fprintf(stderr, "qel-player: %s\n%s", message.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Corvel;
    std::string scene = std::string(CORVEL_CONTENT_DIR) + "/Scenes/Launch.scene.json";
    long long frames = -1;
    float fixedDt = 1.0f / 60.0f;
    bool headless = false;
    bool audio = false;
    bool window = false;
    std::string screenshot;
    std::string hostUrl;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--audio") {
            audio = true;
            continue;
        }
        if (arg == "--window") {
            window = true;
            continue;
        }
        if (arg == "--screenshot") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return BadOption("option '--screenshot' needs a file");
            screenshot = argv[++i];
            window = true;
            continue;
        }
        if (arg == "--host") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
                return BadOption("option '--host' needs an address");
            hostUrl = argv[++i];
            continue;
        }
        if (arg != "--scene" && arg != "--frames" && arg != "--fixed-dt" && arg != "--data-root")
            return BadOption("unknown option '" + std::string(arg) + "'");
        if (i + 1 >= argc)
            return BadOption("option '" + std::string(arg) + "' needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--scene") {
            scene = std::string(value);
        } else if (arg == "--data-root") {
            Application::SetDataRoot(std::string(value));
        } else if (arg == "--frames") {
            long long n = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n <= 0 ||
                n > std::numeric_limits<int>::max())
                return BadOption("--frames needs a positive whole number, not '" + std::string(value) + "'");
            frames = n;
            headless = true;
        } else {
            char* end = nullptr;
            const std::string text(value);
            const float dt = std::strtof(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(dt) || dt <= 0.0f || dt > 10.0f)
                return BadOption("--fixed-dt needs seconds between 0 and 10, not '" + text + "'");
            fixedDt = dt;
            headless = true;
        }
    }

#ifdef QEL_BUILD_CONTENT_DIR
    // The build's copy of the built-in resources carries the package key and the built-in file list.
    if (Directory::Exists(QEL_BUILD_CONTENT_DIR "/Resources")) {
        Resources::SetRoot(QEL_BUILD_CONTENT_DIR "/Resources");
        Storage::SetStreamingAssetsPath(QEL_BUILD_CONTENT_DIR "/StreamingAssets");
    }
#endif
    Console::SetWriteToStdio(true);
    Application::Internal::SetOpenURLHandler(&PrintOpenedURL);
    SoundCard soundCard;
    if (audio)
        (void)soundCard.Open(); // without a sound card the run goes on silently
    // A headless frame is as long as asked, even beyond the clock's usual maximum.
    if (headless && fixedDt > Time::GetMaximumDeltaTime())
        Time::SetMaximumDeltaTime(fixedDt);
    GuiWindow guiWindow;
    if (window) {
        if (!guiWindow.Open(Screen::GetWidth(), Screen::GetHeight()))
            return 3;
        if (!screenshot.empty())
            guiWindow.SetScreenshot(screenshot, frames > 0 ? frames : 1);
    }
    Player::HostPlay hostPlay;
    if (!hostUrl.empty()) {
        std::string error;
        scene = hostPlay.Prepare(hostUrl, scene, error);
        if (scene.empty())
            return BadOption(error);
    }
    SceneManager::SetBuildScenes({scene});
    SceneManager::LoadScene(0);

    // The first frame loads the scene; a bad file ends the run.
    Application::RunFrames(1, fixedDt);
    if (!SceneManager::GetLastLoadError().empty()) {
        std::fprintf(stderr, "qel-player: cannot load the start scene: %s\n",
                     SceneManager::GetLastLoadError().c_str());
        return 1;
    }
    int exitCode = 0;
    if (headless) {
        if (frames < 0) {
            while (!Application::HasQuit())
                Application::RunFrames(1, fixedDt);
        } else {
            Application::RunFrames(static_cast<int>(frames - 1), fixedDt);
        }
        exitCode = Application::GetExitCode();
    } else {
        exitCode = Application::Run();
    }
    Application::Internal::Reset(); // tears the scene down: OnDisabled, OnTeardown
    if (!guiWindow.ScreenshotDone())
        exitCode = 3;
    std::fflush(stdout);
    return exitCode;
}
