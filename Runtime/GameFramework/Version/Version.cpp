/*
 * Answers the game version queries through one shared, replaceable helper, with fallback values
 * while none is installed.
 */
#include "GameFramework/Version/Version.h"

namespace QEL {

namespace {
std::shared_ptr<Version::IVersionHelper> s_VersionHelper;
}

std::string Version::GameVersion()
{
    return s_VersionHelper ? s_VersionHelper->GameVersion() : std::string();
}

std::int32_t Version::InternalGameVersion()
{
    return s_VersionHelper ? s_VersionHelper->InternalGameVersion() : 0;
}

void Version::SetVersionHelper(std::shared_ptr<IVersionHelper> versionHelper)
{
    s_VersionHelper = std::move(versionHelper);
}

// The reference follows later SetVersionHelper calls; copy the pointer to keep the current helper
// alive.
const std::shared_ptr<Version::IVersionHelper>& Version::GetVersionHelper() noexcept
{
    return s_VersionHelper;
}

} // namespace QEL
