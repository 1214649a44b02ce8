#pragma once
/// The object-pool manager's interface: pools keyed by wrapper class and name (single- and multi-spawn
/// pools share one key space). The generic forms take the class as T; the Type forms take it at run
/// time and check it ("Object type is invalid.", "Object type '{0}' is invalid."). The forms without a
/// name use the empty name.
///
/// Creation takes one of fifteen argument lists after the optional `objectType`:
///     (), (name), (int capacity), (float expireTime), (name, capacity), (name, expireTime),
///     (capacity, expireTime), (capacity, int priority), (expireTime, priority),
///     (name, capacity, expireTime), (name, capacity, priority), (name, expireTime, priority),
///     (capacity, expireTime, priority), (name, capacity, expireTime, priority),
///     (name, float autoReleaseInterval, capacity, expireTime, priority).
/// What a list leaves out is the empty name, `DefaultCapacity`, `DefaultExpireTime` or
/// `DefaultPriority`; the auto-release interval is the pool's expire time except in the last list. So a
/// pool made without an expire time keeps its objects and never auto-releases.

#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/ObjectPool/IObjectPool.h"
#include "GameFramework/ObjectPool/ObjectPool.h"
#include "GameFramework/ObjectPool/ObjectPoolBase.h"

namespace QEL {

class IObjectPoolManager
{
public:
    using Condition = std::function<bool(ObjectPoolBase*)>;
    /// Makes a pool of one wrapper class (see `RegisterObjectType`).
    using PoolFactory = std::shared_ptr<ObjectPoolBase> (*)(std::string name, bool allowMultiSpawn,
                                                            float autoReleaseInterval, int capacity,
                                                            float expireTime, int priority);

    static constexpr int DefaultCapacity = INT_MAX;
    static constexpr float DefaultExpireTime = FLT_MAX;
    static constexpr int DefaultPriority = 0;

    virtual ~IObjectPoolManager() = default;

    /// Lets the Type forms make pools of T (the generic forms register T themselves).
    template <class T>
    static void RegisterObjectType()
    {
        static_assert(std::is_base_of_v<ObjectBase, T>, "pooled objects derive from ObjectBase");
        RegisterPoolFactory(Corvel::TypeOf<T>(), &MakePool<T>);
    }

    [[nodiscard]] virtual int Count() const = 0;

    template <class T>
    [[nodiscard]] bool HasObjectPool() const
    {
        return HasObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>()));
    }
    [[nodiscard]] virtual bool HasObjectPool(const Corvel::Type* objectType) const = 0;
    template <class T>
    [[nodiscard]] bool HasObjectPool(const std::string& name) const
    {
        return HasObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>(), name));
    }
    [[nodiscard]] virtual bool HasObjectPool(const Corvel::Type* objectType, const std::string& name) const = 0;
    /// An empty condition throws "Condition is invalid.".
    [[nodiscard]] virtual bool HasObjectPool(const Condition& condition) const = 0;

    template <class T>
    [[nodiscard]] IObjectPool<T>* GetObjectPool() const
    {
        return GetObjectPool<T>(std::string());
    }
    [[nodiscard]] virtual ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType) const = 0;
    template <class T>
    [[nodiscard]] IObjectPool<T>* GetObjectPool(const std::string& name) const
    {
        return dynamic_cast<IObjectPool<T>*>(GetObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>(), name)));
    }
    [[nodiscard]] virtual ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType, const std::string& name) const = 0;
    /// The first pool satisfying the condition in the registry's order, or null.
    [[nodiscard]] virtual ObjectPoolBase* GetObjectPool(const Condition& condition) const = 0;

    [[nodiscard]] virtual std::vector<ObjectPoolBase*> GetObjectPools(const Condition& condition) const = 0;
    /// Empties `results` and fills it; a null list throws "Results is invalid.".
    virtual void GetObjectPools(const Condition& condition, std::vector<ObjectPoolBase*>* results) const = 0;

    [[nodiscard]] virtual std::vector<ObjectPoolBase*> GetAllObjectPools() const = 0;
    virtual void GetAllObjectPools(std::vector<ObjectPoolBase*>* results) const = 0;
    /// With `sort`, by ascending priority; otherwise in the registry's order.
    [[nodiscard]] virtual std::vector<ObjectPoolBase*> GetAllObjectPools(bool sort) const = 0;
    virtual void GetAllObjectPools(bool sort, std::vector<ObjectPoolBase*>* results) const = 0;

    /// A registered key throws "Already exist object pool '{0}'."; a negative capacity or expire time
    /// throws the pool's error and registers nothing.
    template <class T, class... Args>
    IObjectPool<T>* CreateSingleSpawnObjectPool(Args&&... args)
    {
        return CreatePool<T>(false, MakeOptions(std::forward<Args>(args)...));
    }
    template <class... Args>
    ObjectPoolBase* CreateSingleSpawnObjectPool(const Corvel::Type* objectType, Args&&... args)
    {
        return CreateObjectPool(objectType, false, MakeOptions(std::forward<Args>(args)...));
    }
    template <class T, class... Args>
    IObjectPool<T>* CreateMultiSpawnObjectPool(Args&&... args)
    {
        return CreatePool<T>(true, MakeOptions(std::forward<Args>(args)...));
    }
    template <class... Args>
    ObjectPoolBase* CreateMultiSpawnObjectPool(const Corvel::Type* objectType, Args&&... args)
    {
        return CreateObjectPool(objectType, true, MakeOptions(std::forward<Args>(args)...));
    }

    /// Shuts the pool down (every object released, spawned ones too) and forgets it; false when the key
    /// is not registered.
    template <class T>
    bool DestroyObjectPool()
    {
        return DestroyObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>()));
    }
    virtual bool DestroyObjectPool(const Corvel::Type* objectType) = 0;
    template <class T>
    bool DestroyObjectPool(const std::string& name)
    {
        return DestroyObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>(), name));
    }
    virtual bool DestroyObjectPool(const Corvel::Type* objectType, const std::string& name) = 0;
    /// A null pool throws "Object pool is invalid.".
    template <class T>
    bool DestroyObjectPool(IObjectPool<T>* objectPool)
    {
        if (objectPool == nullptr)
            throw GameFrameworkException("Object pool is invalid.");
        return DestroyObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>(), objectPool->Name()));
    }
    virtual bool DestroyObjectPool(ObjectPoolBase* objectPool) = 0;

    /// Every pool's `Release()`, from the lowest priority to the highest.
    virtual void Release() = 0;
    /// Every pool's `ReleaseAllUnused()`, from the lowest priority to the highest.
    virtual void ReleaseAllUnused() = 0;

