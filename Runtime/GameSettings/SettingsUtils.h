#pragma once
/// `SettingsUtils`: the only reader of the settings asset. The asset is loaded from the built-in
/// resources on first use and cached; a cache the engine has unloaded since is loaded again. Its records
/// are shared and changed in memory only. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Resources/Resources.h"
#include "GameSettings/QELSettings.h"

namespace QEL {

class SettingsUtils
{
public:
    /// Name of the settings asset among the built-in resources.
    static inline const std::string GlobalSettingsPath = "QELGlobalSettings";

    /// Value of the resource module's `HostPlayMode`.
    static constexpr int HostPlayMode = 2;
    /// Value of the resource module's `OfflinePlayMode`, the answer while no play-mode reader is set.
    static constexpr int OfflinePlayMode = 1;
    /// Reads the resource module's play mode (its integer value).
    using PlayModeReader = std::function<int()>;
    /// Installs the play-mode reader (the resource module does, once it exists, and removes it again when
    /// it goes away); null removes it.
    static void SetPlayModeReader(PlayModeReader reader);
    /// The resource module's play mode, or `OfflinePlayMode` without a reader.
    [[nodiscard]] static int GetPlayMode();

    /// The cached asset, loaded when absent or unloaded by the engine; null when it cannot be loaded.
    [[nodiscard]] static std::shared_ptr<::QEL::QELSettings> QELSettings();
    /// The asset's records; throw `GameFrameworkException` when the asset cannot be loaded.
    [[nodiscard]] static ::QEL::GlobalSettings& GlobalSettings();
    [[nodiscard]] static ::QEL::PatchrunCustomGlobalSettings& PatchrunCustomGlobalSettings();
    [[nodiscard]] static ::QEL::BattleSettings& BattleSettings();
    /// The battle record's debug switch.
    [[nodiscard]] static bool IsBattleDebug() { return BattleSettings().IsDebug; }
    /// The battle record's reflection switch.
    [[nodiscard]] static bool IsBattleReflect() { return BattleSettings().IsReflect; }
    /// The battle logic's time step: the stored raw value as a fixed-point number, unscaled.
    [[nodiscard]] static QELFix64 GetBattleLogicDeltaTime() { return BattleSettings().GetLogicDeltaTime(); }

    /// A built-in data asset of class T (created through its registered class), or null when there is
    /// none or it is of another class.
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> GetSingletonAssetsByResources(const std::string& assetsPath)
    {
        return std::dynamic_pointer_cast<T>(::Corvel::Resources::LoadObject(assetsPath));
    }

    /// Replace the hot-update record's lists (in memory only).
    static void SetPatchrunHotUpdateAssemblies(std::vector<std::string> hotUpdateAssemblies);
    static void SetPatchrunAOTMetaAssemblies(std::vector<std::string> aOTMetaAssemblies);

    [[nodiscard]] static AppStageEnum GetAppStage();
    [[nodiscard]] static bool EnableUpdateData();
    /// The update-data document's address (the Android one).
    [[nodiscard]] static std::string GetUpdateDataUrl();
    /// "Android".
    [[nodiscard]] static std::string GetPlatformName();
    [[nodiscard]] static const std::vector<ScriptGenerateRuler>& GetScriptGenerateRule();
    [[nodiscard]] static std::string GetUINameSpace();

    /// The chosen server of the first channel named `channelName` (empty: the current server setting)
    /// that lists it; null when none does. The pointer refers into the global record.
    [[nodiscard]] static const ServerIpAndPort* FindServerIpAndPort(const std::string& channelName);
    /// The found server's IP, or nullopt.
    [[nodiscard]] static std::optional<std::string> GetServerIp(const std::string& channelName);
    /// The found server's port, or 0.
    [[nodiscard]] static int GetServerPort(const std::string& channelName);
    /// The login-server address: in host play mode the global record's `HostLoginServerUrl`, otherwise
    /// "IP:Port" of the found server. The address (empty when there is none) is stored back into
    /// `HostLoginServerUrl`; no address throws `Corvel::Exception` "当前服务器地址为空!".
    [[nodiscard]] static std::string GetServerIpAndPort(const std::string& channelName);

    struct Internal
    {
        /// Forgets the cached asset and the play-mode reader.
        static void Reset();
    };

private:
    static ::QEL::QELSettings& Required();
};

} // namespace QEL
