// The first stage's steps: the stored language and sound settings.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/Localization/LocalizationModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Setting/DefaultSettingHelper.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameModule.h"
#include "GameScripts/Main/ProcedureLaunch.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"

namespace {

using QEL::Language;

// Builds the modules that the launch steps read and write, so each step can be called directly
// without running the procedure itself.
class ProcedureLaunchTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        QEL::SettingsUtils::Internal::Reset();
        // A fixed system language keeps the results independent of the machine that runs the
        // tests.
        Corvel::Device::Internal::SetSystemLanguage(Corvel::SystemLanguage::English);
        auto* go = Corvel::GameObject::Create("GameFramework");
        m_Root = go->AddComponent<QEL::RootModule>();
        m_Setting = go->AddComponent<QEL::SettingModule>();
        m_Localization = go->AddComponent<QEL::LocalizationModule>();
        m_Resource = go->AddComponent<QEL::ResourceModule>();
        m_Audio = go->AddComponent<QEL::AudioModule>();
        (void)Corvel::GameObject::Create("GameModule")->AddComponent<GameModule>();
        Corvel::Application::RunFrames(1);
        // The steps under test are static and receive no modules, so the components made here must
        // be the ones GameModule hands out. A fatal failure in SetUp also keeps the test body from
        // running.
        ASSERT_EQ(GameModule::Audio(), m_Audio);
    }
    void TearDown() override
    {
        Corvel::Device::Internal::SetSystemLanguage(std::nullopt);
        QEL::SettingsUtils::Internal::Reset();
        FrameworkFixture::TearDown();
    }

    /// Whether the settings store was written to its file.
    [[nodiscard]] bool Saved() const
    {
        auto* helper = dynamic_cast<QEL::DefaultSettingHelper*>(m_Setting->GetSettingHelper());
        // Only the file counts: a value set in memory but not saved gives false. A file left by an
        // earlier save gives true, so callers that loop have to delete it first.
        return helper != nullptr && Corvel::File::Exists(helper->FilePath());
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so the storage
    // roots cover the whole life of the modules.
    Corvel::Testing::TempStorageRoots m_Roots;
    QEL::RootModule* m_Root = nullptr;
    QEL::SettingModule* m_Setting = nullptr;
    QEL::LocalizationModule* m_Localization = nullptr;
    QEL::ResourceModule* m_Resource = nullptr;
    QEL::AudioModule* m_Audio = nullptr;
};

