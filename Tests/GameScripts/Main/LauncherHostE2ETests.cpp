// The launcher's host road end to end: the start scene boots against a real HTTP server on loopback
// that serves an update-data document and a package signed by qel-pack with the sample code modules.
// Each boot runs in a child process of its own (code modules stay loaded for a process's life); the
// server and the site live in the parent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Modules/CodeModule.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Utility/UtilityFile.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameScripts/Main/LoadText.h"
#include "GameScripts/Main/UpdateDecision.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/HostSite.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/LauncherBoot.h"
#include "Tests/Support/NginxServer.h"
#include "Tests/Support/ProgramRun.h"
#include "Tests/Support/TempDir.h"

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using Corvel::Testing::HostSite;
using Corvel::Testing::HttpFault;
using Corvel::Testing::HttpTestServer;
using CorvelTest::LauncherBoot;

namespace {

// The limit bounds a wait whose condition does not come true, so a stuck boot fails its assertion
// instead of hanging. The ten-second timeouts tested below take about 200 of these frames, which
// leaves plenty of room.
constexpr int MaxFrames = 6000; // 300 game seconds at 20 frames a second

// The site is built on the first call and kept until the process ends. SetUp makes that first call
// in the parent, so forked children inherit the finished site, with the same file names and sizes
// the parent compares against.
const HostSite& Site()
{
    static const HostSite site(HostSite::Options{});
    return site;
}

/// A boot against `baseUrl` (update data at /UpdateData.json, package at /CDN/Android), with the
/// downloader stage's second update-data request switched by `enableUpdateData`.
std::unique_ptr<LauncherBoot> Boot(const std::string& baseUrl, const std::string& dataRoot, bool enableUpdateData = true)
{
    auto boot = std::make_unique<LauncherBoot>(LauncherBoot::Options{.ResourcesDir = Site().ResourcesDir(),
                                                                      .StreamingAssetsDir = Site().StreamingAssetsDir(),
                                                                      .DataRoot = dataRoot});
    // These settings are global to the process. They are set here, before the caller steps the
    // boot to its first stages; a test that needs other values can still overwrite them between
    // Boot and RunUntil, as the nginx test does.
    QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
    settings.SetAndroidUpdateDataUrl(baseUrl + "/UpdateData.json");
    // A bogus default: the package addresses must come from the update data.
    settings.SetHostServerURL("http://127.0.0.1:9/none");
    settings.SetFallbackHostServerURL("http://127.0.0.1:9/none");
    settings.SetEnableUpdateData(enableUpdateData);
    return boot;
}

/// The sample logic's entry line, naming the four modules (in the order their loads completed).
bool EntranceCalled(const Corvel::Testing::ConsoleCapture& console)
{
    // The first line with the prefix decides the result, even if a later one would name more
    // modules. The names are searched one by one because the order in which the loads complete may
    // differ between runs. With no such line yet the answer is false, so this works as a RunUntil
    // condition.
    for (const std::string& line : console.Infos())
        if (line.starts_with("GameApp.Entrance:"))
            return line.find("GameBase") != std::string::npos && line.find("Net") != std::string::npos &&
                   line.find("GameProto") != std::string::npos && line.find("GameLogic") != std::string::npos;
    return false;
}

// The defaults describe a forced resource update without a notice. As the decision table below
// shows, type 0 is no update, 1 a resource update and 2 a package update; style 1 is forced and 2
// optional; notice 1 asks first and 2 does not. The document carries the address of the given
// server, so it can be built only once that server exists.
std::string UpdateData(const HttpTestServer& server, const std::string& version = "1.0", int type = 1, int style = 1,
                       int notice = 2)
{
    return HostSite::UpdateDataJson(version, type, style, notice, server.Url("/CDN/Android"));
}

// The bundle that holds the GameLogic module. The tests fail, corrupt or stall the road at this
// file because the entry line cannot appear without the module. The name is looked up once and
// shared by reference.
const std::string& ModuleFile()
{
    static const std::string file = Site().BundleFileOf("GameLogic.dll");
    return file;
}

// Children of one test share the data folder but not a server: files stored by one boot are there
// for the next, while request counts start again at zero. The parent can inspect or alter the
// stored files between two boots.
class LauncherHostE2ETest : public ::testing::Test
{
protected:
    // Building the site here, before the first fork, keeps it from being built anew in each child.
    void SetUp() override { (void)Site(); }

