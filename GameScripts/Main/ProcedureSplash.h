#pragma once
/// The second launcher stage: plays the splash, creates the loading screen and passes the agreement
/// step, which leads to package initialisation. Its entry awaits the splash.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureSplash : public ProcedureBase
{
public:
    ProcedureSplash() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return false; }

protected:
    /// Awaits the splash (when a splash manager is on the scene), creates the loading screen, listens
    /// for `ApplyAgreement` and passes the agreement step. The listener is removed when it first fires,
    /// and changes the stage only while this entry's attempt is current, so the agreement leads to
    /// package initialisation once per entry.
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;
    void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

private:
    Corvel::Task<> Enter(Attempt attempt);
    void OnApplyAgreement();
    void RemoveAgreementListener();

    Attempt m_AgreementAttempt;
    bool m_Listening = false;
};

} // namespace GameMain
