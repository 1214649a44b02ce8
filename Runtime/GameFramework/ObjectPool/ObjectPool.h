/*
 * Keeps wrapper objects alive between uses, so callers spawn and unspawn them rather than build
 * them again. Each wrapper sits in a record that counts its spawns, and the pool files that record
 * in two indexes that have to change together. Spawning goes through the name index; unspawning,
 * locking and releasing go through the target index. A release gathers the idle, unlocked
 * candidates, normally lets a filter choose among them, and checks each choice again before taking
 * it out. Capacity, expiry and the update timer all feed that one path.
 */
#pragma once
/// The one concrete object pool, made only by the object-pool manager. Objects are indexed by name (in
/// registration order per name) and by target; releases pick expired objects first, then the lowest
/// priority and, within it, the least recently used.

#include <cfloat>
#include <exception>
#include <string>
#include <vector>

#include "Engine/Core/Clock.h"
#include "GameFramework/DataStruct/GameFrameworkMultiDictionary.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/ObjectPool/IObjectPool.h"
#include "GameFramework/ObjectPool/ObjectBase.h"
#include "GameFramework/ObjectPool/ObjectPoolBase.h"

namespace QEL::internal {

/// The moment at or before which an idle object has expired: now minus `expireTime` seconds, or the
/// earliest timestamp (nothing expires) for the largest float, for NaN and for spans the clock cannot
/// reach back.
[[nodiscard]] Corvel::Clock::TimePoint ExpireMoment(float expireTime) noexcept;
/// "Can not find target in object pool '{0}', target type is '{1}', target value is '{2}'."
[[noreturn]] void ThrowTargetNotFound(const Corvel::Type* objectType, const std::string& poolName,
                                      const Corvel::Object& target);
/// A target registered twice.
[[noreturn]] void ThrowTargetRegistered(const Corvel::Type* objectType, const std::string& poolName,
                                        const Corvel::Object& target);
[[noreturn]] void ThrowSpawnCountBelowZero(const std::string& objectName);

/// A pool's record of one registered object: the wrapper and its spawn count.
template <class T>
class PoolObject final : public IMemory
{
public:
    /// A record from the memory pool; a spawned one calls the wrapper's `OnSpawn`.
    static PoolObject* Create(T* obj, bool spawned)
    {
        if (obj == nullptr)
            throw GameFrameworkException("Object is invalid.");
        auto* record = MemoryPool::Acquire<PoolObject>();
        record->m_Object = obj;
        record->m_SpawnCount = spawned ? 1 : 0;
        if (spawned) {
            // If `OnSpawn` throws, just the record goes back to the memory pool. The wrapper is
            // not released and stays with the caller.
            try {
                static_cast<ObjectBase*>(obj)->OnSpawn();
            } catch (...) {
                record->m_Object = nullptr;
                MemoryPool::Release(record);
                throw;
            }
        }
        return record;
    }

    // This and the accessors below read through `m_Object`, so they are valid from `Create` until
    // `Release`; on a cleared record they would dereference null.
    [[nodiscard]] const std::string& Name() const noexcept { return m_Object->Name(); }
    [[nodiscard]] bool Locked() const noexcept { return m_Object->GetLocked(); }
    void SetLocked(bool locked) noexcept { m_Object->SetLocked(locked); }
    [[nodiscard]] int Priority() const noexcept { return m_Object->GetPriority(); }
    void SetPriority(int priority) noexcept { m_Object->SetPriority(priority); }
    [[nodiscard]] bool CustomCanReleaseFlag() const { return m_Object->CustomCanReleaseFlag(); }
    [[nodiscard]] Corvel::Clock::TimePoint LastUseTime() const noexcept { return m_Object->LastUseTime(); }
    // With multi-spawn the count can pass 1: an object registered as spawned and then spawned
    // twice stands at 3 and turns idle after three unspawns.
    [[nodiscard]] bool IsInUse() const noexcept { return m_SpawnCount > 0; }
    [[nodiscard]] int SpawnCount() const noexcept { return m_SpawnCount; }
    /// The wrapper, without spawning it.
    [[nodiscard]] T* Peek() const noexcept { return m_Object; }

    T* Spawn()
    {
        // Counted before `OnSpawn`, so a release started from that callback sees the object in use
        // and passes it over.
        ++m_SpawnCount;
        ObjectBase* obj = m_Object;
        obj->m_LastUseTime = Corvel::Clock::UtcNow();
        obj->OnSpawn();
        return m_Object;
    }