protected:
    struct CreateOptions
    {
        std::string Name;
        float AutoReleaseInterval = DefaultExpireTime;
        int Capacity = DefaultCapacity;
        float ExpireTime = DefaultExpireTime;
        int Priority = DefaultPriority;
    };

    // The fifteen argument lists.
    static CreateOptions MakeOptions() { return {}; }
    static CreateOptions MakeOptions(const std::string& name) { return {name}; }
    static CreateOptions MakeOptions(int capacity) { return {{}, DefaultExpireTime, capacity}; }
    static CreateOptions MakeOptions(float expireTime) { return {{}, expireTime, DefaultCapacity, expireTime}; }
    static CreateOptions MakeOptions(const std::string& name, int capacity) { return {name, DefaultExpireTime, capacity}; }
    static CreateOptions MakeOptions(const std::string& name, float expireTime)
    {
        return {name, expireTime, DefaultCapacity, expireTime};
    }
    static CreateOptions MakeOptions(int capacity, float expireTime) { return {{}, expireTime, capacity, expireTime}; }
    static CreateOptions MakeOptions(int capacity, int priority)
    {
        return {{}, DefaultExpireTime, capacity, DefaultExpireTime, priority};
    }
    static CreateOptions MakeOptions(float expireTime, int priority)
    {
        return {{}, expireTime, DefaultCapacity, expireTime, priority};
    }
    static CreateOptions MakeOptions(const std::string& name, int capacity, float expireTime)
    {
        return {name, expireTime, capacity, expireTime};
    }
    static CreateOptions MakeOptions(const std::string& name, int capacity, int priority)
    {
        return {name, DefaultExpireTime, capacity, DefaultExpireTime, priority};
    }
    static CreateOptions MakeOptions(const std::string& name, float expireTime, int priority)
    {
        return {name, expireTime, DefaultCapacity, expireTime, priority};
    }
    static CreateOptions MakeOptions(int capacity, float expireTime, int priority)
    {
        return {{}, expireTime, capacity, expireTime, priority};
    }
    static CreateOptions MakeOptions(const std::string& name, int capacity, float expireTime, int priority)
    {
        return {name, expireTime, capacity, expireTime, priority};
    }
    static CreateOptions MakeOptions(const std::string& name, float autoReleaseInterval, int capacity, float expireTime,
                                     int priority)
    {
        return {name, autoReleaseInterval, capacity, expireTime, priority};
    }

    [[nodiscard]] virtual bool HasObjectPoolKey(const TypeNamePair& key) const = 0;
    [[nodiscard]] virtual ObjectPoolBase* GetObjectPoolKey(const TypeNamePair& key) const = 0;
    virtual bool DestroyObjectPoolKey(const TypeNamePair& key) = 0;
    /// Registers a pool made by `factory` under `key`; a registered key throws first.
    virtual ObjectPoolBase* CreateObjectPoolKey(const TypeNamePair& key, PoolFactory factory, bool allowMultiSpawn,
                                                const CreateOptions& options) = 0;
    /// The Type forms: checks the class, then finds its factory.
    virtual ObjectPoolBase* CreateObjectPool(const Corvel::Type* objectType, bool allowMultiSpawn,
                                             const CreateOptions& options) = 0;

    static void RegisterPoolFactory(const Corvel::Type* objectType, PoolFactory factory);

private:
    template <class T>
    static std::shared_ptr<ObjectPoolBase> MakePool(std::string name, bool allowMultiSpawn, float autoReleaseInterval,
                                                    int capacity, float expireTime, int priority)
    {
        return std::make_shared<internal::ObjectPool<T>>(std::move(name), allowMultiSpawn, autoReleaseInterval,
                                                         capacity, expireTime, priority);
    }

    template <class T>
    IObjectPool<T>* CreatePool(bool allowMultiSpawn, const CreateOptions& options)
    {
        static_assert(std::is_base_of_v<ObjectBase, T>, "pooled objects derive from ObjectBase");
        static const bool registered = (RegisterObjectType<T>(), true);
        (void)registered;
        ObjectPoolBase* pool = CreateObjectPoolKey(TypeNamePair(Corvel::TypeOf<T>(), options.Name), &MakePool<T>,
                                                   allowMultiSpawn, options);
        return dynamic_cast<IObjectPool<T>*>(pool);
    }
};

} // namespace QEL
