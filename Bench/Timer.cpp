// One timer pass over 1,000 looping timers against a plain loop calling the same 1,000 callbacks.
// "due" timers fire every frame (the pass's whole bookkeeping per call); "idle" timers seldom fire
// (the cost of counting down). "allocs" counts heap allocations per frame (goal: 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "Bench/AllocationCounter.h"
#include "GameFramework/Timer/TimerManager.h"

namespace {

constexpr float kFrame = 1.0f / 64.0f; // exact in binary, so a period of one frame is due every frame
constexpr int kTimers = 1000;

struct Sink
{
    long Calls = 0;
    void OnTimer() { ++Calls; }
};

class BenchTimers : public QEL::TimerManager
{
public:
    using TimerManager::Update;
};

void Report(benchmark::State& state, long long allocationsBefore, long calls)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}

void BM_TimerPassDue(benchmark::State& state)
{
    Sink sink;
    BenchTimers timers;
    for (int i = 0; i < kTimers; ++i)
        timers.AddTimer(QEL::TimerManager::Action(&sink, &Sink::OnTimer), kFrame, true);
    timers.Update(kFrame, kFrame); // the first pass sizes the work lists
    sink.Calls = 0;
    const long long before = AllocationCount();
    for (auto _ : state)
        timers.Update(kFrame, kFrame);
    Report(state, before, sink.Calls);
}
BENCHMARK(BM_TimerPassDue);

void BM_PlainLoopDue(benchmark::State& state)
{
    Sink sink;
    std::vector<QEL::TimerManager::Action> callbacks(kTimers, QEL::TimerManager::Action(&sink, &Sink::OnTimer));
    const long long before = AllocationCount();
    for (auto _ : state) {
        for (const auto& callback : callbacks)
            callback();
        benchmark::ClobberMemory();
    }
    Report(state, before, sink.Calls);
}
BENCHMARK(BM_PlainLoopDue);

void BM_TimerPassIdle(benchmark::State& state)
{
    Sink sink;
    BenchTimers timers;
    for (int i = 0; i < kTimers; ++i) // periods of 1 to 16 s: a few fire in any frame
        timers.AddTimer(QEL::TimerManager::Action(&sink, &Sink::OnTimer), 1.0f + static_cast<float>(i % 16), true);
    timers.Update(kFrame, kFrame);
    sink.Calls = 0;
    const long long before = AllocationCount();
    for (auto _ : state)
        timers.Update(kFrame, kFrame);
    Report(state, before, sink.Calls);
}
BENCHMARK(BM_TimerPassIdle);

} // namespace
