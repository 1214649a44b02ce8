#pragma once
/// `Fsm<T>`: the state machine of owner class T, taken from and returned to the memory pool. Callers
/// see it as `IFsm<T>` or `FsmBase`; the state-machine manager creates, ticks and destroys it.
///
/// Lifetime: while a tick or a state entry still refers to a machine, destroying it clears it at once
/// (hooks run, `IsDestroyed` is true) but keeps it out of the pool until the reference ends, so the
/// pool can neither hand it out again nor delete it under the caller. States are shared with their
/// maker and kept alive by the machine, and by a pending entry of theirs.

#include <algorithm>
#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "Engine/Tasks/Task.h"
#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Fsm/FsmBase.h"
#include "GameFramework/Fsm/FsmState.h"
#include "GameFramework/Fsm/IFsm.h"
#include "GameFramework/MemoryPool/IMemory.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

namespace internal {
/// Keeps a machine whose creation failed alive for the rest of the process: its states may already
/// refer to it, and it must not go back to the pool.
void AbandonFsm(std::unique_ptr<FsmBase> fsm);
} // namespace internal

template <class T>
class Fsm final : public FsmBase, public IMemory, public IFsm<T>
{
public:
    using StateList = typename IFsm<T>::StateList;

    /// A pooled (destroyed) machine; use `Create`.
    Fsm() = default;

    /// A machine from the memory pool with these states, each given `OnInit` in order. A null owner
    /// throws "FSM owner is invalid.", no states or a null state "FSM states is invalid.", two states
    /// of one class "FSM '{0}' state '{1}' is already exist.".
    [[nodiscard]] static Fsm* Create(const std::string& name, T* owner, const StateList& states)
    {
        if (owner == nullptr)
            throw GameFrameworkException("FSM owner is invalid.");
        if (states.empty())
            throw GameFrameworkException("FSM states is invalid.");
        Fsm* fsm = MemoryPool::Acquire<Fsm>();
        fsm->SetName(name);
        fsm->m_Owner = owner;
        fsm->m_IsDestroyed = false;
        try {
            for (const auto& state : states) {
                if (state == nullptr)
                    throw GameFrameworkException("FSM states is invalid.");
                const Corvel::Type* stateType = Corvel::Type::Of(*state);
                if (fsm->FindState(stateType) != nullptr)
                    throw GameFrameworkException(Utility::Text::Format("FSM '{0}' state '{1}' is already exist.",
                                                                       TypeNamePair(Corvel::TypeOf<T>(), name).ToString(),
                                                                       stateType->FullName()));
                fsm->m_States.emplace_back(stateType, state);
                state->OnInit(*fsm);
            }
        } catch (...) {
            internal::AbandonFsm(std::unique_ptr<FsmBase>(fsm));
            throw;
        }
        return fsm;
    }

    [[nodiscard]] const std::string& Name() const override { return FsmBase::Name(); }
    [[nodiscard]] std::string FullName() const override { return FsmBase::FullName(); }
    [[nodiscard]] T* Owner() const override { return m_Owner; }
    [[nodiscard]] const Corvel::Type* OwnerType() const override { return Corvel::TypeOf<T>(); }
    [[nodiscard]] int FsmStateCount() const override { return static_cast<int>(m_States.size()); }
    [[nodiscard]] bool IsRunning() const override { return m_CurrentState != nullptr; }
    [[nodiscard]] bool IsDestroyed() const override { return m_IsDestroyed; }
    [[nodiscard]] FsmState<T>* CurrentState() const override { return m_CurrentState.get(); }
    [[nodiscard]] std::optional<std::string> CurrentStateName() const override
    {
        if (m_CurrentState == nullptr)
            return std::nullopt;
        return m_CurrentState->GetType()->FullName();
    }
    [[nodiscard]] float CurrentStateTime() const override { return m_CurrentStateTime; }

    using IFsm<T>::Start;
    void Start(const Corvel::Type* stateType) override
    {
        CheckNotRunning();
        CheckStateType(stateType);
        Enter(stateType);
    }

