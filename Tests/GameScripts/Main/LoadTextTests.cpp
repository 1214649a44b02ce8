/*
 * Checks the loader's text record from its built-in defaults through JSON overrides. The tests
 * share one LoadText instance, so the fixture resets it after each of them. Documents go in
 * through InitConfigData and the members are read back: a good document starts again from the
 * defaults, an absent or null one changes nothing, and a damaged one is refused whole with one
 * logged error. Texts() snapshots the record through the field table, so these last cases compare
 * every listed text and not just the one they touched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Engine/Resources/Resources.h"
#include "GameScripts/Main/LoadText.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

using namespace GameMain;

namespace {

class LoadTextTest : public CorvelTest::EngineFixture
{
protected:
    void TearDown() override
    {
        LoadText::Internal::Reset();
        EngineFixture::TearDown();
    }
};

/// Every text of a record, in field order.
std::vector<std::string> Texts(const TextMode& mode)
{
    std::vector<std::string> out;
    // Each entry carries a pointer to member, so a text added to the table is compared without a
    // change here.
    for (const TextMode::Field& field : TextMode::Fields)
        out.push_back(mode.*field.Member);
    return out;
}

} // namespace

TEST_F(LoadTextTest, DefaultsAreTheBuiltInTextsAndTheTableCoversEachFieldOnce)
{
    const LoadText& texts = LoadText::Instance();
    EXPECT_EQ(&texts, &LoadText::Instance());
    EXPECT_EQ(texts.Label_Net_Error, "网络异常，请重试");
    EXPECT_EQ(texts.Label_Load_Notice,
              "检测到可选资源更新,更新包大小<color=#BA3026>{0}</color>，\n推荐完成更新提升游戏体验");
    EXPECT_EQ(texts.Label_Load_Force_WIFI,
              "检测到有新的游戏内容需要更新，\n更新包大小<color=#BA3026>{0}</color>, \n取消更新将导致无法进入游戏，"
              "您当前已为<color=#BA3026>wifi网络</color>，请开始更新");
    EXPECT_EQ(texts.Label_Load_Load_Progress, "正在载入...{0}%");
    EXPECT_EQ(texts.Label_App_id, "APPVer {0}");
    EXPECT_EQ(texts.Label_ApplyProtocol.substr(0, 2), "\n\n");

    // 47 names and 47 distinct members, none left empty.
    std::set<std::string> names;
    // Addresses, not values: two fields may share a wording, but two rows pointing at one member
    // would give 46 addresses here while the names still count 47.
    std::set<const std::string*> members;
    for (const TextMode::Field& field : TextMode::Fields) {
        names.insert(field.Name);
        members.insert(&(texts.*field.Member));
        EXPECT_FALSE((texts.*field.Member).empty()) << field.Name;
    }
    EXPECT_EQ(names.size(), 47u);
    EXPECT_EQ(members.size(), 47u);
    EXPECT_EQ(std::string(TextMode::Fields.front().Name), "Label_Load_Progress");
    EXPECT_EQ(std::string(TextMode::Fields.back().Name), "Label_ApplyProtocol");
}

TEST_F(LoadTextTest, OverrideReplacesTextsButKeepsTheTwoReservedOnes)
{
    Corvel::Testing::TempDir dir;
    Corvel::Resources::SetRoot(dir.Path());
    dir.WriteFile("LoadText.txt", R"({
        "Label_Net_Error": "Network error, try again",
        "Label_Load_Checking": "Checking {0}...",
        "Label_Load_NoUpdateData": "replaced?",
        "Label_ApplyProtocol": "replaced?",
        "Unknown_Key": 7
    })");
    LoadText& texts = LoadText::Instance();
    texts.InitConfigData(Corvel::Resources::LoadText("LoadText"));

    EXPECT_EQ(texts.Label_Net_Error, "Network error, try again");
    EXPECT_EQ(texts.Label_Load_Checking, "Checking {0}...");
    EXPECT_EQ(texts.Label_Load_NoUpdateData, "无法获取资源版本,请退出后重试");
    EXPECT_EQ(texts.Label_ApplyProtocol, TextMode().Label_ApplyProtocol);
    EXPECT_EQ(texts.Label_Btn_Update, "确定");
    // The number under Unknown_Key raises no error because no field has that name; under a known
    // key it would refuse the document.
    EXPECT_TRUE(Errors().empty());

    // A later document that leaves a text out gives it its default again.
    texts.InitConfigData(std::string(R"({"Label_Btn_Update": "OK"})"));
    EXPECT_EQ(texts.Label_Btn_Update, "OK");
    EXPECT_EQ(texts.Label_Net_Error, "网络异常，请重试");
}

TEST_F(LoadTextTest, NoAssetOrNullDocumentChangesNothing)
{
    LoadText& texts = LoadText::Instance();
    texts.InitConfigData(std::string(R"({"Label_Net_Error": "custom"})"));
    // The snapshot holds "custom", so falling back to the defaults would fail the comparison just
    // as a replacement would.
    const auto before = Texts(texts);
    texts.InitConfigData(std::nullopt);
    texts.InitConfigData(std::string("null"));
    EXPECT_EQ(Texts(texts), before);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LoadTextTest, DamagedOverrideIsLoggedAndReplacesNothing)
{
    LoadText& texts = LoadText::Instance();
    texts.InitConfigData(std::string(R"({"Label_Net_Error": "custom"})"));
    const auto before = Texts(texts);
    // The fifth entry has a good text before a bad one: "OK" must not stay behind when the number
    // after it is refused.
    const std::string damaged[] = {
        "",
        R"({"Label_Btn_Update": "OK", )",
        R"(["Label_Btn_Update"])",
        "42",
        R"({"Label_Net_Error": "OK", "Label_Btn_Update": 5})",
        R"({"Label_Btn_Update": null})",
        "{\"Label_Btn_Update\": \"\xff\xfe\"}",
    };
    for (const std::string& text : damaged) {
        m_Log.clear();
        texts.InitConfigData(text);
        EXPECT_EQ(Texts(texts), before) << text;
        ASSERT_EQ(Errors().size(), 1u) << text;
        EXPECT_THAT(Errors()[0], ::testing::StartsWith("Loader texts not replaced: ")) << text;
    }
}
