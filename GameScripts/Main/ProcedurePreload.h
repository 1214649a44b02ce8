#pragma once
/// Paces a 100-step progress bar ("正在载入...N%") before the hot-update loading: every update starts one
/// step, which waits a millisecond of frame time and advances the count; the step that reaches the
/// total goes on to `ProcedureLoadAssembly`.

#include <string>

#include "Engine/Tasks/Task.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedurePreload : public ProcedureBase
{
public:
    ProcedurePreload() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

    /// The progress line for a count of `loadCount` out of `totalCount` (whole per cent,
    /// `loadCount * 100 / totalCount`; 0 for a total of 0 or less).
    [[nodiscard]] static std::string ProgressText(int loadCount, int totalCount);

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;

private:
    Corvel::Task<> PaceStep(Attempt attempt);

    QEL::OrderedDictionary<std::string, bool> m_LoadedFlag;
    bool m_needProLoadConfig = true;
    bool m_InitConfigXml = false;
    int m_totalCount = 0;
    int m_loadCount = 0;
};

} // namespace GameMain