    /// Runs `body` in a child process with a server of its own on the site. A server runs threads,
    /// and a process with running threads must not be forked: so the server lives in the child.
    static void InChild(const std::function<void(HttpTestServer& server)>& body)
    {
        // After the fork the body works on a copy of the parent's memory. What it assigns through
        // its captures is lost when the child ends; files under m_Data are what remains for the
        // parent to see.
        CorvelTest::RunInChildProcess([&] {
            HttpTestServer server;
            server.ServeFolder(Site().SiteDir(), "/");
            // This path gets a document that names this server's own address, known only now that
            // the server is up. The body runs afterwards, so a test can replace the document or
            // add faults before it boots.
            server.SetFile("/UpdateData.json", UpdateData(server));
            body(server);
        });
    }

    [[nodiscard]] std::string DataRoot() const { return m_Data / "data"; }
    [[nodiscard]] std::string CachedModule() const
    {
        // The place where the downloader stores the module bundle under the data root. The parent
        // checks this path after a child has ended, and the tamper test rewrites the file there.
        return DataRoot() + "/Persistent/Packages/DefaultPackage/" + ModuleFile();
    }
    [[nodiscard]] static std::string PackagePath(const std::string& file) { return "/CDN/Android/" + file; }

    Corvel::Testing::TempDir m_Data;
};

} // namespace

// Two boots over one data root. The first has to pass the download stages; the second finds the
// files stored, goes through the preload stage instead and asks the server for no bundle.
TEST_F(LauncherHostE2ETest, FirstRunDownloadsThenTheSecondBootsFromTheCache)
{
    InChild([&](HttpTestServer& server) {
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return EntranceCalled(console); }, MaxFrames)) << boot->Status();
        // The whole list is compared, so a skipped, repeated or additional stage fails the test as
        // much as a wrong order.
        EXPECT_EQ(boot->Stages(),
                  (std::vector<std::string>{"ProcedureLaunch", "ProcedureSplash", "ProcedureInitPackage",
                                            "ProcedureUpdateVersion", "ProcedureUpdateManifest", "ProcedureCreateDownloader",
                                            "ProcedureDownloadFile", "ProcedureDownloadOver", "ProcedureLoadAssembly"}));
        const std::vector<std::string>& statuses = boot->Statuses();
        for (const char* status : {"开始更新版本文件", "更新清单文件...", "最新版本检测完成", "开始下载更新文件...", "下载完成..."})
            EXPECT_THAT(statuses, Contains(status));
        // The progress line of the finished download.
        const std::string total = QEL::Utility::File::GetByteLengthString(Site().RemoteBytes());
        // Downloaded and total size are equal in this line, which makes it the one of the finished
        // download. The text after the opening bracket is left out of the comparison.
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [&](const std::string& s) {
            return s.starts_with("正在更新，已更新大小" + total + "，总更新大小" + total + "，剩余时间 00:00(");
        })) << ::testing::PrintToString(statuses);
        EXPECT_FLOAT_EQ(boot->Progress(), 1.0f);
        EXPECT_TRUE(console.Contains("正在更新，已更新大小")) << "the progress line goes to the console too";
        EXPECT_FALSE(boot->TipShown()) << boot->TipMessage();
        // Everything the device lacked came once; nothing built in was fetched.
        for (const std::string& file : Site().RemoteFiles())
            EXPECT_EQ(server.CountRequests(PackagePath(file)), 1) << file;
        EXPECT_EQ(server.CountRequests(PackagePath(Site().BundleFileOf("Title"))), 0);
        EXPECT_EQ(server.CountRequests(PackagePath(Site().ManifestFileName())), 1);
    });
    // The check runs in the parent after the child has ended, so it proves that the module was
    // written to disk and not merely held in memory.
    EXPECT_TRUE(Corvel::File::Exists(CachedModule()));

    // This child has a new server, so the counts below cover the second boot alone.
    InChild([&](HttpTestServer& server) {
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return EntranceCalled(console); }, MaxFrames)) << boot->Status();
        EXPECT_EQ(boot->Stages(),
                  (std::vector<std::string>{"ProcedureLaunch", "ProcedureSplash", "ProcedureInitPackage",
                                            "ProcedureUpdateVersion", "ProcedureUpdateManifest", "ProcedureCreateDownloader",
                                            "ProcedurePreload", "ProcedureLoadAssembly"}));
        EXPECT_THAT(boot->Statuses(), Contains("正在载入...100%"));
        for (const std::string& file : Site().RemoteFiles())
            EXPECT_EQ(server.CountRequests(PackagePath(file)), 0) << file << " is fetched again";
        EXPECT_EQ(server.CountRequests(PackagePath("DefaultPackage.version")), 1) << "the version is still asked for";
    });
}

