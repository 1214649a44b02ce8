// The launcher's roads, one row per play mode: the shipped start scene over the build's sample package,
// with the stages entered and the status texts shown recorded from the first stage on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"
#include "Tests/GameScripts/Main/LauncherFixture.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/RealTimeFrames.h"

namespace LauncherTest {
namespace {

/// "正在载入...0%" to "正在载入...100%".
std::vector<std::string> PreloadStatuses()
{
    std::vector<std::string> out;
    for (int i = 0; i <= 100; ++i)
        out.push_back("正在载入..." + std::to_string(i) + "%");
    return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// One road. Rows run in table order in one child process: code modules, once loaded, stay in it.
struct Road
{
    const char* Name;
    /// Before the start scene loads (servers, settings, damaged files).
    std::function<void(LauncherFixture&)> Prepare;
    /// After the first frame's module start-up, before the first stage.
    std::function<void()> BeforeStart;
    std::vector<std::string> Stages;
    std::vector<std::string> Statuses;
    /// The sample logic's "GameApp.Entrance" line; empty when the game is not entered.
    std::string Entrance;
    /// When the road has ended; null: once the application quits (the sample does so when entered).
    std::function<bool()> Done;
};

/// After 10 s of frames: a road that stays in a stage.
bool TenSecondsLater()
{
    return Corvel::Application::IsQuitRequested() || Corvel::Time::GetFrameCount() > 600;
}

void PlayMode(QEL::PackagePlayMode mode)
{
    GameModule::Resource()->playMode = mode;
}

class LauncherRoadTests : public LauncherFixture
{
};

TEST_F(LauncherRoadTests, EachPlayModeTakesItsRoad)
{
    const std::string modules = "GameApp.Entrance: GameBase, Net, GameProto, GameLogic";
    const std::vector<Road> roads = {
        {"offline", {}, {},
         {"Launch", "Splash", "InitPackage", "InitResources", "Preload", "LoadAssembly"},
         Join({"初始化资源中..."}, PreloadStatuses()), modules},
        // The package is initialised offline; the stages see editor simulation, whose modules are the
        // process's own (the offline row loaded them).
        {"editor simulation", {}, [] { PlayMode(QEL::PackagePlayMode::EditorSimulateMode); },
         {"Launch", "Splash", "InitPackage", "Preload", "LoadAssembly"}, PreloadStatuses(), modules},
        // After the package initialisation no stage follows.
        {"web", {}, [] { PlayMode(QEL::PackagePlayMode::WebPlayMode); }, {"Launch", "Splash", "InitPackage"}, {}, "",
         &TenSecondsLater},
    };
    // The code modules the rows load stay in the child process.
    CorvelTest::RunInChildProcess([&] {
        for (const Road& road : roads) {
            SCOPED_TRACE(road.Name);
            TearDown();
            SetUp();
            if (road.Prepare)
                road.Prepare(*this);
            Boot(road.BeforeStart);
            // Frames of 1/60 s; between them the loop waits briefly for network activity (host rows).
            const std::function<bool()> done = road.Done ? road.Done : [] { return Corvel::Application::IsQuitRequested(); };
            EXPECT_TRUE(Corvel::Testing::RunFramesUntil(done, 60.0));
            EXPECT_EQ(m_Stages, road.Stages);
            EXPECT_EQ(m_Statuses, road.Statuses);
            EXPECT_EQ(CurrentStage(), road.Stages.back());
            EXPECT_EQ(EntranceLines(), road.Entrance.empty() ? std::vector<std::string>{} : std::vector<std::string>{road.Entrance});
            EXPECT_EQ(Errors(), std::vector<std::string>{});
            EXPECT_FALSE(TipShown()) << TipText();
        }
    });
}

} // namespace
} // namespace LauncherTest
