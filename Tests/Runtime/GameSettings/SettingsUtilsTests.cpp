/*
 * Checks how SettingsUtils loads the settings asset, falls back to defaults, picks a server
 * address and reports bad input. The tests point the resource root at a fixture folder, a
 * temporary folder or the shipped content, and then read through static accessors. The loaded
 * record is cached and shared, so edits stay visible until the engine unloads its resources. A
 * changed file therefore needs an unload or a new root before it is seen, and the fixture resets
 * the static state around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Log/GameFrameworkLog.h"
#include "GameFramework/Log/Log.h"
#include "GameFramework/Log/QELLogHelper.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameSettings/SettingsUtils.h"
#include "GameSettings/UpdateData.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"
#include "Utility/DefaultJsonHelper.h"

using namespace QEL;

namespace {

// Absolute, whatever the test's working folder (a compiler cache may make __FILE__ relative).
const std::string kFixtureRoot =
    (std::filesystem::path(CORVEL_TEST_DATA_DIR).parent_path() / "Runtime" / "GameSettings" / "Data").string();

// The base fixture is set up first and torn down last, so the settings are reset while the
// framework is still in place. The reset comes before the root is set, so a test begins without a
// record cached by an earlier one.
class SettingsUtilsTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        SettingsUtils::Internal::Reset();
        Corvel::Resources::SetRoot(kFixtureRoot);
    }
    void TearDown() override
    {
        SettingsUtils::Internal::Reset();
        FrameworkFixture::TearDown();
    }
    // Play mode is read through a replaceable function; this one answers host mode for the rest of
    // the test.
    static void HostMode()
    {
        SettingsUtils::SetPlayModeReader([] { return SettingsUtils::HostPlayMode; });
    }
};

// Returns the message of a Corvel::Exception, or a marker text that matches no expected message
// when nothing is thrown. typeName is written only when an exception is caught, and other
// exception types pass through.
std::string ThrownMessage(const std::function<void()>& action, std::string* typeName = nullptr)
{
    try {
        action();
    } catch (const Corvel::Exception& e) {
        if (typeName)
            *typeName = e.TypeName();
        return e.Message();
    }
    return "<nothing thrown>";
}

} // namespace

TEST_F(SettingsUtilsTests, ReadsChineseKeysAndKeepsDefaultsForMissingOnes)
{
    const GlobalSettings& g = SettingsUtils::GlobalSettings();
    // Present in the fixture.
    EXPECT_EQ(g.GetAppStage(), AppStageEnum::Release);
    EXPECT_EQ(g.GetGameVersion(), "2.3.4.5");
    EXPECT_EQ(g.GetHostServerURL(), "http://127.0.0.1:9001/cdn");
    EXPECT_TRUE(SettingsUtils::EnableUpdateData());
    EXPECT_EQ(SettingsUtils::GetUpdateDataUrl(), "http://127.0.0.1:9001/UpdateData.json");
    EXPECT_EQ(g.GetCurrentServer(), "官方");
    EXPECT_EQ(g.GetServerInfos().size(), 4u);
    EXPECT_EQ(SettingsUtils::GetUINameSpace(), "MyGame.UI");
    // Missing: defaults.
    EXPECT_EQ(g.GetPublishPlatform(), PublishPlatformEnum::TapTap);
    EXPECT_EQ(g.GetResourceVersion(), "1.0");
    EXPECT_EQ(g.GetFallbackHostServerURL(), "http://127.0.0.1:8081");
    EXPECT_EQ(g.GetWindowsUpdateDataUrl(), "http://127.0.0.1:8081");
    EXPECT_EQ(g.GetPatchrunDllPath(), "");
    EXPECT_EQ(g.GetUIAtlasPath(), "Assets/GameAssets/Hotfix/UI/UIAtlas");
    EXPECT_EQ(g.GetConfigBytesPath(), "GameAssets/Hotfix/Configs/");
    const auto& rules = SettingsUtils::GetScriptGenerateRule();
    // ASSERT instead of EXPECT, because the lines below index up to 23 and must not run on a
    // shorter list.
    ASSERT_EQ(rules.size(), 24u);
    EXPECT_EQ(rules[0].uiElementRegex, "go-");
    EXPECT_EQ(rules[9].componentName, "RichTextItem");
    EXPECT_EQ(rules[11].componentName, "UIButtonSuper");
    EXPECT_EQ(rules[19].componentName, "RedNoteBehaviour");
    EXPECT_EQ(rules[23].uiElementRegex, "canvasGroup-");

    const PatchrunCustomGlobalSettings& p = SettingsUtils::PatchrunCustomGlobalSettings();
    EXPECT_TRUE(p.GetEnable());
    EXPECT_TRUE(p.GetGitee());
    EXPECT_EQ(p.HotUpdateAssemblies, std::vector<std::string>{"GameLogic.dll"});
    EXPECT_EQ(p.AOTMetaAssemblies, (std::vector<std::string>{"mscorlib.dll", "System.dll", "System.Core.dll"}));
    EXPECT_EQ(p.LogicMainDllEntrance, "Main");
    EXPECT_EQ(p.LogicMainDllMainType, "GameApp");
    EXPECT_EQ(p.AssemblyTextAssetPath, "HotfixAsset/DLL");
    EXPECT_EQ(SettingsUtils::GetPlatformName(), "Android");
}

TEST_F(SettingsUtilsTests, FindsTheChosenServerOfTheFirstChannelThatListsIt)
{
    // An empty Ip stands for "no server found"; the port expected with it is 0.
    struct Case
    {
        std::string Channel;
        std::optional<std::string> Ip;
        int Port;
    };
    const Case cases[] = {
        {"官方", "10.0.0.3", 7003}, // the first "官方" has no "二服": the second one answers, first match wins
        {"", "10.0.0.3", 7003},     // empty: the current server setting
        {"测试", "a", 7000},
        {"空", std::nullopt, 0},
        {"没有", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Channel);
        const ServerIpAndPort* found = SettingsUtils::FindServerIpAndPort(c.Channel);
        // The three lookups must agree: without a match the pointer is null, the address is empty
        // and the port is 0, and none of them throws.
        EXPECT_EQ(found != nullptr, c.Ip.has_value());
        EXPECT_EQ(SettingsUtils::GetServerIp(c.Channel), c.Ip);
        EXPECT_EQ(SettingsUtils::GetServerPort(c.Channel), c.Port);
    }
}

TEST_F(SettingsUtilsTests, ServerAddressInOfflineModeIsTheFoundServerAndIsStoredBack)
{
    EXPECT_EQ(SettingsUtils::GetPlayMode(), SettingsUtils::OfflinePlayMode);
    // Offline, the address is built as ip, colon and port from the server found for the channel:
    // "a" and 7000 give "a:7000". The call also overwrites HostLoginServerUrl, so this getter has
    // a side effect on the shared settings.
    EXPECT_EQ(SettingsUtils::GetServerIpAndPort("测试"), "a:7000");
    EXPECT_EQ(SettingsUtils::GlobalSettings().HostLoginServerUrl, "a:7000");

    std::string type;
    EXPECT_EQ(ThrownMessage([] { (void)SettingsUtils::GetServerIpAndPort("没有"); }, &type), "当前服务器地址为空!");
    EXPECT_EQ(type, "System.Exception");
    // Stored back also when there is none.
    EXPECT_EQ(SettingsUtils::GlobalSettings().HostLoginServerUrl, "");
}

TEST_F(SettingsUtilsTests, ServerAddressInHostModeIsTheLoginServerUrl)
{
    HostMode();
    // The channel no longer matters: the same "测试" that gives "a:7000" offline yields the
    // configured login URL here.
    EXPECT_EQ(SettingsUtils::GetServerIpAndPort("测试"), "10.1.1.1:9999");
    EXPECT_EQ(SettingsUtils::GlobalSettings().HostLoginServerUrl, "10.1.1.1:9999");

    // With the URL cleared the call throws, although the channel does list a server; host mode
    // does not fall back to the lookup.
    SettingsUtils::GlobalSettings().HostLoginServerUrl.clear();
    std::string type;
    EXPECT_EQ(ThrownMessage([] { (void)SettingsUtils::GetServerIpAndPort("测试"); }, &type), "当前服务器地址为空!");
    EXPECT_EQ(type, "System.Exception");
}

// Edits made through the static setters show up in first, which proves that the accessors hand out
// one shared record. They live in memory only: after UnloadAll the asset is read again and the
// resource version returns from "9.9" to "1.0".
TEST_F(SettingsUtilsTests, AssetIsCachedSharedAndReloadedOnceTheEngineUnloadsIt)
{
    const auto first = SettingsUtils::QELSettings();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SettingsUtils::QELSettings(), first);

    SettingsUtils::SetPatchrunHotUpdateAssemblies({"A.dll", "B.dll"});
    SettingsUtils::SetPatchrunAOTMetaAssemblies({"C.dll"});
    SettingsUtils::GlobalSettings().SetResourceVersion("9.9");
    EXPECT_EQ(first->PatchrunCustomGlobalSettings().HotUpdateAssemblies, (std::vector<std::string>{"A.dll", "B.dll"}));
    EXPECT_EQ(SettingsUtils::PatchrunCustomGlobalSettings().AOTMetaAssemblies, std::vector<std::string>{"C.dll"});
    EXPECT_EQ(SettingsUtils::GlobalSettings().GetResourceVersion(), "9.9");

    Corvel::Resources::UnloadAll();
    const auto reloaded = SettingsUtils::QELSettings();
    ASSERT_NE(reloaded, nullptr);
    // first still holds the old record here, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(reloaded, first);
    EXPECT_EQ(SettingsUtils::GlobalSettings().GetResourceVersion(), "1.0");
    // The old record stays readable for whoever still holds it.
    EXPECT_EQ(first->GlobalSettings().GetResourceVersion(), "9.9");
}

TEST_F(SettingsUtilsTests, MissingOrMalformedAssetIsAnError)
{
    Corvel::Testing::TempDir empty;
    Corvel::Resources::SetRoot(empty.Path());
    // A missing asset gives null from QELSettings itself, while the accessors that need a record
    // throw.
    EXPECT_EQ(SettingsUtils::QELSettings(), nullptr);
    EXPECT_THROW((void)SettingsUtils::GlobalSettings(), GameFrameworkException);
    EXPECT_THROW((void)SettingsUtils::GetAppStage(), GameFrameworkException);
    EXPECT_THROW((void)SettingsUtils::BattleSettings(), GameFrameworkException);

    // Values that do not fit their field, numbers beyond an int's range among them.
    const char* badRecords[] = {
        R"({"游戏版本":"Debug"})",
        R"([])",
        R"({"游戏版本":1e20})",
        R"({"游戏版本":4.5})",
        R"({"服务器列表":[{"ServerName":"a","CurrentServer":"b","Address":[{"ServerName":"b","Port":1e20}]}]})",
        R"({"服务器列表":[{"ServerName":"a","CurrentServer":"b","Address":[{"ServerName":"b","Port":4294967296}]}]})",
    };
    for (const char* record : badRecords) {
        SCOPED_TRACE(record);
        Corvel::Resources::SetRoot(empty.Path()); // unloads the previous attempt
        // The record becomes the value of m_GlobalSettings, so the file around it is valid and the
        // failure comes from the record alone.
        empty.WriteFile("QELGlobalSettings.asset.json",
                        std::string(R"({"class":"QEL.QELSettings","fields":{"m_GlobalSettings":)") + record + "}}");
        // An asset that exists but cannot be converted raises FormatException, unlike the
        // GameFrameworkException for a missing one.
        EXPECT_THROW((void)SettingsUtils::GlobalSettings(), Corvel::FormatException);
    }
}

TEST_F(SettingsUtilsTests, ShippedAssetLoadsCompletely)
{
    // SetUp has pointed the root at the fixture data; this drops that choice so that the real
    // asset is read.
    Corvel::Resources::Internal::Reset(); // the shipped content folder
    const GlobalSettings& g = SettingsUtils::GlobalSettings();
    EXPECT_EQ(g.GetScriptGenerateRule().size(), 24u);
    EXPECT_FALSE(g.GetServerInfos().empty());
    EXPECT_FALSE(SettingsUtils::GetUpdateDataUrl().empty());
    EXPECT_EQ(SettingsUtils::GetServerIpAndPort(""), "127.0.0.1:7000");
    EXPECT_EQ(SettingsUtils::PatchrunCustomGlobalSettings().HotUpdateAssemblies.size(), 4u);
    EXPECT_EQ(SettingsUtils::BattleSettings().LogicDeltaTime, 429496736);
    EXPECT_FALSE(SettingsUtils::IsBattleDebug());
    EXPECT_TRUE(SettingsUtils::IsBattleReflect());
    // The stored integer is taken as the raw value of the fixed-point type without scaling, so
    // both checks expect the same number.
    EXPECT_EQ(SettingsUtils::GetBattleLogicDeltaTime().RawValue(), 429496736);
}

TEST_F(SettingsUtilsTests, UpdateDataDocumentReadsEnumerationsAsIntegers)
{
    // ToObject works through the installed helper, so the helper has to be set first.
    Utility::Json::SetJsonHelper(std::make_shared<DefaultJsonHelper>());
    const auto data = Utility::Json::ToObject<UpdateData>(
        R"({"CurrentVersion":"1.2","UpdateType":2,"UpdateStyle":1,"HostServerURL":"http://h"})");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->CurrentVersion, "1.2");
    // The integers map to enumerators, 2 to PackageUpdate and 1 to Force; the keys left out of the
    // document keep None or an empty string.
    EXPECT_EQ(data->UpdateType, UpdateType::PackageUpdate);
    EXPECT_EQ(data->UpdateStyle, UpdateStyle::Force);
    EXPECT_EQ(data->UpdateNotice, UpdateNotice::None);
    EXPECT_EQ(data->HostServerURL, "http://h");
    EXPECT_EQ(data->FallbackHostServerURL, "");
    EXPECT_EQ(data->HostLoginServerURL, "");
}

// Each round writes a settings file with another stage number and logs twice, once with text and
// once with an object. Stage 4 must give two entries, stages 5 and 1 none.
TEST_F(SettingsUtilsTests, LogDebugWritesAWarningOnlyInTheDebugStage)
{
    GameFrameworkLog::SetLogHelper(std::make_shared<QELLogHelper>());
    Corvel::Testing::TempDir root;
    Corvel::Resources::SetRoot(root.Path());
    for (const auto& [stage, written] : {std::pair{4, true}, std::pair{5, false}, std::pair{1, false}}) {
        SCOPED_TRACE(stage);
        root.WriteFile("QELGlobalSettings.asset.json",
                       R"({"class":"QEL.QELSettings","fields":{"m_GlobalSettings":{"游戏版本":)" +
                           std::to_string(stage) + "}}}");
        // The cached record would still carry the stage of the previous round, so it is unloaded
        // after the file is rewritten and before anything is logged.
        Corvel::Resources::UnloadAll();
        // Cleared last, so that the count below covers just the two Debug calls of this round.
        m_Log.clear();
        Log::Debug("dbg");
        Corvel::Object object;
        Log::Debug(object);
        // ASSERT stops the test before m_Log[0] is read from an empty list.
        ASSERT_EQ(m_Log.size(), written ? 2u : 0u);
        if (written) {
            EXPECT_EQ(m_Log[0].Type, Corvel::LogType::Warning);
            EXPECT_NE(m_Log[0].Message.find("dbg"), std::string::npos);
        }
    }
}
