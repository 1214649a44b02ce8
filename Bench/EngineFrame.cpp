// One empty frame of the headless loop with 100 components that override every hook, and the heap
// allocations per frame (counted by a replaced global operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"

#include "Bench/AllocationCounter.h"

namespace {

class EveryHook final : public Corvel::Component
{
public:
    int calls = 0;

protected:
    void OnCreate() override { ++calls; }
    void OnEnabled() override { ++calls; }
    void OnBegin() override { ++calls; }
    void OnFixedStep() override { ++calls; }
    void OnFrame() override { ++calls; }
    void OnLateFrame() override { ++calls; }
    void OnDrawOverlay() override { ++calls; }
    void OnDisabled() override { ++calls; }
    void OnTeardown() override { ++calls; }
    void OnQuit() override { ++calls; }
    void OnPause(bool) override { ++calls; }
    void OnFocus(bool) override { ++calls; }
};

void BM_EmptyFrame100Components(benchmark::State& state)
{
    using namespace Corvel;
    Application::Internal::Reset();
    Time::SetFixedDeltaTime(1.0f / 60.0f); // one fixed step per frame
    for (int i = 0; i < 10; ++i) {
        GameObject* parent = GameObject::Create("Group");
        for (int j = 0; j < 10; ++j)
            GameObject::Create("Item", parent->transform())->AddComponent<EveryHook>();
    }
    Application::RunFrames(10, 1.0f / 60.0f); // warm up: every component begun
    const long long before = AllocationCount();
    for (auto _ : state)
        Application::Internal::RunFrame(1.0f / 60.0f);
    const long long allocations = AllocationCount() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    Application::Internal::Reset();
}
BENCHMARK(BM_EmptyFrame100Components);

} // namespace
