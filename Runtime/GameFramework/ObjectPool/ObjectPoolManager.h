#pragma once
/// The object-pool manager (priority 6, ticked first every frame): owns every object pool from creation
/// to destruction, ticks them (which drives their auto-release) and releases across them from the
/// lowest pool priority to the highest.
///
/// The registry must not change while the pools are ticked: creating or destroying a pool from inside a
/// pool's tick (from a wrapper's `Release`, say) throws `InvalidOperationException`, and so does
/// destroying a pool from inside one of its own operations.

#include <memory>
#include <string>
#include <vector>

#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/GameFrameworkModule.h"
#include "GameFramework/ObjectPool/IObjectPoolManager.h"

namespace QEL {

class ObjectPoolManager : public GameFrameworkModule, public IObjectPoolManager
{
public:
    ObjectPoolManager() = default;
    ~ObjectPoolManager() override;

    [[nodiscard]] int Priority() const override { return 6; }

    [[nodiscard]] int Count() const override { return m_ObjectPools.Count(); }

    using IObjectPoolManager::HasObjectPool;
    [[nodiscard]] bool HasObjectPool(const Corvel::Type* objectType) const override;
    [[nodiscard]] bool HasObjectPool(const Corvel::Type* objectType, const std::string& name) const override;
    [[nodiscard]] bool HasObjectPool(const Condition& condition) const override;

    using IObjectPoolManager::GetObjectPool;
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType) const override;
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType, const std::string& name) const override;
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Condition& condition) const override;

    [[nodiscard]] std::vector<ObjectPoolBase*> GetObjectPools(const Condition& condition) const override;
    void GetObjectPools(const Condition& condition, std::vector<ObjectPoolBase*>* results) const override;

    [[nodiscard]] std::vector<ObjectPoolBase*> GetAllObjectPools() const override;
    void GetAllObjectPools(std::vector<ObjectPoolBase*>* results) const override;
    [[nodiscard]] std::vector<ObjectPoolBase*> GetAllObjectPools(bool sort) const override;
    void GetAllObjectPools(bool sort, std::vector<ObjectPoolBase*>* results) const override;

    using IObjectPoolManager::DestroyObjectPool;
    bool DestroyObjectPool(const Corvel::Type* objectType) override;
    bool DestroyObjectPool(const Corvel::Type* objectType, const std::string& name) override;
    bool DestroyObjectPool(ObjectPoolBase* objectPool) override;

    void Release() override;
    void ReleaseAllUnused() override;

protected:
    /// Every pool's tick, in the registry's order.
    void Update(float elapseSeconds, float realElapseSeconds) override;
    /// Shuts every pool down (a failing one does not keep the others; the first error follows).
    void Shutdown() override;

    [[nodiscard]] bool HasObjectPoolKey(const TypeNamePair& key) const override;
    [[nodiscard]] ObjectPoolBase* GetObjectPoolKey(const TypeNamePair& key) const override;
    bool DestroyObjectPoolKey(const TypeNamePair& key) override;
    ObjectPoolBase* CreateObjectPoolKey(const TypeNamePair& key, PoolFactory factory, bool allowMultiSpawn,
                                        const CreateOptions& options) override;
    ObjectPoolBase* CreateObjectPool(const Corvel::Type* objectType, bool allowMultiSpawn,
                                     const CreateOptions& options) override;

private:
    static void CheckObjectType(const Corvel::Type* objectType);
    void CheckRegistryUnlocked() const;
    // Fills the work list with every pool by ascending priority and calls `release` on each.
    template <class F>
    void ReleaseInOrder(F release);

    OrderedDictionary<TypeNamePair, std::shared_ptr<ObjectPoolBase>> m_ObjectPools;
    // The release walks' list; it holds the pools, so a pool destroyed during a walk stays valid.
    std::vector<std::shared_ptr<ObjectPoolBase>> m_CachedAllObjectPools;
    bool m_Updating = false;
};

} // namespace QEL
