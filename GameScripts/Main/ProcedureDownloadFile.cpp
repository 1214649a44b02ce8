/*
 * Connects the shared downloader to the loading screen: OnEnter starts a coroutine that hangs two
 * callbacks on the downloader, starts it and waits for its end. Success leads to the download-over
 * stage. A failure is handled by the error callback, whose dialog leads back to the stage that
 * builds a new downloader, or quits. The progress callback feeds the bar, the status line and the
 * console.
 */
#include "GameScripts/Main/ProcedureDownloadFile.h"

#include <algorithm>
#include <cmath>

#include "Engine/Console/Console.h"
#include "Engine/Runtime/Time.h"
#include "GameScripts/Main/LauncherResource.h"
#include "GameScripts/Main/DownloadProgressText.h"
#include "GameScripts/Main/ProcedureCreateDownloader.h"
#include "GameScripts/Main/ProcedureDownloadOver.h"
#include "GameScripts/Main/UILoadMgr.h"

CORVEL_TYPE(GameMain::ProcedureDownloadFile, "GameMain.ProcedureDownloadFile", GameMain::ProcedureBase)

namespace GameMain {

Corvel::Task<> ProcedureDownloadFile::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    Status("开始下载更新文件...");
    BeginDownload(CurrentAttempt()).Forget();
    return Corvel::Task<>::Completed();
}

Corvel::Task<> ProcedureDownloadFile::BeginDownload(Attempt attempt)
{
    // The local copy keeps the downloader alive across the wait, even if a later entry puts
    // another one into the member.
    std::shared_ptr<Corvel::PackageDownloader> downloader = LauncherResource().Downloader();
    if (downloader == nullptr)
        throw Corvel::InvalidOperationException("There is no downloader to run.");
    m_Downloader = downloader;
    // Reset for each run, or a second download would stay silent in the console until it passed
    // the first one's last tenth.
    m_LoggedTenths = -1;
    // The callbacks test the attempt before they touch the stage: they may run after it was left.
    downloader->SetDownloadErrorCallback([this, attempt](const std::string& fileName, const std::string& error) {
        if (attempt.IsCurrent())
            OnDownloadErrorCallback(attempt, fileName, error);
    });
    downloader->SetDownloadProgressCallback(
        [this, attempt](int totalCount, int currentCount, std::int64_t totalBytes, std::int64_t currentBytes) {
            if (attempt.IsCurrent())
                OnDownloadProgressCallback(totalCount, currentCount, totalBytes, currentBytes);
        });
    // Started only after both callbacks are set, so that no early error or progress is missed.
    downloader->BeginDownload();
    co_await Corvel::WaitFor(downloader);
    if (!attempt.IsCurrent())
        co_return;
    if (downloader->Status() == Corvel::OperationStatus::Succeed)
        (void)ChangeStage<ProcedureDownloadOver>(attempt);
    // Otherwise the error callback has shown its dialog.
}

void ProcedureDownloadFile::OnDownloadErrorCallback(const Attempt& attempt, const std::string& fileName,
                                                    const std::string& error)
{
    Corvel::Console::LogWarning("Download of '" + fileName + "' failed: " + error);
    Dialog("下载文件失败 :" + fileName,
           [this, attempt] {
               if (attempt.IsCurrent())
                   RecreateDownloader(attempt);
           },
           &ProcedureBase::Quit);
}

void ProcedureDownloadFile::OnDownloadProgressCallback(int, int, std::int64_t totalDownloadBytes,
                                                       std::int64_t currentDownloadBytes)
{
    const std::string text = DownloadStatusText(totalDownloadBytes, currentDownloadBytes, m_Downloader->CurrentDownloadBytes(),
                                                static_cast<float>(Corvel::Time::GetTime()));
    const float progress = m_Downloader->Progress();
    Progress(progress);
    Status(text);
    // The console gets the line at each tenth of the way (and at its start and end).
    const int tenths = std::isfinite(progress) ? static_cast<int>(std::clamp(progress, 0.0f, 1.0f) * 10.0f) : 0;
    // A progress of 0.37 gives tenth 3. The start value -1 lets tenth 0 through, and later calls
    // within the same tenth are dropped; a jump from 0.2 to 0.6 writes one line, not four. A
    // progress that is not finite counts as 0.
    if (tenths > m_LoggedTenths) {
        m_LoggedTenths = tenths;
        Corvel::Console::Log(text);
    }
}

void ProcedureDownloadFile::RecreateDownloader(const Attempt& attempt)
{
    if (!attempt.IsCurrent())
        return;
    if (UILoadMgr* screen = UILoadMgr::Instance())
        screen->HideTip();
    (void)ChangeStage<ProcedureCreateDownloader>(attempt);
}

} // namespace GameMain
