#pragma once
/// The process-wide, class-keyed pool of small reusable objects. For every class it keeps a FIFO
/// queue of idle objects and the counters shown by the debugger. Every operation may come from any
/// thread: one lock guards the class map, one short spin lock per class guards its queue and counters
/// (the map's lock is always taken first). `Acquire` and `Release` hold only the class's lock, once.
///
/// Ownership: an idle object belongs to the pool; `Acquire` hands the object to the caller, who owns it
/// until it gives it back with `Release` (or deletes it). Removed idle objects are deleted.
///
///     auto* state = MemoryPool::Acquire<FsmState>();
///     ...
///     MemoryPool::Release(state);   // Clear() runs, the object is queued for the next Acquire

#include <atomic>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/MemoryPool/IMemory.h"
#include "GameFramework/MemoryPool/MemoryPoolInfo.h"

namespace QEL {

class MemoryPool
{
public:
    /// Whether releases are checked for objects already in the pool and class-keyed forms for
    /// unsuitable classes (off until set).
    [[nodiscard]] static bool GetEnableStrictCheck() noexcept;
    static void SetEnableStrictCheck(bool value) noexcept;

    /// Number of collections (classes seen since the last `ClearAll`).
    [[nodiscard]] static int Count();
    /// One snapshot per collection, in the order the classes were first seen.
    [[nodiscard]] static std::vector<MemoryPoolInfo> GetAllMemoryPoolInfos();
    /// Deletes every idle object of every class, then forgets all collections (counters start again).
    static void ClearAll();

    /// An idle object of T (front of the queue) or a new one; the caller owns it until `Release`.
    template <MemoryType T>
    [[nodiscard]] static T* Acquire();
    /// An idle object of the class or a new one made by its registered factory.
    [[nodiscard]] static IMemory* Acquire(const Corvel::Type* memoryType);

    /// Clears the object and queues it; the pool owns it from then on. A null object throws "Memory is
    /// invalid.". An object already in the queue is refused: with strict checking on this throws "The
    /// memory has been released.", otherwise nothing happens.
    static void Release(IMemory* memory);

    /// Creates `count` idle objects in advance.
    template <MemoryType T>
    static void Add(int count);
    static void Add(const Corvel::Type* memoryType, int count);

    /// Deletes up to `count` idle objects, oldest first.
    template <MemoryType T>
    static void Remove(int count);
    static void Remove(const Corvel::Type* memoryType, int count);

    /// Deletes every idle object of the class.
    template <MemoryType T>
    static void RemoveAll();
    static void RemoveAll(const Corvel::Type* memoryType);

private:
    class MemoryCollection;
    struct CollectionMap;
    using Factory = std::unique_ptr<IMemory> (*)(const Corvel::Type* type);

    // Where a generic form remembers its class's collection; refreshed once `ClearAll` hid it.
    struct CollectionCache
    {
        std::atomic<MemoryCollection*> Collection{nullptr};
        const Corvel::Type* (*Type)() = nullptr;
    };

    // The collection of a class, made visible again when `ClearAll` hid it. Collections are never
    // deleted, so a pointer to one stays valid for the life of the process.
    static MemoryCollection* GetMemoryCollection(const Corvel::Type* memoryType);
    static MemoryCollection& CollectionOf(CollectionCache& cache);
    static MemoryCollection& CachedCollection(CollectionCache& cache);
    static CollectionMap& Collections();
    // Counts an acquisition from the cached collection (stored in `collection`); returns the front idle
    // object, or null after counting one more creation.
    static IMemory* AcquireIdle(CollectionCache& cache, MemoryCollection*& collection);
    static IMemory* AcquireIdle(MemoryCollection& collection) noexcept;
    // Takes back the counts of an acquisition whose new object could not be created.
    static void CancelAcquire(MemoryCollection& collection) noexcept;
    static void AddInternal(MemoryCollection& collection, const Corvel::Type* memoryType, int count, Factory factory);
    static void RemoveInternal(MemoryCollection& collection, int count);
    static void RemoveAllInternal(MemoryCollection& collection);

    template <MemoryType T>
    static T* Downcast(IMemory* memory) noexcept
    {
        if constexpr (requires(IMemory* p) { static_cast<T*>(p); })
            return static_cast<T*>(memory);
        else
            return dynamic_cast<T*>(memory);
    }

    template <MemoryType T>
    static std::unique_ptr<IMemory> Create(const Corvel::Type*)
    {
        return std::make_unique<T>();
    }

    template <MemoryType T>
    static const Corvel::Type* TypeOfMemory()
    {
        return Corvel::TypeOf<T>();
    }

    template <MemoryType T>
    static CollectionCache& CacheOf() noexcept
    {
        static constinit CollectionCache cache{nullptr, &TypeOfMemory<T>};
        return cache;
    }
};

template <MemoryType T>
T* MemoryPool::Acquire()
{
    MemoryCollection* collection = nullptr;
    if (IMemory* idle = AcquireIdle(CacheOf<T>(), collection))
        return Downcast<T>(idle);
    try {
        T* memory = new T();
        static_cast<IMemory*>(memory)->m_MemoryCollection = collection;
        return memory;
    } catch (...) {
        CancelAcquire(*collection);
        throw;
    }
}

template <MemoryType T>
void MemoryPool::Add(int count)
{
    AddInternal(CollectionOf(CacheOf<T>()), TypeOfMemory<T>(), count, &Create<T>);
}

template <MemoryType T>
void MemoryPool::Remove(int count)
{
    RemoveInternal(CollectionOf(CacheOf<T>()), count);
}

template <MemoryType T>
void MemoryPool::RemoveAll()
{
    RemoveAllInternal(CollectionOf(CacheOf<T>()));
}

} // namespace QEL
