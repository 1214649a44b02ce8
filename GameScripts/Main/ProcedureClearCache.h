#pragma once
/// Host road: removes cached files the new manifest no longer uses, then goes on to the hot-update
/// loading (whatever the clean-up's result).

#include <memory>

#include "Engine/Packages/AssetPackage.h"
#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureClearCache : public ProcedureBase
{
public:
    ProcedureClearCache() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> ClearCache(Attempt attempt);
    void Operation_Completed(const Attempt& attempt);

    bool m_UseNativeDialog = false;
};

} // namespace GameMain
