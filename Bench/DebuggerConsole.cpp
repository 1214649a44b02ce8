// A frame with the debugger open on the console page (ImGui core, no backend) holding 100 or 10,000
// lines, and the cost of one log call with the console capturing and without it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Gui/ImGuiGui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Debugger/DebuggerModule.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameModule.h"

namespace {

// Builds a small scene with a settings module and, on request, a debugger, then times whole frames
// or single log calls in it. The frame benchmark installs its GUI first and keeps the scene in an
// inner block, so the scene is torn down while the GUI is still installed, and the GUI is
// uninstalled before it is destroyed. Modules, application, memory pools and storage paths are
// global state, which the destructor resets so that one run does not leak into the next.
struct DebuggerScene
{
    explicit DebuggerScene(bool withDebugger, int maxLine = 100)
    {
        char pattern[] = "/tmp/bench_debugger_XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        Root = mkdtemp(pattern);
        Corvel::Storage::SetPersistentDataPath(Root);
        Corvel::GameObject::Create("Setting")->AddComponent<QEL::SettingModule>();
        if (withDebugger) {
            Module = Corvel::GameObject::Create("Debugger")->AddComponent<QEL::DebuggerModule>();
            Module->SetShowFullWindow(true);
            Module->GetConsoleWindow().SetMaxLine(maxLine);
        }
        Corvel::Application::RunFrames(1);
    }
    ~DebuggerScene()
    {
        // An exception leaving a destructor ends the program; swallowing it here lets the
        // remaining cleanup run.
        try {
            QEL::GameFrameworkModuleSystem::Shutdown();
        } catch (...) {
        }
        Corvel::Application::Internal::Reset();
        ::GameModule::Internal::Clear();
        QEL::MemoryPool::ClearAll();
        Corvel::Storage::ResetPaths();
        // The folder goes last, after the storage paths have stopped pointing to it.
        std::filesystem::remove_all(Root);
    }

    std::string Root;
    QEL::DebuggerModule* Module = nullptr;
};

Corvel::ImGuiGui::Options HeadlessOptions()
{
    Corvel::ImGuiGui::Options options;
    options.LoadFonts = false;
    return options;
}

void BM_DebuggerConsoleFrame(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const bool locked = state.range(1) != 0;
    Corvel::ImGuiGui gui(HeadlessOptions());
    Corvel::Gui::Internal::Install(&gui);
    {
        DebuggerScene scene(true, lines);
        scene.Module->GetConsoleWindow().SetLockScroll(locked);
        // Logs as many messages as the line limit given to the scene, for example 10000 messages
        // against a limit of 10000.
        for (int i = 0; i < lines; i++)
            Corvel::Console::Log("line " + std::to_string(i) + " of the benchmark's console, with some text");
        Corvel::Application::RunFrames(2);
        for (auto _ : state)
            Corvel::Application::RunFrames(1);
    }
    Corvel::Gui::Internal::Install(nullptr);
}
BENCHMARK(BM_DebuggerConsoleFrame)
    ->ArgsProduct({{100, 10000}, {1, 0}})
    ->ArgNames({"lines", "locked"})
    ->Unit(benchmark::kMicrosecond);

void BM_LogCall(benchmark::State& state)
{
    // Argument 0 leaves the debugger out, and 1 adds it with the default limit of 100 lines. No
    // frame runs inside the loop, so the log call is timed alone.
    DebuggerScene scene(state.range(0) != 0);
    const std::string message = "a message of ordinary length from the game code";
    for (auto _ : state)
        Corvel::Console::Log(message);
}
BENCHMARK(BM_LogCall)->Arg(0)->Arg(1)->ArgName("capturing");

} // namespace
