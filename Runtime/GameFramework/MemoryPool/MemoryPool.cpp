#include "GameFramework/MemoryPool/MemoryPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <typeinfo>
#include <unordered_map>

#include "Engine/Core/Exception.h"

CORVEL_INTERFACE(QEL::IMemory, "QEL.IMemory")

namespace QEL {

namespace {

// A lock for critical sections of a few instructions: one atomic exchange to take it, a plain store to
// leave it. A waiter spins briefly, then gives its time slice to the holder.
class SpinLock
{
public:
    void lock() noexcept
    {
        if (!m_Locked.exchange(true, std::memory_order_acquire))
            return;
        LockContended();
    }
    void unlock() noexcept { m_Locked.store(false, std::memory_order_release); }

private:
    void LockContended() noexcept
    {
        for (int spins = 0;;) {
            while (m_Locked.load(std::memory_order_relaxed)) {
                if (spins < 64) {
                    ++spins;
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                } else {
                    std::this_thread::yield();
                }
            }
            if (!m_Locked.exchange(true, std::memory_order_acquire))
                return;
        }
    }

    std::atomic<bool> m_Locked{false};
};

// FIFO of idle objects on a ring buffer (a power of two long), which owns the objects it holds.
class IdleQueue
{
public:
    IdleQueue() = default;
    IdleQueue(const IdleQueue&) = delete;
    IdleQueue& operator=(const IdleQueue&) = delete;
    ~IdleQueue()
    {
        for (std::size_t i = 0; i < m_Count; ++i)
            delete At(i);
    }

    [[nodiscard]] std::size_t size() const noexcept { return m_Count; }
    [[nodiscard]] bool empty() const noexcept { return m_Count == 0; }
    /// The i-th object from the front.
    [[nodiscard]] IMemory* At(std::size_t i) const noexcept { return m_Slots[(m_Head + i) & (m_Slots.size() - 1)]; }

    /// Takes the front object out (the caller owns it).
    IMemory* PopFront() noexcept
    {
        IMemory* memory = m_Slots[m_Head];
        m_Head = (m_Head + 1) & (m_Slots.size() - 1);
        --m_Count;
        return memory;
    }
    /// Queues `memory` (the queue owns it from then on); on a failed allocation nothing changes.
    void PushBack(IMemory* memory)
    {
        if (m_Count == m_Slots.size())
            Grow();
        m_Slots[(m_Head + m_Count) & (m_Slots.size() - 1)] = memory;
        ++m_Count;
    }

private:
    [[gnu::noinline]] void Grow()
    {
        std::vector<IMemory*> slots(m_Slots.empty() ? 16 : m_Slots.size() * 2);
        for (std::size_t i = 0; i < m_Count; ++i)
            slots[i] = At(i);
        m_Slots.swap(slots);
        m_Head = 0;
    }

    std::vector<IMemory*> m_Slots;
    std::size_t m_Head = 0;
    std::size_t m_Count = 0;
};

} // namespace

class alignas(64) MemoryPool::MemoryCollection
{
public:
    explicit MemoryCollection(const Corvel::Type* memoryType) : m_MemoryType(memoryType) {}

    SpinLock m_Lock;
    IdleQueue m_Memories;
    // Counters wrap like 32-bit integers; they are unsigned here so that wrapping is defined.
    std::uint32_t m_UsingMemoryCount = 0;
    std::uint32_t m_AcquireMemoryCount = 0;
    std::uint32_t m_ReleaseMemoryCount = 0;
    std::uint32_t m_AddMemoryCount = 0;
    std::uint32_t m_RemoveMemoryCount = 0;
    // The pool generation in which this collection was last made current.
    std::atomic<std::uint64_t> m_Generation{0};
    const Corvel::Type* const m_MemoryType;