    /// Below zero the count stays decremented and "Object '{0}' spawn count is less than 0." follows.
    void Unspawn()
    {
        ObjectBase* obj = m_Object;
        // Runs while this use is still counted, so a release started from the callback can not
        // take the object. If it throws, the count is unchanged and the object stays in use.
        obj->OnUnspawn();
        // Restarts the idle time, so expiry is measured from the last unspawn and not from the
        // spawn.
        obj->m_LastUseTime = Corvel::Clock::UtcNow();
        if (--m_SpawnCount < 0)
            ThrowSpawnCountBelowZero(Name());
    }

    /// The wrapper's `Release`, then the wrapper goes back to the memory pool (also when it throws).
    void Release(bool isShutdown)
    {
        // After this call `m_Object` points at a wrapper that has been handed back, so the
        // caller's next step must be to return the record itself.
        T* obj = m_Object;
        try {
            static_cast<ObjectBase*>(obj)->Release(isShutdown);
        } catch (...) {
            MemoryPool::Release(obj);
            throw;
        }
        MemoryPool::Release(obj);
    }

    void Clear() override
    {
        // Forgets the wrapper without releasing it; `Release` has to come first unless the wrapper
        // is to outlive the record, as when `Create` fails.
        m_Object = nullptr;
        m_SpawnCount = 0;
    }

private:
    T* m_Object = nullptr;
    int m_SpawnCount = 0;
};

// Every record is in both indexes, under its wrapper's name and under its target, from `Register`
// until `ReleaseObject` or `Shutdown`. A target has at most one record, while a name may have
// several. Wrapper code runs inside many of these methods, so they mark the pool busy and update
// their state in an order that holds up if that code calls back in.
template <class T>
class ObjectPool final : public ObjectPoolBase, public IObjectPool<T>
{
    using Record = PoolObject<T>;
    using TimePoint = Corvel::Clock::TimePoint;

public:
    // The setters are used for their range checks: a negative capacity or expire time throws and
    // no pool comes into being. The releases they start meet empty indexes, as all members are
    // already initialised.
    ObjectPool(std::string name, bool allowMultiSpawn, float autoReleaseInterval, int capacity, float expireTime,
               int priority)
        : ObjectPoolBase(std::move(name)), m_AllowMultiSpawn(allowMultiSpawn), m_AutoReleaseInterval(autoReleaseInterval)
    {
        SetCapacity(capacity);
        SetExpireTime(expireTime);
        SetPriority(priority);
    }

    ~ObjectPool() override
    {
        // `Shutdown` empties the map, so a pool that was shut down earlier skips this. An
        // exception must not leave a destructor, since that would terminate the program.
        if (m_ObjectMap.Count() > 0) {
            try {
                Shutdown();
            } catch (...) {
                // A wrapper failing at teardown: the rest were released, nobody to report to.
            }
        }
    }

    // The qualified call is needed: a plain `Name()` would dispatch back to this override and
    // recurse without end.
    [[nodiscard]] const std::string& Name() const override { return ObjectPoolBase::Name(); }
    [[nodiscard]] std::string FullName() const override { return ObjectPoolBase::FullName(); }
    [[nodiscard]] const Corvel::Type* ObjectType() const override { return Corvel::TypeOf<T>(); }
    [[nodiscard]] int Count() const override { return m_ObjectMap.Count(); }
    [[nodiscard]] int CanReleaseCount() override
    {
        // Refills the scratch list that releases also use, which is why this is not const.
        GetCanReleaseObjects(m_CachedCanReleaseObjects);
        return static_cast<int>(m_CachedCanReleaseObjects.size());
    }
    [[nodiscard]] bool AllowMultiSpawn() const override { return m_AllowMultiSpawn; }
    [[nodiscard]] float GetAutoReleaseInterval() const override { return m_AutoReleaseInterval; }
    void SetAutoReleaseInterval(float value) override { m_AutoReleaseInterval = value; }
    [[nodiscard]] int GetCapacity() const override { return m_Capacity; }
    void SetCapacity(int value) override
    {
        if (value < 0)
            throw GameFrameworkException("Capacity is invalid.");
        if (m_Capacity == value)
            return;
        // Stored before the release, which reads it: going from 10 to 8 with 10 objects registered
        // asks for 2 to go.
        m_Capacity = value;
        Release();
    }
    [[nodiscard]] float GetExpireTime() const override { return m_ExpireTime; }
    void SetExpireTime(float value) override
    {
        if (value < 0.0f)
            throw GameFrameworkException("ExpireTime is invalid.");
        if (m_ExpireTime == value)
            return;
        // A shorter time takes effect at once. With 0 the expiry moment is the present, so every
        // candidate last used up to now counts as expired.
        m_ExpireTime = value;
        Release();
    }
    [[nodiscard]] int GetPriority() const override { return m_Priority; }
    void SetPriority(int value) override { m_Priority = value; }

