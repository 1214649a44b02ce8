/*
 * Picks the offline or the online road on entry. Without a network no request is started: a dialog
 * offers to go on to ProcedureInitResources or to quit. Otherwise GetStaticVersion runs on after
 * the entry has completed, requests the version and stores it in LauncherResource, where the
 * manifest stage reads it. A failed request opens a dialog whose retry enters this stage again.
 */
#include "GameScripts/Main/ProcedureUpdateVersion.h"

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Runtime/Application.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/ProcedureInitResources.h"
#include "GameScripts/Main/ProcedureUpdateManifest.h"
#include "GameScripts/Main/UILoadMgr.h"

CORVEL_TYPE(GameMain::ProcedureUpdateVersion, "GameMain.ProcedureUpdateVersion", GameMain::ProcedureBase)

namespace GameMain {

namespace {

constexpr const char* VersionFailurePrefix = "用户尝试更新静态版本失败！点击确认重试 \n \n <color=#FF0000>原因";

} // namespace

Corvel::Task<> ProcedureUpdateVersion::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("更新静态版本文件...");
    // Taken once for both roads, so the dialog action and the coroutine are bound to this same
    // entry.
    const Attempt attempt = CurrentAttempt();
    if (Corvel::Application::GetInternetReachability() == Corvel::NetworkReachability::NotReachable) {
        const std::string& text = LoadText::Instance().Label_Net_UnReachable;
        Status(text);
        Dialog(text, [this, attempt] {
            if (attempt.IsCurrent())
                ContinueOffline(attempt);
        }, &ProcedureBase::Quit);
        // The entry completes while the dialog is still open; from here the stage moves on only
        // through the dialog's actions.
        return Corvel::Task<>::Completed();
    }
    Status("开始更新版本文件");
    GetStaticVersion(attempt).Forget();
    return Corvel::Task<>::Completed();
}

Corvel::Task<> ProcedureUpdateVersion::GetStaticVersion(Attempt attempt)
{
    auto wait = Wait(0.5);
    co_await wait;
    if (!attempt.IsCurrent())
        co_return;
    std::shared_ptr<Corvel::PackageVersionOperation> operation = LauncherResource().UpdatePackageVersionAsync(false, 60);
    co_await operation;
    if (!attempt.IsCurrent())
        co_return;
    if (operation->Status() == Corvel::OperationStatus::Succeed) {
        // Must come before the stage change, because ProcedureUpdateManifest builds its request
        // from this recorded value.
        LauncherResource().PackageVersion(operation->PackageVersion());
        (void)ChangeStage<ProcedureUpdateManifest>(attempt);
        co_return;
    }
    Dialog(FailureText(VersionFailurePrefix, operation->Error()), [this, attempt] {
            if (attempt.IsCurrent())
                RetryUpdateVersion(attempt);
        },
           &ProcedureBase::Quit);
}

void ProcedureUpdateVersion::ContinueOffline(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
    (void)ChangeStage<ProcedureInitResources>(attempt);
}

// Entering again repeats the reachability test, so a retry after the network has gone ends at the
// offline dialog instead of in another request.
void ProcedureUpdateVersion::RetryUpdateVersion(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
    (void)ChangeStage<ProcedureUpdateVersion>(attempt);
}

} // namespace GameMain
