#include "GameFramework/MemoryPool/MemoryPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#include "Engine/Core/Exception.h"

CORVEL_INTERFACE(QEL::IMemory, "QEL.IMemory")

namespace QEL {

class MemoryPool::MemoryCollection
{
public:
    explicit MemoryCollection(const Corvel::Type* memoryType) : m_MemoryType(memoryType) {}

    std::mutex m_Lock;
    std::deque<std::unique_ptr<IMemory>> m_Memories;
    const Corvel::Type* const m_MemoryType;
    // Counters wrap like 32-bit integers; they are unsigned here so that wrapping is defined.
    std::uint32_t m_UsingMemoryCount = 0;
    std::uint32_t m_AcquireMemoryCount = 0;
    std::uint32_t m_ReleaseMemoryCount = 0;
    std::uint32_t m_AddMemoryCount = 0;
    std::uint32_t m_RemoveMemoryCount = 0;
    // The pool generation in which this collection was last made current.
    std::atomic<std::uint64_t> m_Generation{0};

    // Caller holds m_Lock.
    void ResetCounters() noexcept
    {
        m_UsingMemoryCount = m_AcquireMemoryCount = m_ReleaseMemoryCount = m_AddMemoryCount = m_RemoveMemoryCount = 0;
    }
};

namespace {

std::atomic<bool> s_EnableStrictCheck{false};

// The current generation; `ClearAll` starts a new one, which hides every collection until its class is
// used again.
std::atomic<std::uint64_t> s_Generation{1};

std::int32_t AsInt32(std::uint32_t value) noexcept
{
    return static_cast<std::int32_t>(value);
}

std::int32_t AsInt32(std::size_t value) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Checks the class of the class-keyed forms while strict checking is on.
void StrictCheckMemoryType(const Corvel::Type* memoryType)
{
    if (!s_EnableStrictCheck.load(std::memory_order_relaxed))
        return;
    if (memoryType == nullptr)
        throw Corvel::Exception("Memory type is invalid.");
    if (!memoryType->IsClass() || memoryType->IsAbstract())
        throw Corvel::Exception("Memory type is not a non-abstract class type.");
    if (!Corvel::TypeOf<IMemory>()->IsAssignableFrom(memoryType))
        throw Corvel::Exception("Memory type '" + memoryType->FullName() + "' is invalid.");
}

std::unique_ptr<IMemory> CreateByFactory(const Corvel::Type* memoryType)
{
    std::unique_ptr<Corvel::Object> object = memoryType->CreateInstance();
    auto* memory = dynamic_cast<IMemory*>(object.get());
    if (memory == nullptr)
        throw Corvel::InvalidCastException("Unable to cast object of type '" + memoryType->FullName() +
                                           "' to type 'QEL.IMemory'.");
    object.release();
    return std::unique_ptr<IMemory>(memory);
}

} // namespace

bool MemoryPool::GetEnableStrictCheck() noexcept
{
    return s_EnableStrictCheck.load(std::memory_order_relaxed);
}

void MemoryPool::SetEnableStrictCheck(bool value) noexcept
{
    s_EnableStrictCheck.store(value, std::memory_order_relaxed);
}

struct MemoryPool::CollectionMap
{
    std::mutex Lock;
    // Every collection ever made, never deleted.
    std::unordered_map<const Corvel::Type*, std::unique_ptr<MemoryCollection>> ByType;
    // The current collections, in the order their classes were first seen.
    std::vector<MemoryCollection*> Order;
};

MemoryPool::CollectionMap& MemoryPool::Collections()
{
    // Never destroyed: objects may still be released while static destructors run at exit.
    static CollectionMap* map = new CollectionMap();
    return *map;
}

bool MemoryPool::IsCurrent(const MemoryCollection& collection) noexcept
{
    return collection.m_Generation.load(std::memory_order_acquire) == s_Generation.load(std::memory_order_acquire);
}

int MemoryPool::Count()
{
    CollectionMap& map = Collections();
    std::lock_guard lock(map.Lock);
    return static_cast<int>(map.Order.size());
}

std::vector<MemoryPoolInfo> MemoryPool::GetAllMemoryPoolInfos()
{
    CollectionMap& map = Collections();
    std::lock_guard lock(map.Lock);
    std::vector<MemoryPoolInfo> infos;
    infos.reserve(map.Order.size());
    for (MemoryCollection* collection : map.Order) {
        std::lock_guard collectionLock(collection->m_Lock);
        infos.emplace_back(collection->m_MemoryType, AsInt32(collection->m_Memories.size()),
                           AsInt32(collection->m_UsingMemoryCount), AsInt32(collection->m_AcquireMemoryCount),
                           AsInt32(collection->m_ReleaseMemoryCount), AsInt32(collection->m_AddMemoryCount),
                           AsInt32(collection->m_RemoveMemoryCount));
    }
    return infos;
}

void MemoryPool::ClearAll()
{
    CollectionMap& map = Collections();
    // Idle objects are deleted after the locks are left, so that their destructors may use the pool.
    std::vector<std::unique_ptr<IMemory>> dropped;
    {
        std::lock_guard lock(map.Lock);
        for (MemoryCollection* collection : map.Order) {
            std::lock_guard collectionLock(collection->m_Lock);
            for (auto& memory : collection->m_Memories) {
                memory->m_InMemoryPool = false;
                dropped.push_back(std::move(memory));
            }
            collection->m_Memories.clear();
            collection->ResetCounters();
        }
        map.Order.clear();
        s_Generation.fetch_add(1, std::memory_order_acq_rel);
    }
}

MemoryPool::MemoryCollection* MemoryPool::GetMemoryCollection(const Corvel::Type* memoryType)
{
    if (memoryType == nullptr)
        throw Corvel::Exception("MemoryType is invalid.");
    CollectionMap& map = Collections();
    std::lock_guard lock(map.Lock);
    std::unique_ptr<MemoryCollection>& slot = map.ByType[memoryType];
    if (!slot)
        slot = std::make_unique<MemoryCollection>(memoryType);
    MemoryCollection* collection = slot.get();
    std::uint64_t generation = s_Generation.load(std::memory_order_acquire);
    if (collection->m_Generation.load(std::memory_order_acquire) != generation) {
        // A new collection to the callers: counters from zero (objects queued since stay queued).
        std::lock_guard collectionLock(collection->m_Lock);
        collection->ResetCounters();
        collection->m_Generation.store(generation, std::memory_order_release);
        map.Order.push_back(collection);
    }
    return collection;
}

IMemory* MemoryPool::AcquireIdle(MemoryCollection& collection) noexcept
{
    std::lock_guard lock(collection.m_Lock);
    ++collection.m_UsingMemoryCount;
    ++collection.m_AcquireMemoryCount;
    if (!collection.m_Memories.empty()) {
        IMemory* memory = collection.m_Memories.front().release();
        collection.m_Memories.pop_front();
        memory->m_InMemoryPool = false;
        return memory;
    }
    ++collection.m_AddMemoryCount;
    return nullptr;
}

void MemoryPool::CancelAcquire(MemoryCollection& collection) noexcept
{
    std::lock_guard lock(collection.m_Lock);
    --collection.m_UsingMemoryCount;
    --collection.m_AcquireMemoryCount;
    --collection.m_AddMemoryCount;
}

IMemory* MemoryPool::Acquire(const Corvel::Type* memoryType)
{
    StrictCheckMemoryType(memoryType);
    MemoryCollection& collection = *GetMemoryCollection(memoryType);
    if (IMemory* idle = AcquireIdle(collection))
        return idle;
    try {
        IMemory* memory = CreateByFactory(memoryType).release();
        memory->m_MemoryCollection = &collection;
        return memory;
    } catch (...) {
        CancelAcquire(collection);
        throw;
    }
}

void MemoryPool::Release(IMemory* memory)
{
    if (memory == nullptr)
        throw Corvel::Exception("Memory is invalid.");
    // The runtime class of a live IMemory is always a concrete class implementing it, so the strict
    // class check has nothing to find here. An object the pool has seen knows its collection.
    auto* collection = static_cast<MemoryCollection*>(memory->m_MemoryCollection);
    if (collection == nullptr || !IsCurrent(*collection)) {
        collection = GetMemoryCollection(Corvel::Type::Get(typeid(*memory)));
        memory->m_MemoryCollection = collection;
    }

    memory->Clear();
    std::lock_guard lock(collection->m_Lock);
    if (memory->m_InMemoryPool) {
        // Queuing it twice would hand one object to two owners and delete it twice.
        if (s_EnableStrictCheck.load(std::memory_order_relaxed))
            throw Corvel::Exception("The memory has been released.");
        return;
    }
    collection->m_Memories.emplace_back(memory);
    memory->m_InMemoryPool = true;
    ++collection->m_ReleaseMemoryCount;
    --collection->m_UsingMemoryCount;
}

void MemoryPool::Add(const Corvel::Type* memoryType, int count)
{
    StrictCheckMemoryType(memoryType);
    AddInternal(*GetMemoryCollection(memoryType), memoryType, count, &CreateByFactory);
}

void MemoryPool::Remove(const Corvel::Type* memoryType, int count)
{
    StrictCheckMemoryType(memoryType);
    RemoveInternal(*GetMemoryCollection(memoryType), count);
}

void MemoryPool::RemoveAll(const Corvel::Type* memoryType)
{
    StrictCheckMemoryType(memoryType);
    RemoveAllInternal(*GetMemoryCollection(memoryType));
}

void MemoryPool::AddInternal(MemoryCollection& collection, const Corvel::Type* memoryType, int count, Factory factory)
{
    // Each object is made outside the lock, since its constructor may use the pool (the lock is not
    // re-entrant), and counted as it is queued, so that a failing constructor leaves the counter true.
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<IMemory> memory = factory(memoryType);
        memory->m_MemoryCollection = &collection;
        std::lock_guard lock(collection.m_Lock);
        memory->m_InMemoryPool = true;
        collection.m_Memories.push_back(std::move(memory));
        ++collection.m_AddMemoryCount;
    }
}

void MemoryPool::RemoveInternal(MemoryCollection& collection, int count)
{
    std::deque<std::unique_ptr<IMemory>> dropped;
    {
        std::lock_guard lock(collection.m_Lock);
        std::size_t n = count > 0 ? std::min(collection.m_Memories.size(), static_cast<std::size_t>(count)) : 0;
        collection.m_RemoveMemoryCount += static_cast<std::uint32_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
            collection.m_Memories.front()->m_InMemoryPool = false;
            dropped.push_back(std::move(collection.m_Memories.front()));
            collection.m_Memories.pop_front();
        }
    }
}

void MemoryPool::RemoveAllInternal(MemoryCollection& collection)
{
    std::deque<std::unique_ptr<IMemory>> dropped;
    {
        std::lock_guard lock(collection.m_Lock);
        collection.m_RemoveMemoryCount += static_cast<std::uint32_t>(collection.m_Memories.size());
        for (auto& memory : collection.m_Memories)
            memory->m_InMemoryPool = false;
        dropped.swap(collection.m_Memories);
    }
}

} // namespace QEL
