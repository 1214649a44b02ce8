// The LRU and ARC cache tables against a textbook LRU (std::list + std::unordered_map), all with
// asset-address keys and pointer values, at capacity 1024:
//   Get:     a hit on a full cache (ARC: GetCache, a read); the PutHit forms put a present key, which
//            for ARC is the counted use;
//   PutMiss: a new key at a full cache, which evicts;
//   Mixed:   a skewed trace over 4x the capacity, Get then Put on a miss (ARC: GetCache then PutCache).
// "allocs" counts heap allocations per operation (goal: 0 on a hit).
// HitRatio/<trace> replays a trace at capacity 100 through ARC and LRU and reports both hit ratios (%):
//   looping: a loop over 150 keys, 40% of the references going to a hot set of 50 keys;
//   scan:    a hot set of 60 keys, every 400 references followed by a scan of 200 keys never seen again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Bench/AllocationCounter.h"
#include "GameFramework/Resource/ArcCache/ArcCacheTable.h"
#include "GameFramework/Resource/LruCache/LruCacheTable.h"

namespace {

using Value = const int*;
constexpr int kCapacity = 1024;
const int kPayload = 1;

class TextbookLru
{
public:
    explicit TextbookLru(int capacity) : m_Capacity(static_cast<std::size_t>(capacity)) { m_Map.reserve(m_Capacity); }

    Value Get(const std::string& key)
    {
        const auto it = m_Map.find(key);
        if (it == m_Map.end())
            return nullptr;
        m_List.splice(m_List.begin(), m_List, it->second);
        return it->second->second;
    }

    void Put(const std::string& key, Value value)
    {
        const auto it = m_Map.find(key);
        if (it != m_Map.end()) {
            it->second->second = value;
            m_List.splice(m_List.begin(), m_List, it->second);
            return;
        }
        if (m_Map.size() == m_Capacity) {
            m_Map.erase(m_List.back().first);
            m_List.pop_back();
        }
        m_List.emplace_front(key, value);
        m_Map.emplace(key, m_List.begin());
    }

private:
    std::size_t m_Capacity;
    std::list<std::pair<std::string, Value>> m_List;
    std::unordered_map<std::string, std::list<std::pair<std::string, Value>>::iterator> m_Map;
};

using Lru = QEL::LruCacheTable<std::string, Value>;

/// ARC with a residency test: an entry of T1 or T2, not a ghost.
template <class TKey, class TValue>
class Arc : public QEL::ArcCacheTable<TKey, TValue>
{
public:
    explicit Arc(int capacity) : QEL::ArcCacheTable<TKey, TValue>(capacity, nullptr, nullptr) {}
    [[nodiscard]] bool Resident(const TKey& key) const
    {
        const auto* found = this->CacheStorageMap.Find(key);
        return found && ((*found)->QueueType == QEL::QueueType::T1 || (*found)->QueueType == QEL::QueueType::T2);
    }
};

struct TextbookOps
{
    TextbookLru Table{kCapacity};
    Value Get(const std::string& k) { return Table.Get(k); }
    void Put(const std::string& k, Value v) { Table.Put(k, v); }
};
struct LruOps
{
    Lru Table{kCapacity, nullptr, nullptr};
    Value Get(const std::string& k) { return Table.Get(k); }
    void Put(const std::string& k, Value v) { Table.Put(k, v); }
};
struct ArcOps
{
    Arc<std::string, Value> Table{kCapacity};
    Value Get(const std::string& k) { return Table.GetCache(k); }
    void Put(const std::string& k, Value v) { Table.PutCache(k, v); }
};
/// Puts of a present key, the textbook counterpart of ARC's counted use.
struct TextbookPutHitOps : TextbookOps
{
    Value Get(const std::string& k)
    {
        Table.Put(k, &kPayload);
        return &kPayload;
    }
};
/// ARC whose hit is the counted use.
struct ArcPutHitOps : ArcOps
{
    Value Get(const std::string& k)
    {
        Table.PutCache(k, &kPayload);
        return &kPayload;
    }
};

std::vector<std::string> Addresses(int count)
{
    std::vector<std::string> keys;
    char buffer[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "Assets/GameRes/Prefabs/UI/Window_%05d.prefab", i);
        keys.emplace_back(buffer);
    }
    return keys;
}

void Report(benchmark::State& state, long long allocationsBefore)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - allocationsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