// The document says 0.9, while the boots of the other tests pass with 1.0. The launcher must stop
// in the package initialisation with a dialog whose confirm button quits the application.
TEST_F(LauncherHostE2ETest, VersionMismatchRefusesAndOnlyQuits)
{
    InChild([&](HttpTestServer& server) {
        server.SetFile("/UpdateData.json", UpdateData(server, "0.9"));
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_EQ(boot->TipMessage(), GameMain::LoadText::Instance().Label_Load_Package);
        // The condition is never true, so this simply runs 100 frames, five game seconds, and the
        // result is ignored. It gives the launcher time to move on wrongly before the stage is
        // checked.
        boot->RunUntil([] { return false; }, 100);
        EXPECT_EQ(boot->Stage(), "ProcedureInitPackage");
        boot->TapApply();
        EXPECT_TRUE(boot->QuitRequested());
        EXPECT_EQ(server.CountRequests("/UpdateData.json"), 1);
        // The count without a path covers every request. One in total, together with one for the
        // update data, leaves none for the version file, the manifest or a bundle.
        EXPECT_EQ(server.CountRequests(), 1) << "nothing of the package is asked for";
    });
}

TEST_F(LauncherHostE2ETest, ServerErrorsThenRetryTapsSucceed)
{
    InChild([&](HttpTestServer& server) {
        // The version file fails on the main and the fallback address once; the module's bundle fails
        // every try of the first downloader.
        server.AddFault(HttpFault::ServerError, PackagePath("DefaultPackage.version"), 1, 2);
        // The two numbers are the first request to fail and how many fail from there. With 1 and 4
        // the module's requests one to four get an error and the fifth is answered. Main and
        // fallback address are the same here, so tries on either one count on the same path.
        server.AddFault(HttpFault::ServerError, PackagePath(ModuleFile()), 1, 4);
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_THAT(boot->TipMessage(), HasSubstr("用户尝试更新静态版本失败！点击确认重试 \n \n <color=#FF0000>原因"));
        EXPECT_THAT(boot->TipMessage(), HasSubstr("500"));
        EXPECT_EQ(boot->Stage(), "ProcedureUpdateVersion");
        boot->TapApply();
        // The tap must close the dialog at once, without a frame in between. Otherwise the next
        // wait for a dialog would end on this old one.
        EXPECT_FALSE(boot->TipShown());

        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_EQ(boot->TipMessage(), "下载文件失败 :" + ModuleFile());
        EXPECT_EQ(boot->Stage(), "ProcedureDownloadFile");
        EXPECT_FALSE(EntranceCalled(console));
        boot->TapApply();
        ASSERT_TRUE(boot->RunUntil([&] { return EntranceCalled(console); }, MaxFrames)) << boot->Status();
        const std::vector<std::string>& stages = boot->Stages();
        EXPECT_EQ(std::count(stages.begin(), stages.end(), "ProcedureUpdateVersion"), 2);
        // A failed download is not retried in place: the confirm button leads back to the stage
        // that creates the downloader, so that stage is entered once for the first attempt and
        // once for the retry.
        EXPECT_EQ(std::count(stages.begin(), stages.end(), "ProcedureCreateDownloader"), 2);
        EXPECT_EQ(stages.back(), "ProcedureLoadAssembly");

        // Four failed tries of the first downloader and one successful try of the second.
        EXPECT_EQ(server.CountRequests(PackagePath(ModuleFile())), 5);
        // The others came once, or twice when the first downloader stopped their transfer as the module
        // ran out of tries; the new downloader fetches only what is not stored yet.
        for (const std::string& file : Site().RemoteFiles()) {
            if (file != ModuleFile()) {
                EXPECT_GE(server.CountRequests(PackagePath(file)), 1) << file;
                EXPECT_LE(server.CountRequests(PackagePath(file)), 2) << file;
            }
        }
    });
}

