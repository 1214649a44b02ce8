// Task runtime costs: resuming tasks that wait for the next frame, waits sharing one cancellation
// token, and tasks that finish without suspending.

#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Runtime/Time.h"
#include "Engine/Tasks/Tasks.h"

using namespace Corvel;

namespace {

Task<> WaitEveryFrame(const bool* stop, long* resumes)
{
    while (!*stop) {
        co_await NextFrame();
        ++*resumes;
    }
}

Task<int> Immediate(int value)
{
    co_return value + 1;
}

Task<int> AwaitImmediate(int value)
{
    co_return co_await Immediate(value);
}

// N tasks suspended on the next frame; one iteration is one frame pass that resumes all of them (each
// waits again for the following frame).
void BM_ResumeNextFrame(benchmark::State& state)
{
    internal::Scheduler_Reset();
    Time::Internal::Reset();
    const auto count = static_cast<int>(state.range(0));
    bool stop = false;
    long resumes = 0;
    std::vector<Task<>> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i)
        tasks.push_back(WaitEveryFrame(&stop, &resumes));
    for (auto _ : state) {
        Time::Internal::BeginFrame(1.0f / 60.0f);
        internal::Scheduler_ResumeFrameWaiters();
    }
    state.SetItemsProcessed(resumes);
    stop = true;
    Time::Internal::BeginFrame(1.0f / 60.0f);
    internal::Scheduler_ResumeFrameWaiters();
    tasks.clear();
    internal::Scheduler_Reset();
}
BENCHMARK(BM_ResumeNextFrame)->Arg(100)->Arg(10000);

Task<> WaitOnToken(CancellationToken token)
{
    co_await NextFrame(token);
}

// N tasks wait for the next frame with one shared token (as waits bound to one object's removal do);
// one iteration starts them and runs the frame pass in which they all end. The time per wait stays
// flat as N grows: registering on and leaving the token are O(1).
void BM_WaitsEndingOnOneToken(benchmark::State& state)
{
    internal::Scheduler_Reset();
    Time::Internal::Reset();
    const auto count = static_cast<int>(state.range(0));
    CancellationTokenSource source;
    std::vector<Task<>> tasks;
    tasks.reserve(count);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            tasks.push_back(WaitOnToken(source.Token()));
        Time::Internal::BeginFrame(1.0f / 60.0f);
        internal::Scheduler_ResumeFrameWaiters();
        tasks.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
    internal::Scheduler_Reset();
}
BENCHMARK(BM_WaitsEndingOnOneToken)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity(benchmark::oN);

// A task that completes inside the call, read at once.
void BM_CreateAndComplete(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        Task<int> task = Immediate(value);
        value = task.GetResult();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CreateAndComplete);

// A task awaiting another that completes without suspending (two frames per iteration).
void BM_AwaitCompletedTask(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        Task<int> task = AwaitImmediate(value);
        value = task.GetResult();
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AwaitCompletedTask);

// The frameless completed forms.
void BM_FromResult(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state) {
        Task<int> task = Task<int>::FromResult(value);
        value = task.GetResult() + 1;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FromResult);

} // namespace
