#pragma once
/// Host road: asks the resource server for the package's current version and records it in the
/// resource module. Without a network the player may take the offline road instead; a failure offers a
/// retry, which enters the stage again.

#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureUpdateVersion : public ProcedureBase
{
public:
    ProcedureUpdateVersion() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return true; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> GetStaticVersion(Attempt attempt);
    /// Dialog actions; a stale attempt (an older dialog, a second tap) does nothing.
    void ContinueOffline(const Attempt& attempt);
    void RetryUpdateVersion(const Attempt& attempt);
};

} // namespace GameMain