    void Register(T* obj, bool spawned) override
    {
        if (obj == nullptr)
            throw GameFrameworkException("Object is invalid.");
        Corvel::Object* target = obj->Target();
        if (target == nullptr)
            throw GameFrameworkException("Target is invalid.");
        // Refused before anything is made, so a refused registration leaves the pool as it was.
        if (m_ObjectMap.ContainsKey(target))
            ThrowTargetRegistered(ObjectType(), Name(), *target);
        // The busy mark is a depth and not a flag because operations nest: a registration over
        // capacity runs `ReleaseWith` and then `ReleaseObject`, which brings it to 3.
        BusyScope busy(*this);
        // Comes before both `Add` calls, so an `OnSpawn` that throws leaves the indexes untouched.
        Record* record = Record::Create(obj, spawned);
        m_Objects.Add(obj->Name(), record);
        m_ObjectMap.Add(target, record);
        // Capacity is a soft limit: objects in use or locked stay even when the count is above it.
        // The new object is a candidate too, so with capacity 0 an unspawned, releasable one can
        // be gone again by the time this returns.
        if (Count() > m_Capacity)
            Release();
    }

    [[nodiscard]] bool CanSpawn() override { return CanSpawn(std::string()); }
    // Reserves nothing, so a later `Spawn` can still return null if the object was taken in
    // between.
    [[nodiscard]] bool CanSpawn(const std::string& name) override { return FindSpawnable(name) != nullptr; }
    T* Spawn() override { return Spawn(std::string()); }
    T* Spawn(const std::string& name) override
    {
        // No object is built here; without a spawnable record under the name the result is null.
        Record* record = FindSpawnable(name);
        if (record == nullptr)
            return nullptr;
        BusyScope busy(*this);
        return record->Spawn();
    }

    // The wrapper serves as a way to its target, so both overloads reach the same record.
    void Unspawn(T* obj) override { Unspawn(CheckObject(obj)); }
    void Unspawn(Corvel::Object* target) override
    {
        Record* record = GetRecord(CheckTarget(target));
        if (record == nullptr)
            ThrowTargetNotFound(ObjectType(), Name(), *target);
        BusyScope busy(*this);
        record->Unspawn();
        // An object still held by another spawn frees nothing, so the release waits until this one
        // is idle.
        if (Count() > m_Capacity && !record->IsInUse())
            Release();
    }

    void SetLocked(T* obj, bool locked) override { SetLocked(CheckObject(obj), locked); }
    // A lock guards against release and nothing else: `FindSpawnable` does not look at it, so a
    // locked object can still be spawned.
    void SetLocked(Corvel::Object* target, bool locked) override { FoundRecord(target).SetLocked(locked); }
    void SetPriority(T* obj, int priority) override { SetPriority(CheckObject(obj), priority); }
    void SetPriority(Corvel::Object* target, int priority) override { FoundRecord(target).SetPriority(priority); }

    bool ReleaseObject(T* obj) override { return ReleaseObject(CheckObject(obj)); }
    bool ReleaseObject(Corvel::Object* target) override
    {
        Record* record = GetRecord(CheckTarget(target));
        // An unknown target gives false here, where `Unspawn` throws. The wrapper's own flag is
        // asked last, once the record is known to be idle and unlocked.
        if (record == nullptr || record->IsInUse() || record->Locked() || !record->CustomCanReleaseFlag())
            return false;
        BusyScope busy(*this);
        // Both removals come before the wrapper's `Release`: the name is read from the wrapper,
        // which is handed back there, and wrapper code that calls into the pool no longer finds
        // this target. The name must still be the one used in `Register`, or the entry would not
        // be matched.
        m_Objects.Remove(record->Name(), record);
        m_ObjectMap.Remove(target);
        try {
            record->Release(false);
        } catch (...) {
            // The record goes back on failure as well; `PoolObject::Release` has by then returned
            // the wrapper.
            MemoryPool::Release(record);
            throw;
        }
        MemoryPool::Release(record);
        return true;
    }

    // With 10 objects and a capacity of 8 this asks for 2. Below capacity the difference is
    // negative and `ReleaseWith` makes it 0, so expired objects alone are taken.
    void Release() override { ReleaseWith(Count() - m_Capacity, nullptr); }
    void Release(int toReleaseCount) override { ReleaseWith(toReleaseCount, nullptr); }
    void Release(const ReleaseObjectFilterCallback<T>& releaseObjectFilterCallback) override
    {
        Release(Count() - m_Capacity, releaseObjectFilterCallback);
    }
    void Release(int toReleaseCount, const ReleaseObjectFilterCallback<T>& releaseObjectFilterCallback) override
    {
        // Rejected here because `ReleaseWith` reads a null pointer as a request for the default
        // filter.
        if (!releaseObjectFilterCallback)
            throw GameFrameworkException("Release object filter callback is invalid.");
        ReleaseWith(toReleaseCount, &releaseObjectFilterCallback);
    }