TEST_F(ProcedureLaunchTests, StoredLanguageIsUsedOnlyWhenSupported)
{
    struct Case
    {
        const char* Name;
        std::optional<std::string> Stored;
        Language Current;
        Language Expected;
        /// What "Setting.Language" holds afterwards; whether the store was saved.
        std::optional<std::string> StoredAfter;
        // True in just the rows that fall back to English; keeping the stored or the current
        // language writes nothing.
        bool Saves;
    };
    // A known but unsupported name and an unknown name part ways. With Korean current, "French"
    // gives English and overwrites the store, while "Klingon" counts as no name at all: Korean
    // stays and "Klingon" remains stored. Only when the current language is unsupported too, as
    // with Japanese, does an unknown name end in English.
    const Case cases[] = {
        {"a supported stored name", "ChineseTraditional", Language::English, Language::ChineseTraditional,
         "ChineseTraditional", false},
        {"a valid name outside the four", "French", Language::Korean, Language::English, "English", true},
        {"no name, current supported", "Klingon", Language::Korean, Language::Korean, "Klingon", false},
        {"no name, current unsupported", "Klingon", Language::Japanese, Language::English, "English", true},
        {"names are case-sensitive", "english", Language::ChineseSimplified, Language::ChineseSimplified, "english", false},
        {"numbers are no names", "14", Language::Korean, Language::Korean, "14", false},
        {"nothing stored", std::nullopt, Language::Korean, Language::Korean, std::nullopt, false},
        {"nothing stored, current unsupported", std::nullopt, Language::German, Language::English, "English", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Setting->RemoveAllSettings();
        // The second row writes the file, which would make Saved() true for the third, so it is
        // deleted before each case.
        if (auto* helper = dynamic_cast<QEL::DefaultSettingHelper*>(m_Setting->GetSettingHelper()))
            (void)Corvel::File::Delete(helper->FilePath());
        if (c.Stored)
            m_Setting->SetString("Setting.Language", *c.Stored);
        // Set before the step runs, because the current language is its fallback when no usable
        // name is stored.
        m_Localization->Language(c.Current);

        GameMain::ProcedureLaunch::InitLanguageSettings();

        EXPECT_EQ(m_Localization->Language(), c.Expected);
        // HasSetting is asked first so that a missing key compares as nullopt, as the "nothing
        // stored" row expects.
        EXPECT_EQ(m_Setting->HasSetting("Setting.Language") ? m_Setting->GetString("Setting.Language") : std::nullopt,
                  c.StoredAfter);
        EXPECT_EQ(Saved(), c.Saves);
    }
}

TEST_F(ProcedureLaunchTests, EditorSimulationWithoutEditorLanguageLeavesTheLanguageButAppliesSound)
{
    // The step is skipped on this mode together with an unspecified editor language; the last part
    // of the test changes only the latter and the stored name counts again.
    m_Resource->playMode = QEL::PackagePlayMode::EditorSimulateMode;
    m_Root->SetEditorLanguage(Language::Unspecified);
    m_Setting->SetString("Setting.Language", "French");
    m_Localization->Language(Language::Japanese);
    // Differs from the default, which is on, so the check on SoundEnable shows that the sound step
    // ran although the language step changed nothing.
    m_Setting->SetBool("Setting.SoundMuted", false);

    GameMain::ProcedureLaunch::InitLanguageSettings();
    GameMain::ProcedureLaunch::InitSoundSettings();

    EXPECT_EQ(m_Localization->Language(), Language::Japanese);
    EXPECT_EQ(m_Setting->GetString("Setting.Language"), "French");
    EXPECT_FALSE(Saved());
    EXPECT_FALSE(m_Audio->SoundEnable());

    // With an editor language the stored one counts again.
    m_Root->SetEditorLanguage(Language::Korean);
    GameMain::ProcedureLaunch::InitLanguageSettings();
    // English and not Korean: the editor language only lets the step go on. The stored "French" is
    // then judged as usual and, being unsupported, falls back to English.
    EXPECT_EQ(m_Localization->Language(), Language::English);
}

TEST_F(ProcedureLaunchTests, SoundSettingsCopyTheStoreWithMutedAsTheSwitch)
{
    // An empty store: music on at 0.3, every other category on at 1.
    m_Audio->MusicVolume(0.9f);
    // Both starting values differ from the defaults, 0.9 against 0.3 and off against on, so the
    // checks pass only if an empty store is written through to the audio module.
    m_Audio->SoundEnable(false);
    GameMain::ProcedureLaunch::InitSoundSettings();
    EXPECT_TRUE(m_Audio->MusicEnable());
    EXPECT_FLOAT_EQ(m_Audio->MusicVolume(), 0.3f);
    for (const bool on : {m_Audio->SoundEnable(), m_Audio->Sound3DEnable(), m_Audio->UISoundEnable()})
        EXPECT_TRUE(on);
    for (const float volume : {m_Audio->SoundVolume(), m_Audio->Sound3DVolume(), m_Audio->UISoundVolume()})
        EXPECT_FLOAT_EQ(volume, 1.0f);

    // A stored "...Muted" false turns its category off: it is the switch, not inverted.
    m_Setting->SetBool("Setting.MusicMuted", false);
    m_Setting->SetFloat("Setting.MusicVolume", 0.5f);
    m_Setting->SetBool("Setting.Sound3DMuted", false);
    m_Setting->SetFloat("Setting.UISoundVolume", 0.25f);
    GameMain::ProcedureLaunch::InitSoundSettings();
    EXPECT_FALSE(m_Audio->MusicEnable());
    EXPECT_FLOAT_EQ(m_Audio->MusicVolume(), 0.5f);
    // No "Setting.SoundMuted" was stored, so this category keeps its default while its neighbours
    // are switched off.
    EXPECT_TRUE(m_Audio->SoundEnable());
    EXPECT_FALSE(m_Audio->Sound3DEnable());
    EXPECT_FLOAT_EQ(m_Audio->UISoundVolume(), 0.25f);
}

} // namespace
