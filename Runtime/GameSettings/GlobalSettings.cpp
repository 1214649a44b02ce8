/*
 * Maps the global settings and their nested records to and from JSON, and supplies the built-in UI
 * naming rules. One template, Visit, holds the key list for both directions: a const document with
 * a mutable record picks the reading overload of SettingsJson::Field, a mutable document with a
 * const record the writing one. Reading fills an already constructed record in place, so the
 * constructor's defaults must be there first.
 */
#include "GameSettings/GlobalSettings.h"

#include <nlohmann/json.hpp>

#include "GameFramework/Utility/UtilityText.h"
#include "GameSettings/SettingsJson.h"

namespace QEL {

namespace {

// The trailing "-" belongs to each prefix and keeps similar ones apart: "scrollBar-x" does not
// begin with "scroll-", so it fits the Scrollbar rule alone.
std::vector<ScriptGenerateRuler> DefaultRules()
{
    return {
        {"go-", "GameObject"},
        {"item-", "GameObject"},
        {"tf-", "Transform"},
        {"text-", "Text"},
        {"tmp-", "RichLabel"},
        {"toggle-", "Toggle"},
        {"input-", "InputField"},
        {"inputTMP-", "RichInputField"},
        {"rect-", "RectTransform"},
        {"richText-", "RichTextItem"},
        {"btn-", "Button"},
        {"btnS-", "UIButtonSuper"},
        {"img-", "Image"},
        {"rimg-", "RawImage"},
        {"scrollBar-", "Scrollbar"},
        {"scroll-", "ScrollView"},
        {"grid-", "GridLayoutGroup"},
        {"hlay-", "HorizontalLayoutGroup"},
        {"vlay-", "VerticalLayoutGroup"},
        {"red-", "RedNoteBehaviour"},
        {"slider-", "Slider"},
        {"group-", "ToggleGroup"},
        {"curve-", "AnimationCurve"},
        {"canvasGroup-", "CanvasGroup"},
    };
}

} // namespace

std::string ServerIpAndPort::ToString() const
{
    return Utility::Text::Format("{0}:{1}", IP, Port);
}

// The rules are set before any document is read, so one without the "UI命名规则" key leaves this list
// in place.
GlobalSettings::GlobalSettings() : m_ScriptGenerateRule(DefaultRules()) {}

void from_json(const nlohmann::json& j, HotfixConfig& value)
{
    SettingsJson::Read(j, "ServerURL", value.ServerURL);
}

void to_json(nlohmann::json& j, const HotfixConfig& value)
{
    j = nlohmann::json{{"ServerURL", value.ServerURL}};
}

void from_json(const nlohmann::json& j, ServerIpAndPort& value)
{
    SettingsJson::Read(j, "ServerName", value.ServerName);
    SettingsJson::Read(j, "IP", value.IP);
    SettingsJson::Read(j, "Port", value.Port);
}

void to_json(nlohmann::json& j, const ServerIpAndPort& value)
{
    j = nlohmann::json{{"ServerName", value.ServerName}, {"IP", value.IP}, {"Port", value.Port}};
}

// CurrentServer is not checked against Address here; SettingsUtils::FindServerIpAndPort matches it
// to an entry's ServerName later and passes over a channel where nothing matches.
void from_json(const nlohmann::json& j, ServerInfo& value)
{
    SettingsJson::Read(j, "ServerName", value.ServerName);
    SettingsJson::Read(j, "CurrentServer", value.CurrentServer);
    SettingsJson::Read(j, "Address", value.Address);
}

void to_json(nlohmann::json& j, const ServerInfo& value)
{
    j = nlohmann::json{{"ServerName", value.ServerName}, {"CurrentServer", value.CurrentServer}, {"Address", value.Address}};
}

void from_json(const nlohmann::json& j, ScriptGenerateRuler& value)
{
    SettingsJson::Read(j, "uiElementRegex", value.uiElementRegex);
    SettingsJson::Read(j, "componentName", value.componentName);
}

void to_json(nlohmann::json& j, const ScriptGenerateRuler& value)
{
    j = nlohmann::json{{"uiElementRegex", value.uiElementRegex}, {"componentName", value.componentName}};
}

// Both directions walk the same key list, in declaration order.
template <class J, class S>
void GlobalSettings::Visit(J& j, S& s)
{
    // These strings are the stored format. Renaming one raises no error on reading: the old key is
    // ignored and the field silently keeps its default.
    SettingsJson::Field(j, "HotfixConfig", s.m_HotfixConfig);
    SettingsJson::Field(j, "发布平台", s.m_PublishPlatform);
    SettingsJson::Field(j, "游戏版本", s.m_AppStage);
    SettingsJson::Field(j, "游戏版本号", s.m_GameVersion);
    SettingsJson::Field(j, "资源版本号", s.m_ResourceVersion);
    SettingsJson::Field(j, "热更资源服地址", s.m_HostServerURL);
    SettingsJson::Field(j, "热更资源服备用地址", s.m_FallbackHostServerURL);
    SettingsJson::Field(j, "是否更新资源版本文件", s.m_EnableUpdateData);
    SettingsJson::Field(j, "Windows平台资源版本文件地址", s.m_WindowsUpdateDataUrl);
    SettingsJson::Field(j, "MacOS平台资源版本文件地址", s.m_MacOSUpdateDataUrl);
    SettingsJson::Field(j, "IOS平台资源版本文件地址", s.m_IOSUpdateDataUrl);
    // The key must keep this exact spelling, since documents are looked up by it.
    SettingsJson::Field(j, "Andorid平台资源版本文件地址", s.m_AndroidUpdateDataUrl);
    SettingsJson::Field(j, "打包热更新DLL位置", s.m_PatchrunDllPath);
    // SettingsUtils::GetServerIpAndPort overwrites this field in memory, so a record written out
    // after a lookup carries the address that was found, not the one first read.
    SettingsJson::Field(j, "HostLoginServerUrl", s.HostLoginServerUrl);
    SettingsJson::Field(j, "当前服务器", s.m_CurrentServer);
    SettingsJson::Field(j, "服务器列表", s.m_ServerInfos);
    SettingsJson::Field(j, "UI资源目录", s.m_UISpritesPath);
    SettingsJson::Field(j, "生成图集目录", s.m_UIAtlasPath);
    SettingsJson::Field(j, "UI的命名空间", s.m_NameSpace);
    SettingsJson::Field(j, "UI命名规则", s.m_ScriptGenerateRule);
    SettingsJson::Field(j, "配置表Bytes目录", s.m_ConfigBytesPath);
    SettingsJson::Field(j, "BundleStreamKey", s.m_BundleStreamKey);
    SettingsJson::Field(j, "PackagePublicKey", s.m_PackagePublicKey);
    SettingsJson::Field(j, "RequirePackageSignature", s.m_RequirePackageSignature);
}

// Fields are assigned one by one. If a value of the wrong kind throws midway, those earlier in
// Visit's list already hold their new values.
void from_json(const nlohmann::json& j, GlobalSettings& settings)
{
    SettingsJson::RequireObject(j);
    GlobalSettings::Visit(j, settings);
}

void to_json(nlohmann::json& j, const GlobalSettings& settings)
{
    // Starting from an empty object drops whatever the caller's value held; keyed writes into an
    // array or a number would throw.
    j = nlohmann::json::object();
    GlobalSettings::Visit(j, settings);
}

} // namespace QEL