    void ReleaseAllUnused() override
    {
        BusyScope busy(*this);
        m_AutoReleaseTime = 0.0f;
        // The candidates go straight to `ReleaseEach` with no filter between, so capacity, expiry
        // and priority play no part.
        GetCanReleaseObjects(m_CachedCanReleaseObjects);
        ReleaseEach(m_CachedCanReleaseObjects);
    }

    [[nodiscard]] std::vector<ObjectInfo> GetAllObjectInfos() const override
    {
        std::vector<ObjectInfo> results;
        results.reserve(static_cast<std::size_t>(Count()));
        // Walks the name index and not the target map, which is what groups the result by name.
        for (const auto& entry : m_Objects)
            for (const Record* record : entry.second)
                results.emplace_back(record->Name(), record->Locked(), record->CustomCanReleaseFlag(),
                                     record->Priority(), record->LastUseTime(), record->SpawnCount());
        return results;
    }

protected:
    void Update(float /*elapseSeconds*/, float realElapseSeconds) override
    {
        // No time is carried over, as `ReleaseWith` sets the clock back to 0. With an interval of
        // 60 and frames of 0.5 the release comes on the 120th tick; an interval of 0 releases on
        // every tick.
        m_AutoReleaseTime += realElapseSeconds;
        if (m_AutoReleaseTime < m_AutoReleaseInterval)
            return;
        Release();
    }