TEST_F(LauncherHostE2ETest, UpdateDecisionOfTheSecondUpdateDataDocument)
{
    const GameMain::LoadText& texts = GameMain::LoadText::Instance();
    // The unit is part of the argument for the label texts. The row with update data off formats a
    // text that has its own MB, so it passes the bare number.
    const std::string size = GameMain::PatchSizeText(Site().RemoteBytes()) + "MB";
    auto format = [](const std::string& text, const std::string& arg) { return QEL::Utility::Text::Format(text, arg); };
    struct Row
    {
        // The name labels a failure and also names the row's data folder, so each row starts
        // without files stored by another.
        const char* Name;
        int Type, Style, Notice;
        Corvel::NetworkReachability Network;
        bool EnableUpdateData;
        /// The dialog shown ("" for none), the button to tap, and the stage that follows.
        std::string Dialog;
        // Read only when a dialog is expected; rows with an empty Dialog tap nothing.
        bool TapCancel;
        std::string Then;
        bool Quits;
    };
    using Net = Corvel::NetworkReachability;
    // Each row gives the answers of the second document and what must follow. For example 1, 2, 1
    // is an optional resource update with a notice: cancel skips the download and loads the
    // modules, confirm starts it. Cancelling a forced update quits. The last row has the same
    // document as the first, but with the second request switched off it is not consulted and the
    // launcher asks with file count and size instead.
    const Row rows[] = {
        {"optional, no notice", 1, 2, 2, Net::ReachableViaLocalAreaNetwork, true, "", false, "ProcedureLoadAssembly", false},
        {"optional, notice, skipped", 1, 2, 1, Net::ReachableViaLocalAreaNetwork, true, format(texts.Label_Load_Notice, size),
         true, "ProcedureLoadAssembly", false},
        {"optional, notice, taken", 1, 2, 1, Net::ReachableViaLocalAreaNetwork, true, format(texts.Label_Load_Notice, size),
         false, "ProcedureDownloadFile", false},
        {"forced, no notice", 1, 1, 2, Net::ReachableViaLocalAreaNetwork, true, "", false, "ProcedureDownloadFile", false},
        {"forced, notice, carrier", 1, 1, 1, Net::ReachableViaCarrierDataNetwork, true,
         format(texts.Label_Load_Force_NO_WIFI, size), false, "ProcedureDownloadFile", false},
        {"forced, notice, local network", 1, 1, 1, Net::ReachableViaLocalAreaNetwork, true,
         format(texts.Label_Load_Force_WIFI, size), false, "ProcedureDownloadFile", false},
        {"forced, notice, cancelled", 1, 1, 1, Net::ReachableViaLocalAreaNetwork, true,
         format(texts.Label_Load_Force_WIFI, size), true, "ProcedureCreateDownloader", true},
        {"package update", 2, 2, 2, Net::ReachableViaLocalAreaNetwork, true, texts.Label_Load_Package, false,
         "ProcedureCreateDownloader", true},
        {"no update type", 0, 1, 2, Net::ReachableViaLocalAreaNetwork, true, "", false, "ProcedureCreateDownloader", false},
        {"update data off", 1, 2, 2, Net::ReachableViaLocalAreaNetwork, false,
         QEL::Utility::Text::Format("搜索到更新文件 总数:{0} 大小:{1}MB", Site().RemoteFiles().size(),
                                    GameMain::PatchSizeText(Site().RemoteBytes())),
         false, "ProcedureDownloadFile", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        InChild([&](HttpTestServer& server) {
            server.SetFile("/UpdateData.json", UpdateData(server, "1.0", row.Type, row.Style, row.Notice));
            auto boot = Boot(server.Url(), m_Data / row.Name, row.EnableUpdateData);
            // Set before the first RunUntil so the launcher sees it when it decides. Between the
            // two forced rows that are confirmed it selects the carrier or the local network text.
            Corvel::Application::Internal::SetInternetReachability(row.Network);
            ASSERT_TRUE(boot->RunUntil([&] { return boot->Stage() == "ProcedureCreateDownloader"; }, MaxFrames));
            // The decision is made once the second document is read, or the dialog shows.
            boot->RunUntil([&] { return boot->TipShown() || boot->Stage() != "ProcedureCreateDownloader"; }, 400);
            if (row.Dialog.empty()) {
                EXPECT_FALSE(boot->TipShown()) << boot->TipMessage();
            } else {
                ASSERT_TRUE(boot->TipShown());
                EXPECT_EQ(boot->TipMessage(), row.Dialog);
                row.TapCancel ? boot->TapCancel() : boot->TapApply();
                // A single frame lets the tap take effect. Running longer could carry the boot
                // past the download stage that several rows expect to see.
                boot->Frame();
                // The dialog may stay open in a row that quits; in the others it has to be gone.
                EXPECT_FALSE(boot->TipShown() && !row.Quits);
            }
            EXPECT_EQ(boot->Stage(), row.Then);
            EXPECT_EQ(boot->QuitRequested(), row.Quits);
            // Three rows remain in this stage after reading the second document: the cancelled
            // forced update, the package update and the missing update type. Each must still have
            // reported that the version check is complete.
            if (row.Then == "ProcedureCreateDownloader" && row.EnableUpdateData) {
                EXPECT_EQ(boot->Status(), texts.Label_Load_Checked);
            }
        });
    }
}

TEST_F(LauncherHostE2ETest, FourthUpdateDataRequestAfterDownloadErrorsAsksToRetry)
{
    InChild([&](HttpTestServer& server) {
        // The module never arrives: each pass of the downloader stage asks for the update data again.
        server.AddFault(HttpFault::ServerError, PackagePath(ModuleFile()));
        auto boot = Boot(server.Url(), DataRoot());
        for (int pass = 1; pass <= 3; ++pass) {
            ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames)) << pass;
            EXPECT_EQ(boot->TipMessage(), "下载文件失败 :" + ModuleFile());
            // The number in the status counts the passes, so the first failure must have left 1,
            // the second 2 and the third 3.
            EXPECT_THAT(boot->Statuses(), Contains("检测更新设置" + std::to_string(pass) + "..."));
            boot->TapApply();
        }
        // The fourth pass ends in the network dialog without sending a request, and it does so in
        // the downloader stage, before a download begins.
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_EQ(boot->TipMessage(), GameMain::LoadText::Instance().Label_Net_Error);
        EXPECT_EQ(boot->Stage(), "ProcedureCreateDownloader");
        boot->TapApply();
        // Read directly after the tap, with no frame between: confirming starts the count again at
        // 1, which allows a new request.
        EXPECT_EQ(boot->Status(), "检测更新设置1...");
        EXPECT_TRUE(boot->RunUntil([&] { return boot->Stage() == "ProcedureDownloadFile"; }, MaxFrames));
        // The check, three passes, none on the fourth, and the retry's.
        EXPECT_EQ(server.CountRequests("/UpdateData.json"), 1 + 3 + 1);
    });
}

