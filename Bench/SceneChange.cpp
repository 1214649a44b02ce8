// A scene change: a scene file of N root objects (each with one component) is loaded, then replaced by
// an empty scene, which tears every root down. The time per object should not grow with N.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Scene/World.h"

namespace {

class Probe final : public Corvel::Component
{
public:
    int m_Value = 0;

protected:
    void OnFrame() override { ++m_Value; }
};

} // namespace

// The registered name and the field key must match the strings WriteScene puts in the file, which
// refers to the component by text alone.
CORVEL_TYPE_FIELDS(Probe, "Bench.Probe", Corvel::Component)
{
    fields.Add("m_Value", &Probe::m_Value);
}

namespace {

std::string WriteScene(const std::string& name, int roots)
{
    // An explicit array keeps zero roots as an empty list; a default json value would be written
    // as null.
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < roots; ++i)
        objects.push_back({{"name", "Item" + std::to_string(i)},
                           {"components", {{{"class", "Bench.Probe"}, {"fields", {{"m_Value", i}}}}}}});
    const auto dir = std::filesystem::temp_directory_path() / "corvel-bench-scene";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".scene.json")).string();
    // The temporary stream is flushed and closed at the end of this statement, before the path is
    // handed out.
    std::ofstream(path) << nlohmann::json{{"objects", objects}}.dump();
    return path;
}

void BM_LoadAndUnloadScene(benchmark::State& state)
{
    using namespace Corvel;
    const int roots = static_cast<int>(state.range(0));
    Application::Internal::Reset();
    // The position in this list is the index LoadScene takes: 0 is the scene with N roots, 1 the
    // empty one. Both files are written before timing starts.
    SceneManager::SetBuildScenes({WriteScene("Big" + std::to_string(roots), roots), WriteScene("Empty", 0)});
    for (auto _ : state) {
        SceneManager::LoadScene(0);
        Application::Internal::RunFrame(1.0f / 60.0f);
        // Comparing the exact count also catches roots left over from an earlier round.
        if (internal::World::Roots().size() != static_cast<std::size_t>(roots))
            state.SkipWithError("the scene did not load");
        SceneManager::LoadScene(1);
        Application::Internal::RunFrame(1.0f / 60.0f);
        if (!internal::World::Roots().empty())
            state.SkipWithError("the scene did not unload");
    }
    // One item is the load and teardown of one root, so 10 iterations at 5,000 roots count as
    // 50,000 items.
    state.SetItemsProcessed(state.iterations() * roots);
    Application::Internal::Reset();
}
BENCHMARK(BM_LoadAndUnloadScene)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