    using IFsm<T>::HasState;
    [[nodiscard]] bool HasState(const Corvel::Type* stateType) const override
    {
        CheckStateType(stateType);
        return FindState(stateType) != nullptr;
    }

    using IFsm<T>::GetState;
    [[nodiscard]] FsmState<T>* GetState(const Corvel::Type* stateType) const override
    {
        CheckStateType(stateType);
        return FindState(stateType);
    }

    [[nodiscard]] StateList GetAllStates() const override
    {
        StateList results;
        GetAllStates(&results);
        return results;
    }
    void GetAllStates(StateList* results) const override
    {
        if (results == nullptr)
            throw GameFrameworkException("Results is invalid.");
        results->clear();
        results->reserve(m_States.size());
        for (const auto& entry : m_States)
            results->push_back(entry.second);
    }

    [[nodiscard]] bool HasData(const std::string& name) const override
    {
        internal::CheckFsmDataName(name);
        return FindData(name) != nullptr;
    }
    using IFsm<T>::GetData;
    /// The stored value, empty when there is none.
    [[nodiscard]] std::any GetData(const std::string& name) const
    {
        internal::CheckFsmDataName(name);
        const std::any* value = FindData(name);
        return value != nullptr ? *value : std::any();
    }
    using IFsm<T>::SetData;
    void SetData(const std::string& name, std::any data)
    {
        internal::CheckFsmDataName(name);
        StoreData(name, std::move(data));
    }
    bool RemoveData(const std::string& name) override
    {
        internal::CheckFsmDataName(name);
        return m_Datas.has_value() && m_Datas->erase(name) > 0;
    }

    /// The pool's recycling step: the current state leaves (shutdown), every state is destroyed in
    /// creation order, then the machine is emptied.
    void Clear() override { ClearMachine(); }

private:
    friend class FsmState<T>;
    using StateEntry = std::pair<const Corvel::Type*, std::shared_ptr<FsmState<T>>>;

    void Update(float elapseSeconds, float realElapseSeconds) override
    {
        if (m_CurrentState == nullptr)
            return;
        m_CurrentStateTime += elapseSeconds;
        // The state may destroy its machine from its own update.
        std::shared_ptr<FsmState<T>> current = m_CurrentState;
        current->OnUpdate(*this, elapseSeconds, realElapseSeconds);
    }

    void ReleaseToPool() override { MemoryPool::Release(this); }

