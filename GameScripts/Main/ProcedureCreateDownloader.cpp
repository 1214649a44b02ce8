/*
 * Entering the stage starts a coroutine that builds a fresh downloader and then picks a way on:
 * the preload stage when there is nothing to fetch, a plain question, or a request whose answer
 * goes through DecideUpdate. The size text is kept in a member for the dialogs that show it. An
 * Attempt is handed along all the way and tested after the waits and in the dialog actions,
 * because the stage may have been left or restarted by then.
 */
#include "GameScripts/Main/ProcedureCreateDownloader.h"

#include "Engine/Runtime/Application.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/ProcedureDownloadFile.h"
#include "GameScripts/Main/ProcedureInitPackage.h"
#include "GameScripts/Main/ProcedureLoadAssembly.h"
#include "GameScripts/Main/ProcedurePreload.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "GameScripts/Main/UpdateDecision.h"
#include "GameSettings/SettingsUtils.h"

CORVEL_TYPE(GameMain::ProcedureCreateDownloader, "GameMain.ProcedureCreateDownloader", GameMain::ProcedureBase)

namespace GameMain {

namespace {

void HideTip()
{
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
}

} // namespace

Corvel::Task<> ProcedureCreateDownloader::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("创建补丁下载器...");
    // Not awaited: OnEnter returns a completed task while the work goes on under the attempt taken
    // here.
    CreateDownloader(CurrentAttempt()).Forget();
    return Corvel::Task<>::Completed();
}

Corvel::Task<> ProcedureCreateDownloader::CreateDownloader(Attempt attempt)
{
    auto wait = Wait(0.5);
    co_await wait;
    // The stage may have been left during the wait; going on would replace the downloader another
    // stage is using.
    if (!attempt.IsCurrent())
        co_return;
    // A downloader of an earlier entry stops before the new one exists: one writer per cache file.
    if (const std::shared_ptr<Corvel::PackageDownloader>& previous = LauncherResource().Downloader())
        previous->CancelDownload();
    _downloader = LauncherResource().CreateResourceDownloader();
    // This test comes before the size and the dialogs, so the player is not asked about an empty
    // patch.
    if (_downloader->TotalDownloadCount() == 0) {
        (void)ChangeStage<ProcedurePreload>(attempt);
        co_return;
    }
    _totalDownloadCount = _downloader->TotalDownloadCount();
    _totalSizeMb = PatchSizeText(_downloader->TotalDownloadBytes());
    if (QEL::SettingsUtils::EnableUpdateData()) {
        RequestUpdateData(attempt).Forget();
        co_return;
    }
    Dialog(FormatLabel("搜索到更新文件 总数:{0} 大小:{1}MB", _totalDownloadCount, _totalSizeMb),
           [this, attempt] {
               if (attempt.IsCurrent())
                   StartDownFile(attempt);
           },
           &ProcedureBase::Quit);
}

Corvel::Task<> ProcedureCreateDownloader::RequestUpdateData(Attempt attempt)
{
    // Counted before the limit is tested: with MaxTryCount 3, the first three calls may send a
    // request, while the fourth makes the count 4 and shows the retry dialog at once. The count
    // survives between entries, so coming back after a failed download adds to it.
    ++_curTryCount;
    const LoadText& texts = LoadText::Instance();
    // The action holds its own copy of the attempt, since the dialog can be tapped after this
    // coroutine has ended.
    auto retry = [this, attempt] {
        if (attempt.IsCurrent())
            RetryRequestUpdateData(attempt);
    };
    if (_curTryCount > MaxTryCount) {
        Dialog(texts.Label_Net_Error, retry, &ProcedureBase::Quit);
        co_return;
    }
    Status(FormatLabel(texts.Label_Load_Checking, _curTryCount));
    if (QEL::SettingsUtils::GetUpdateDataUrl().empty()) {
        QuitDialog(texts.Label_RemoteUrlisNull);
        co_return;
    }
    Corvel::Task<std::optional<ProcedureInitPackage::UpdateDataDocument>> request = ProcedureInitPackage::RequestUpdateData();
    std::optional<ProcedureInitPackage::UpdateDataDocument> document = co_await request;
    if (!attempt.IsCurrent())
        co_return;
    if (!document.has_value()) {
        // No answer in time, an unreadable one, or a failed request: nothing to decide on. Offer the
        // network-error retry rather than leaving the player on a status line.
        Dialog(LoadText::Instance().Label_Net_Error, retry, &ProcedureBase::Quit);
        co_return;
    }
    // A returned document has its Data set, so the dereference needs no test of its own.
    ShowUpdateType(*document->Data, attempt);
}

void ProcedureCreateDownloader::ShowUpdateType(const QEL::UpdateData& data, const Attempt& attempt)
{
    const LoadText& texts = LoadText::Instance();
    Status(texts.Label_Load_Checked);
    const std::string size = _totalSizeMb + "MB";
    auto download = [this, attempt] {
        if (attempt.IsCurrent())
            StartDownFile(attempt);
    };
    // The dialogs share one download action and differ in the other button: an optional update can
    // be skipped, a forced one quits.
    switch (DecideUpdate(data.UpdateType, data.UpdateStyle, data.UpdateNotice)) {
    case UpdateDecision::SkipUpdate:
        (void)ChangeStage<ProcedureLoadAssembly>(attempt);
        break;
    case UpdateDecision::AskOptional:
        Dialog(FormatLabel(texts.Label_Load_Notice, size), download, [this, attempt] {
            if (attempt.IsCurrent())
                SkipOptionalUpdate(attempt);
        });
        break;
    case UpdateDecision::DownloadNow:
        StartDownFile(attempt);
        break;
    case UpdateDecision::AskForce: {
        // Carrier data changes only the wording of the dialog; both buttons do the same on either
        // network.
        const bool carrier =
            Corvel::Application::GetInternetReachability() == Corvel::NetworkReachability::ReachableViaCarrierDataNetwork;
        Dialog(FormatLabel(carrier ? texts.Label_Load_Force_NO_WIFI : texts.Label_Load_Force_WIFI, size), download,
               &ProcedureBase::Quit);
        break;
    }
    case UpdateDecision::RequirePackage:
        QuitDialog(texts.Label_Load_Package);
        break;
    case UpdateDecision::Stay:
        break;
    }
}

void ProcedureCreateDownloader::StartDownFile(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    HideTip();
    (void)ChangeStage<ProcedureDownloadFile>(attempt);
}

void ProcedureCreateDownloader::RetryRequestUpdateData(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    HideTip();
    // The next call counts itself as request 1. Without the reset, a count past the limit would
    // bring the dialog back at once.
    _curTryCount = 0;
    // A newer attempt: a second tap of this dialog finds its attempt stale.
    RequestUpdateData(BeginAttempt()).Forget();
}

void ProcedureCreateDownloader::SkipOptionalUpdate(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    HideTip();
    (void)ChangeStage<ProcedureLoadAssembly>(attempt);
}

} // namespace GameMain
