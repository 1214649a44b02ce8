/*
 * Forwards each call to the `IFsmManager` that `OnCreate` fetches and adds no checks of its own,
 * so results and exceptions are the manager's. Template forms name the owner class at compile
 * time, Type forms at run time. Returned machines are plain pointers that the caller must not
 * delete; they go back to the memory pool once destroyed.
 */
#pragma once
/// The state-machine module component: puts the manager's operations on the scene, unchanged.

#include <memory>
#include <string>
#include <vector>

#include "GameFramework/Fsm/IFsmManager.h"
#include "GameFramework/GameFrameworkModuleBase.h"

namespace QEL {

class FsmModule : public GameFrameworkModuleBase
{
public:
    [[nodiscard]] int Count() const { return m_FsmManager->Count(); }

    template <class T>
    [[nodiscard]] bool HasFsm() const
    {
        return m_FsmManager->HasFsm<T>();
    }
    [[nodiscard]] bool HasFsm(const Corvel::Type* ownerType) const { return m_FsmManager->HasFsm(ownerType); }
    template <class T>
    [[nodiscard]] bool HasFsm(const std::string& name) const
    {
        return m_FsmManager->HasFsm<T>(name);
    }
    [[nodiscard]] bool HasFsm(const Corvel::Type* ownerType, const std::string& name) const
    {
        return m_FsmManager->HasFsm(ownerType, name);
    }

    // Null when no machine has this owner class and the empty name.
    template <class T>
    [[nodiscard]] IFsm<T>* GetFsm() const
    {
        return m_FsmManager->GetFsm<T>();
    }
    [[nodiscard]] FsmBase* GetFsm(const Corvel::Type* ownerType) const { return m_FsmManager->GetFsm(ownerType); }
    template <class T>
    [[nodiscard]] IFsm<T>* GetFsm(const std::string& name) const
    {
        return m_FsmManager->GetFsm<T>(name);
    }
    [[nodiscard]] FsmBase* GetFsm(const Corvel::Type* ownerType, const std::string& name) const
    {
        return m_FsmManager->GetFsm(ownerType, name);
    }

    [[nodiscard]] std::vector<FsmBase*> GetAllFsms() const { return m_FsmManager->GetAllFsms(); }
    void GetAllFsms(std::vector<FsmBase*>* results) const { m_FsmManager->GetAllFsms(results); }

    // Uses the empty name, so a second unnamed machine for the same T throws even with another
    // owner object; names such as "a" and "b" let both exist.
    template <class T>
    IFsm<T>* CreateFsm(T* owner, const typename IFsm<T>::StateList& states)
    {
        return m_FsmManager->CreateFsm<T>(owner, states);
    }
    template <class T>
    IFsm<T>* CreateFsm(const std::string& name, T* owner, const typename IFsm<T>::StateList& states)
    {
        return m_FsmManager->CreateFsm<T>(name, owner, states);
    }

    template <class T>
    bool DestroyFsm()
    {
        return m_FsmManager->DestroyFsm<T>();
    }
    bool DestroyFsm(const Corvel::Type* ownerType) { return m_FsmManager->DestroyFsm(ownerType); }
    template <class T>
    bool DestroyFsm(const std::string& name)
    {
        return m_FsmManager->DestroyFsm<T>(name);
    }
    bool DestroyFsm(const Corvel::Type* ownerType, const std::string& name)
    {
        return m_FsmManager->DestroyFsm(ownerType, name);
    }
    // The key is T plus the machine's name, while the `FsmBase*` form asks the machine for its
    // owner class.
    template <class T>
    bool DestroyFsm(IFsm<T>* fsm)
    {
        return m_FsmManager->DestroyFsm<T>(fsm);
    }
    bool DestroyFsm(FsmBase* fsm) { return m_FsmManager->DestroyFsm(fsm); }

    /// Destroys the procedure machine (owner class `IProcedureManager`, empty name).
    bool DestroyCurrentProcedureFsm();

protected:
    void OnCreate() override;

private:
    // Null until `OnCreate`; shared ownership keeps the manager object alive as long as this
    // component holds it.
    std::shared_ptr<IFsmManager> m_FsmManager;
};

} // namespace QEL
