/*
 * Fills the loading bar by counting rather than by measuring work: updates launch timed steps that
 * may overlap, and a step that still counts adds one and redraws the text and the bar. The steps
 * share the count and the total, which entry resets, so a stage entered again starts from zero.
 * The attempt handed to a step ties it to the entry that started it.
 */
#include "GameScripts/Main/ProcedurePreload.h"

#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/ProcedureLoadAssembly.h"

CORVEL_TYPE(GameMain::ProcedurePreload, "GameMain.ProcedurePreload", GameMain::ProcedureBase)

namespace GameMain {

std::string ProcedurePreload::ProgressText(int loadCount, int totalCount)
{
    // In 64 bits: the product cannot overflow for any int count.
    const long long percent = totalCount > 0 ? static_cast<long long>(loadCount) * 100 / totalCount : 0;
    return FormatLabel(LoadText::Instance().Label_Load_Load_Progress, percent);
}

Corvel::Task<> ProcedurePreload::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    m_LoadedFlag.Clear();
    m_InitConfigXml = true;
    Status(ProgressText(0, 100));
    if (m_needProLoadConfig) {
        m_totalCount = 100;
        m_loadCount = 0;
    }
    return Corvel::Task<>::Completed();
}

void ProcedurePreload::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    PaceStep(CurrentAttempt()).Forget();
}

Corvel::Task<> ProcedurePreload::PaceStep(Attempt attempt)
{
    auto wait = Wait(0.001);
    co_await wait;
    // A step that resumes after the stage was left (or its object is gone) does nothing.
    if (!attempt.IsCurrent() || m_loadCount >= m_totalCount)
        co_return;
    ++m_loadCount;
    Status(ProgressText(m_loadCount, m_totalCount));
    Progress(static_cast<float>(m_loadCount) / static_cast<float>(m_totalCount));
    // True for one step per entry: the count moves by one, and the guard above drops the steps
    // that resume after it has reached 100, so the change is requested once even with several
    // waits still pending.
    if (m_loadCount == m_totalCount && m_InitConfigXml)
        (void)ChangeStage<ProcedureLoadAssembly>(attempt);
}

} // namespace GameMain
