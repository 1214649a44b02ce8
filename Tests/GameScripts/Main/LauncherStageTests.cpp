// Launcher stages on the shipped start scene: the agreement step across a framework restart, the
// package initialisation's dialogs and retry, the update-data check, and the hand-over to the game.
// Tests that load code modules run in a child process: a module stays loaded for a process's life.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Modules/CodeModule.h"
#include "Engine/Runtime/Application.h"
#include "GameFramework/GameEvent/EventDispatcher.h"
#include "GameFramework/GameEvent/GameEvent.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameScripts/Main/MainEventDefine.h"
#include "GameScripts/Main/ProcedureInitPackage.h"
#include "GameScripts/Main/ProcedureLoadAssembly.h"
#include "GameScripts/Main/ProcedurePreload.h"
#include "Tests/GameScripts/Main/LauncherFixture.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/RealTimeFrames.h"

namespace LauncherTest {
namespace {

using GameMain::MainEventDefine;

std::size_t ListenerCount(int eventType)
{
    const QEL::EventDelegateData* data = QEL::EventDispatcher::Find(eventType);
    return data != nullptr ? data->Listeners().size() : 0;
}

std::string BuildinFile(const std::string& name)
{
    return Corvel::Storage::GetStreamingAssetsPath() + "/Packages/DefaultPackage/" + name;
}

/// The built-in file of the bundle that carries `address`.
std::string BuildinBundleOf(const std::string& address)
{
    for (const auto& entry : std::filesystem::directory_iterator(BuildinFile(""))) {
        const std::string name = entry.path().filename().string();
        if (name.find(".manifest.json") != std::string::npos && name.find(".sig") == std::string::npos) {
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const Corvel::PackageManifest manifest = Corvel::PackageManifest::Parse(text);
            const Corvel::PackageAssetRecord* asset = manifest.FindAsset(address);
            if (asset != nullptr)
                return BuildinFile(manifest.FindBundle(asset->BundleName)->FileName);
        }
    }
    return "";
}

class LauncherStageTests : public LauncherFixture
{
protected:
    static void PlayMode(QEL::PackagePlayMode mode) { GameModule::Resource()->playMode = mode; }
};

TEST_F(LauncherStageTests, AgreementLeadsToPackageInitialisationOncePerBoot)
{
    Boot();
    ASSERT_TRUE(RunUntil([] { return CurrentStage() == "InitPackage"; }));
    // The splash stage's listener went when it fired.
    EXPECT_EQ(ListenerCount(MainEventDefine::ApplyAgreement), 0u);

    // A restart (the debugger's) tears the framework down and loads the start scene again.
    QEL::GameModuleSystem::Shutdown(QEL::ShutdownType::Restart);
    ASSERT_TRUE(RunUntil([&] { return Entries("InitPackage") == 2; }));
    EXPECT_EQ(ListenerCount(MainEventDefine::ApplyAgreement), 0u);
    // An agreement accepted later (the panel) does not start package initialisation again.
    QEL::GameEvent::Send(MainEventDefine::ApplyAgreement);
    ASSERT_TRUE(RunUntil([] { return CurrentStage() == "Preload"; }));
    EXPECT_EQ(m_Stages, (std::vector<std::string>{"Launch", "Splash", "InitPackage", "Launch", "Splash", "InitPackage",
                                                  "InitResources", "Preload"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(LauncherStageTests, FailedInitialisationRetriesOncePerTap)
{
    // The built-in version file is missing: the offline initialisation fails.
    const std::string version = BuildinFile("DefaultPackage.version");
    const std::string saved = version + ".saved";
    std::filesystem::rename(version, saved);
    Boot();
    ASSERT_TRUE(RunUntil([] { return TipShown(); }));
    EXPECT_EQ(CurrentStage(), "InitPackage");
    EXPECT_EQ(m_Statuses, std::vector<std::string>{"资源初始化失败"});
    EXPECT_THAT(TipText(), ::testing::StartsWith("资源初始化失败！点击确认重试 \n \n <color=#FF0000>原因"));
    EXPECT_THAT(TipText(), ::testing::EndsWith("</color>"));
    EXPECT_GT(TipText().size(), std::string("资源初始化失败！点击确认重试 \n \n <color=#FF0000>原因</color>").size());

    // Two taps of the same dialog (the second one late): one new initialisation.
    std::filesystem::rename(saved, version);
    TapApply();
    EXPECT_FALSE(TipShown());
    TapApply();
    ASSERT_TRUE(RunUntil([] { return CurrentStage() == "Preload"; }));
    EXPECT_EQ(m_Statuses[1], "重新初始化资源中...");
    EXPECT_EQ(std::count(m_Statuses.begin(), m_Statuses.end(), "重新初始化资源中..."), 1);
    EXPECT_EQ(m_Stages, (std::vector<std::string>{"Launch", "Splash", "InitPackage", "InitResources", "Preload"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(LauncherStageTests, UpdateDataServersMustBeHttpsOrLoopback)
{
    using GameMain::ProcedureInitPackage;
    for (const char* url : {"https://cdn.example.com/res", "HTTPS://cdn.example.com", "http://127.0.0.1:8080/CDN",
                            "http://localhost/x", "http://[::1]:81/", "http://127.1.2.3"})
        EXPECT_TRUE(ProcedureInitPackage::IsAllowedServerUrl(url)) << url;
    for (const char* url : {"http://cdn.example.com", "http://127.0.0.1.example.com/", "http://user@127.0.0.1/",
                            "http://localhost.example.com", "http://10.0.0.1", "ftp://127.0.0.1", "https://",
                            "https://a b", "//cdn.example.com", "http://127.0.0.256", "http://[::2]/"})
        EXPECT_FALSE(ProcedureInitPackage::IsAllowedServerUrl(url)) << url;
}

TEST_F(LauncherStageTests, HostModeChecksTheUpdateDataFirst)
{
    const std::string noDocument = "无法获取资源版本,请退出后重试";
    const std::string outdated = "当前使用的版本过低，请下载安装最新版本";
    struct Case
    {
        const char* Name;
        /// The document served at /update.json; "404" serves none; "" leaves the address empty.
        std::string Document;
        std::string ResourceVersion;
        /// The dialog shown (both buttons quit); empty: the road goes on to the version refresh.
        std::string Dialog;
    };
    const Case cases[] = {
        {"no address", "", "1.0", noDocument},
        {"no document", "404", "1.0", noDocument},
        {"not a document", "<html>busy</html>", "1.0", noDocument},
        {"a server that is not https",
         R"({"CurrentVersion":"1.0","HostServerURL":"http://cdn.example.com/CDN"})", "1.0", noDocument},
        {"an older application", R"({"CurrentVersion":"1.0"})", "1.0.1", outdated},
        {"no version at all", R"({"HostServerURL":""})", "", outdated},
        {"the current version", R"({"CurrentVersion":"1.0","FallbackHostServerURL":"https://fallback.example.com"})",
         "1.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Corvel::Testing::HttpTestServer server;
        if (c.Document != "404")
            server.SetFile("/update.json", c.Document);
        QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
        settings.SetAndroidUpdateDataUrl(c.Document.empty() ? "" : server.Url("/update.json"));
        settings.SetResourceVersion(c.ResourceVersion);
        const std::string host = settings.GetHostServerURL();
        Boot([] { PlayMode(QEL::PackagePlayMode::HostPlayMode); });
        // Frames wait for the loopback server between them (the request's time-out counts frame time).
        ASSERT_TRUE(Corvel::Testing::RunFramesUntil([] { return TipShown() || CurrentStage() == "UpdateVersion"; }, 20.0));
        EXPECT_EQ(server.CountRequests("/update.json"), c.Document.empty() ? 0 : 1);
        if (c.Dialog.empty()) {
            EXPECT_EQ(CurrentStage(), "UpdateVersion");
            EXPECT_EQ(settings.GetFallbackHostServerURL(), "https://fallback.example.com");
            EXPECT_EQ(settings.GetHostServerURL(), host);
            continue;
        }
        EXPECT_EQ(TipText(), c.Dialog);
        EXPECT_EQ(CurrentStage(), "InitPackage");
        EXPECT_EQ(m_Statuses, std::vector<std::string>{});
        EXPECT_EQ(settings.GetHostServerURL(), host);
        EXPECT_FALSE(Corvel::PackageSystem::GetPackage("DefaultPackage")->IsInitialized());
        TapCancel();
        EXPECT_TRUE(Corvel::Application::IsQuitRequested());
    }
}

TEST_F(LauncherStageTests, PreloadProgressIsTheWholePercentage)
{
    using GameMain::ProcedurePreload;
    EXPECT_EQ(ProcedurePreload::ProgressText(15, 100), "正在载入...15%");
    EXPECT_EQ(ProcedurePreload::ProgressText(100, 100), "正在载入...100%");
    EXPECT_EQ(ProcedurePreload::ProgressText(1, 3), "正在载入...33%");
    // No overflow of the product, and no division by a zero total.
    EXPECT_EQ(ProcedurePreload::ProgressText(2147483647, 2147483647), "正在载入...100%");
    EXPECT_EQ(ProcedurePreload::ProgressText(5, 0), "正在载入...0%");
    // A replaced text that is no valid template is shown as it is.
    GameMain::LoadText::Instance().Label_Load_Load_Progress = "载入 {1}";
    EXPECT_EQ(ProcedurePreload::ProgressText(15, 100), "载入 {1}");
}

/// An in-process game logic whose entry counts its calls.
namespace TestLogic {
struct App
{
    static inline std::vector<std::vector<std::string>> Calls;
    static void Entrance(std::span<const std::any> args)
    {
        std::vector<std::string> names;
        if (args.size() == 1)
            if (const auto* list = std::any_cast<std::vector<const Corvel::CodeModule*>>(&args[0]))
                for (const Corvel::CodeModule* module : *list)
                    names.push_back(module->Name());
        Calls.push_back(names);
    }
};
void Register(Corvel::ModuleRegistrar& registrar)
{
    registrar.Class<App>("TestApp").StaticMethod("Entrance", &App::Entrance);
}
} // namespace TestLogic

TEST_F(LauncherStageTests, HandOverFindsTheEntryOnceOrSaysWhatIsMissing)
{
    struct Case
    {
        const char* Name;
        std::string MainDll, MainType, Entrance;
        /// The error logged instead of the call; empty: the entry is called once.
        std::string Error;
    };
    const Case cases[] = {
        {"found", "TestLogic.dll", "TestApp", "Entrance", ""},
        {"no main module", "Missing.dll", "TestApp", "Entrance",
         "The main game-logic module 'Missing.dll' is not loaded: the game is not entered."},
        {"no entry class", "TestLogic.dll", "Nope", "Entrance",
         "The module 'TestLogic' has no class 'Nope': the game is not entered."},
        {"no entry method", "TestLogic.dll", "TestApp", "Main",
         "The class 'TestApp' has no public static method 'Main': the game is not entered."},
    };
    CorvelTest::RunInChildProcess([&] {
        (void)Corvel::CodeModule::AddInProcess("TestLogic", &TestLogic::Register);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            TearDown();
            SetUp();
            TestLogic::App::Calls.clear();
            // Hot update off: the modules are the process's own.
            QEL::PatchrunCustomGlobalSettings& patch = QEL::SettingsUtils::PatchrunCustomGlobalSettings();
            patch.SetEnable(false);
            patch.HotUpdateAssemblies = {"TestLogic.dll"};
            patch.LogicMainDllName = c.MainDll;
            patch.LogicMainDllMainType = c.MainType;
            patch.LogicMainDllEntrance = c.Entrance;
            Boot();
            ASSERT_TRUE(RunUntil([] { return CurrentStage() == "LoadAssembly"; }));
            Corvel::Application::RunFrames(5);
            auto* stage = GameModule::Procedure()->GetProcedure<GameMain::ProcedureLoadAssembly>();
            EXPECT_TRUE(stage->EntryMethodInvoked());
            EXPECT_EQ(m_Statuses.back(), "正在载入...100%");
            if (!c.Error.empty()) {
                EXPECT_EQ(TestLogic::App::Calls.size(), 0u);
                EXPECT_EQ(Errors(), std::vector<std::string>{c.Error});
                continue;
            }
            EXPECT_EQ(TestLogic::App::Calls, std::vector<std::vector<std::string>>{{"TestLogic"}});
            // Entering the stage again after the hand-over calls nothing a second time.
            stage->ChangeProcedure<GameMain::ProcedureLoadAssembly>(nullptr);
            Corvel::Application::RunFrames(5);
            EXPECT_EQ(Entries("LoadAssembly"), 2);
            EXPECT_EQ(TestLogic::App::Calls.size(), 1u);
            EXPECT_EQ(Errors(), std::vector<std::string>{});
        }
    });
}

TEST_F(LauncherStageTests, TamperedModuleIsNeverEntered)
{
    CorvelTest::RunInChildProcess([&] {
        // One byte of the built-in GameBase module changed after the manifest was signed.
        const std::string file = BuildinBundleOf("GameBase.dll");
        ASSERT_FALSE(file.empty());
        {
            std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
            io.seekg(200);
            char byte = 0;
            io.read(&byte, 1);
            byte = static_cast<char>(byte ^ 0x5a);
            io.seekp(200);
            io.write(&byte, 1);
        }
        Boot();
        ASSERT_TRUE(RunUntil([] { return TipShown(); }));
        EXPECT_EQ(CurrentStage(), "LoadAssembly");
        EXPECT_THAT(TipText(), ::testing::StartsWith("加载代码模块失败！点击确认重试 \n \n <color=#FF0000>原因"));
        EXPECT_THAT(TipText(), ::testing::EndsWith("</color>"));
        EXPECT_EQ(Corvel::CodeModule::Find("GameBase"), nullptr);
        EXPECT_FALSE(Errors().empty());

        // A retry meets the same bytes and fails closed again; cancel quits. The game is never entered.
        TapApply();
        Corvel::Application::RunFrames(3);
        EXPECT_TRUE(TipShown());
        TapCancel();
        EXPECT_TRUE(Corvel::Application::IsQuitRequested());
        Corvel::Application::RunFrames(3);
        EXPECT_EQ(EntranceLines(), std::vector<std::string>{});
    });
}

} // namespace
} // namespace LauncherTest