    // Caller holds m_Lock.
    void ResetCounters() noexcept
    {
        m_UsingMemoryCount = m_AcquireMemoryCount = m_ReleaseMemoryCount = m_AddMemoryCount = m_RemoveMemoryCount = 0;
    }
    // Counts an acquisition; returns the front idle object, or null after counting one more creation.
    IMemory* TakeIdle() noexcept
    {
        std::lock_guard lock(m_Lock);
        ++m_UsingMemoryCount;
        ++m_AcquireMemoryCount;
        if (!m_Memories.empty()) {
            IMemory* memory = m_Memories.PopFront();
            memory->m_InMemoryPool = false;
            return memory;
        }
        ++m_AddMemoryCount;
        return nullptr;
    }
    // Queues a cleared object; false (nothing changes) when it is queued already.
    bool Enqueue(IMemory* memory)
    {
        std::lock_guard lock(m_Lock);
        if (memory->m_InMemoryPool)
            return false;
        m_Memories.PushBack(memory);
        memory->m_InMemoryPool = true;
        ++m_ReleaseMemoryCount;
        --m_UsingMemoryCount;
        return true;
    }
    // Takes every idle object out into `dropped` (caller holds m_Lock); returns how many.
    std::size_t TakeAll(std::vector<std::unique_ptr<IMemory>>& dropped)
    {
        const std::size_t n = m_Memories.size();
        dropped.reserve(dropped.size() + n);
        while (!m_Memories.empty()) {
            IMemory* memory = m_Memories.PopFront();
            memory->m_InMemoryPool = false;
            dropped.emplace_back(memory);
        }
        return n;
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

// True while the collection is one of the current ones (not hidden by a `ClearAll` since).
template <class Collection>
bool IsCurrent(const Collection& collection) noexcept
{
    return collection.m_Generation.load(std::memory_order_acquire) == s_Generation.load(std::memory_order_acquire);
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
            collection->TakeAll(dropped);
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

// The cached collection while it is current; otherwise looked up again (and cached).
inline MemoryPool::MemoryCollection& MemoryPool::CachedCollection(CollectionCache& cache)
{
    MemoryCollection* collection = cache.Collection.load(std::memory_order_acquire);
    if (collection == nullptr || !IsCurrent(*collection)) [[unlikely]] {
        collection = GetMemoryCollection(cache.Type());
        cache.Collection.store(collection, std::memory_order_release);
    }
    return *collection;
}

MemoryPool::MemoryCollection& MemoryPool::CollectionOf(CollectionCache& cache)
{
    return CachedCollection(cache);
}

IMemory* MemoryPool::AcquireIdle(CollectionCache& cache, MemoryCollection*& collection)
{
    MemoryCollection& current = CachedCollection(cache);
    collection = &current;
    return current.TakeIdle();
}

IMemory* MemoryPool::AcquireIdle(MemoryCollection& collection) noexcept
{
    return collection.TakeIdle();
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
    if (collection == nullptr || !IsCurrent(*collection)) [[unlikely]] {
        collection = GetMemoryCollection(Corvel::Type::Get(typeid(*memory)));
        memory->m_MemoryCollection = collection;
    }

    memory->Clear();
    // Queuing it twice would hand one object to two owners and delete it twice.
    if (!collection->Enqueue(memory) && s_EnableStrictCheck.load(std::memory_order_relaxed))
        throw Corvel::Exception("The memory has been released.");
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
        collection.m_Memories.PushBack(memory.get());
        memory.release()->m_InMemoryPool = true;
        ++collection.m_AddMemoryCount;
    }
}

void MemoryPool::RemoveInternal(MemoryCollection& collection, int count)
{
    std::vector<std::unique_ptr<IMemory>> dropped;
    {
        std::lock_guard lock(collection.m_Lock);
        std::size_t n = count > 0 ? std::min(collection.m_Memories.size(), static_cast<std::size_t>(count)) : 0;
        dropped.reserve(n);
        collection.m_RemoveMemoryCount += static_cast<std::uint32_t>(n);
        for (std::size_t i = 0; i < n; ++i) {
            IMemory* memory = collection.m_Memories.PopFront();
            memory->m_InMemoryPool = false;
            dropped.emplace_back(memory);
        }
    }
}

void MemoryPool::RemoveAllInternal(MemoryCollection& collection)
{
    std::vector<std::unique_ptr<IMemory>> dropped;
    {
        std::lock_guard lock(collection.m_Lock);
        collection.m_RemoveMemoryCount += static_cast<std::uint32_t>(collection.TakeAll(dropped));
    }
}

} // namespace QEL
