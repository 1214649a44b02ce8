#pragma once
/// Host road: fetches the manifest of the recorded package version (the package layer takes it only
/// when its signature verifies) and saves the version locally. A failure offers a retry, which enters
/// the stage again.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureUpdateManifest : public ProcedureBase
{
public:
    ProcedureUpdateManifest() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> UpdateManifest(Attempt attempt);
    /// The dialog's retry; a stale attempt (an older dialog, a second tap) does nothing.
    void RetryUpdateManifest(const Attempt& attempt);

    bool m_UseNativeDialog = false;
};

} // namespace GameMain
