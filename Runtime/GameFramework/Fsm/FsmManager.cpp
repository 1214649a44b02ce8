/*
 * Keeps the machines in two containers that must hold the same entries: a map for lookup by owner
 * class and name, and a list for registration order. `AddFsm` fills both; `DestroyFsm` and
 * `Shutdown` take a machine out of both before its hooks run. `Update` ticks over a referenced
 * copy of the list, so hooks may change the registry mid-tick.
 */
#include "GameFramework/Fsm/FsmManager.h"

#include <algorithm>
#include <exception>

CORVEL_INTERFACE(QEL::IFsmManager, "QEL.IFsmManager")
CORVEL_TYPE(QEL::FsmManager, "QEL.FsmManager", QEL::GameFrameworkModule, QEL::IFsmManager)

namespace QEL {

TypeNamePair FsmManager::Key(const Corvel::Type* ownerType, const std::string& name)
{
    if (ownerType == nullptr)
        throw GameFrameworkException("Owner type is invalid.");
    return TypeNamePair(ownerType, name);
}

bool FsmManager::HasFsm(const Corvel::Type* ownerType) const
{
    return HasFsm(ownerType, std::string());
}

bool FsmManager::HasFsm(const Corvel::Type* ownerType, const std::string& name) const
{
    return m_Fsms.contains(Key(ownerType, name));
}

FsmBase* FsmManager::GetFsm(const Corvel::Type* ownerType) const
{
    return GetFsm(ownerType, std::string());
}

FsmBase* FsmManager::GetFsm(const Corvel::Type* ownerType, const std::string& name) const
{
    auto it = m_Fsms.find(Key(ownerType, name));
    return it != m_Fsms.end() ? it->second : nullptr;
}

std::vector<FsmBase*> FsmManager::GetAllFsms() const
{
    std::vector<FsmBase*> results;
    GetAllFsms(&results);
    return results;
}

void FsmManager::GetAllFsms(std::vector<FsmBase*>* results) const
{
    if (results == nullptr)
        throw GameFrameworkException("Results is invalid.");
    results->clear();
    results->reserve(m_Order.size());
    for (const auto& entry : m_Order)
        results->push_back(entry.second);
}

bool FsmManager::DestroyFsm(const Corvel::Type* ownerType)
{
    return DestroyFsm(ownerType, std::string());
}

bool FsmManager::DestroyFsm(const Corvel::Type* ownerType, const std::string& name)
{
    TypeNamePair key = Key(ownerType, name);
    auto it = m_Fsms.find(key);
    if (it == m_Fsms.end())
        return false;
    FsmBase* fsm = it->second;
    // Forget the machine first: its hooks may look the registry up again.
    m_Fsms.erase(it);
    // Matched by pointer; the erase keeps the remaining machines in their tick order.
    m_Order.erase(std::find_if(m_Order.begin(), m_Order.end(), [&](const auto& e) { return e.second == fsm; }));
    fsm->Shutdown();
    return true;
}

// Looks the machine up by its owner class and name, so the result is false when that key is not
// registered.
bool FsmManager::DestroyFsm(FsmBase* fsm)
{
    if (fsm == nullptr)
        throw GameFrameworkException("FSM is invalid.");
    return DestroyFsm(fsm->OwnerType(), fsm->Name());
}

void FsmManager::AddFsm(const TypeNamePair& key, FsmBase* fsm)
{
    // The map detects duplicates, so a rejected key throws before the list changes.
    if (!m_Fsms.emplace(key, fsm).second)
        throw GameFrameworkException(Utility::Text::Format("Already exist FSM '{0}'.", key.ToString()));
    m_Order.emplace_back(key, fsm);
}

void FsmManager::Update(float elapseSeconds, float realElapseSeconds)
{
    // The snapshot owns the list's storage during the tick, so a state's update may create, destroy or
    // even tick machines; its machines stay out of the pool until the tick ends.
    std::vector<FsmBase*> snapshot = std::move(m_TempFsms);
    // The buffer comes back from the previous tick still holding its pointers; clearing drops them
    // but keeps the capacity.
    snapshot.clear();
    // Reserved before any reference is taken: a `push_back` that failed to allocate in the loop
    // would leave references that `EndTick`, built later, never ends.
    snapshot.reserve(m_Order.size());
    for (const auto& entry : m_Order) {
        entry.second->AddReference();
        snapshot.push_back(entry.second);
    }
    // Its destructor also runs when a state's update throws, so the references end on every path.
    struct EndTick
    {
        std::vector<FsmBase*>& Snapshot;
        std::vector<FsmBase*>& Home;
        ~EndTick()
        {
            for (FsmBase* fsm : Snapshot)
                fsm->RemoveReference();
            Home = std::move(Snapshot);
        }
    } endTick{snapshot, m_TempFsms};
    for (FsmBase* fsm : snapshot) {
        // Destroyed earlier in this tick: already cleared, but the reference keeps the pointer
        // valid for this check.
        if (fsm->IsDestroyed())
            continue;
        fsm->Update(elapseSeconds, realElapseSeconds);
    }
}

void FsmManager::Shutdown()
{
    // Moved to a local list so that a hook calling `DestroyFsm` finds nothing and cannot disturb
    // this loop.
    std::vector<std::pair<TypeNamePair, FsmBase*>> fsms = std::move(m_Order);
    m_Order.clear();
    m_Fsms.clear();
    m_TempFsms.clear();
    // Every machine is shut down even when one of them fails; the first error follows.
    std::exception_ptr error;
    for (auto& entry : fsms) {
        try {
            entry.second->Shutdown();
        } catch (...) {
            if (!error)
                error = std::current_exception();
        }
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace QEL