    // A throwing hook does not stop the recycling: the other hooks still run, the machine is emptied,
    // and the first error is rethrown afterwards.
    void ClearMachine() override
    {
        std::exception_ptr error;
        if (m_CurrentState != nullptr) {
            std::shared_ptr<FsmState<T>> current = m_CurrentState;
            try {
                current->OnLeave(*this, true);
            } catch (...) {
                error = std::current_exception();
            }
        }
        std::vector<StateEntry> states = m_States;
        for (const auto& entry : states) {
            try {
                entry.second->OnDestroy(*this);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        SetName(std::string());
        m_Owner = nullptr;
        m_States.clear();
        if (m_Datas.has_value())
            m_Datas->clear();
        m_CurrentState.reset();
        m_CurrentStateTime = 0.0f;
        m_IsDestroyed = true;
        if (error)
            std::rethrow_exception(error);
    }

    void StartState(const Corvel::Type* stateType) override
    {
        CheckNotRunning();
        Enter(stateType);
    }

    [[nodiscard]] FsmState<T>* FindState(const Corvel::Type* stateType) const override
    {
        return FindShared(stateType).get();
    }

    [[nodiscard]] const std::any* FindData(const std::string& name) const override
    {
        if (!m_Datas.has_value())
            return nullptr;
        auto it = m_Datas->find(name);
        return it != m_Datas->end() ? &it->second : nullptr;
    }

    void StoreData(const std::string& name, std::any data) override
    {
        if (!m_Datas.has_value())
            m_Datas.emplace();
        (*m_Datas)[name] = std::move(data);
    }

    [[nodiscard]] const std::shared_ptr<FsmState<T>>& FindShared(const Corvel::Type* stateType) const
    {
        static const std::shared_ptr<FsmState<T>> none;
        for (const auto& entry : m_States)
            if (entry.first == stateType)
                return entry.second;
        return none;
    }

    void CheckNotRunning() const
    {
        if (IsRunning())
            throw GameFrameworkException("FSM is running, can not start again.");
    }

    /// A null type, or a class that is neither registered as a state of T nor one of this machine's.
    void CheckStateType(const Corvel::Type* stateType) const
    {
        if (stateType == nullptr)
            throw GameFrameworkException("State type is invalid.");
        if (!Corvel::TypeOf<FsmState<T>>()->IsAssignableFrom(stateType) && FindShared(stateType) == nullptr)
            throw GameFrameworkException(
                Utility::Text::Format("State type '{0}' is invalid.", stateType->FullName()));
    }

    void Enter(const Corvel::Type* stateType)
    {
        std::shared_ptr<FsmState<T>> state = FindShared(stateType);
        if (state == nullptr)
            throw GameFrameworkException(Utility::Text::Format(
                "FSM '{0}' can not start state '{1}' which is not exist.", FullName(), stateType->FullName()));
        m_CurrentStateTime = 0.0f;
        m_CurrentState = state;
        Corvel::Task<> entry = state->OnEnter(*this);
        // Nobody waits for the first entry; an unfinished one keeps its state and machine alive.
        if (!entry.IsCompleted())
            KeepDuringEntry(std::move(entry), Reference(*this), std::move(state)).Forget();
    }

    static Corvel::Task<> KeepDuringEntry(Corvel::Task<> entry, Reference keep, std::shared_ptr<FsmState<T>> state)
    {
        (void)keep;
        (void)state;
        co_await entry;
    }

    void ChangeState(const Corvel::Type* stateType, std::function<void()> onEntercomplete)
    {
        ChangeStateAsync(stateType, std::move(onEntercomplete)).Forget();
    }

    /// Runs inline up to the entry's first suspension; its errors end the task and are logged.
    Corvel::Task<> ChangeStateAsync(const Corvel::Type* stateType, std::function<void()> onEntercomplete)
    {
        Reference keep(*this);
        if (m_CurrentState == nullptr)
            throw GameFrameworkException("Current state is invalid.");
        CheckStateType(stateType);
        std::shared_ptr<FsmState<T>> state = FindShared(stateType);
        if (state == nullptr)
            throw GameFrameworkException(Utility::Text::Format(
                "FSM '{0}' can not change state to '{1}' which is not exist.", FullName(), stateType->FullName()));
        std::shared_ptr<FsmState<T>> leaving = m_CurrentState;
        leaving->OnLeave(*this, false);
        leaving.reset();
        m_CurrentStateTime = 0.0f;
        m_CurrentState = state;
        Corvel::Task<> entry = state->OnEnter(*this);
        co_await entry;
        // The machine may have been destroyed meanwhile: only the callback is used from here on.
        if (onEntercomplete)
            onEntercomplete();
    }

    T* m_Owner = nullptr;
    std::vector<StateEntry> m_States;
    std::optional<std::unordered_map<std::string, std::any>> m_Datas;
    std::shared_ptr<FsmState<T>> m_CurrentState;
    float m_CurrentStateTime = 0.0f;
    bool m_IsDestroyed = true;
};

template <class T>
Fsm<T>& FsmState<T>::CastFsm(IFsm<T>* fsm)
{
    if (fsm == nullptr)
        throw GameFrameworkException("FSM is invalid.");
    auto* machine = dynamic_cast<Fsm<T>*>(fsm);
    if (machine == nullptr)
        throw Corvel::InvalidCastException("Specified cast is not valid.");
    return *machine;
}

template <class T>
void FsmState<T>::ChangeState(IFsm<T>* fsm, const Corvel::Type* stateType, std::function<void()> onEntercomplete)
{
    Fsm<T>& machine = CastFsm(fsm);
    machine.CheckStateType(stateType);
    machine.ChangeState(stateType, std::move(onEntercomplete));
}

} // namespace QEL