TEST_F(LauncherHostE2ETest, DoubleTapOnTheManifestRetryStartsOneUpdate)
{
    InChild([&](HttpTestServer& server) {
        // Requests one and two fail, which uses up the main and the fallback address of the first
        // update, so the dialog appears. The third request succeeds.
        server.AddFault(HttpFault::ServerError, PackagePath(Site().ManifestFileName()), 1, 2);
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_THAT(boot->TipMessage(), HasSubstr("用户尝试更新清单失败！点击确认重试 \n \n <color=#FF0000>原因"));
        boot->TapApply();
        boot->TapApply(); // the same dialog's second tap, before any frame
        boot->Frame();
        boot->TapApply(); // and one a frame later
        ASSERT_TRUE(boot->RunUntil([&] { return boot->Stage() == "ProcedureCreateDownloader"; }, MaxFrames));
        const std::vector<std::string>& stages = boot->Stages();
        // One entry for the failed update and one for the retry. If a further tap were to start
        // another update, this count or the request count below would rise.
        EXPECT_EQ(std::count(stages.begin(), stages.end(), "ProcedureUpdateManifest"), 2);
        // Both addresses of the first update, then exactly one retry.
        EXPECT_EQ(server.CountRequests(PackagePath(Site().ManifestFileName())), 3);
    });
}

