// MemoryPool.Acquire/Release against new/delete of the same class.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GameFramework/MemoryPool/MemoryPool.h"

namespace {

// A small record with a few plain fields, the common kind of pooled object.
class PlainRecord : public Corvel::Object, public QEL::IMemory
{
public:
    void Clear() override
    {
        Id = 0;
        Weight = 0.0f;
        Flags = 0;
    }
    int Id = 0;
    float Weight = 0.0f;
    unsigned Flags = 0;
};

// A record owning a name and a list, like the loaded-asset records.
class RichRecord : public Corvel::Object, public QEL::IMemory
{
public:
    RichRecord() { Items.reserve(8); }
    void Clear() override
    {
        Name.clear();
        Items.clear();
    }
    std::string Name;
    std::vector<int> Items;
};

template <class T>
void BM_NewDelete(benchmark::State& state)
{
    for (auto _ : state) {
        T* r = new T();
        benchmark::DoNotOptimize(r);
        r->Clear();
        delete r;
    }
}

template <class T>
void BM_AcquireRelease(benchmark::State& state)
{
    QEL::MemoryPool::ClearAll();
    QEL::MemoryPool::Release(QEL::MemoryPool::Acquire<T>());
    for (auto _ : state) {
        T* r = QEL::MemoryPool::Acquire<T>();
        benchmark::DoNotOptimize(r);
        QEL::MemoryPool::Release(r);
    }
    QEL::MemoryPool::ClearAll();
}

template <class T>
void BM_AcquireReleaseStrict(benchmark::State& state)
{
    QEL::MemoryPool::SetEnableStrictCheck(true);
    BM_AcquireRelease<T>(state);
    QEL::MemoryPool::SetEnableStrictCheck(false);
}

} // namespace

BENCHMARK(BM_NewDelete<PlainRecord>);
BENCHMARK(BM_AcquireRelease<PlainRecord>);
BENCHMARK(BM_AcquireReleaseStrict<PlainRecord>);
BENCHMARK(BM_NewDelete<RichRecord>);
BENCHMARK(BM_AcquireRelease<RichRecord>);
BENCHMARK(BM_AcquireRelease<PlainRecord>)->Threads(4);
BENCHMARK(BM_NewDelete<PlainRecord>)->Threads(4);
