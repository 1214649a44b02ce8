#pragma once
/// The global record of the settings asset and the small records it holds. The stored (JSON) form is
/// keyed by the serialized field names exactly as the asset writes them, Chinese names and their
/// spellings included; a key that is absent keeps the field's default, unknown keys are ignored and a
/// value of the wrong kind throws nlohmann's `type_error`.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QEL {

enum class PublishPlatformEnum : int
{
    TapTap = 1,
    AppleStore = 2,
};

enum class AppStageEnum : int
{
    Demo = 1,
    Alpha = 2,
    Beta = 3,
    Debug = 4,
    Release = 5,
};

struct HotfixConfig
{
    std::string ServerURL;
};

/// One login server of a channel.
struct ServerIpAndPort
{
    std::string ServerName;
    std::string IP;
    int Port = 0;

    /// "IP:Port".
    [[nodiscard]] std::string ToString() const;
};

/// One channel of login servers: its name, the name of its chosen server and its servers.
struct ServerInfo
{
    std::string ServerName;
    std::string CurrentServer;
    std::vector<ServerIpAndPort> Address;
};

/// A UI naming rule: a scene-object name prefix and the component class it stands for.
struct ScriptGenerateRuler
{
    /// Separator of the prefix.
    static constexpr const char* SpiltFlag = "-";

    std::string uiElementRegex;
    std::string componentName;

    ScriptGenerateRuler() = default;
    ScriptGenerateRuler(std::string uiElementRegex, std::string componentName)
        : uiElementRegex(std::move(uiElementRegex)), componentName(std::move(componentName)) {}
};

class GlobalSettings
{
public:
    GlobalSettings();

    [[nodiscard]] PublishPlatformEnum GetPublishPlatform() const noexcept { return m_PublishPlatform; }
    [[nodiscard]] AppStageEnum GetAppStage() const noexcept { return m_AppStage; }
    [[nodiscard]] const std::string& GetGameVersion() const noexcept { return m_GameVersion; }
    void SetGameVersion(std::string value) { m_GameVersion = std::move(value); }
    [[nodiscard]] const std::string& GetResourceVersion() const noexcept { return m_ResourceVersion; }
    void SetResourceVersion(std::string value) { m_ResourceVersion = std::move(value); }
    /// The resource server; rewritten by the launcher from the update-data document.
    [[nodiscard]] const std::string& GetHostServerURL() const noexcept { return m_HostServerURL; }
    void SetHostServerURL(std::string value) { m_HostServerURL = std::move(value); }
    [[nodiscard]] const std::string& GetFallbackHostServerURL() const noexcept { return m_FallbackHostServerURL; }
    void SetFallbackHostServerURL(std::string value) { m_FallbackHostServerURL = std::move(value); }
    [[nodiscard]] bool GetEnableUpdateData() const noexcept { return m_EnableUpdateData; }
    void SetEnableUpdateData(bool value) noexcept { m_EnableUpdateData = value; }
    [[nodiscard]] const std::string& GetWindowsUpdateDataUrl() const noexcept { return m_WindowsUpdateDataUrl; }
    [[nodiscard]] const std::string& GetMacOSUpdateDataUrl() const noexcept { return m_MacOSUpdateDataUrl; }
    [[nodiscard]] const std::string& GetIOSUpdateDataUrl() const noexcept { return m_IOSUpdateDataUrl; }
    [[nodiscard]] const std::string& GetAndroidUpdateDataUrl() const noexcept { return m_AndroidUpdateDataUrl; }
    void SetAndroidUpdateDataUrl(std::string value) { m_AndroidUpdateDataUrl = std::move(value); }
    [[nodiscard]] const std::string& GetPatchrunDllPath() const noexcept { return m_PatchrunDllPath; }
    [[nodiscard]] const std::string& GetCurrentServer() const noexcept { return m_CurrentServer; }
    [[nodiscard]] const std::vector<ServerInfo>& GetServerInfos() const noexcept { return m_ServerInfos; }
    [[nodiscard]] const std::string& GetUISpritesPath() const noexcept { return m_UISpritesPath; }
    [[nodiscard]] const std::string& GetUIAtlasPath() const noexcept { return m_UIAtlasPath; }
    [[nodiscard]] const std::string& GetNameSpace() const noexcept { return m_NameSpace; }
    [[nodiscard]] const std::vector<ScriptGenerateRuler>& GetScriptGenerateRule() const noexcept
    {
        return m_ScriptGenerateRule;
    }
    [[nodiscard]] const std::string& GetConfigBytesPath() const noexcept { return m_ConfigBytesPath; }
    /// The one-byte code of scrambled bundle files; must match the packing tool's. Obfuscation only.
    [[nodiscard]] std::uint8_t GetBundleStreamKey() const noexcept { return m_BundleStreamKey; }
    void SetBundleStreamKey(std::uint8_t value) noexcept { m_BundleStreamKey = value; }
    /// The Ed25519 public key (64 hex digits) that package manifests must be signed with.
    [[nodiscard]] const std::string& GetPackagePublicKey() const noexcept { return m_PackagePublicKey; }
    void SetPackagePublicKey(std::string value) { m_PackagePublicKey = std::move(value); }
    /// Whether a package manifest is taken only with a signature that verifies (on unless turned off).
    [[nodiscard]] bool GetRequirePackageSignature() const noexcept { return m_RequirePackageSignature; }
    void SetRequirePackageSignature(bool value) noexcept { m_RequirePackageSignature = value; }

