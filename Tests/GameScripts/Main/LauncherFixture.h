#pragma once
// Boots the shipped start scene (Content/Scenes/Launch.scene.json) over the build's sample package and
// records what the launcher does: the stages in the order they are entered, every status text, the
// tip dialog. The package's built-in files are copied into a temporary streaming-assets folder, so a
// test may damage them; the persistent data (settings, key-value store) lives in a temporary folder too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Packages/PackageSystem.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"
#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/ProcedureBase.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/PackageFixture.h"
#include "Tests/Support/TempDir.h"

namespace LauncherTest {

inline const std::string BuildContent = std::string(CORVEL_BINARY_DIR) + "/Content";
inline const std::string StartScene = std::string(CORVEL_CONTENT_DIR) + "/Scenes/Launch.scene.json";

/// "GameMain.ProcedurePreload" -> "Preload".
inline std::string ShortStageName(const Corvel::Type* type)
{
    std::string name = type->Name();
    if (name.rfind("Procedure", 0) == 0)
        name = name.substr(9);
    return name;
}

class LauncherFixture : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        m_Stages.clear();
        m_Statuses.clear();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        GameMain::LoadText::Internal::Reset();
        UseContent();
        // A device language the localization knows (the environment's may be "C").
        Corvel::Device::Internal::SetSystemLanguage(Corvel::SystemLanguage::ChineseSimplified);
        CorvelTest::InstallBuildinPackage("DefaultPackage", BuildContent + "/StreamingAssets/Packages/DefaultPackage");
        GameMain::ProcedureBase::Internal::SetEntryObserver(
            [this](const GameMain::ProcedureBase& stage) { m_Stages.push_back(ShortStageName(stage.GetType())); });
        GameMain::UILoadMgr::Internal::SetStatusObserver([this](const std::string& text) { m_Statuses.push_back(text); });
    }

    void TearDown() override
    {
        GameMain::ProcedureBase::Internal::SetEntryObserver(nullptr);
        GameMain::UILoadMgr::Internal::SetStatusObserver(nullptr);
        QELTest::ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        GameMain::LoadText::Internal::Reset();
        Corvel::Device::Internal::SetSystemLanguage(std::nullopt);
        FrameworkFixture::TearDown();
    }

    /// The build's built-in resources (its settings asset carries the build's package key).
    static void UseContent() { Corvel::Resources::SetRoot(BuildContent + "/Resources"); }

    /// Loads the start scene and runs its first frame (the framework's modules start, the first stage
    /// is entered at its end). `beforeStart` runs after that frame's module start-up: a row's chance to
    /// change the play mode the stages see.
    void Boot(const std::function<void()>& beforeStart = {})
    {
        Corvel::SceneManager::SetBuildScenes({StartScene});
        Corvel::SceneManager::LoadScene(0);
        Corvel::Application::RunFrames(1);
        ASSERT_EQ(Corvel::SceneManager::GetLastLoadError(), "");
        if (beforeStart)
            beforeStart();
    }

    /// Runs frames of `dt` until `done` holds or `maxFrames` ran; whether it held.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000, float dt = 1.0f / 60.0f)
    {
        return Corvel::Application::RunUntil(done, maxFrames, dt);
    }

    [[nodiscard]] static std::string CurrentStage()
    {
        QEL::ProcedureModule* procedures = GameModule::Procedure();
        QEL::ProcedureBase* current = procedures != nullptr ? procedures->CurrentProcedure() : nullptr;
        return current != nullptr ? ShortStageName(current->GetType()) : "";
    }
    [[nodiscard]] static bool TipShown()
    {
        GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
        return screen != nullptr && screen->Tip.Get() != nullptr && screen->Tip.Get()->activeSelf();
    }
    [[nodiscard]] static std::string TipText()
    {
        GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
        return screen != nullptr && screen->TipMsg.Get() != nullptr ? screen->TipMsg.Get()->GetText() : "";
    }
    static void TapApply() { GameMain::UILoadMgr::Instance()->TipApplyBtn.Get()->Press(); }
    static void TapCancel() { GameMain::UILoadMgr::Instance()->TipCancelBtn.Get()->Press(); }

    /// How many times a stage was entered.
    [[nodiscard]] int Entries(const std::string& stage) const
    {
        return static_cast<int>(std::count(m_Stages.begin(), m_Stages.end(), stage));
    }
    /// The "GameApp.Entrance" lines the sample logic logged.
    [[nodiscard]] std::vector<std::string> EntranceLines() const
    {
        std::vector<std::string> out;
        for (const auto& line : m_Log)
            if (line.Message.rfind("GameApp.Entrance", 0) == 0)
                out.push_back(line.Message);
        return out;
    }

    Corvel::Testing::TempStorageRoots m_Roots;
    std::vector<std::string> m_Stages;
    std::vector<std::string> m_Statuses;
};

} // namespace LauncherTest
