#pragma once
/// The update decision of the downloader stage: what the second update-data document asks for once a
/// patch is known to exist, and the patch size as the dialogs show it.

#include <cstdint>
#include <string>

#include "GameSettings/UpdateData.h"

namespace GameMain {

enum class UpdateDecision
{
    /// Optional update without notice: go on to the hot-update loading, nothing downloaded.
    SkipUpdate,
    /// Optional update with notice: ask; apply downloads, cancel skips.
    AskOptional,
    /// Forced update without notice: download at once.
    DownloadNow,
    /// Forced update with notice: ask; apply downloads, cancel quits.
    AskForce,
    /// A new application package is needed: the player can only quit.
    RequirePackage,
    /// Any other combination: nothing happens, the stage stays.
    Stay,
};

/// The decision for a document's update type, style and notice.
[[nodiscard]] UpdateDecision DecideUpdate(QEL::UpdateType type, QEL::UpdateStyle style, QEL::UpdateNotice notice) noexcept;

/// The patch size in mebibytes with one decimal, at least "0.1": 734,003 bytes give "0.7".
[[nodiscard]] std::string PatchSizeText(std::int64_t totalBytes);

} // namespace GameMain
