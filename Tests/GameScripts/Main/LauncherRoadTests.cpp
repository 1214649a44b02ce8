// The launcher's roads, one row per play mode: the shipped start scene over the build's sample package,
// with the stages entered and the status texts shown recorded from the first stage on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"
#include "Tests/GameScripts/Main/LauncherFixture.h"
#include "Engine/Storage/File.h"
#include "GameScripts/Main/UILoadMgr.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/HttpTestServer.h"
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

/// Host play for the stages and the resource manager alike.
void HostPlay()
{
    PlayMode(QEL::PackagePlayMode::HostPlayMode);
    GameModule::Resource()->GetResourceManager()->PlayMode(QEL::PackagePlayMode::HostPlayMode);
}

/// The build's sample package on a loopback server (its scene bundle is the one file not built in),
/// with an update-data document of the given update style and notice (a resource update).
std::unique_ptr<Corvel::Testing::HttpTestServer> HostServer(int style, int notice)
{
    auto server = std::make_unique<Corvel::Testing::HttpTestServer>();
    server->ServeFolder(BuildContent + "/CDN", "/CDN/");
    server->SetFile("/UpdateData.json", "{\"CurrentVersion\":\"1.0\",\"UpdateType\":1,\"UpdateStyle\":" +
                                            std::to_string(style) + ",\"UpdateNotice\":" + std::to_string(notice) +
                                            ",\"HostServerURL\":\"" + server->Url("/CDN/Android") +
                                            "\",\"FallbackHostServerURL\":\"" + server->Url("/CDN/Android") + "\"}");
    QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
    settings.SetAndroidUpdateDataUrl(server->Url("/UpdateData.json"));
    settings.SetEnableUpdateData(true);
    return server;
}

class LauncherRoadTests : public LauncherFixture
{
};

TEST_F(LauncherRoadTests, EachPlayModeTakesItsRoad)
{
    const std::string modules = "GameApp.Entrance: GameBase, Net, GameProto, GameLogic";
    const std::vector<std::string> hostStart = {"更新静态版本文件...", "开始更新版本文件", "更新清单文件...", "创建补丁下载器..."};
    const std::vector<std::string> hostStages = {"Launch", "Splash", "InitPackage", "UpdateVersion", "UpdateManifest",
                                                 "CreateDownloader"};
    std::unique_ptr<Corvel::Testing::HttpTestServer> server;
    auto serve = [&server](int style, int notice) {
        return [&server, style, notice](LauncherFixture&) { server = HostServer(style, notice); };
    };
    // The download's progress lines depend on timing: each run of them is recorded as one "正在更新…".
    auto collapseProgress = [this](LauncherFixture&) {
        GameMain::UILoadMgr::Internal::SetStatusObserver([this](const std::string& text) {
            const bool progress = text.starts_with("正在更新，已更新大小");
            if (!progress || m_Statuses.empty() || m_Statuses.back() != "正在更新…")
                m_Statuses.push_back(progress ? "正在更新…" : text);
        });
    };
    const std::vector<Road> roads = {
        {"offline", {}, {},
         {"Launch", "Splash", "InitPackage", "InitResources", "Preload", "LoadAssembly"},
         Join({"初始化资源中..."}, PreloadStatuses()), modules, {}},
        // The package is initialised offline; the stages see editor simulation, whose modules are the
        // process's own (the offline row loaded them).
        {"editor simulation", {}, [] { PlayMode(QEL::PackagePlayMode::EditorSimulateMode); },
         {"Launch", "Splash", "InitPackage", "Preload", "LoadAssembly"}, PreloadStatuses(), modules, {}},
        // After the package initialisation no stage follows.
        {"web", {}, [] { PlayMode(QEL::PackagePlayMode::WebPlayMode); }, {"Launch", "Splash", "InitPackage"}, {}, "",
         &TenSecondsLater},
        // Host rows share the persistent folder, in this order: the scene bundle is downloaded by the
        // second and found in the cache by the third.
        {"host, optional update skipped", serve(2, 2), &HostPlay, Join(hostStages, {"LoadAssembly"}),
         Join(hostStart, {"检测更新设置1...", "最新版本检测完成"}), modules, {}},
        {"host, forced update downloaded",
         [&](LauncherFixture& f) {
             serve(1, 2)(f);
             collapseProgress(f);
         },
         &HostPlay, Join(hostStages, {"DownloadFile", "DownloadOver", "LoadAssembly"}),
         Join(hostStart, {"检测更新设置1...", "最新版本检测完成", "开始下载更新文件...", "正在更新…", "下载完成..."}), modules, {}},
        {"host, from the cache", serve(1, 2), &HostPlay, Join(hostStages, {"Preload", "LoadAssembly"}),
         Join(hostStart, PreloadStatuses()), modules, {}},
        // No network: the player takes the offline road from the version stage.
        {"host, no network",
         serve(1, 2),
         [] {
             HostPlay();
             Corvel::Application::Internal::SetInternetReachability(Corvel::NetworkReachability::NotReachable);
         },
         {"Launch", "Splash", "InitPackage", "UpdateVersion", "InitResources", "Preload", "LoadAssembly"},
         Join({"更新静态版本文件...", GameMain::LoadText::Instance().Label_Net_UnReachable, "初始化资源中..."}, PreloadStatuses()),
         modules,
         [] {
             if (TipShown() && TipText() == GameMain::LoadText::Instance().Label_Net_UnReachable)
                 TapApply();
             return Corvel::Application::IsQuitRequested();
         }},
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
