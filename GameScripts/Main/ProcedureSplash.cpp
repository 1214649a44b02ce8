/*
 * Runs the splash and the agreement as one asynchronous entry. OnEnter returns the task of Enter,
 * which awaits the splash, sets up the loading screen and subscribes before it shows the
 * agreement. The event handler then changes the stage with the attempt stored at subscription.
 * Leaving the stage unsubscribes as well, and m_Listening lets either path run first without a
 * second removal.
 */
#include "GameScripts/Main/ProcedureSplash.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameScripts/Main/MainEventDefine.h"
#include "GameScripts/Main/ProcedureInitPackage.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "GameScripts/Main/UISplashMgr.h"

CORVEL_TYPE(GameMain::ProcedureSplash, "GameMain.ProcedureSplash", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureSplash::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    return Enter(CurrentAttempt());
}

Corvel::Task<> ProcedureSplash::Enter(Attempt attempt)
{
    if (UISplashMgr* splash = UISplashMgr::Instance()) {
        Corvel::Task<> shown = splash->ShowSplash();
        co_await shown;
        // Left or destroyed while the video played: the agreement step belongs to a newer entry.
        if (!attempt.IsCurrent())
            co_return;
    }
    UILoadMgr::Initialize();
    // A subscription left from an earlier entry is dropped first, so at most one is registered and
    // m_AgreementAttempt belongs to it.
    RemoveAgreementListener();
    m_AgreementAttempt = attempt;
    // Subscribed before ShowAgreement below, so that an agreement raised during that call is not
    // missed.
    m_Listening = QEL::GameEvent::AddEventListener(MainEventDefine::ApplyAgreement,
                                                   QEL::Action<>(this, &ProcedureSplash::OnApplyAgreement));
    UILoadMgr* screen = UILoadMgr::Instance();
    if (screen == nullptr)
        throw Corvel::InvalidOperationException("The loading screen is required: there is no UILoadMgr.");
    screen->ShowAgreement();
}

void ProcedureSplash::OnApplyAgreement()
{
    // Once: the first agreement of this entry leads on, later ones (or a stale entry's) do nothing.
    const Attempt attempt = m_AgreementAttempt;
    RemoveAgreementListener();
    (void)ChangeStage<ProcedureInitPackage>(attempt);
}

void ProcedureSplash::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown)
{
    RemoveAgreementListener();
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureSplash::RemoveAgreementListener()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    // The action has to name the same object and method as the one that was added.
    QEL::GameEvent::RemoveEventListener(MainEventDefine::ApplyAgreement,
                                        QEL::Action<>(this, &ProcedureSplash::OnApplyAgreement));
}

} // namespace GameMain
