/*
 * Turns the recorded version into an updated manifest and then goes on to the downloader stage.
 * OnEnter starts UpdateManifest without awaiting it, so the entry completes at once while the
 * coroutine runs on and checks its attempt after each await. A status other than success opens a
 * dialog that either enters this stage again or quits.
 */
#include "GameScripts/Main/ProcedureUpdateManifest.h"

#include "Engine/Packages/AssetPackage.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/ProcedureCreateDownloader.h"
#include "GameScripts/Main/UILoadMgr.h"

CORVEL_TYPE(GameMain::ProcedureUpdateManifest, "GameMain.ProcedureUpdateManifest", GameMain::ProcedureBase)

namespace GameMain {

namespace {

// Ends inside an open colour tag so that the reason that follows is red; whatever completes the
// text has to close the tag.
constexpr const char* ManifestFailurePrefix = "用户尝试更新清单失败！点击确认重试 \n \n <color=#FF0000>原因";

} // namespace

Corvel::Task<> ProcedureUpdateManifest::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("更新清单文件...");
    UpdateManifest(CurrentAttempt()).Forget();
    return Corvel::Task<>::Completed();
}

Corvel::Task<> ProcedureUpdateManifest::UpdateManifest(Attempt attempt)
{
    auto wait = Wait(0.5);
    co_await wait;
    if (!attempt.IsCurrent())
        co_return;
    const std::string version = LauncherResource().PackageVersion().value_or(std::string());
    std::shared_ptr<Corvel::PackageManifestOperation> operation = LauncherResource().UpdatePackageManifestAsync(version, true, 60);
    co_await operation;
    // The stage may have been left during the request; the result is then dropped and no version
    // is saved.
    if (!attempt.IsCurrent())
        co_return;
    if (operation->Status() == Corvel::OperationStatus::Succeed) {
        // Saved only after success, so a failed request does not record a version whose manifest
        // was not obtained.
        operation->SavePackageVersion();
        (void)ChangeStage<ProcedureCreateDownloader>(attempt);
        co_return;
    }
    Dialog(FailureText(ManifestFailurePrefix, operation->Error()), [this, attempt] {
            if (attempt.IsCurrent())
                RetryUpdateManifest(attempt);
        },
           &ProcedureBase::Quit);
}

void ProcedureUpdateManifest::RetryUpdateManifest(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
    (void)ChangeStage<ProcedureUpdateManifest>(attempt);
}

} // namespace GameMain
