/*
 * These tests check the localization manager, its default helper and the module component that
 * connects them to the framework. Tables are built as bytes with a record count followed by key
 * and string pairs, then parsed into the Simplified Chinese dictionary and read back by key.
 * Failures are compared by exception type and full message, and several tests check which records
 * survive a parse that fails halfway. The module tests build a scene, run one frame and look at
 * the helper and the language that frame has set up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Config/IO/ByteBuffer.h"
#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/SystemLanguage.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Localization/DefaultLocalizationHelper.h"
#include "GameFramework/Localization/LocalizationManager.h"
#include "GameFramework/Localization/LocalizationModule.h"
#include "GameFramework/Resource/ResourceManager.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameModule.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using QEL::Language;
using QEL::Config::IO::ByteBuffer;

/// Type name and message of what `call` throws.
std::string Thrown(const std::function<void()>& call)
{
    // Exceptions that do not derive from Corvel::Exception pass through and fail the test. A call
    // that returns normally gives "(no exception)", so success and failure can be compared in the
    // same way.
    try {
        call();
    } catch (const Corvel::Exception& e) {
        return std::string(e.TypeName()) + ": " + e.what();
    }
    return "(no exception)";
}

// The fields are in the order in which they are written to the table.
struct Record
{
    int Key;
    std::string Text;
};

/// A string table with `count` in its header and the given records (one string each).
ByteBuffer Table(int count, const std::vector<Record>& records)
{
    // The count is passed apart from the records, so a test can state a number that does not match
    // what follows. Each record is a 4-byte key, a 2-byte length and the string's bytes.
    ByteBuffer buffer(1024);
    buffer.WriteInt(count);
    for (const Record& r : records) {
        buffer.WriteInt(r.Key);
        buffer.WriteUTF(r.Text);
    }
    return buffer;
}

/// The bytes a buffer holds up to its writer index.
std::vector<std::uint8_t> Written(const ByteBuffer& buffer)
{
    // Stops at the writer index because the buffer's storage also holds unused capacity. A buffer
    // made from this copy ends exactly where the data ends.
    return {buffer.Buf().begin(), buffer.Buf().begin() + buffer.WriterIndex()};
}

// Each test gets a new manager of its own, separate from the one the module system hands out.
class LocalizationManagerTests : public FrameworkFixture
{
protected:
    QEL::LocalizationManager m_Manager;
};

TEST_F(LocalizationManagerTests, FreshManagerMessages)
{
    // A new manager already has one table, the empty Simplified Chinese one. That is why the two
    // misses below read differently: Unspecified has no table at all, while ChineseSimplified has
    // one without key 5.
    EXPECT_EQ(m_Manager.DictionaryCount(), 1);
    EXPECT_EQ(m_Manager.Language(), Language::Unspecified);
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(5); }), "System.Exception: 当前本地化字典中没有此语言: Unspecified");
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(5, Language::ChineseSimplified); }),
              "System.Exception: ChineseSimplified字典中 不存在此KEY: 5");
    // A language without a table is accepted, and named in the miss; a value outside the list by number.
    m_Manager.Language(Language::English);
    EXPECT_EQ(m_Manager.Language(), Language::English);
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(5); }), "System.Exception: 当前本地化字典中没有此语言: English");
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(5, static_cast<Language>(77)); }),
              "System.Exception: 当前本地化字典中没有此语言: 77");

    // The refused value must leave the language set before in place, which the next line checks.
    EXPECT_EQ(Thrown([&] { m_Manager.Language(Language::Unspecified); }),
              "QEL.GameFrameworkException: Language is invalid.");
    EXPECT_EQ(m_Manager.Language(), Language::English);
    EXPECT_EQ(Thrown([&] { (void)m_Manager.SystemLanguage(); }),
              "QEL.GameFrameworkException: You must set localization helper first.");
    EXPECT_EQ(Thrown([&] { m_Manager.SetLocalizationHelper(nullptr); }),
              "QEL.GameFrameworkException: Localization helper is invalid.");
    m_Manager.SetResourceManager(nullptr); // accepted
}

TEST_F(LocalizationManagerTests, TwoRecordsThenAFailingReparseLeavesTheTables)
{
    ByteBuffer buffer = Table(2, {{1, "甲"}, {2, "乙"}});
    // Parse is not given a language: the records go to Simplified Chinese, whatever the current
    // language is, which here is still Unspecified.
    m_Manager.Parse(buffer);
    EXPECT_EQ(m_Manager.GetString(1, Language::ChineseSimplified), "甲");
    EXPECT_EQ(m_Manager.GetString(2, Language::ChineseSimplified), "乙");

    // Starts from a copy of the bytes, as the first parse has already moved the reader of `buffer`
    // to its end.
    ByteBuffer again(Written(buffer));
    EXPECT_EQ(Thrown([&] { m_Manager.Parse(again); }),
              "System.ArgumentException: An item with the same key has already been added. Key: 1");
    // Count 4, key 4, length 2 and text 4 make 14, the end of the first record. The string is thus
    // consumed before the repeated key is refused, and the second record is not touched.
    EXPECT_EQ(again.ReaderIndex(), 4 + 4 + 2 + 4); // failed on the first record's string

    // A later table adds; records before a repeated key stay, the repeated key keeps its first string.
    ByteBuffer more = Table(2, {{3, "丙"}, {1, "丁"}});
    EXPECT_EQ(Thrown([&] { m_Manager.Parse(more); }),
              "System.ArgumentException: An item with the same key has already been added. Key: 1");
    m_Manager.Language(Language::ChineseSimplified);
    // Without a language argument the lookup uses the current one, so it has to be set first.
    EXPECT_EQ(m_Manager.GetString(1), "甲");
    EXPECT_EQ(m_Manager.GetString(2), "乙");
    EXPECT_EQ(m_Manager.GetString(3), "丙");
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(4); }), "System.Exception: ChineseSimplified字典中 不存在此KEY: 4");
}

TEST_F(LocalizationManagerTests, TextEndsAtTheFirstZeroAndTheRecordEndsAtItsByteCount)
{
    ByteBuffer buffer(64);
    buffer.WriteInt(2);
    buffer.WriteInt(7);
    const char padded[] = "甲\0\0\0"; // 3 text bytes and 3 zeros
    // Length and bytes are written by hand to place zeros inside the record's stated size.
    buffer.WriteUShort(6);
    buffer.WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(padded), 6));
    buffer.WriteInt(8);
    buffer.WriteUTF("");
    m_Manager.Parse(buffer);
    EXPECT_EQ(m_Manager.GetString(7, Language::ChineseSimplified), "甲");
    EXPECT_EQ(m_Manager.GetString(8, Language::ChineseSimplified), "");
    // Reaching the writer index shows that all 6 bytes of the first string were consumed, though
    // its text ends after 3. Stopping at the zero would have read the next key from the padding.
    EXPECT_EQ(buffer.ReaderIndex(), buffer.WriterIndex());
}

TEST_F(LocalizationManagerTests, TableEndingEarlyKeepsTheRecordsBefore)
{
    const std::vector<std::uint8_t> whole = Written(Table(2, {{1, "甲"}, {2, "乙乙乙"}}));
    // This is 14: the count, then the first record's key, length and 4 bytes of text.
    const int second = 4 + 4 + 2 + 4; // where the second record starts
    struct Case
    {
        const char* Name;
        // Number of bytes kept from the front of the table. Each value cuts inside the field named
        // by the case: 3 leaves the count one byte short, 6 leaves 2 bytes of the first key, and
        // 19 leaves one of the second length's 2 bytes.
        int Length;
        // True once the cut lies beyond byte 14, as the first record is then complete and is
        // stored before the failure.
        bool FirstStays;
    };
    const Case cases[] = {
        {"count", 3, false},
        {"first key", 6, false},
        {"first string", 4 + 4 + 2 + 2, false},
        {"second key", second + 2, true},
        {"second length", second + 4 + 1, true},
        {"second string", static_cast<int>(whole.size()) - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A manager per case, so that a record kept by one case cannot make the next one look
        // successful.
        QEL::LocalizationManager manager;
        ByteBuffer cut(std::vector<std::uint8_t>(whole.begin(), whole.begin() + c.Length));
        EXPECT_EQ(Thrown([&] { manager.Parse(cut); }),
                  "System.IndexOutOfRangeException: Index was outside the bounds of the array.");
        EXPECT_EQ(Thrown([&] { (void)manager.GetString(1, Language::ChineseSimplified); }),
                  c.FirstStays ? "(no exception)" : "System.Exception: ChineseSimplified字典中 不存在此KEY: 1");
        EXPECT_EQ(Thrown([&] { (void)manager.GetString(2, Language::ChineseSimplified); }),
                  "System.Exception: ChineseSimplified字典中 不存在此KEY: 2");
    }
}

TEST_F(LocalizationManagerTests, CountsAndLengthsAreBoundByTheWrittenBytes)
{
    // The zero-filled capacity past the writer index is no part of the table: a string length or a
    // record count reaching into it fails instead of reading empty strings.
    ByteBuffer longString(256);
    longString.WriteInt(1);
    longString.WriteInt(1);
    // Ten bytes are written and the length claims 200 more. That would end at 210, inside the
    // capacity of 256, so only a check against the writer index catches it.
    longString.WriteUShort(200);
    EXPECT_EQ(Thrown([&] { m_Manager.Parse(longString); }),
              "System.IndexOutOfRangeException: Index was outside the bounds of the array.");

    ByteBuffer hugeCount(256);
    // The largest positive int as the record count, with a single real record behind it. That
    // record is stored, and the read after it fails at the writer index.
    hugeCount.WriteInt(0x7fffffff);
    hugeCount.WriteInt(9);
    hugeCount.WriteUTF("甲");
    EXPECT_EQ(Thrown([&] { m_Manager.Parse(hugeCount); }),
              "System.IndexOutOfRangeException: Index was outside the bounds of the array.");
    EXPECT_EQ(m_Manager.GetString(9, Language::ChineseSimplified), "甲");
    // Key 0 would exist if zero bytes of the spare capacity had been read as a record.
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(0, Language::ChineseSimplified); }),
              "System.Exception: ChineseSimplified字典中 不存在此KEY: 0");

    // A count below zero acts like zero: just the 4 bytes of the header are read.
    ByteBuffer negative = Table(-3, {});
    m_Manager.Parse(negative); // no records
    EXPECT_EQ(negative.ReaderIndex(), 4);
}

TEST_F(LocalizationManagerTests, RemovedTablesAreGoneForGood)
{
    ByteBuffer first = Table(1, {{1, "甲"}});
    m_Manager.Parse(first);
    // Drops the built-in Simplified Chinese table along with its strings, so the count goes to 0
    // and not back to 1.
    m_Manager.RemoveAllRawStrings();
    EXPECT_EQ(m_Manager.DictionaryCount(), 0);
    EXPECT_EQ(Thrown([&] { (void)m_Manager.GetString(1, Language::ChineseSimplified); }),
              "System.Exception: 当前本地化字典中没有此语言: ChineseSimplified");
    ByteBuffer empty = Table(0, {});
    // Succeeds without a table because there is no record to store. The next parse has one record
    // and throws, since parsing does not create the table again.
    m_Manager.Parse(empty);
    ByteBuffer one = Table(1, {{1, "甲"}});
    EXPECT_EQ(Thrown([&] { m_Manager.Parse(one); }), "System.Exception: 当前字典不包含此语言: ChineseSimplified");
    EXPECT_EQ(m_Manager.DictionaryCount(), 0);
}

/// Sets the engine's device language for one test.
struct DeviceLanguage
{
    // The setting is global to the engine. Clearing it in the destructor also covers a test that
    // leaves early through a failed ASSERT.
    explicit DeviceLanguage(Corvel::SystemLanguage language) { Corvel::Device::Internal::SetSystemLanguage(language); }
    ~DeviceLanguage() { Corvel::Device::Internal::SetSystemLanguage(std::nullopt); }
};

TEST_F(LocalizationManagerTests, DeviceLanguageMap)
{
    using S = Corvel::SystemLanguage;
    // Chinese without a script counts as simplified and Portuguese as that of Portugal. Hindi and
    // Unknown have no counterpart and give Unspecified.
    const std::pair<S, Language> cases[] = {
        {S::Chinese, Language::ChineseSimplified},       {S::ChineseSimplified, Language::ChineseSimplified},
        {S::ChineseTraditional, Language::ChineseTraditional}, {S::Portuguese, Language::PortuguesePortugal},
        {S::English, Language::English},                 {S::Hungarian, Language::Hungarian},
        {S::SerboCroatian, Language::SerboCroatian},     {S::Vietnamese, Language::Vietnamese},
        {S::Afrikaans, Language::Afrikaans},             {S::Hindi, Language::Unspecified},
        {S::Unknown, Language::Unspecified},
    };
    QEL::DefaultLocalizationHelper helper;
    for (const auto& [device, expected] : cases) {
        // Lives for one pass of the loop, so each pass sets its own language and clears it again.
        DeviceLanguage set(device);
        EXPECT_EQ(helper.SystemLanguage(), expected) << static_cast<int>(device);
    }
    // Every engine value maps into the list, and never to a language the map does not produce.
    for (int v = 0; v <= static_cast<int>(S::Unknown); ++v) {
        // Calls the mapping directly, without touching the device setting. The excluded languages
        // exist in the framework's list but are not the result for any engine value from 0 to
        // Unknown.
        const Language l = QEL::DefaultLocalizationHelper::ToLanguage(static_cast<S>(v));
        EXPECT_FALSE(l == Language::Albanian || l == Language::Croatian || l == Language::PortugueseBrazil ||
                     l == Language::SerbianLatin || l == Language::Persian)
            << v;
        EXPECT_LE(static_cast<int>(l), static_cast<int>(Language::Vietnamese));
    }
}

TEST_F(LocalizationManagerTests, DefaultHelperReadsNoData)
{
    QEL::DefaultLocalizationHelper helper;
    // A string asset is reported as read and an int asset is not. Parsing is not implemented in
    // the default helper, neither for text nor for bytes, so both forms throw.
    EXPECT_TRUE(helper.ReadData(m_Manager, "Dictionary", std::string("text"), {}));
    EXPECT_FALSE(helper.ReadData(m_Manager, "Dictionary", 5, {}));
    EXPECT_EQ(Thrown([&] { (void)helper.ParseData(m_Manager, "text", {}); }),
              "System.NotImplementedException: The method or operation is not implemented.");
    const std::uint8_t bytes[2] = {};
    EXPECT_EQ(Thrown([&] { (void)helper.ParseData(m_Manager, bytes, 0, 2, {}); }),
              "System.NotImplementedException: The method or operation is not implemented.");
}

using LocalizationModuleTests = FrameworkFixture;

TEST_F(LocalizationModuleTests, ForwardsToTheManagerAndFillsTheFacade)
{
    auto* go = Corvel::GameObject::Create("Framework");
    go->AddComponent<QEL::RootModule>();
    auto* module = go->AddComponent<QEL::LocalizationModule>();
    // The facade needs a component of its own in the scene. After one frame it returns the very
    // module that was added to the other object.
    Corvel::GameObject::Create("Host")->AddComponent<::GameModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Localization(), module);

    // The manager from the module system has to be the one the module forwards to. The test
    // therefore writes through the module and reads through the manager.
    auto manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::ILocalizationManager>();
    ASSERT_NE(manager, nullptr);
    ByteBuffer buffer = Table(1, {{5, "甲"}});
    module->Parse(buffer);
    EXPECT_EQ(manager->GetString(5, Language::ChineseSimplified), "甲");
    module->Language(Language::ChineseSimplified);
    EXPECT_EQ(manager->Language(), Language::ChineseSimplified);
    EXPECT_EQ(module->GetString(5), "甲");
    EXPECT_EQ(module->DictionaryCount(), 1);
    module->RemoveAllRawStrings();
    EXPECT_EQ(manager->DictionaryCount(), 0);
}

TEST_F(LocalizationModuleTests, FirstFrameWithoutResourceModuleStopsSilently)
{
    // A device language with a clear mapping, so Unspecified at the end means that the first frame
    // stopped before choosing a language.
    DeviceLanguage english(Corvel::SystemLanguage::English);
    auto* go = Corvel::GameObject::Create("Framework");
    go->AddComponent<QEL::RootModule>();
    // No ResourceModule is added to this scene. The frame then ends without a helper, without a
    // helper object and without a language.
    auto* module = go->AddComponent<QEL::LocalizationModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(module->GetLocalizationHelper(), nullptr);
    EXPECT_EQ(Corvel::GameObject::Find("Localization Helper"), nullptr);
    EXPECT_EQ(module->Language(), Language::Unspecified);
}

TEST_F(LocalizationModuleTests, FirstFrameSetsTheHelperAndAFirstLanguage)
{
    using S = Corvel::SystemLanguage;
    // `Editor` is the language set on the root module. It counts in play mode 0 and only if it is
    // specified; otherwise the device language decides. Thus Japanese wins in the second case and
    // is ignored in the first, where the mode is 1.
    struct Case
    {
        S Device;
        int PlayMode;
        Language Editor;
        Language Expected;
        bool Fails;
    };
    const Case cases[] = {
        {S::English, 1, Language::Japanese, Language::English, false},
        {S::English, 0, Language::Japanese, Language::Japanese, false},      // editor simulation
        {S::ChineseTraditional, 0, Language::Unspecified, Language::ChineseTraditional, false},
        {S::Hindi, 1, Language::Unspecified, Language::Unspecified, true},   // no language of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Device));
        // Each case builds a whole scene, so the previous one has to go first. The log is cleared
        // as well, so that an error from one case is not counted in the next.
        ResetFramework();
        m_Log.clear();
        DeviceLanguage device(c.Device);
        auto* go = Corvel::GameObject::Create("Framework");
        go->AddComponent<QEL::RootModule>()->SetEditorLanguage(c.Editor);
        // The localization module's first frame comes first, so it sees the scene's play mode.
        auto* module = go->AddComponent<QEL::LocalizationModule>();
        go->AddComponent<QEL::ResourceModule>()->playMode = static_cast<QEL::PackagePlayMode>(c.PlayMode);
        Corvel::Application::RunFrames(1);

        // The module system returns the interface, while the resource manager is read from the
        // concrete class here.
        auto manager = std::dynamic_pointer_cast<QEL::LocalizationManager>(
            QEL::GameFrameworkModuleSystem::GetModule<QEL::ILocalizationManager>());
        ASSERT_NE(manager, nullptr);
        EXPECT_NE(manager->GetResourceManager(), nullptr);
        EXPECT_EQ(manager->GetResourceManager(), QEL::GameFrameworkModuleSystem::GetModule<QEL::IResourceManager>());

        auto* helper = module->GetLocalizationHelper();
        ASSERT_NE(helper, nullptr);
        EXPECT_NE(dynamic_cast<QEL::DefaultLocalizationHelper*>(helper), nullptr);
        EXPECT_EQ(helper->gameObject()->GetName(), "Localization Helper");
        // The helper sits on an object of its own, which the module creates as a child of the
        // object it is attached to.
        EXPECT_EQ(helper->transform()->GetParent(), go->transform());
        EXPECT_EQ(module->SystemLanguage(), QEL::DefaultLocalizationHelper::ToLanguage(c.Device));
        EXPECT_EQ(module->Language(), c.Expected);
        const auto errors = Errors();
        // Hindi maps to Unspecified, which the manager refuses, and this ends up as one logged
        // error instead of an exception out of RunFrames. The helper checks above hold for this
        // case too, so the helper is in place despite the failure.
        EXPECT_EQ(errors.size(), c.Fails ? 1u : 0u);
        if (c.Fails && !errors.empty()) {
            EXPECT_NE(errors[0].find("Language is invalid."), std::string::npos) << errors[0];
        }
    }
}

} // namespace
} // namespace QELTest
