#pragma once
/// Host road: announces the end of the download and, on its first update, goes on to the hot-update
/// loading (to the cache clean-up first when `_needClearCache` is set; the launcher never sets it).

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureDownloadOver : public ProcedureBase
{
public:
    ProcedureDownloadOver() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

private:
    bool _needClearCache = false;
    bool m_UseNativeDialog = false;
};

} // namespace GameMain
