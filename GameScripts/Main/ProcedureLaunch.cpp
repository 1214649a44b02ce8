/*
 * Applies stored preferences to the modules on entry and asks for the splash stage on the first
 * update. Language comes before sound; both methods are static and reach their modules through
 * GameModule, so they need no stage object. Each fetches its modules before it applies anything,
 * so a missing one raises an exception with nothing half done by that method.
 */
#include "GameScripts/Main/ProcedureLaunch.h"

#include <optional>
#include <string>
#include <string_view>

#include "Engine/Core/Exception.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/Localization/Language.h"
#include "GameFramework/Localization/LocalizationModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameModule.h"
#include "GameScripts/Main/ProcedureSplash.h"

CORVEL_TYPE(GameMain::ProcedureLaunch, "GameMain.ProcedureLaunch", GameMain::ProcedureBase)

namespace GameMain {

namespace {

// Turns a missing module into an exception that names it, so the callers can work with references
// instead of testing pointers.
template <class T>
T& RequiredModule(T* module, const char* name)
{
    if (module == nullptr)
        throw Corvel::InvalidOperationException(std::string("The launcher needs the ") + name + " module.");
    return *module;
}

/// The language whose exact name `text` is (numbers are no names).
std::optional<QEL::Language> ParseLanguage(std::string_view text)
{
    // Compared by exact, case-sensitive text: "English" is found, "english" gives nullopt.
    for (const auto& [value, name] : QEL::Utility::EnumNames<QEL::Language>::Values)
        if (name == text)
            return value;
    return std::nullopt;
}

// Unspecified is not in the list, so it ends as English too.
bool IsSupported(QEL::Language language)
{
    return language == QEL::Language::ChineseSimplified || language == QEL::Language::ChineseTraditional ||
           language == QEL::Language::English || language == QEL::Language::Korean;
}

} // namespace

Corvel::Task<> ProcedureLaunch::OnEnter(ProcedureOwner& procedureOwner)
{
    ProcedureBase::OnEnter(procedureOwner).Forget();
    InitLanguageSettings();
    InitSoundSettings();
    return Corvel::Task<>::Completed();
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds)
{
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    (void)ChangeStage<ProcedureSplash>(CurrentAttempt());
}

void ProcedureLaunch::InitLanguageSettings()
{
    QEL::ResourceModule& resource = RequiredModule(GameModule::Resource(), "resource");
    QEL::SettingModule& setting = RequiredModule(GameModule::Setting(), "setting");
    QEL::LocalizationModule& localization = RequiredModule(GameModule::Localization(), "localization");
    // Only editor simulation can leave early; a null root module counts as Unspecified.
    if (resource.PlayMode() == QEL::PackagePlayMode::EditorSimulateMode) {
        const QEL::RootModule* root = GameModule::Base();
        const QEL::Language editorLanguage = root != nullptr ? root->GetEditorLanguage() : QEL::Language::Unspecified;
        if (editorLanguage == QEL::Language::Unspecified)
            return;
    }
    // The language the module already has is the fallback: it stays when nothing is stored or the
    // stored name is unknown.
    QEL::Language language = localization.Language();
    if (setting.HasSetting("Setting.Language")) {
        const std::optional<std::string> stored = setting.GetString("Setting.Language");
        if (stored.has_value())
            if (const std::optional<QEL::Language> parsed = ParseLanguage(*stored))
                language = *parsed;
    }
    // The test covers the stored and the fallback language alike. A supported language is applied
    // without being written to the settings.
    if (!IsSupported(language)) {
        language = QEL::Language::English;
        setting.SetString("Setting.Language", std::string(QEL::Utility::GetEnumName(language)));
        setting.Save();
    }
    localization.Language(language);
}

void ProcedureLaunch::InitSoundSettings()
{
    QEL::SettingModule& setting = RequiredModule(GameModule::Setting(), "setting");
    QEL::AudioModule& audio = RequiredModule(GameModule::Audio(), "audio");
    // In this order: the music switch applies the music volume stored just before it.
    audio.MusicEnable(setting.GetBool("Setting.MusicMuted", true));
    // With nothing stored, music starts at 0.3, while the three other volumes below start at 1.0.
    audio.MusicVolume(setting.GetFloat("Setting.MusicVolume", 0.3f));
    audio.SoundEnable(setting.GetBool("Setting.SoundMuted", true));
    audio.SoundVolume(setting.GetFloat("Setting.SoundVolume", 1.0f));
    audio.Sound3DEnable(setting.GetBool("Setting.Sound3DMuted", true));
    audio.Sound3DVolume(setting.GetFloat("Setting.Sound3DVolume", 1.0f));
    audio.UISoundEnable(setting.GetBool("Setting.UISoundMuted", true));
    audio.UISoundVolume(setting.GetFloat("Setting.UISoundVolume", 1.0f));
}

} // namespace GameMain
