// A headless offline boot of the sample game: the shipped start scene over the build's sample package,
// from the scene load to the game logic's entry (which quits), on the fixed-step driver (1/60 s frames;
// every wait of the launcher passes as frames, nothing sleeps). Counters: frames per boot, and the
// process's peak resident memory. The first boot loads the code modules; later ones find them loaded
// (modules are never unloaded), so "Cold" runs one boot and "Warm" the rest.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Storage/KeyValueStore.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameModule.h"
#include "GameScripts/Main/LoadText.h"
#include "GameSettings/SettingsUtils.h"

namespace {

const std::string kContent = QEL_BUILD_CONTENT_DIR;

double PeakResidentMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// A fresh engine and framework over the build's content, with settings in a scratch folder.
void Fresh(const std::string& dataRoot)
{
    QEL::GameModuleSystem::Shutdown(QEL::ShutdownType::None);
    Corvel::Application::Internal::Reset();
    QEL::GameFrameworkModuleSystem::Shutdown();
    GameModule::Internal::Clear();
    QEL::SettingsUtils::Internal::Reset();
    Corvel::PackageSystem::Destroy();
    GameMain::LoadText::Internal::Reset();
    Corvel::KeyValueStore::Internal::Reset();
    std::filesystem::remove_all(dataRoot);
    std::filesystem::create_directories(dataRoot);
    Corvel::Storage::SetDataRoot(dataRoot);
    Corvel::Storage::SetStreamingAssetsPath(kContent + "/StreamingAssets");
    Corvel::Resources::SetRoot(kContent + "/Resources");
    Corvel::Device::Internal::SetSystemLanguage(Corvel::SystemLanguage::ChineseSimplified);
}

/// Boots until the game logic quits; the frames it took (0 when it never got there).
long Boot()
{
    Corvel::SceneManager::SetBuildScenes({std::string(CORVEL_CONTENT_DIR) + "/Scenes/Launch.scene.json"});
    Corvel::SceneManager::LoadScene(0);
    long frames = 0;
    while (!Corvel::Application::HasQuit() && frames < 10000) {
        Corvel::Application::RunFrames(1, 1.0f / 60.0f);
        ++frames;
    }
    return Corvel::Application::HasQuit() ? frames : 0;
}

void Run(benchmark::State& state)
{
    const std::string dataRoot = (std::filesystem::temp_directory_path() / "corvel-bench-launcher").string();
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(dataRoot);
        state.ResumeTiming();
        frames = Boot();
        if (frames == 0) {
            state.SkipWithError("the boot did not reach the game's entry");
            break;
        }
    }
    Fresh(dataRoot); // after the timed loop
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

void BM_LauncherBootCold(benchmark::State& state)
{
    Run(state);
}

void BM_LauncherBootWarm(benchmark::State& state)
{
    Run(state);
}

} // namespace

// The cold boot must be the process's first: it is registered first and runs once.
BENCHMARK(BM_LauncherBootCold)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherBootWarm)->Unit(benchmark::kMillisecond);
