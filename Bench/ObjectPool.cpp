// Object-pool Spawn + Unspawn of an idle object against new + delete of the same target object.
// "Plain" targets are a few fields; "rich" ones own a name and a buffer, like a typical pooled object.
// "allocs" counts heap allocations per iteration (goal: 0 for the pool).
#include <benchmark/benchmark.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Bench/AllocationCounter.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/ObjectPool/IObjectPoolManager.h"

namespace {

struct PlainTarget : Corvel::Object
{
    float Position[3] = {};
    float Velocity[3] = {};
    int Owner = 0;
};

struct RichTarget : Corvel::Object
{
    RichTarget() : Name("projectile-with-a-long-name"), Samples(32) {}
    std::string Name;
    std::vector<float> Samples;
};

template <class T>
class TargetObject : public QEL::ObjectBase
{
public:
    static TargetObject* Create(T* target)
    {
        auto* obj = QEL::MemoryPool::Acquire<TargetObject>();
        obj->Initialize(target);
        return obj;
    }

protected:
    void Release(bool) override { delete static_cast<T*>(Target()); }
};

void Report(benchmark::State& state, long long allocationsBefore)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

template <class Target>
void BM_NewDelete(benchmark::State& state)
{
    const long long before = AllocationCount();
    for (auto _ : state) {
        auto* target = new Target();
        benchmark::DoNotOptimize(target);
        delete target;
    }
    Report(state, before);
}
BENCHMARK_TEMPLATE(BM_NewDelete, PlainTarget);
BENCHMARK_TEMPLATE(BM_NewDelete, RichTarget);

// `state.range(0)` objects of the name are spawned and held, so a spawn walks past them first.
template <class Target>
void BM_SpawnUnspawn(benchmark::State& state)
{
    using Wrapper = TargetObject<Target>;
    auto manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IObjectPoolManager>();
    QEL::IObjectPool<Wrapper>* pool = manager->CreateSingleSpawnObjectPool<Wrapper>("bench");
    for (long i = 0; i < state.range(0); ++i)
        pool->Register(Wrapper::Create(new Target()), true);
    pool->Register(Wrapper::Create(new Target()), false);
    const long long before = AllocationCount();
    for (auto _ : state) {
        Wrapper* obj = pool->Spawn();
        benchmark::DoNotOptimize(obj);
        pool->Unspawn(obj);
    }
    Report(state, before);
    QEL::GameFrameworkModuleSystem::Shutdown();
}
BENCHMARK_TEMPLATE(BM_SpawnUnspawn, PlainTarget)->Arg(0)->Arg(64);
BENCHMARK_TEMPLATE(BM_SpawnUnspawn, RichTarget)->Arg(0);

} // namespace
