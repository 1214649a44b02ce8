/*
 * Passes pool queries, creation and destruction straight to one manager, adding no caching,
 * locking or checks, so results and errors are the manager's own. The pointer behind these calls
 * is empty until `OnCreate` has run and no method tests it, so none may be called earlier. Pools
 * are addressed by compile-time class, by runtime `Type`, by either with a name, or by a
 * condition. Lookups by class return a typed `IObjectPool<T>*`, the other lookups an untyped
 * `ObjectPoolBase*`.
 */
#pragma once
/// The object-pool module component: puts the manager's whole interface on the scene, unchanged.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/ObjectPool/IObjectPoolManager.h"

namespace QEL {

class ObjectPoolModule : public GameFrameworkModuleBase
{
public:
    using Condition = IObjectPoolManager::Condition;

    [[nodiscard]] int Count() const { return m_ObjectPoolManager->Count(); }

    template <class T>
    [[nodiscard]] bool HasObjectPool() const
    {
        return m_ObjectPoolManager->HasObjectPool<T>();
    }
    [[nodiscard]] bool HasObjectPool(const Corvel::Type* objectType) const
    {
        return m_ObjectPoolManager->HasObjectPool(objectType);
    }
    template <class T>
    [[nodiscard]] bool HasObjectPool(const std::string& name) const
    {
        return m_ObjectPoolManager->HasObjectPool<T>(name);
    }
    [[nodiscard]] bool HasObjectPool(const Corvel::Type* objectType, const std::string& name) const
    {
        return m_ObjectPoolManager->HasObjectPool(objectType, name);
    }
    [[nodiscard]] bool HasObjectPool(const Condition& condition) const
    {
        return m_ObjectPoolManager->HasObjectPool(condition);
    }

    // The component keeps no record of the pointers it hands out, so it cannot clear a caller's
    // copy when the pool is later destroyed through `DestroyObjectPool`.
    template <class T>
    [[nodiscard]] IObjectPool<T>* GetObjectPool() const
    {
        return m_ObjectPoolManager->GetObjectPool<T>();
    }
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType) const
    {
        return m_ObjectPoolManager->GetObjectPool(objectType);
    }
    template <class T>
    [[nodiscard]] IObjectPool<T>* GetObjectPool(const std::string& name) const
    {
        return m_ObjectPoolManager->GetObjectPool<T>(name);
    }
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Corvel::Type* objectType, const std::string& name) const
    {
        return m_ObjectPoolManager->GetObjectPool(objectType, name);
    }
    [[nodiscard]] ObjectPoolBase* GetObjectPool(const Condition& condition) const
    {
        return m_ObjectPoolManager->GetObjectPool(condition);
    }

    [[nodiscard]] std::vector<ObjectPoolBase*> GetObjectPools(const Condition& condition) const
    {
        return m_ObjectPoolManager->GetObjectPools(condition);
    }
    // Fills a vector the caller owns, which lets one buffer serve repeated calls. The pointer is
    // passed on without a null check.
    void GetObjectPools(const Condition& condition, std::vector<ObjectPoolBase*>* results) const
    {
        m_ObjectPoolManager->GetObjectPools(condition, results);
    }
    [[nodiscard]] std::vector<ObjectPoolBase*> GetAllObjectPools() const { return m_ObjectPoolManager->GetAllObjectPools(); }
    void GetAllObjectPools(std::vector<ObjectPoolBase*>* results) const { m_ObjectPoolManager->GetAllObjectPools(results); }
    // Pointers convert to `bool`, so overload choice matters here: `GetAllObjectPools(&v)` reaches
    // the filling form only if `v` is exactly a `std::vector<ObjectPoolBase*>`. The address of
    // another container type would select this form with `sort` true.
    [[nodiscard]] std::vector<ObjectPoolBase*> GetAllObjectPools(bool sort) const
    {
        return m_ObjectPoolManager->GetAllObjectPools(sort);
    }
    void GetAllObjectPools(bool sort, std::vector<ObjectPoolBase*>* results) const
    {
        m_ObjectPoolManager->GetAllObjectPools(sort, results);
    }

    /// The creation forms of `IObjectPoolManager`, with the same argument lists.
    template <class T, class... Args>
    IObjectPool<T>* CreateSingleSpawnObjectPool(Args&&... args)
    {
        // The pack accepts any arguments, so a list the manager has no form for fails to compile
        // here, not at the caller's line. A braced list cannot be deduced through the pack; the
        // caller must name its type.
        return m_ObjectPoolManager->CreateSingleSpawnObjectPool<T>(std::forward<Args>(args)...);
    }
    // Chosen when the call names no class: the form above cannot deduce `T` from its arguments, so
    // a call starting with a `Type` pointer resolves here.
    template <class... Args>
    ObjectPoolBase* CreateSingleSpawnObjectPool(const Corvel::Type* objectType, Args&&... args)
    {
        return m_ObjectPoolManager->CreateSingleSpawnObjectPool(objectType, std::forward<Args>(args)...);
    }
    template <class T, class... Args>
    IObjectPool<T>* CreateMultiSpawnObjectPool(Args&&... args)
    {
        return m_ObjectPoolManager->CreateMultiSpawnObjectPool<T>(std::forward<Args>(args)...);
    }
    template <class... Args>
    ObjectPoolBase* CreateMultiSpawnObjectPool(const Corvel::Type* objectType, Args&&... args)
    {
        return m_ObjectPoolManager->CreateMultiSpawnObjectPool(objectType, std::forward<Args>(args)...);
    }

    template <class T>
    bool DestroyObjectPool()
    {
        return m_ObjectPoolManager->DestroyObjectPool<T>();
    }
    bool DestroyObjectPool(const Corvel::Type* objectType) { return m_ObjectPoolManager->DestroyObjectPool(objectType); }
    template <class T>
    bool DestroyObjectPool(const std::string& name)
    {
        return m_ObjectPoolManager->DestroyObjectPool<T>(name);
    }
    bool DestroyObjectPool(const Corvel::Type* objectType, const std::string& name)
    {
        return m_ObjectPoolManager->DestroyObjectPool(objectType, name);
    }
    // `T` is deduced from the pointer, so a typed pool can be passed without naming its class. A
    // pool held as `ObjectPoolBase*` takes the non-template overload below.
    template <class T>
    bool DestroyObjectPool(IObjectPool<T>* objectPool)
    {
        return m_ObjectPoolManager->DestroyObjectPool<T>(objectPool);
    }
    bool DestroyObjectPool(ObjectPoolBase* objectPool) { return m_ObjectPoolManager->DestroyObjectPool(objectPool); }

    void Release() { m_ObjectPoolManager->Release(); }
    void ReleaseAllUnused() { m_ObjectPoolManager->ReleaseAllUnused(); }

protected:
    void OnCreate() override;

private:
    // Shared ownership: the manager object lives at least as long as this component, even if the
    // module system lets go of it first.
    std::shared_ptr<IObjectPoolManager> m_ObjectPoolManager;
};

} // namespace QEL
