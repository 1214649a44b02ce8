#pragma once
/// The hot-update record of the settings asset: which code modules to load and how to enter them.
/// Stored keys are the field names ("m_Enable", "HotUpdateAssemblies", ...); an absent key keeps its
/// default.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace QEL {

class PatchrunCustomGlobalSettings
{
public:
    /// Load hot-update code modules at all.
    [[nodiscard]] bool GetEnable() const noexcept { return m_Enable; }
    void SetEnable(bool value) noexcept { m_Enable = value; }
    [[nodiscard]] bool GetGitee() const noexcept { return m_Gitee; }
    void SetGitee(bool value) noexcept { m_Gitee = value; }

    /// Code modules to load, in this order.
    std::vector<std::string> HotUpdateAssemblies = {"GameBase.dll", "Net.dll", "GameProto.dll", "GameLogic.dll"};
    /// Supplementary metadata files of modules compiled into the application.
    std::vector<std::string> AOTMetaAssemblies = {"mscorlib.dll", "System.dll", "System.Core.dll"};
    /// The module that holds the entry, its entry class and entry method.
    std::string LogicMainDllName = "GameLogic.dll";
    std::string LogicMainDllMainType = "GameApp";
    std::string LogicMainDllEntrance = "Entrance";
    /// Suffix and folder of the text assets that carry the modules.
    std::string AssemblyTextAssetExtension = ".bytes";
    std::string AssemblyTextAssetPath = "HotfixAsset/DLL";
    std::string PatchrunGlobalSettings = "Settings/PatchrunGlobalSettings";

private:
    friend void from_json(const nlohmann::json& j, PatchrunCustomGlobalSettings& settings);
    friend void to_json(nlohmann::json& j, const PatchrunCustomGlobalSettings& settings);
    template <class J, class S>
    static void Visit(J& j, S& s);

    bool m_Enable = false;
    bool m_Gitee = true;
};

void from_json(const nlohmann::json& j, PatchrunCustomGlobalSettings& settings);
void to_json(nlohmann::json& j, const PatchrunCustomGlobalSettings& settings);

} // namespace QEL
