#pragma once
/// The offline road's short step between package initialisation and preloading; it lasts one update.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureInitResources : public ProcedureBase
{
public:
    ProcedureInitResources() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

    void OnInitResourcesComplete() noexcept { m_InitResourcesComplete = true; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

private:
    bool m_InitResourcesComplete = false;
};

} // namespace GameMain
