#pragma once
/// The state-machine manager's interface: machines registered under (owner class, name); the forms
/// without a name use the empty name.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"
#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Fsm/Fsm.h"
#include "GameFramework/Fsm/FsmBase.h"
#include "GameFramework/Fsm/IFsm.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

class IFsmManager
{
public:
    virtual ~IFsmManager() = default;

    [[nodiscard]] virtual int Count() const = 0;

    template <class T>
    [[nodiscard]] bool HasFsm() const
    {
        return HasFsm(Corvel::TypeOf<T>(), std::string());
    }
    [[nodiscard]] virtual bool HasFsm(const Corvel::Type* ownerType) const = 0;
    template <class T>
    [[nodiscard]] bool HasFsm(const std::string& name) const
    {
        return HasFsm(Corvel::TypeOf<T>(), name);
    }
    /// A null owner type throws "Owner type is invalid.".
    [[nodiscard]] virtual bool HasFsm(const Corvel::Type* ownerType, const std::string& name) const = 0;

    template <class T>
    [[nodiscard]] IFsm<T>* GetFsm() const
    {
        return GetFsm<T>(std::string());
    }
    [[nodiscard]] virtual FsmBase* GetFsm(const Corvel::Type* ownerType) const = 0;
    template <class T>
    [[nodiscard]] IFsm<T>* GetFsm(const std::string& name) const
    {
        return dynamic_cast<Fsm<T>*>(GetFsm(Corvel::TypeOf<T>(), name));
    }
    /// The machine or null.
    [[nodiscard]] virtual FsmBase* GetFsm(const Corvel::Type* ownerType, const std::string& name) const = 0;

    [[nodiscard]] virtual std::vector<FsmBase*> GetAllFsms() const = 0;
    /// Empties `results`, then appends every machine; null throws "Results is invalid.".
    virtual void GetAllFsms(std::vector<FsmBase*>* results) const = 0;

    template <class T>
    IFsm<T>* CreateFsm(T* owner, const typename IFsm<T>::StateList& states)
    {
        return CreateFsm<T>(std::string(), owner, states);
    }
    /// A registered key throws "Already exist FSM '{0}'." before anything is made; the machine's own
    /// errors pass through and nothing is registered then.
    template <class T>
    IFsm<T>* CreateFsm(const std::string& name, T* owner, const typename IFsm<T>::StateList& states)
    {
        TypeNamePair key(Corvel::TypeOf<T>(), name);
        if (HasFsm(key.Type(), key.Name()))
            throw GameFrameworkException(Utility::Text::Format("Already exist FSM '{0}'.", key.ToString()));
        Fsm<T>* fsm = Fsm<T>::Create(name, owner, states);
        try {
            AddFsm(key, fsm);
        } catch (...) {
            // A state's OnInit registered the key meanwhile: this machine stays unregistered.
            internal::AbandonFsm(std::unique_ptr<FsmBase>(fsm));
            throw;
        }
        return fsm;
    }

    template <class T>
    bool DestroyFsm()
    {
        return DestroyFsm(Corvel::TypeOf<T>(), std::string());
    }
    virtual bool DestroyFsm(const Corvel::Type* ownerType) = 0;
    template <class T>
    bool DestroyFsm(const std::string& name)
    {
        return DestroyFsm(Corvel::TypeOf<T>(), name);
    }
    /// Shuts the machine down (back to the memory pool) and forgets it; false when none is registered.
    virtual bool DestroyFsm(const Corvel::Type* ownerType, const std::string& name) = 0;
    template <class T>
    bool DestroyFsm(IFsm<T>* fsm)
    {
        if (fsm == nullptr)
            throw GameFrameworkException("FSM is invalid.");
        return DestroyFsm(Corvel::TypeOf<T>(), fsm->Name());
    }
    /// A null machine throws "FSM is invalid.".
    virtual bool DestroyFsm(FsmBase* fsm) = 0;

protected:
    /// Registers a new machine; a key registered already throws "Already exist FSM '{0}'.".
    virtual void AddFsm(const TypeNamePair& key, FsmBase* fsm) = 0;
};

} // namespace QEL
