// GameEvent.Send with 0, 1 and 3 arguments to 1 and 10 matching listeners, against calling the same
// number of std::function objects directly. "allocs" counts heap allocations per send (goal: 0).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "GameFramework/GameEvent/GameEvent.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // the replacements below pair malloc and free
#endif

namespace {
// Compares event dispatch with direct calls, in time and in heap allocations. The replaced
// operator new below counts allocations in one global counter. A benchmark sets up its sinks and
// listeners, saves the counter, runs the timed loop and passes the saved value to Report, which
// derives the per-send figures. That order matters: saving the counter after setup leaves
// registration out of the result, and Report must run while the sinks are still alive, because it
// resets the dispatcher that refers to them.
long g_Allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    // The counter is constant-initialised, so it is already valid for allocations made during
    // static initialisation, such as those for the thread started below.
    ++g_Allocations;
    // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
    // requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using QEL::Action;
using QEL::GameEvent;

// The game process runs other threads (console, downloads), which makes shared-pointer counts atomic;
// one started thread gives this process the same costs.
const bool g_Threaded = [] {
    std::thread([] {}).join();
    return true;
}();

struct Sink
{
    long total = 0;
    void On0() { ++total; }
    void On1(int a) { total += a; }
    // With the arguments used below (3, 0.5f and 64 characters) this adds 3 + 0 + 64 = 67, so each
    // parameter is really read.
    void On3(int a, float b, const std::string& c) { total += a + static_cast<long>(b) + static_cast<long>(c.size()); }
};

// Listeners on one id: `count` of the measured signature plus one of another signature, which every
// send must skip.
template <class... T>
void Register(int id, std::vector<Sink>& sinks, void (Sink::*method)(T...))
{
    // T... is deduced from the member function, so On3 registers as Action<int, float, const
    // std::string&>. The delegate is given the sink's address, so the vector must not grow or be
    // destroyed while it is registered.
    for (Sink& sink : sinks)
        GameEvent::AddEventListener(id, Action<T...>(&sink, method));
    GameEvent::AddEventListener(id, Action<double>([](double) {}));
}

void Report(benchmark::State& state, long allocationsBefore, int listeners)
{
    QEL::EventDispatcher::Internal::Reset(); // the sinks of this run go away
    // The division by the iteration count is left to kAvgIterations, so a single allocation during
    // the whole run shows as a tiny fraction, not as 1.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_Allocations - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
    // A rate that is then inverted gives seconds per listener call: 1,000,000 sends to 10
    // listeners in 0.5 s are 20,000,000 calls per second, reported as 50 ns.
    state.counters["per_listener"] = benchmark::Counter(static_cast<double>(state.iterations()) * listeners,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Send0(benchmark::State& state)
{
    // Each send benchmark has its own base, and the listener count is added to it, so this one
    // uses ids 1001 and 1010.
    const int id = 1000 + static_cast<int>(state.range(0));
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    Register(id, sinks, &Sink::On0);
    const long before = g_Allocations;
    for (auto _ : state)
        GameEvent::Send(id);
    Report(state, before, static_cast<int>(state.range(0)));
    // Reading a total after the loop keeps the listeners' work observable. front() needs at least
    // one sink, which the registered arguments 1 and 10 provide.
    benchmark::DoNotOptimize(sinks.front().total);
}

void BM_Send1(benchmark::State& state)
{
    const int id = 2000 + static_cast<int>(state.range(0));
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    Register(id, sinks, &Sink::On1);
    int value = 3;
    const long before = g_Allocations;
    for (auto _ : state) {
        // Hides the value from the compiler, so the argument cannot be folded into the call as a
        // constant.
        benchmark::DoNotOptimize(value);
        GameEvent::Send(id, value);
    }
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

void BM_Send3(benchmark::State& state)
{
    const int id = 3000 + static_cast<int>(state.range(0));
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    Register(id, sinks, &Sink::On3);
    // 64 characters exceed the inline buffer of the common standard libraries, so a copy of the
    // string during a send would show up in "allocs".
    const std::string text(64, 't');
    int value = 3;
    const long before = g_Allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        GameEvent::Send(id, value, 0.5f, text);
    }
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

void BM_Direct0(benchmark::State& state)
{
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void()>> calls;
    // Each closure holds just a reference to its sink, so the sinks must outlive the calls; any
    // allocation by std::function falls before the counter is saved.
    for (Sink& sink : sinks)
        calls.emplace_back([&sink] { sink.On0(); });
    const long before = g_Allocations;
    for (auto _ : state)
        for (const auto& call : calls)
            call();
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

void BM_Direct1(benchmark::State& state)
{
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(int)>> calls;
    for (Sink& sink : sinks)
        calls.emplace_back([&sink](int a) { sink.On1(a); });
    int value = 3;
    const long before = g_Allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        for (const auto& call : calls)
            call(value);
    }
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

void BM_Direct3(benchmark::State& state)
{
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(int, float, const std::string&)>> calls;
    for (Sink& sink : sinks)
        calls.emplace_back([&sink](int a, float b, const std::string& c) { sink.On3(a, b, c); });
    const std::string text(64, 't');
    int value = 3;
    const long before = g_Allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        // The string goes through by const reference, as in the registered On3 signature, so the
        // direct calls make no copy either.
        for (const auto& call : calls)
            call(value, 0.5f, text);
    }
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

// The listeners' own cost: the same member delegates the bus stores, called directly.
void BM_Delegates1(benchmark::State& state)
{
    std::vector<Sink> sinks(static_cast<std::size_t>(state.range(0)));
    std::vector<Action<int>> calls;
    // Built from an object and a member function, just as Register builds them, so the difference
    // from BM_Send1 is the cost of the dispatch around the delegates.
    for (Sink& sink : sinks)
        calls.emplace_back(&sink, &Sink::On1);
    int value = 3;
    const long before = g_Allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        for (const auto& call : calls)
            call(value);
    }
    Report(state, before, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(sinks.front().total);
}

} // namespace

// The argument is the number of matching listeners, read through state.range(0); comparing 1 with
// 10 separates the fixed cost of a send from the cost per listener.
BENCHMARK(BM_Send0)->Arg(1)->Arg(10);
BENCHMARK(BM_Direct0)->Arg(1)->Arg(10);
BENCHMARK(BM_Send1)->Arg(1)->Arg(10);
BENCHMARK(BM_Direct1)->Arg(1)->Arg(10);
BENCHMARK(BM_Delegates1)->Arg(1)->Arg(10);
BENCHMARK(BM_Send3)->Arg(1)->Arg(10);
BENCHMARK(BM_Direct3)->Arg(1)->Arg(10);