    /// The login-server address in use; written by `SettingsUtils::GetServerIpAndPort` and the launcher.
    std::string HostLoginServerUrl;

    /// The default loopback address of the resource server and the update-data documents.
    static constexpr const char* DefaultHostServerURL = "http://127.0.0.1:8081";

private:
    friend void from_json(const nlohmann::json& j, GlobalSettings& settings);
    friend void to_json(nlohmann::json& j, const GlobalSettings& settings);
    /// Walks the stored keys in declaration order (reading or writing).
    template <class J, class S>
    static void Visit(J& j, S& s);

    QEL::HotfixConfig m_HotfixConfig;
    PublishPlatformEnum m_PublishPlatform = PublishPlatformEnum::TapTap;
    AppStageEnum m_AppStage = AppStageEnum::Debug;
    std::string m_GameVersion = "1.0.0.0";
    std::string m_ResourceVersion = "1.0";
    std::string m_HostServerURL = DefaultHostServerURL;
    std::string m_FallbackHostServerURL = DefaultHostServerURL;
    bool m_EnableUpdateData = false;
    std::string m_WindowsUpdateDataUrl = DefaultHostServerURL;
    std::string m_MacOSUpdateDataUrl = DefaultHostServerURL;
    std::string m_IOSUpdateDataUrl = DefaultHostServerURL;
    std::string m_AndroidUpdateDataUrl = DefaultHostServerURL;
    std::string m_PatchrunDllPath;
    std::string m_CurrentServer;
    std::vector<ServerInfo> m_ServerInfos;
    std::string m_UISpritesPath = "Assets/GameAssets/Hotfix/UI/UIAssets";
    std::string m_UIAtlasPath = "Assets/GameAssets/Hotfix/UI/UIAtlas";
    std::string m_NameSpace = "GameLogic";
    std::vector<ScriptGenerateRuler> m_ScriptGenerateRule;
    std::string m_ConfigBytesPath = "GameAssets/Hotfix/Configs/";
    std::uint8_t m_BundleStreamKey = 0xA7;
    std::string m_PackagePublicKey;
    bool m_RequirePackageSignature = true;
};

void from_json(const nlohmann::json& j, HotfixConfig& value);
void to_json(nlohmann::json& j, const HotfixConfig& value);
void from_json(const nlohmann::json& j, ServerIpAndPort& value);
void to_json(nlohmann::json& j, const ServerIpAndPort& value);
void from_json(const nlohmann::json& j, ServerInfo& value);
void to_json(nlohmann::json& j, const ServerInfo& value);
void from_json(const nlohmann::json& j, ScriptGenerateRuler& value);
void to_json(nlohmann::json& j, const ScriptGenerateRuler& value);
void from_json(const nlohmann::json& j, GlobalSettings& settings);
void to_json(nlohmann::json& j, const GlobalSettings& settings);

} // namespace QEL