    /// Every object is released with `isShutdown` true, spawned ones too; a failing wrapper does not
    /// keep the others, and the first error follows.
    void Shutdown() override
    {
        BusyScope busy(*this);
        // The records are copied out and the indexes emptied before any wrapper code runs, so a
        // callback finds an empty pool and can not release a record a second time.
        std::vector<Record*> records;
        records.reserve(static_cast<std::size_t>(Count()));
        for (const auto& entry : m_ObjectMap)
            records.push_back(entry.second);
        m_Objects.Clear();
        m_ObjectMap.Clear();
        m_CachedCanReleaseObjects.clear();
        m_CachedToReleaseObjects.clear();
        std::exception_ptr error;
        for (Record* record : records) {
            try {
                record->Release(true);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
            MemoryPool::Release(record);
        }
        if (error)
            std::rethrow_exception(error);
    }

private:
    // Rejects a null wrapper but may return a null target; the overloads taking a target reject
    // that through `CheckTarget`.
    static Corvel::Object* CheckObject(T* obj)
    {
        if (obj == nullptr)
            throw GameFrameworkException("Object is invalid.");
        return obj->Target();
    }
    static Corvel::Object* CheckTarget(Corvel::Object* target)
    {
        if (target == nullptr)
            throw GameFrameworkException("Target is invalid.");
        return target;
    }
    [[nodiscard]] Record* GetRecord(Corvel::Object* target) const
    {
        // `Find` yields a pointer to the stored value, itself a record pointer, hence the two
        // levels.
        Record* const* found = m_ObjectMap.Find(target);
        return found != nullptr ? *found : nullptr;
    }
    // For callers that can not go on without a record: an unknown target throws, so the reference
    // is valid.
    Record& FoundRecord(Corvel::Object* target)
    {
        Record* record = GetRecord(CheckTarget(target));
        if (record == nullptr)
            ThrowTargetNotFound(ObjectType(), Name(), *target);
        return *record;
    }
    [[nodiscard]] Record* FindSpawnable(const std::string& name) const
    {
        typename GameFrameworkMultiDictionary<std::string, Record*>::Range range;
        if (!m_Objects.TryGetValue(name, range))
            return nullptr;
        // Takes the first match in registration order. If A and B share a name and A is in use, B
        // is chosen; with multi-spawn allowed it is A every time, and B is not reached while A is
        // registered.
        for (Record* record : range)
            if (m_AllowMultiSpawn || !record->IsInUse())
                return record;
        return nullptr;
    }

    // Collects wrappers and not records, because the filters choose among wrappers.
    void GetCanReleaseObjects(std::vector<T*>& results) const
    {
        results.clear();
        for (const auto& entry : m_ObjectMap) {
            const Record* record = entry.second;
            if (record->IsInUse() || record->Locked() || !record->CustomCanReleaseFlag())
                continue;
            results.push_back(record->Peek());
        }
    }

    // Every release ends here; a null filter is the default one.
    void ReleaseWith(int toReleaseCount, const ReleaseObjectFilterCallback<T>* filter)
    {
        BusyScope busy(*this);
        if (toReleaseCount < 0)
            toReleaseCount = 0;
        const TimePoint expireTime = ExpireMoment(m_ExpireTime);
        // Any release, manual ones included, puts off the next automatic one by a full interval.
        m_AutoReleaseTime = 0.0f;
        GetCanReleaseObjects(m_CachedCanReleaseObjects);
        if (filter != nullptr) {
            // The count is passed on to the filter but not enforced on its answer. `ReleaseObject`
            // still refuses a chosen object that is in use, locked or not releasable.
            const std::vector<T*> chosen = (*filter)(m_CachedCanReleaseObjects, toReleaseCount, expireTime);
            ReleaseEach(chosen);
            return;
        }
        DefaultReleaseObjectFilterCallback(m_CachedCanReleaseObjects, toReleaseCount, expireTime);
        ReleaseEach(m_CachedToReleaseObjects);
    }

    // A refused object is skipped, as the result is ignored. An exception ends the walk, and the
    // objects after it stay registered.
    void ReleaseEach(const std::vector<T*>& objects)
    {
        // By index, re-reading the size: a wrapper's Release must not start another release of this pool,
        // but if it does, this walk stays inside the list.
        for (std::size_t i = 0; i < objects.size(); ++i)
            ReleaseObject(objects[i]);
    }

    /// Expired candidates (from the last to the first), then up to the remaining count of the others,
    /// lowest priority first and, within a priority, least recently used first (a partial selection
    /// sort: only the released positions are ordered).
    void DefaultReleaseObjectFilterCallback(std::vector<T*>& candidateObjects, int toReleaseCount, TimePoint expireTime)
    {
        std::vector<T*>& results = m_CachedToReleaseObjects;
        results.clear();
        // The earliest timestamp stands for no expiry, so the scan is skipped and the full count
        // is left for the selection below.
        if (expireTime > TimePoint::min()) {
            // Going backwards keeps `erase` from shifting entries that have not been visited yet.
            for (std::size_t i = candidateObjects.size(); i-- > 0;) {
                // With an expire time of 60 seconds at 12:00:00 the moment is 11:59:00: an object
                // last used at 11:58:30 goes, one used at 11:59:30 stays.
                if (candidateObjects[i]->LastUseTime() <= expireTime) {
                    results.push_back(candidateObjects[i]);
                    candidateObjects.erase(candidateObjects.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            // Expired objects count towards the request: of 2 asked for, 1 expired leaves 1 to
            // select, while 3 expired leave -1 and the loop below does not run.
            toReleaseCount -= static_cast<int>(results.size());
        }
        // For priorities 5, 1, 3 and a count of 1, the first pass swaps 5 with 1, keeps 1 against
        // 3 and releases the object of priority 1.
        for (int i = 0; i < toReleaseCount && i < static_cast<int>(candidateObjects.size()); ++i) {
            const auto at = static_cast<std::size_t>(i);
            for (std::size_t j = at + 1; j < candidateObjects.size(); ++j) {
                // Read again on each step, since the swap below may have put a different object at
                // `at`.
                const T* a = candidateObjects[at];
                const T* b = candidateObjects[j];
                if (a->GetPriority() > b->GetPriority() ||
                    (a->GetPriority() == b->GetPriority() && a->LastUseTime() > b->LastUseTime()))
                    std::swap(candidateObjects[at], candidateObjects[j]);
            }
            results.push_back(candidateObjects[at]);
        }
    }

    GameFrameworkMultiDictionary<std::string, Record*> m_Objects;
    // Iterated for candidates and for shutdown, since each object appears in it exactly once.
    OrderedDictionary<Corvel::Object*, Record*> m_ObjectMap;
    // Scratch lists kept as members so their storage is reused; their contents mean nothing
    // between releases.
    std::vector<T*> m_CachedCanReleaseObjects;
    std::vector<T*> m_CachedToReleaseObjects;
    bool m_AllowMultiSpawn;
    float m_AutoReleaseInterval;
    // Starts at 0, as does the expire time, so the constructor's setters compare against a defined
    // value.
    int m_Capacity = 0;
    float m_ExpireTime = 0.0f;
    int m_Priority = 0;
    // Real seconds since the last release or, before the first, since the pool was made.
    float m_AutoReleaseTime = 0.0f;
};

} // namespace QEL::internal
