/*
 * Maps the hot-update record to and from JSON through one key list, Visit, which both conversion
 * functions call. Whether the document or the record is const decides if SettingsJson::Field reads
 * or writes, so a key added to the list works in both directions.
 */
#include "GameSettings/PatchrunCustomGlobalSettings.h"

#include "GameSettings/SettingsJson.h"

namespace QEL {

template <class J, class S>
void PatchrunCustomGlobalSettings::Visit(J& j, S& s)
{
    SettingsJson::Field(j, "m_Enable", s.m_Enable);
    SettingsJson::Field(j, "m_Gitee", s.m_Gitee);
    // Array order is meaningful here, as modules are loaded in the listed order.
    SettingsJson::Field(j, "HotUpdateAssemblies", s.HotUpdateAssemblies);
    SettingsJson::Field(j, "AOTMetaAssemblies", s.AOTMetaAssemblies);
    SettingsJson::Field(j, "LogicMainDllName", s.LogicMainDllName);
    SettingsJson::Field(j, "LogicMainDllMainType", s.LogicMainDllMainType);
    SettingsJson::Field(j, "LogicMainDllEntrance", s.LogicMainDllEntrance);
    SettingsJson::Field(j, "AssemblyTextAssetExtension", s.AssemblyTextAssetExtension);
    SettingsJson::Field(j, "AssemblyTextAssetPath", s.AssemblyTextAssetPath);
    SettingsJson::Field(j, "PatchrunGlobalSettings", s.PatchrunGlobalSettings);
}

void from_json(const nlohmann::json& j, PatchrunCustomGlobalSettings& settings)
{
    SettingsJson::RequireObject(j);
    PatchrunCustomGlobalSettings::Visit(j, settings);
}

void to_json(nlohmann::json& j, const PatchrunCustomGlobalSettings& settings)
{
    // Clears earlier content, so the result holds just the keys Visit writes.
    j = nlohmann::json::object();
    PatchrunCustomGlobalSettings::Visit(j, settings);
}

} // namespace QEL
