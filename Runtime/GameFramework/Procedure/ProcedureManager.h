#pragma once
/// The procedure manager (priority -2): owns the procedure machine, which the state-machine manager
/// ticks like any other, so a procedure's `OnUpdate` runs in that manager's tick.

#include <memory>
#include <optional>

#include "GameFramework/Fsm/IFsmManager.h"
#include "GameFramework/GameFrameworkModule.h"
#include "GameFramework/Procedure/IProcedureManager.h"
#include "GameFramework/Procedure/ProcedureBase.h"

namespace QEL {

class ProcedureManager : public GameFrameworkModule, public IProcedureManager
{
public:
    ProcedureManager() = default;
    ~ProcedureManager() override = default;

    [[nodiscard]] int Priority() const override { return -2; }

    [[nodiscard]] ProcedureBase* CurrentProcedure() const override;
    [[nodiscard]] float CurrentProcedureTime() const override;
    void Initialize(std::shared_ptr<IFsmManager> fsmManager, const ProcedureList& procedures) override;
    using IProcedureManager::StartProcedure;
    void StartProcedure(const Corvel::Type* procedureType) override;
    using IProcedureManager::HasProcedure;
    [[nodiscard]] bool HasProcedure(const Corvel::Type* procedureType) const override;
    using IProcedureManager::GetProcedure;
    [[nodiscard]] ProcedureBase* GetProcedure(const Corvel::Type* procedureType) const override;

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;
    void StartProcedureOf(const Corvel::Type* procedureType) override;
    [[nodiscard]] bool HasProcedureOf(const Corvel::Type* procedureType) const override;
    [[nodiscard]] ProcedureBase* GetProcedureOf(const Corvel::Type* procedureType) const override;

private:
    IFsm<IProcedureManager>& Machine() const;

    std::shared_ptr<IFsmManager> m_FsmManager;
    IFsm<IProcedureManager>* m_ProcedureFsm = nullptr;
    // Keeps the machine out of the memory pool while this manager can still reach it, so that a
    // machine destroyed through the state-machine manager is never deleted under it.
    std::optional<FsmBase::Reference> m_ProcedureFsmReference;
};

} // namespace QEL
