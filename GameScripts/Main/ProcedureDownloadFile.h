#pragma once
/// Host road: runs the downloader the previous stage created, with a progress line on the loading
/// screen (also written to the console as the download goes), and offers a new downloader when a file
/// fails.

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/Packages/AssetPackage.h"
#include "GameScripts/Main/ProcedureBase.h"

namespace GameMain {

class ProcedureDownloadFile : public ProcedureBase
{
public:
    ProcedureDownloadFile() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> BeginDownload(Attempt attempt);
    void OnDownloadErrorCallback(const Attempt& attempt, const std::string& fileName, const std::string& error);
    void OnDownloadProgressCallback(int totalDownloadCount, int currentDownloadCount, std::int64_t totalDownloadBytes,
                                    std::int64_t currentDownloadBytes);
    /// The error dialog's apply; a stale attempt (an older dialog, a second tap) does nothing.
    void RecreateDownloader(const Attempt& attempt);

    std::shared_ptr<Corvel::PackageDownloader> m_Downloader;
    /// Tenths of the progress already written to the console (-1: none yet).
    int m_LoggedTenths = -1;
    bool m_UseNativeDialog = false;
};

} // namespace GameMain