TEST_F(LauncherHostE2ETest, TamperedModuleIsNeverLoaded)
{
    // On the server: the downloader refuses the bytes, nothing enters the cache.
    InChild([&](HttpTestServer& server) {
        server.AddFault(HttpFault::Corrupt, PackagePath(ModuleFile()));
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_EQ(boot->TipMessage(), "下载文件失败 :" + ModuleFile());
        boot->RunUntil([] { return false; }, 100);
        EXPECT_EQ(boot->Stage(), "ProcedureDownloadFile");
        // The child is a fresh process, so a module found under this name could only have been
        // loaded by this boot.
        EXPECT_EQ(Corvel::CodeModule::Find("GameLogic"), nullptr);
        EXPECT_FALSE(EntranceCalled(console));
    });
    EXPECT_FALSE(Corvel::File::Exists(CachedModule()));

    // In the cache: a good download, then a byte of the stored module changed (same size, so the
    // cache's size check passes); the load checks the manifest's SHA-256 and refuses it.
    InChild([&](HttpTestServer& server) {
        // The first part left nothing in the cache, so this boot downloads the module again, this
        // time intact, to have a stored file to damage.
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return EntranceCalled(console); }, MaxFrames)) << boot->Status();
    });
    std::vector<std::uint8_t> bytes = Corvel::File::ReadAllBytes(CachedModule());
    // XOR with a value other than zero changes the byte whatever it was, for example 0x00 becomes
    // 0x5A and 0x5A becomes 0x00, and the length stays the same. The file has to exist and hold at
    // least one byte, which the completed boot above provides.
    bytes[bytes.size() / 2] ^= 0x5A;
    Corvel::File::WriteAllBytes(CachedModule(), bytes);
    InChild([&](HttpTestServer& server) {
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        boot->RunUntil([] { return false; }, 100);
        // The server is healthy here, so the refusal has to come from the load stage, not from the
        // download.
        EXPECT_EQ(boot->Stage(), "ProcedureLoadAssembly");
        EXPECT_EQ(Corvel::CodeModule::Find("GameLogic"), nullptr);
        EXPECT_FALSE(EntranceCalled(console));
    });
    EXPECT_FALSE(Corvel::File::Exists(CachedModule())) << "the refused file leaves the cache";
}

