// GameFrameworkModuleSystem::Update over eight managers with empty ticks, and the heap allocations per
// pass (counted by a replaced global operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "GameFramework/GameFrameworkModuleSystem.h"

#include "Bench/AllocationCounter.h"

namespace QEL {

// Each N makes a separate type, so all eight managers can be requested through an interface of
// their own.
template <int N>
struct IBenchMgr
{
    virtual ~IBenchMgr() = default;
};

template <int N, int P>
class BenchMgr : public GameFrameworkModule, public IBenchMgr<N>
{
public:
    [[nodiscard]] int Priority() const override { return P; }

protected:
    // ClobberMemory is a compiler barrier, so the otherwise empty tick is not treated as free of
    // memory effects.
    void Update(float, float) override { benchmark::ClobberMemory(); }
    void Shutdown() override {}
};

} // namespace QEL

// #N turns the number into text: BENCH_MGR(3, 1) registers QEL.IBenchMgr3 and QEL.BenchMgr3.
#define BENCH_MGR(N, P)                                                                                   \
    CORVEL_INTERFACE(QEL::IBenchMgr<N>, "QEL.IBenchMgr" #N)                                               \
    CORVEL_TYPE(QEL::BenchMgr<N COMMA P>, "QEL.BenchMgr" #N, QEL::GameFrameworkModule, QEL::IBenchMgr<N>)
// A plain comma in BenchMgr<N, P> would split the type into two macro arguments. COMMA becomes a
// comma only after the arguments of CORVEL_TYPE have been separated.
#define COMMA ,
// The system's eight managers: object pools 6, resources 4, state machines 1, three at 0, debugger -1,
// procedures -2.
BENCH_MGR(1, 6)
BENCH_MGR(2, 4)
BENCH_MGR(3, 1)
BENCH_MGR(4, 0)
BENCH_MGR(5, 0)
BENCH_MGR(6, 0)
BENCH_MGR(7, -1)
BENCH_MGR(8, -2)

static void BM_ModuleSystemUpdate(benchmark::State& state)
{
    using namespace QEL;
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<1>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<2>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<3>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<4>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<5>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<6>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<7>>();
    (void)GameFrameworkModuleSystem::GetModule<IBenchMgr<8>>();
    // One pass runs before the count is taken, so allocations made only on a first pass stay out
    // of the result.
    GameFrameworkModuleSystem::Update(0.016f, 0.016f);
    const long long before = AllocationCount();
    for (auto _ : state)
        GameFrameworkModuleSystem::Update(0.016f, 0.016f);
    // The right side is evaluated before the counter entry is created, so that entry's own
    // allocation is not counted. With 2,000 allocations over 1,000 passes the value is 2.
    state.counters["allocs/pass"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations()));
    GameFrameworkModuleSystem::Shutdown();
}
BENCHMARK(BM_ModuleSystemUpdate);
