/*
 * Gives static access to the settings asset and to values derived from it, such as the
 * login-server address. Accessors go through Required, which calls QELSettings to fetch the asset
 * and throws if there is none. The cached asset and the play-mode reader live in one
 * function-local state without locking, so calls must stay on one thread. Setters change the
 * loaded object itself, and later calls see the change while that object stays loaded.
 */
#include "GameSettings/SettingsUtils.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL {
namespace {

struct State
{
    std::shared_ptr<::QEL::QELSettings> Cache;
    SettingsUtils::PlayModeReader PlayMode;
};

State& S()
{
    // Built on the first call, so the state is ready even when another static initializer uses it.
    static State s;
    return s;
}

} // namespace

void SettingsUtils::SetPlayModeReader(PlayModeReader reader)
{
    S().PlayMode = std::move(reader);
}

int SettingsUtils::GetPlayMode()
{
    const auto& reader = S().PlayMode;
    return reader ? reader() : OfflinePlayMode;
}

std::shared_ptr<::QEL::QELSettings> SettingsUtils::QELSettings()
{
    State& s = S();
    // The engine hands out the same object while it stays loaded; a different answer means the cached
    // one was unloaded since.
    std::shared_ptr<::QEL::QELSettings> loaded = GetSingletonAssetsByResources<::QEL::QELSettings>(GlobalSettingsPath);
    // A failed load differs from a cached object too, so the cache then becomes null and Required
    // throws instead of handing out the old asset.
    if (loaded != s.Cache)
        s.Cache = std::move(loaded);
    return s.Cache;
}

::QEL::QELSettings& SettingsUtils::Required()
{
    // Callers get a plain reference. It can dangle once Reset or a later call that loads a
    // different object drops the cached one, so fetch records anew rather than storing them.
    const std::shared_ptr<::QEL::QELSettings> settings = QELSettings();
    if (!settings)
        throw GameFrameworkException("The settings asset '" + GlobalSettingsPath + "' cannot be loaded.");
    // The cache keeps the object alive.
    return *settings;
}

::QEL::GlobalSettings& SettingsUtils::GlobalSettings()
{
    return Required().GlobalSettings();
}

::QEL::PatchrunCustomGlobalSettings& SettingsUtils::PatchrunCustomGlobalSettings()
{
    return Required().PatchrunCustomGlobalSettings();
}

::QEL::BattleSettings& SettingsUtils::BattleSettings()
{
    return Required().BattleSettings();
}

void SettingsUtils::SetPatchrunHotUpdateAssemblies(std::vector<std::string> hotUpdateAssemblies)
{
    PatchrunCustomGlobalSettings().HotUpdateAssemblies = std::move(hotUpdateAssemblies);
}

void SettingsUtils::SetPatchrunAOTMetaAssemblies(std::vector<std::string> aOTMetaAssemblies)
{
    PatchrunCustomGlobalSettings().AOTMetaAssemblies = std::move(aOTMetaAssemblies);
}

AppStageEnum SettingsUtils::GetAppStage()
{
    return GlobalSettings().GetAppStage();
}

bool SettingsUtils::EnableUpdateData()
{
    return GlobalSettings().GetEnableUpdateData();
}

std::string SettingsUtils::GetUpdateDataUrl()
{
    return GlobalSettings().GetAndroidUpdateDataUrl();
}

std::string SettingsUtils::GetPlatformName()
{
    return "Android";
}

const std::vector<ScriptGenerateRuler>& SettingsUtils::GetScriptGenerateRule()
{
    return GlobalSettings().GetScriptGenerateRule();
}

std::string SettingsUtils::GetUINameSpace()
{
    return GlobalSettings().GetNameSpace();
}

const ServerIpAndPort* SettingsUtils::FindServerIpAndPort(const std::string& channelName)
{
    const ::QEL::GlobalSettings& settings = GlobalSettings();
    const std::string& channel = channelName.empty() ? settings.GetCurrentServer() : channelName;
    for (const ServerInfo& info : settings.GetServerInfos()) {
        if (info.ServerName != channel)
            continue;
        // If the channel does not list its chosen server, the outer loop goes on to later channels
        // of the same name. With two channels "A", the first choosing "s1" but listing "s2", the
        // second can still supply the result.
        for (const ServerIpAndPort& address : info.Address)
            if (address.ServerName == info.CurrentServer)
                return &address;
    }
    return nullptr;
}

std::optional<std::string> SettingsUtils::GetServerIp(const std::string& channelName)
{
    const ServerIpAndPort* found = FindServerIpAndPort(channelName);
    if (!found)
        return std::nullopt;
    return found->IP;
}

int SettingsUtils::GetServerPort(const std::string& channelName)
{
    const ServerIpAndPort* found = FindServerIpAndPort(channelName);
    // A result of 0 may also be a found server whose stored port is 0; FindServerIpAndPort tells
    // the two apart.
    return found ? found->Port : 0;
}

std::string SettingsUtils::GetServerIpAndPort(const std::string& channelName)
{
    ::QEL::GlobalSettings& settings = GlobalSettings();
    std::string address;
    if (GetPlayMode() == HostPlayMode) {
        address = settings.HostLoginServerUrl;
    } else if (const ServerIpAndPort* found = FindServerIpAndPort(channelName)) {
        address = found->ToString();
    }
    // Stored before the empty check, so a failed lookup also clears the previous address.
    settings.HostLoginServerUrl = address;
    if (address.empty())
        throw ::Corvel::Exception("当前服务器地址为空!");
    return address;
}

void SettingsUtils::Internal::Reset()
{
    // Drops this class's reference only; a caller holding the shared pointer keeps the object. The
    // next access loads the asset again.
    S().Cache.reset();
    S().PlayMode = nullptr;
}

} // namespace QEL