TEST_F(LauncherHostE2ETest, TamperedManifestIsRefusedBeforeUse)
{
    std::string manifest = Corvel::File::ReadAllText(Site().PackageDir() + "/" + Site().ManifestFileName());
    // Takes four characters from near the end of the bundle name: of a name ending in
    // 12345678.bundle it takes 4567. They serve to find a place in the manifest's content. The
    // name needs at least twelve characters, otherwise the start position wraps round and substr
    // throws.
    const std::size_t at = manifest.find(ModuleFile().substr(ModuleFile().size() - 12, 4));
    ASSERT_NE(at, std::string::npos);
    // The replacement differs from the old character in both cases: a becomes b, anything else
    // becomes a. One changed character of equal length is enough to break the signature.
    manifest[at] = manifest[at] == 'a' ? 'b' : 'a';
    InChild([&](HttpTestServer& server) {
        // The altered manifest is set on this child's server alone; the file in the shared site
        // stays as it was for the other tests.
        server.SetFile(PackagePath(Site().ManifestFileName()), manifest);
        auto boot = Boot(server.Url(), DataRoot());
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_THAT(boot->TipMessage(), HasSubstr("用户尝试更新清单失败！点击确认重试 \n \n <color=#FF0000>原因"));
        // The reason must name the signature, which tells this refusal from a failed transfer or a
        // manifest that cannot be read.
        EXPECT_THAT(boot->TipMessage(), HasSubstr("signature"));
        EXPECT_EQ(boot->Stage(), "ProcedureUpdateManifest");
        for (const std::string& file : Site().RemoteFiles())
            EXPECT_EQ(server.CountRequests(PackagePath(file)), 0) << file;
    });
}

TEST_F(LauncherHostE2ETest, StalledServerShowsTheDialogAfterTenGameSeconds)
{
    InChild([&](HttpTestServer& server) {
        // The first update-data request is answered, the second (the downloader stage's) stalls.
        server.AddFault(HttpFault::Stall, "/UpdateData.json", 2, 1);
        auto boot = Boot(server.Url(), DataRoot());
        // This status marks the start of the downloader stage's request, so the game time read
        // next is where the timeout begins.
        ASSERT_TRUE(boot->RunUntil([&] { return boot->Status() == "检测更新设置1..."; }, MaxFrames));
        const double asked = boot->GameSeconds();
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        // Ten game seconds are 200 frames; the tolerance of 0.2 allows four frames either way.
        EXPECT_NEAR(boot->GameSeconds() - asked, 10.0, 0.2);
        EXPECT_EQ(boot->TipMessage(), GameMain::LoadText::Instance().Label_Net_Error);
        EXPECT_EQ(boot->Stage(), "ProcedureCreateDownloader");
        // Retry: the count starts again and the third request is answered.
        boot->TapApply();
        EXPECT_EQ(boot->Status(), "检测更新设置1...");
        ASSERT_TRUE(boot->RunUntil([&] { return boot->Stage() == "ProcedureDownloadFile"; }, MaxFrames));
        // The check at the start, the stalled request and the retry.
        EXPECT_EQ(server.CountRequests("/UpdateData.json"), 3);
    });
}

TEST_F(LauncherHostE2ETest, StalledUpdateDataCheckShowsTheNoDocumentDialog)
{
    InChild([&](HttpTestServer& server) {
        server.AddFault(HttpFault::Stall, "/UpdateData.json", 1, 1);
        auto boot = Boot(server.Url(), DataRoot());
        // The update data is first requested in this stage, so entering it serves as the start of
        // the ten seconds. This timeout shows another text than a stall in the downloader stage.
        ASSERT_TRUE(boot->RunUntil([&] { return boot->Stage() == "ProcedureInitPackage"; }, MaxFrames));
        const double asked = boot->GameSeconds();
        ASSERT_TRUE(boot->RunUntil([&] { return boot->TipShown(); }, MaxFrames));
        EXPECT_NEAR(boot->GameSeconds() - asked, 10.0, 0.2);
        EXPECT_EQ(boot->TipMessage(), GameMain::LoadText::Instance().Label_Load_NoUpdateData);
    });
}