template <class Ops>
void BM_Get(benchmark::State& state)
{
    const std::vector<std::string> keys = Addresses(kCapacity);
    Ops ops;
    for (const auto& k : keys)
        ops.Put(k, &kPayload);
    std::mt19937 random(1);
    std::vector<int> order(4096);
    for (int& i : order)
        i = static_cast<int>(random() % kCapacity);
    std::size_t next = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ops.Get(keys[static_cast<std::size_t>(order[next])]));
        next = (next + 1) % order.size();
    }
    Report(state, before);
}
BENCHMARK_TEMPLATE(BM_Get, TextbookOps);
BENCHMARK_TEMPLATE(BM_Get, LruOps);
BENCHMARK_TEMPLATE(BM_Get, ArcOps);
BENCHMARK_TEMPLATE(BM_Get, TextbookPutHitOps);
BENCHMARK_TEMPLATE(BM_Get, ArcPutHitOps);

template <class Ops>
void BM_PutMiss(benchmark::State& state)
{
    const std::vector<std::string> keys = Addresses(2 * kCapacity);
    Ops ops;
    std::size_t next = 0;
    for (; next < static_cast<std::size_t>(kCapacity); ++next)
        ops.Put(keys[next], &kPayload);
    const long long before = AllocationCount();
    for (auto _ : state) {
        ops.Put(keys[next], &kPayload);
        next = (next + 1) % keys.size();
    }
    Report(state, before);
}
BENCHMARK_TEMPLATE(BM_PutMiss, TextbookOps);
BENCHMARK_TEMPLATE(BM_PutMiss, LruOps);
BENCHMARK_TEMPLATE(BM_PutMiss, ArcOps);

/// Key indices in [0, count) with a skew towards small ones (about 80% of references on 20% of keys).
std::vector<int> SkewedTrace(int count, int length, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<int> trace(static_cast<std::size_t>(length));
    const int hot = count / 5;
    for (int& k : trace)
        k = random() % 5 != 0 ? static_cast<int>(random() % static_cast<unsigned>(hot))
                              : hot + static_cast<int>(random() % static_cast<unsigned>(count - hot));
    return trace;
}

template <class Ops>
void BM_Mixed(benchmark::State& state)
{
    const std::vector<std::string> keys = Addresses(4 * kCapacity);
    const std::vector<int> trace = SkewedTrace(4 * kCapacity, 1 << 16, 2);
    Ops ops;
    std::size_t next = 0;
    const long long before = AllocationCount();
    for (auto _ : state) {
        const std::string& key = keys[static_cast<std::size_t>(trace[next])];
        Value v = ops.Get(key);
        if (!v || std::is_same_v<Ops, ArcOps>)
            ops.Put(key, &kPayload);
        benchmark::DoNotOptimize(v);
        next = (next + 1) % trace.size();
    }
    Report(state, before);
}
BENCHMARK_TEMPLATE(BM_Mixed, TextbookOps);
BENCHMARK_TEMPLATE(BM_Mixed, LruOps);
BENCHMARK_TEMPLATE(BM_Mixed, ArcOps);

std::vector<int> LoopingTrace()
{
    std::mt19937 random(3);
    std::vector<int> trace;
    int loop = 0;
    for (int i = 0; i < 30000; ++i) {
        if (random() % 10 < 4)
            trace.push_back(1000 + static_cast<int>(random() % 50));
        else
            trace.push_back(loop++ % 150);
    }
    return trace;
}

std::vector<int> ScanTrace()
{
    std::mt19937 random(4);
    std::vector<int> trace;
    int fresh = 1000;
    while (trace.size() < 30000) {
        for (int i = 0; i < 400; ++i)
            trace.push_back(static_cast<int>(random() % 60));
        for (int i = 0; i < 200; ++i)
            trace.push_back(fresh++);
    }
    return trace;
}

void BM_HitRatio(benchmark::State& state, std::vector<int> (*makeTrace)())
{
    constexpr int kRatioCapacity = 100;
    const std::vector<int> trace = makeTrace();
    double arcHits = 0, lruHits = 0;
    for (auto _ : state) {
        Arc<int, int> arc(kRatioCapacity);
        QEL::LruCacheTable<int, int> lru(kRatioCapacity, nullptr, nullptr);
        arcHits = lruHits = 0;
        for (int key : trace) {
            arcHits += arc.Resident(key) ? 1 : 0;
            arc.PutCache(key, key + 1);
            if (lru.Get(key) != 0)
                ++lruHits;
            else
                lru.Put(key, key + 1);
        }
    }
    state.counters["ARC_hit%"] = 100.0 * arcHits / static_cast<double>(trace.size());
    state.counters["LRU_hit%"] = 100.0 * lruHits / static_cast<double>(trace.size());
}
BENCHMARK_CAPTURE(BM_HitRatio, looping, &LoopingTrace)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HitRatio, scan, &ScanTrace)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
