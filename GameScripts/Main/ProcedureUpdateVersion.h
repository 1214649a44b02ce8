#pragma once
/// Launcher stage (host road); the body is still to come.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureUpdateVersion : public ProcedureBase
{
public:
    ProcedureUpdateVersion() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
};

} // namespace GameMain