TEST_F(LauncherHostE2ETest, SameBootAgainstNginx)
{
    // The server is held by the parent because its access log is read after the child has ended.
    // Where nginx cannot start, the test is skipped, not failed.
    Corvel::Testing::NginxServer nginx(Site().SiteDir());
    if (!nginx.Started())
        GTEST_SKIP() << "nginx cannot start here: " << nginx.Why();
    CorvelTest::RunInChildProcess([&] {
        Corvel::Testing::ConsoleCapture console;
        auto boot = Boot(nginx.Url(), DataRoot());
        // The site's own document names no servers: the package addresses follow the update-data address.
        QEL::SettingsUtils::GlobalSettings().SetHostServerURL(nginx.Url("/CDN/Android"));
        // Both calls replace the unreachable default set by Boot. The document served here names
        // no package server, so without them the boot would look for the package at that default.
        QEL::SettingsUtils::GlobalSettings().SetFallbackHostServerURL(nginx.Url("/CDN/Android"));
        ASSERT_TRUE(boot->RunUntil([&] { return EntranceCalled(console); }, MaxFrames)) << boot->Status();
        EXPECT_THAT(boot->Stages(), Contains("ProcedureDownloadOver"));
    });
    // The method in front and the space behind enclose the full path, so a file whose name merely
    // begins with this one is not counted.
    for (const std::string& file : Site().RemoteFiles())
        EXPECT_EQ(nginx.CountAccessLines("GET /CDN/Android/" + file + " "), 1) << file;
}

TEST(LauncherHostPlayerE2ETest, HostOptionDownloadsPrintsProgressAndHandsOver)
{
    // The player's own content: the build's sample package, whose scene bundle is remote only.
    HttpTestServer server;
    // This server lives in the test process and serves both runs of the player, so its log covers
    // the two together.
    server.ServeFolder(std::string(CORVEL_BINARY_DIR) + "/Content/CDN", "/CDN/");
    server.SetFile("/UpdateData.json", Corvel::File::ReadAllText(std::string(CORVEL_CONTENT_DIR) + "/Server/UpdateData.json"));
    Corvel::Testing::TempDir data;
    const std::vector<std::string> argv = {std::string(CORVEL_BINARY_DIR) + "/bin/qel-player", "--host", server.Url(),
                                           "--data-root", data.Path()};
    // Both runs use the same arguments, including the data root, so the second starts with what
    // the first has stored.
    const CorvelTest::ProgramRun first = CorvelTest::RunProgramUntil(argv, "GameApp.Entrance", std::chrono::seconds(60));
    ASSERT_TRUE(first.SawText) << first.Output;
    EXPECT_THAT(first.Output, HasSubstr("正在更新，已更新大小"));
    EXPECT_THAT(first.Output, HasSubstr("GameLogic"));
    const int downloads = server.CountRequests();
    EXPECT_GE(downloads, 4) << "update data twice, version, at least one bundle";

    const CorvelTest::ProgramRun second = CorvelTest::RunProgramUntil(argv, "GameApp.Entrance", std::chrono::seconds(60));
    ASSERT_TRUE(second.SawText) << second.Output;
    EXPECT_THAT(second.Output, Not(HasSubstr("正在更新，已更新大小")));
    std::map<std::string, int> bundleRequests;
    for (const Corvel::Testing::HttpRequestRecord& request : server.Log())
        if (request.Path.ends_with(".bundle"))
            ++bundleRequests[request.Path];
    // Without this check the loop below would pass on an empty map, even if no bundle had been
    // requested.
    EXPECT_FALSE(bundleRequests.empty()) << "the first run downloads";
    // The log spans both runs, so a count of one means the first run fetched the bundle and the
    // second took it from its data folder.
    for (const auto& [path, count] : bundleRequests)
        EXPECT_EQ(count, 1) << path << " is fetched again";
}

TEST(LauncherHostPlayerE2ETest, HostOptionNeedsAnHttpAddress)
{
    const CorvelTest::ProgramRun run = CorvelTest::RunProgramUntil(
        {std::string(CORVEL_BINARY_DIR) + "/bin/qel-player", "--host", "ftp://127.0.0.1/"}, "", std::chrono::seconds(30));
    // The player has to end by itself within the 30 seconds and report the wrong scheme through
    // both its exit code and its output.
    EXPECT_TRUE(run.Exited);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_THAT(run.Output, HasSubstr("--host needs an http:// or https:// address"));
}
