#pragma once
/// Base of every object pool: what the manager and the debugger see of a pool without its object class.

#include <string>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/ObjectPool/ObjectInfo.h"

namespace QEL {

class ObjectPoolManager;

class ObjectPoolBase
{
public:
    ObjectPoolBase() = default;
    explicit ObjectPoolBase(std::string name) : m_Name(std::move(name)) {}
    virtual ~ObjectPoolBase() = default;
    ObjectPoolBase(const ObjectPoolBase&) = delete;
    ObjectPoolBase& operator=(const ObjectPoolBase&) = delete;

    [[nodiscard]] virtual const std::string& Name() const { return m_Name; }
    /// The object class's full name, followed by "." and the name when the name is not empty.
    [[nodiscard]] virtual std::string FullName() const;
    [[nodiscard]] virtual const Corvel::Type* ObjectType() const = 0;
    /// Registered objects, spawned or not.
    [[nodiscard]] virtual int Count() const = 0;
    /// Objects a release could take now.
    [[nodiscard]] virtual int CanReleaseCount() = 0;
    [[nodiscard]] virtual bool AllowMultiSpawn() const = 0;
    /// Seconds of real time between automatic releases.
    [[nodiscard]] virtual float GetAutoReleaseInterval() const = 0;
    virtual void SetAutoReleaseInterval(float value) = 0;
    [[nodiscard]] virtual int GetCapacity() const = 0;
    /// Below 0 throws "Capacity is invalid."; a new value releases at once.
    virtual void SetCapacity(int value) = 0;
    /// Seconds an idle object is kept; the largest float (the default) keeps objects for ever.
    [[nodiscard]] virtual float GetExpireTime() const = 0;
    /// Below 0 throws "ExpireTime is invalid."; a new value releases at once.
    virtual void SetExpireTime(float value) = 0;
    /// Order of the manager's releases across pools: lower goes first.
    [[nodiscard]] virtual int GetPriority() const = 0;
    virtual void SetPriority(int value) = 0;
    /// Releases expired objects and those beyond the capacity.
    virtual void Release() = 0;
    /// Releases expired objects and up to `toReleaseCount` more.
    virtual void Release(int toReleaseCount) = 0;
    /// Releases every object that is idle, unlocked and releasable.
    virtual void ReleaseAllUnused() = 0;
    /// One entry per object, grouped by name.
    [[nodiscard]] virtual std::vector<ObjectInfo> GetAllObjectInfos() const = 0;

protected:
    friend class ObjectPoolManager;

    /// Adds the real frame time to the auto-release clock and releases when it reaches the interval.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    /// Releases every object, spawned or not.
    virtual void Shutdown() = 0;

    /// Whether an operation of this pool is running (wrapper code may be on the stack).
    [[nodiscard]] bool IsBusy() const noexcept { return m_BusyDepth > 0; }

    /// Marks the pool busy for its lifetime.
    class BusyScope
    {
    public:
        explicit BusyScope(ObjectPoolBase& pool) noexcept : m_Pool(pool) { ++m_Pool.m_BusyDepth; }
        ~BusyScope() { --m_Pool.m_BusyDepth; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        ObjectPoolBase& m_Pool;
    };

private:
    std::string m_Name;
    int m_BusyDepth = 0;
};

} // namespace QEL
