#pragma once
/// The public view of one object pool of wrapper class T. The forms without a name use the empty name.

#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Clock.h"
#include "Engine/Core/Type.h"
#include "GameFramework/ObjectPool/ObjectBase.h"

namespace QEL {

/// Chooses, among the releasable candidates (which it may reorder), the objects to release, given how
/// many the pool wants released and the expiry moment (the earliest timestamp: nothing expires).
template <class T>
using ReleaseObjectFilterCallback = std::function<std::vector<T*>(
    std::vector<T*>& candidateObjects, int toReleaseCount, Corvel::Clock::TimePoint expireTime)>;

template <class T>
class IObjectPool
{
    static_assert(std::derived_from<T, ObjectBase>, "pooled objects derive from ObjectBase");

public:
    virtual ~IObjectPool() = default;

    [[nodiscard]] virtual const std::string& Name() const = 0;
    [[nodiscard]] virtual std::string FullName() const = 0;
    [[nodiscard]] virtual const Corvel::Type* ObjectType() const = 0;
    [[nodiscard]] virtual int Count() const = 0;
    [[nodiscard]] virtual int CanReleaseCount() = 0;
    [[nodiscard]] virtual bool AllowMultiSpawn() const = 0;
    [[nodiscard]] virtual float GetAutoReleaseInterval() const = 0;
    virtual void SetAutoReleaseInterval(float value) = 0;
    [[nodiscard]] virtual int GetCapacity() const = 0;
    virtual void SetCapacity(int value) = 0;
    [[nodiscard]] virtual float GetExpireTime() const = 0;
    virtual void SetExpireTime(float value) = 0;
    [[nodiscard]] virtual int GetPriority() const = 0;
    virtual void SetPriority(int value) = 0;

    /// Takes ownership of `obj` (back to the memory pool when released). Null throws "Object is
    /// invalid."; a target the pool holds already is refused before anything changes. A spawned
    /// registration calls `OnSpawn` once.
    virtual void Register(T* obj, bool spawned) = 0;
    [[nodiscard]] virtual bool CanSpawn() = 0;
    [[nodiscard]] virtual bool CanSpawn(const std::string& name) = 0;
    /// The first object of the name that may be spawned (a multi-spawn pool: the first registered; a
    /// single-spawn pool: the first idle one), or null.
    virtual T* Spawn() = 0;
    virtual T* Spawn(const std::string& name) = 0;
    /// Gives a spawn back; an unregistered target throws "Can not find target in object pool ...".
    virtual void Unspawn(T* obj) = 0;
    virtual void Unspawn(Corvel::Object* target) = 0;
    virtual void SetLocked(T* obj, bool locked) = 0;
    virtual void SetLocked(Corvel::Object* target, bool locked) = 0;
    virtual void SetPriority(T* obj, int priority) = 0;
    virtual void SetPriority(Corvel::Object* target, int priority) = 0;
    /// False (nothing changes) for an unregistered, spawned, locked or unreleasable object.
    virtual bool ReleaseObject(T* obj) = 0;
    virtual bool ReleaseObject(Corvel::Object* target) = 0;
    virtual void Release() = 0;
    virtual void Release(int toReleaseCount) = 0;
    /// An empty filter throws "Release object filter callback is invalid.".
    virtual void Release(const ReleaseObjectFilterCallback<T>& releaseObjectFilterCallback) = 0;
    virtual void Release(int toReleaseCount, const ReleaseObjectFilterCallback<T>& releaseObjectFilterCallback) = 0;
    virtual void ReleaseAllUnused() = 0;
};

} // namespace QEL
