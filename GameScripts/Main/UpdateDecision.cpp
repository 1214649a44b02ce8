/*
 * Holds two stateless helpers for the update stage: one maps the update document to a decision,
 * the other formats the patch size for display.
 */
#include "GameScripts/Main/UpdateDecision.h"

#include "GameFramework/Utility/UtilityText.h"

namespace GameMain {

UpdateDecision DecideUpdate(QEL::UpdateType type, QEL::UpdateStyle style, QEL::UpdateNotice notice) noexcept
{
    using QEL::UpdateNotice;
    using QEL::UpdateStyle;
    // The type is settled first: a package update ignores style and notice, which count for
    // resource updates alone.
    if (type == QEL::UpdateType::PackageUpdate)
        return UpdateDecision::RequirePackage;
    if (type != QEL::UpdateType::ResourceUpdate)
        return UpdateDecision::Stay;
    if (style == UpdateStyle::Optional && notice == UpdateNotice::NoNotice)
        return UpdateDecision::SkipUpdate;
    if (style == UpdateStyle::Optional && notice == UpdateNotice::Notice)
        return UpdateDecision::AskOptional;
    if (style == UpdateStyle::Force && notice == UpdateNotice::NoNotice)
        return UpdateDecision::DownloadNow;
    if (style == UpdateStyle::Force && notice == UpdateNotice::Notice)
        return UpdateDecision::AskForce;
    return UpdateDecision::Stay;
}

std::string PatchSizeText(std::int64_t totalBytes)
{
    float sizeMb = static_cast<float>(totalBytes) / 1048576.0f;
    // Keeps small patches from showing as "0.0": 10,240 bytes are about 0.0098 and become "0.1".
    if (sizeMb < 0.1f)
        sizeMb = 0.1f;
    return QEL::Utility::Text::Format("{0:F1}", sizeMb);
}

} // namespace GameMain
