/*
 * Keeps the registry of object pools, keyed by object type and name, and runs work across all of
 * them. Public lookups check their arguments, build a key and end in the matching key method.
 * Creation goes through a factory that must have been registered for the object type beforehand.
 * Ticks walk the registry itself and therefore lock it against change, while cross-pool releases
 * and shutdown walk a copied list of shared pointers. Those copies keep a pool alive when wrapper
 * code destroys it midway.
 */
#include "GameFramework/ObjectPool/ObjectPoolManager.h"

#include <exception>
#include <unordered_map>

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityText.h"

CORVEL_INTERFACE(QEL::IObjectPoolManager, "QEL.IObjectPoolManager")
CORVEL_TYPE(QEL::ObjectPoolManager, "QEL.ObjectPoolManager", QEL::GameFrameworkModule, QEL::IObjectPoolManager)

namespace QEL {
namespace {

// A local static is built on the first call, so factories can be registered during static
// initialisation whatever the order of the source files.
std::unordered_map<const Corvel::Type*, IObjectPoolManager::PoolFactory>& Factories()
{
    static std::unordered_map<const Corvel::Type*, IObjectPoolManager::PoolFactory> factories;
    return factories;
}

void CheckCondition(const IObjectPoolManager::Condition& condition)
{
    if (!condition)
        throw GameFrameworkException("Condition is invalid.");
}

template <class Results>
void CheckResults(const Results* results)
{
    if (results == nullptr)
        throw GameFrameworkException("Results is invalid.");
}

// Ascending priority; stable, and without the buffer a library stable sort may take.
template <class P>
void SortByPriority(std::vector<P>& pools)
{
    // Insertion sort; the strict comparison keeps equal priorities in their order. For 3, 1, 3, 2
    // the 1 moves to the front, the second 3 stays, and the 2 passes both, giving 1, 2, 3, 3. The
    // element being placed is held outside the list, so the moved-from slot is not read.
    for (std::size_t i = 1; i < pools.size(); ++i) {
        P pool = std::move(pools[i]);
        std::size_t j = i;
        for (; j > 0 && pools[j - 1]->GetPriority() > pool->GetPriority(); --j)
            pools[j] = std::move(pools[j - 1]);
        pools[j] = std::move(pool);
    }
}

} // namespace

void IObjectPoolManager::RegisterPoolFactory(const Corvel::Type* objectType, PoolFactory factory)
{
    // Registering a type again replaces its earlier factory.
    Factories()[objectType] = factory;
}

// Does not call `Shutdown`: a pool still registered is let go with its shared pointer, and its own
// destructor releases the objects left in it.
ObjectPoolManager::~ObjectPoolManager() = default;

void ObjectPoolManager::CheckObjectType(const Corvel::Type* objectType)
{
    if (objectType == nullptr)
        throw GameFrameworkException("Object type is invalid.");
    if (!Corvel::TypeOf<ObjectBase>()->IsAssignableFrom(objectType))
        throw GameFrameworkException(Utility::Text::Format("Object type '{0}' is invalid.", objectType->FullName()));
}

// Guards changes during a tick alone. Cross-pool releases walk a copy, so they do not lock the
// registry.
void ObjectPoolManager::CheckRegistryUnlocked() const
{
    if (m_Updating)
        throw Corvel::InvalidOperationException("Collection was modified; enumeration operation may not execute.");
}

bool ObjectPoolManager::HasObjectPool(const Corvel::Type* objectType) const
{
    return HasObjectPool(objectType, std::string());
}

bool ObjectPoolManager::HasObjectPool(const Corvel::Type* objectType, const std::string& name) const
{
    CheckObjectType(objectType);
    return HasObjectPoolKey(TypeNamePair(objectType, name));
}

bool ObjectPoolManager::HasObjectPool(const Condition& condition) const
{
    return GetObjectPool(condition) != nullptr;
}

ObjectPoolBase* ObjectPoolManager::GetObjectPool(const Corvel::Type* objectType) const
{
    return GetObjectPool(objectType, std::string());
}

ObjectPoolBase* ObjectPoolManager::GetObjectPool(const Corvel::Type* objectType, const std::string& name) const
{
    CheckObjectType(objectType);
    return GetObjectPoolKey(TypeNamePair(objectType, name));
}

ObjectPoolBase* ObjectPoolManager::GetObjectPool(const Condition& condition) const
{
    CheckCondition(condition);
    // The first match in the registry's order wins, so a condition that fits several pools depends
    // on that order.
    for (const auto& entry : m_ObjectPools)
        if (condition(entry.second.get()))
            return entry.second.get();
    return nullptr;
}

std::vector<ObjectPoolBase*> ObjectPoolManager::GetObjectPools(const Condition& condition) const
{
    std::vector<ObjectPoolBase*> results;
    GetObjectPools(condition, &results);
    return results;
}

void ObjectPoolManager::GetObjectPools(const Condition& condition, std::vector<ObjectPoolBase*>* results) const
{
    CheckCondition(condition);
    CheckResults(results);
    // Cleared after both checks, so a call that throws on them leaves the caller's list as it was.
    results->clear();
    for (const auto& entry : m_ObjectPools)
        if (condition(entry.second.get()))
            results->push_back(entry.second.get());
}

std::vector<ObjectPoolBase*> ObjectPoolManager::GetAllObjectPools() const
{
    return GetAllObjectPools(false);
}

void ObjectPoolManager::GetAllObjectPools(std::vector<ObjectPoolBase*>* results) const
{
    GetAllObjectPools(false, results);
}

std::vector<ObjectPoolBase*> ObjectPoolManager::GetAllObjectPools(bool sort) const
{
    std::vector<ObjectPoolBase*> results;
    GetAllObjectPools(sort, &results);
    return results;
}

void ObjectPoolManager::GetAllObjectPools(bool sort, std::vector<ObjectPoolBase*>* results) const
{
    CheckResults(results);
    results->clear();
    results->reserve(static_cast<std::size_t>(m_ObjectPools.Count()));
    for (const auto& entry : m_ObjectPools)
        results->push_back(entry.second.get());
    // Without sorting the pools come in the registry's order.
    if (sort)
        SortByPriority(*results);
}

bool ObjectPoolManager::DestroyObjectPool(const Corvel::Type* objectType)
{
    return DestroyObjectPool(objectType, std::string());
}

bool ObjectPoolManager::DestroyObjectPool(const Corvel::Type* objectType, const std::string& name)
{
    CheckObjectType(objectType);
    return DestroyObjectPoolKey(TypeNamePair(objectType, name));
}

bool ObjectPoolManager::DestroyObjectPool(ObjectPoolBase* objectPool)
{
    if (objectPool == nullptr)
        throw GameFrameworkException("Object pool is invalid.");
    // The key is rebuilt from the pool's type and name, so the pointer must still be valid, and
    // what is destroyed is the pool registered under that key.
    return DestroyObjectPoolKey(TypeNamePair(objectPool->ObjectType(), objectPool->Name()));
}

bool ObjectPoolManager::HasObjectPoolKey(const TypeNamePair& key) const
{
    return m_ObjectPools.ContainsKey(key);
}

ObjectPoolBase* ObjectPoolManager::GetObjectPoolKey(const TypeNamePair& key) const
{
    const std::shared_ptr<ObjectPoolBase>* pool = m_ObjectPools.Find(key);
    return pool != nullptr ? pool->get() : nullptr;
}

bool ObjectPoolManager::DestroyObjectPoolKey(const TypeNamePair& key)
{
    // Looked up before the lock is checked, so destroying an unknown pool returns false even
    // during a tick.
    const std::shared_ptr<ObjectPoolBase>* found = m_ObjectPools.Find(key);
    if (found == nullptr)
        return false;
    CheckRegistryUnlocked();
    // Shutting down here would release records that the running operation still uses further up
    // the stack.
    if ((*found)->IsBusy())
        throw Corvel::InvalidOperationException(
            Utility::Text::Format("Object pool '{0}' can not be destroyed from inside its own operation.",
                                  key.ToString()));
    // This copy keeps the pool alive once `Remove` drops the registry's reference; `found` must
    // not be used after that. Removing it first means that wrapper code run by `Shutdown` no
    // longer finds the pool, and that it stays unregistered even if `Shutdown` throws.
    std::shared_ptr<ObjectPoolBase> pool = *found;
    m_ObjectPools.Remove(key);
    pool->Shutdown();
    return true;
}

ObjectPoolBase* ObjectPoolManager::CreateObjectPoolKey(const TypeNamePair& key, PoolFactory factory,
                                                       bool allowMultiSpawn, const CreateOptions& options)
{
    if (m_ObjectPools.ContainsKey(key))
        throw GameFrameworkException(Utility::Text::Format("Already exist object pool '{0}'.", key.ToString()));
    CheckRegistryUnlocked();
    // The name given to the pool has to match the one in the key, because destroying by pointer
    // builds the key from the pool's name.
    std::shared_ptr<ObjectPoolBase> pool = factory(options.Name, allowMultiSpawn, options.AutoReleaseInterval,
                                                   options.Capacity, options.ExpireTime, options.Priority);
    // Taken before the move, which leaves `pool` empty.
    ObjectPoolBase* raw = pool.get();
    m_ObjectPools.Add(key, std::move(pool));
    return raw;
}

ObjectPoolBase* ObjectPoolManager::CreateObjectPool(const Corvel::Type* objectType, bool allowMultiSpawn,
                                                    const CreateOptions& options)
{
    CheckObjectType(objectType);
    const TypeNamePair key(objectType, options.Name);
    // Checked ahead of the factory lookup, so a duplicate is reported as such before a missing
    // factory can be.
    if (m_ObjectPools.ContainsKey(key))
        throw GameFrameworkException(Utility::Text::Format("Already exist object pool '{0}'.", key.ToString()));
    auto factory = Factories().find(objectType);
    if (factory == Factories().end())
        throw GameFrameworkException(
            Utility::Text::Format("Can not create object pool of object type '{0}'.", objectType->FullName()));
    return CreateObjectPoolKey(key, factory->second, allowMultiSpawn, options);
}

template <class F>
void ObjectPoolManager::ReleaseInOrder(F release)
{
    // Empties the list on every way out, exceptions included. Otherwise its shared pointers would
    // keep destroyed pools alive until the next walk.
    struct EndWalk
    {
        std::vector<std::shared_ptr<ObjectPoolBase>>& Pools;
        ~EndWalk() { Pools.clear(); }
    } endWalk{m_CachedAllObjectPools};
    m_CachedAllObjectPools.clear();
    for (const auto& entry : m_ObjectPools)
        m_CachedAllObjectPools.push_back(entry.second);
    SortByPriority(m_CachedAllObjectPools);
    // By index, re-reading the size: the walk must not be started again from a pool's release, but if
    // it is, this walk stays inside the list.
    for (std::size_t i = 0; i < m_CachedAllObjectPools.size(); ++i) {
        // A copy of its own, because a nested walk or a shutdown may clear the list during the
        // call. A pool destroyed earlier in the walk is still visited, but its indexes are empty
        // and there is nothing to release.
        std::shared_ptr<ObjectPoolBase> pool = m_CachedAllObjectPools[i];
        release(*pool);
    }
}

void ObjectPoolManager::Release()
{
    ReleaseInOrder([](ObjectPoolBase& pool) { pool.Release(); });
}

void ObjectPoolManager::ReleaseAllUnused()
{
    ReleaseInOrder([](ObjectPoolBase& pool) { pool.ReleaseAllUnused(); });
}

void ObjectPoolManager::Update(float elapseSeconds, float realElapseSeconds)
{
    if (m_Updating)
        throw Corvel::InvalidOperationException("Collection was modified; enumeration operation may not execute.");
    // Set up after the check above, so a refused nested call does not clear the flag that belongs
    // to the outer tick. The destructor resets it when a pool throws, too; otherwise the registry
    // would stay locked.
    struct EndTick
    {
        bool& Updating;
        ~EndTick() { Updating = false; }
    } endTick{m_Updating};
    m_Updating = true;
    for (const auto& entry : m_ObjectPools) {
        // Held: a wrapper's Release may shut the whole framework down.
        const std::shared_ptr<ObjectPoolBase> pool = entry.second;
        pool->Update(elapseSeconds, realElapseSeconds);
    }
}

void ObjectPoolManager::Shutdown()
{
    // The local list owns the pools while they shut down, and the registry is emptied first, so
    // wrapper code finds no pool to look up or destroy.
    std::vector<std::shared_ptr<ObjectPoolBase>> pools;
    pools.reserve(static_cast<std::size_t>(m_ObjectPools.Count()));
    for (const auto& entry : m_ObjectPools)
        pools.push_back(entry.second);
    m_ObjectPools.Clear();
    // Also ends a release walk in progress, which reads the list's size again at each step.
    m_CachedAllObjectPools.clear();
    std::exception_ptr error;
    for (const auto& pool : pools) {
        try {
            pool->Shutdown();
        } catch (...) {
            // Later errors are dropped; the first is kept until every pool has had its turn.
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace QEL
