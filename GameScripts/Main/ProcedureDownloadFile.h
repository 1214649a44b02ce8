#pragma once
/// Launcher stage (host road); the body is still to come.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureDownloadFile : public ProcedureBase
{
public:
    ProcedureDownloadFile() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    bool m_UseNativeDialog = false;
};

} // namespace GameMain
