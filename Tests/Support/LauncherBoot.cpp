/*
 * Boots the game's start scene inside a test and drives it frame by frame. The constructor points
 * the engine at the given folders, patches the play mode into a copy of the scene and loads it,
 * with observers recording the stages and status texts from then on. The test advances the engine
 * through Frame or RunUntil, reads the load screen through the getters and answers its dialog with
 * the Tap methods. The engine state is global, so only one boot can be alive at a time.
 */
#include "Tests/Support/LauncherBoot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "Engine/Core/Type.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameModule.h"
#include "GameScripts/Main/ProcedureBase.h"
#include "GameScripts/Main/UILoadMgr.h"

namespace CorvelTest {

LauncherBoot::LauncherBoot(Options options) : m_Options(std::move(options))
{
    Corvel::Application::Internal::Reset();
    Corvel::Resources::SetRoot(m_Options.ResourcesDir);
    Corvel::Storage::SetStreamingAssetsPath(m_Options.StreamingAssetsDir);
    Corvel::Storage::SetDataRoot(m_Options.DataRoot);

    nlohmann::json scene = nlohmann::json::parse(Corvel::File::ReadAllText(m_Options.ScenePath));
    bool found = false;
    for (nlohmann::json& object : scene["objects"]) {
        if (!object.contains("components"))
            continue;
        for (nlohmann::json& component : object["components"])
            if (component.value("class", "") == "QEL.ResourceModule") {
                // Each resource module in the scene gets the mode, and a missing "fields" object
                // is created by the assignment.
                component["fields"]["playMode"] = m_Options.PlayMode;
                found = true;
            }
    }
    if (!found)
        throw std::runtime_error("the start scene has no resource module");
    // The data root has to exist before the copy is written into it. The original scene file stays
    // unchanged for other boots.
    Corvel::Directory::CreateDirectory(m_Options.DataRoot);
    m_SceneCopy = m_Options.DataRoot + "/" + std::filesystem::path(m_Options.ScenePath).filename().string();
    Corvel::File::WriteAllText(m_SceneCopy, scene.dump());
    // Both observers are set before the scene loads, so the first stage is recorded too. They
    // capture this, so the object must stay at its address until the destructor removes them.
    GameMain::ProcedureBase::Internal::SetEntryObserver(
        [this](const GameMain::ProcedureBase& stage) { m_Stages.push_back(stage.GetType()->Name()); });
    GameMain::UILoadMgr::Internal::SetStatusObserver([this](const std::string& text) { m_Statuses.push_back(text); });
    // The copy is the only build scene, so index 0 loads it.
    Corvel::SceneManager::SetBuildScenes({m_SceneCopy});
    Corvel::SceneManager::LoadScene(0);
}

LauncherBoot::~LauncherBoot()
{
    // The observers go first, so that nothing reported during the reset is added to the recorded
    // lists.
    GameMain::ProcedureBase::Internal::SetEntryObserver(nullptr);
    GameMain::UILoadMgr::Internal::SetStatusObserver(nullptr);
    Corvel::Application::Internal::Reset();
}

void LauncherBoot::Frame()
{
    float dt = m_Options.FixedDt;
    if (m_Options.RealTime) {
        const auto now = std::chrono::steady_clock::now();
        // Keeps the step positive and bounded: a pause of 0.25 s advances the game by 0.1 s, and
        // two equal clock readings still give 1e-6 s. After long pauses, game time therefore lags
        // behind real time.
        dt = std::clamp(std::chrono::duration<float>(now - m_LastFrame).count(), 1e-6f, 0.1f);
        m_LastFrame = now;
    }
    Corvel::Application::Internal::RunFrame(dt);
    ++m_Frames;
    if (m_Options.PauseMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(m_Options.PauseMicroseconds));
}

bool LauncherBoot::RunUntil(const std::function<bool()>& done, int maxFrames)
{
    // The condition is tested before each frame and once more after the loop, so a result reached
    // in the last frame, or in the one that requested the quit, still counts. With maxFrames 0 no
    // frame runs and the condition is simply evaluated.
    for (int i = 0; i < maxFrames && !Corvel::Application::IsQuitRequested(); ++i) {
        if (done())
            return true;
        Frame();
    }
    return done();
}

std::string LauncherBoot::Stage() const
{
    QEL::ProcedureModule* procedures = GameModule::Procedure();
    const QEL::ProcedureBase* current = procedures != nullptr ? procedures->CurrentProcedure() : nullptr;
    // An empty name means that no procedure module exists yet or that none of its procedures is
    // running.
    if (current == nullptr)
        return {};
    std::string name = current->GetType()->FullName();
    // The prefix is nine characters long, so "GameMain.X" becomes "X"; names from other namespaces
    // stay complete.
    if (name.starts_with("GameMain."))
        name.erase(0, 9);
    return name;
}

std::string LauncherBoot::Status() const
{
    const GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
    // An empty result can mean a missing screen, an unset label or a blank text.
    return screen != nullptr && screen->DownloadMsg ? screen->DownloadMsg->GetText() : std::string();
}

float LauncherBoot::Progress() const
{
    const GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
    // Reads 0 while there is no screen or slider, so a test cannot tell that from a download that
    // has not begun.
    return screen != nullptr && screen->DownloadSlider ? screen->DownloadSlider->GetValue() : 0.0f;
}

bool LauncherBoot::TipShown() const
{
    const GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
    return screen != nullptr && screen->Tip && screen->Tip->activeSelf();
}

std::string LauncherBoot::TipMessage() const
{
    const GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance();
    return screen != nullptr && screen->TipMsg ? screen->TipMsg->GetText() : std::string();
}

void LauncherBoot::TapApply()
{
    // Without a load screen the tap is silently ignored, so wait for TipShown first. With one, its
    // apply button must be set; TapCancel works the same way.
    if (GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance())
        screen->TipApplyBtn->Press();
}

void LauncherBoot::TapCancel()
{
    if (GameMain::UILoadMgr* screen = GameMain::UILoadMgr::Instance())
        screen->TipCancelBtn->Press();
}

bool LauncherBoot::QuitRequested() const
{
    return Corvel::Application::IsQuitRequested();
}

double LauncherBoot::GameSeconds() const
{
    // This is the engine's clock, which moves with the frames run and not with the
    // PauseMicroseconds sleep itself.
    return Corvel::Time::GetTime();
}

} // namespace CorvelTest
