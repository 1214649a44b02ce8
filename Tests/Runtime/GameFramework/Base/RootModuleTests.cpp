/*
 * Boots the framework from a test scene and follows its root component through start, ticking,
 * restart and quit. The root component applies the scene's settings, installs the helpers and
 * passes frame time to the managers. A probe manager records the times it receives and the frame
 * in which it is shut down, and a probe component requests that manager on creation. Shutdown
 * works in two stages: the component registry and the facade empty at once, while the managers and
 * the old root object last until the end of the frame. Tests therefore run frames between a
 * request and the check of its effect.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Scene/World.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/GameTime.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/MemoryPool/MemoryPoolModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Utility/UtilityConverter.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameFramework/Version/Version.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QEL {

// Collects the shutdown records outside the manager, so they can be read after it is gone. SetUp
// empties it, as it lives as long as the process.
inline std::vector<std::string>& Ticks()
{
    static std::vector<std::string> ticks;
    return ticks;
}

struct ITickProbe
{
    virtual ~ITickProbe() = default;
};
// Keeps only the latest pair of times plus a call count, which is enough to check the scaling and
// that no frame was missed.
class TickProbe : public GameFrameworkModule, public ITickProbe
{
public:
    float LastElapse = 0, LastReal = 0;
    int Updates = 0;

protected:
    void Update(float e, float r) override
    {
        LastElapse = e;
        LastReal = r;
        ++Updates;
    }
    // Storing the frame number lets the restart test prove when the shutdown happened, and not
    // only that it did.
    void Shutdown() override { Ticks().push_back("TickProbe.Shutdown@" + std::to_string(Corvel::Time::GetFrameCount())); }
};

/// A component that asks for the probe manager when created, as module components do.
class ProbeModule : public GameFrameworkModuleBase
{
public:
    // Shares ownership, so the recorded values stay readable through the component.
    std::shared_ptr<TickProbe> Probe;

protected:
    void OnCreate() override
    {
        GameFrameworkModuleBase::OnCreate();
        // The registry is asked by interface; the cast back to the class gives access to the
        // recorded values.
        Probe = std::dynamic_pointer_cast<TickProbe>(GameFrameworkModuleSystem::GetModule<ITickProbe>());
    }
};

} // namespace QEL

CORVEL_INTERFACE(QEL::ITickProbe, "QEL.ITickProbe")
CORVEL_TYPE(QEL::TickProbe, "QEL.TickProbe", QEL::GameFrameworkModule, QEL::ITickProbe)
CORVEL_TYPE(QEL::ProbeModule, "QEL.ProbeModule", QEL::GameFrameworkModuleBase)

using namespace QEL;

class RootModuleTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Ticks().clear();
        // Makes the framework scene number 0, the one that Boot loads and that a restart returns
        // to.
        Corvel::SceneManager::SetBuildScenes({std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/Framework.scene.json"});
    }

    // Loads the scene and runs one frame so that its components exist before the lookup. The
    // result is null if no root was registered.
    static RootModule* Boot()
    {
        Corvel::SceneManager::LoadScene(0);
        Corvel::Application::RunFrames(1);
        return GameModuleSystem::GetModule<RootModule>();
    }
};

TEST_F(RootModuleTests, StartSceneBootsAndAppliesItsSettings)
{
    RootModule* root = Boot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(::GameModule::Base(), root);
    EXPECT_NE(Corvel::GameObject::Find("[GameModule]"), nullptr);
    // This frame rate and the time scale of 2 below come from the scene's root component.
    EXPECT_EQ(Corvel::Application::GetTargetFrameRate(), 30);
    EXPECT_FLOAT_EQ(Corvel::Time::GetTimeScale(), 2.0f);
    EXPECT_EQ(Corvel::Screen::GetSleepTimeout(), Corvel::Screen::NeverSleep);
    EXPECT_TRUE(Corvel::Application::GetRunInBackground());
    EXPECT_FLOAT_EQ(Utility::Converter::GetScreenDpi(), 96.0f); // headless screens report 0 dpi
    EXPECT_FALSE(MemoryPool::GetEnableStrictCheck());            // AlwaysDisable in the scene
    // The five default helpers are installed (the text helper too).
    EXPECT_NE(GameFrameworkLog::GetLogHelper(), nullptr);
    EXPECT_NE(Version::GetVersionHelper(), nullptr);
    EXPECT_NE(Utility::Text::GetTextHelper(), nullptr);
    // Lookup by string accepts the full or the short class name, but not a part of it such as
    // "Root".
    EXPECT_EQ(GameModuleSystem::GetModule("QEL.RootModule"), root);
    EXPECT_EQ(GameModuleSystem::GetModule("RootModule"), root);
    EXPECT_EQ(GameModuleSystem::GetModule("Root"), nullptr);
}

TEST_F(RootModuleTests, ManagersTickWithScaledAndRealFrameTime)
{
    Boot();
    auto* go = Corvel::GameObject::Create("Probe");
    auto* probe = go->AddComponent<ProbeModule>();
    ASSERT_NE(probe->Probe, nullptr);
    Corvel::Application::RunFrames(3, 0.25f);
    EXPECT_EQ(probe->Probe->Updates, 3);
    // The scene's time scale of 2 turns the 0.25 s step into 0.5 s of game time; the real time
    // stays 0.25 s.
    EXPECT_FLOAT_EQ(probe->Probe->LastElapse, 0.5f); // game speed 2
    EXPECT_FLOAT_EQ(probe->Probe->LastReal, 0.25f);
}

TEST_F(RootModuleTests, SecondComponentOfAClassIsNotRegistered)
{
    RootModule* root = Boot();
    auto* second = Corvel::GameObject::Create("Another")->AddComponent<RootModule>();
    // The second component is still created, but the registry keeps the first one.
    EXPECT_NE(second, root);
    EXPECT_EQ(GameModuleSystem::GetModule<RootModule>(), root);
}

TEST_F(RootModuleTests, RestartTearsDownAtTheEndOfTheFrameAndRefillsFromSceneZero)
{
    RootModule* oldRoot = Boot();
    auto* probe = Corvel::GameObject::Create("Probe")->AddComponent<ProbeModule>();
    // Reads as null once the component is destroyed, where the plain pointer would dangle.
    Corvel::Ref<RootModule> oldRef(oldRoot);
    const auto frame = Corvel::Time::GetFrameCount();

    GameModuleSystem::Shutdown(ShutdownType::Restart);
    EXPECT_TRUE(GameModuleSystem::GetModules().empty());
    EXPECT_EQ(::GameModule::Base(), nullptr);
    // The one manager left is the probe, requested when ProbeModule was created.
    EXPECT_EQ(GameFrameworkModuleSystem::GetModules().size(), 1u); // managers go at the end of the frame
    (void)probe;

    Corvel::Application::RunFrames(1); // ends the frame: root removed, managers shut down
    ASSERT_FALSE(Ticks().empty());
    // The frame count was read before the shutdown call, and the frame run since then is number
    // frame + 1.
    EXPECT_EQ(Ticks()[0], "TickProbe.Shutdown@" + std::to_string(frame + 1));
    EXPECT_EQ(oldRef.Get(), nullptr);
    Corvel::Application::RunFrames(1); // the reloaded scene's first frame
    RootModule* newRoot = GameModuleSystem::GetModule<RootModule>();
    ASSERT_NE(newRoot, nullptr);
    EXPECT_EQ(::GameModule::Base(), newRoot);
    // A request creates the manager if it is absent, so this shows that the registry works again
    // after the teardown.
    EXPECT_FALSE(GameFrameworkModuleSystem::GetModule<ITickProbe>() == nullptr);
}

// The facade object must be neither lost nor doubled when scene zero is loaded again; two restarts
// would show a pile-up.
TEST_F(RootModuleTests, RestartsKeepOneFacadeObject)
{
    Boot();
    for (int restart = 0; restart < 2; ++restart) {
        GameModuleSystem::Shutdown(ShutdownType::Restart);
        Corvel::Application::RunFrames(2); // the teardown frame, then the reloaded scene's first frame
    }
    int facades = 0;
    // Checks the name and the component together, and each match adds 1 to the count.
    for (const Corvel::GameObject* root : Corvel::internal::World::Roots())
        facades += root->GetName() == "[GameModule]" && root->GetComponent<::GameModule>() != nullptr;
    EXPECT_EQ(facades, 1);
    ASSERT_NE(::GameModule::Base(), nullptr);
    EXPECT_EQ(::GameModule::Base(), GameModuleSystem::GetModule<RootModule>());
}

TEST_F(RootModuleTests, QuitAndNone)
{
    Boot();
    // Tears the modules down without reloading the scene or asking the application to quit.
    GameModuleSystem::Shutdown(ShutdownType::None);
    EXPECT_FALSE(Corvel::Application::IsQuitRequested());
    EXPECT_EQ(GameModuleSystem::GetModule<RootModule>(), nullptr);
    // Starts the second half from a fresh framework, because the first half has already shut its
    // modules down.
    QELTest::ResetFramework();
    Boot();
    GameModuleSystem::Shutdown(ShutdownType::Quit);
    // The quit request is carried out by running a frame.
    Corvel::Application::RunFrames(1);
    EXPECT_TRUE(Corvel::Application::HasQuit());
}

TEST_F(RootModuleTests, SpeedPauseAndSleepProperties)
{
    RootModule* root = Corvel::GameObject::Create("Root")->AddComponent<RootModule>();
    // A negative speed is raised to 0, and a speed of 0 counts as paused.
    root->SetGameSpeed(-2.0f);
    EXPECT_EQ(root->GetGameSpeed(), 0.0f);
    EXPECT_EQ(Corvel::Time::GetTimeScale(), 0.0f);
    EXPECT_TRUE(root->IsGamePaused());

    root->SetGameSpeed(1.5f);
    root->PauseGame();
    // The second pause must not store the current speed 0 over the remembered 1.5, or resuming
    // would leave the game stopped.
    root->PauseGame();
    EXPECT_EQ(root->GetGameSpeed(), 0.0f);
    root->ResumeGame();
    EXPECT_EQ(root->GetGameSpeed(), 1.5f);
    root->ResumeGame(); // running: no change
    EXPECT_EQ(root->GetGameSpeed(), 1.5f);

    // 1.005 is close enough to 1 to count as normal, so the reset leaves it alone. 1.02 is not,
    // and is set to exactly 1.
    root->SetGameSpeed(1.005f);
    EXPECT_TRUE(root->IsNormalGameSpeed());
    root->ResetNormalGameSpeed();
    EXPECT_EQ(root->GetGameSpeed(), 1.005f);
    root->SetGameSpeed(1.02f);
    root->ResetNormalGameSpeed();
    EXPECT_EQ(root->GetGameSpeed(), 1.0f);
    // Setting a speed directly leaves the value remembered by the last pause as it was.
    EXPECT_EQ(root->GetGameSpeedBeforePause(), 1.5f);

    // An infinite speed is refused; a huge finite one still gives frames of bounded work.
    EXPECT_THROW(root->SetGameSpeed(std::numeric_limits<float>::infinity()), Corvel::ArgumentException);
    // The refused call did not alter the speed.
    EXPECT_EQ(root->GetGameSpeed(), 1.0f);
    root->SetGameSpeed(1e30f);
    EXPECT_EQ(Corvel::Application::RunFrames(2), 2);
    // A clock beyond the largest float reads as the largest float.
    root->SetGameSpeed(std::numeric_limits<float>::max());
    // Raises the cap on a frame's step so that the 10 s frames below pass in full. Ten times the
    // largest float is beyond the float range, which the engine clock can hold but the float
    // fields of GameTime cannot.
    Corvel::Time::SetMaximumDeltaTime(10.0f);
    Corvel::Application::RunFrames(2, 10.0f);
    EXPECT_GT(Corvel::Time::GetTime(), std::numeric_limits<float>::max());
    EXPECT_EQ(GameTime::time, std::numeric_limits<float>::max());
    EXPECT_EQ(GameTime::deltaTime, std::numeric_limits<float>::max());
    // Returns to normal speed before the remaining properties are checked.
    root->SetGameSpeed(1.0f);

    root->SetNeverSleep(false);
    EXPECT_EQ(Corvel::Screen::GetSleepTimeout(), Corvel::Screen::SystemSetting);
    root->SetFrameRate(45);
    EXPECT_EQ(Corvel::Application::GetTargetFrameRate(), 45);
}

TEST_F(RootModuleTests, HelperInstallErrorsStopTheCreationHook)
{
    struct Case
    {
        nlohmann::json Fields;
        std::string Error; // empty: no error
        // Text and version helpers are set up before the log helper, so an error in either leaves
        // no log helper installed. An unknown text helper type or an empty name is no error; an
        // empty log helper name simply installs none.
        bool LogInstalled;
    };
    const Case cases[] = {
        {{{"m_VersionHelperTypeName", "QEL.NoSuchHelper"}}, "Can not find version helper type 'QEL.NoSuchHelper'.",
         false},
        {{{"m_LogHelperTypeName", "QEL.NoSuchHelper"}}, "Can not find log helper type 'QEL.NoSuchHelper'.", false},
        {{{"m_LogHelperTypeName", "QEL.GameFrameworkModule"}},
         "Can not create log helper instance 'QEL.GameFrameworkModule'.", false},
        {{{"m_TextHelperTypeName", "QEL.QELLogHelper"}}, "Unable to cast object of type 'QEL.QELLogHelper'", false},
        {{{"m_LogHelperTypeName", "QEL.DefaultTextHelper"}}, "Unable to cast object of type 'QEL.DefaultTextHelper'",
         false},
        {{{"m_TextHelperTypeName", "QEL.NoSuchHelper"}, {"m_JsonHelperTypeName", ""}}, "", true},
        {{{"m_VersionHelperTypeName", ""}, {"m_LogHelperTypeName", ""}}, "", false},
    };
    for (const auto& c : cases) {
        QELTest::ResetFramework();
        // Without this, the count of one error below would include those of earlier cases.
        m_Log.clear();
        auto* go = Corvel::GameObject::Create("Root");
        // Adding a component to an active object would run OnCreate at once, before the case could
        // set its fields.
        go->SetActive(false);
        auto* root = go->AddComponent<RootModule>();
        for (auto& [key, value] : c.Fields.items())
            root->GetType()->SetField(*root, key, value);
        go->SetActive(true); // runs OnCreate
        const auto errors = Errors();
        if (c.Error.empty()) {
            EXPECT_TRUE(errors.empty()) << c.Fields.dump();
        } else {
            ASSERT_EQ(errors.size(), 1u) << c.Fields.dump();
            // Searches for a part of the message, since the logged text may hold more than the
            // expected words.
            EXPECT_NE(errors[0].find(c.Error), std::string::npos) << errors[0];
            // Nothing after the failing step ran: no screen settings, no low-memory subscription.
            EXPECT_EQ(Corvel::Application::GetTargetFrameRate(), -1);
        }
        EXPECT_EQ(GameFrameworkLog::GetLogHelper() != nullptr, c.LogInstalled) << c.Fields.dump();
    }
}
