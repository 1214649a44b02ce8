#pragma once
/// Host road: creates the downloader of every bundle the new manifest needs and the device lacks. With
/// nothing to download the road goes on to the pacing stage; otherwise the patch size is shown and the
/// player is asked, or, with the update data enabled in the settings, the update-data document is
/// fetched again and its update type, style and notice decide: download silently, ask, skip an optional
/// update, or demand a new application package.

#include <memory>
#include <string>

#include "Engine/Packages/AssetPackage.h"
#include "GameScripts/Main/ProcedureBase.h"
#include "GameSettings/UpdateData.h"

namespace GameMain {

class ProcedureCreateDownloader : public ProcedureBase
{
public:
    ProcedureCreateDownloader() = default;
    [[nodiscard]] bool UseNativeDialog() const override { return m_UseNativeDialog; }

    /// Update-data requests allowed between two network-error retries.
    static constexpr int MaxTryCount = 3;
    /// Update-data requests since the last network-error retry (kept across entries).
    [[nodiscard]] int CurTryCount() const noexcept { return _curTryCount; }

protected:
    Corvel::Task<> OnEnter(ProcedureOwner& procedureOwner) override;

private:
    Corvel::Task<> CreateDownloader(Attempt attempt);
    Corvel::Task<> RequestUpdateData(Attempt attempt);
    void ShowUpdateType(const QEL::UpdateData& data, const Attempt& attempt);
    /// Dialog actions; a stale attempt (an older dialog, a second tap) does nothing.
    void StartDownFile(const Attempt& attempt);
    void RetryRequestUpdateData(const Attempt& attempt);
    void SkipOptionalUpdate(const Attempt& attempt);

    int _curTryCount = 0;
    std::shared_ptr<Corvel::PackageDownloader> _downloader;
    int _totalDownloadCount = 0;
    std::string _totalSizeMb;
    bool m_UseNativeDialog = false;
};

} // namespace GameMain
