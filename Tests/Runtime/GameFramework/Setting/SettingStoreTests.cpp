/*
 * Exercises settings from three sides: the manager's argument checks in front of its helper, the
 * key-value helper's answers, and the module component that picks a helper, loads on its first
 * frame and saves when it goes. The recording and throwing helpers stand in for real storage where
 * a test must see which calls arrive or make a save fail. The fixture puts temporary storage under
 * the tests and holds the shared manager, so a test can check through it what a module left
 * behind. The order of setup, frames and removal is what most cases turn on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/KeyValueStore.h"
#include "GameFramework/Fsm/FsmModule.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameFramework/Setting/DefaultSettingHelper.h"
#include "GameFramework/Setting/KeyShelfSettingHelper.h"
#include "GameFramework/Setting/SettingManager.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"
#include "Utility/DefaultJsonHelper.h"

namespace QELTest {

// Round-trips through the object settings as JSON. It does so by way of the field registration
// further down, so a field added here needs an entry there before it is stored.
struct StoreProbe : Corvel::Object
{
    int Volume = 0;
};

/// Answers every call and records which ones reached it.
class RecordingSettingHelper : public QEL::KeyShelfSettingHelper
{
public:
    // Holds the calls in order of arrival. Save, Load and HasSetting are the ones recorded; the
    // inherited getters and setters leave no trace here.
    std::vector<std::string> Calls;
    bool Save() override
    {
        // Returns false, unlike the other two, so a test can tell that the helper's own result
        // came back and not a fixed success.
        Calls.push_back("Save");
        return false;
    }
    bool Load() override
    {
        Calls.push_back("Load");
        return true;
    }
    bool HasSetting(const std::string& name) const override
    {
        // The override has to stay const to match the base, so the cast is what lets a query be
        // logged.
        const_cast<RecordingSettingHelper*>(this)->Calls.push_back("HasSetting " + name);
        return true;
    }
};

/// A helper whose save always fails.
class ThrowingSaveHelper : public QEL::KeyShelfSettingHelper
{
public:
    // The text is searched for in the error log by the removal test, so the two must stay the
    // same.
    bool Save() override { throw QEL::GameFrameworkException("disk refused"); }
};

} // namespace QELTest

// The registered strings here and below are the names the tests hand to SetSettingHelperTypeName,
// so renaming one breaks the lookup without a compile error.
CORVEL_TYPE_FIELDS(QELTest::StoreProbe, "QELTest.StoreProbe", Corvel::Object)
{
    fields.Add("Volume", &QELTest::StoreProbe::Volume);
}
CORVEL_TYPE(QELTest::RecordingSettingHelper, "QELTest.RecordingSettingHelper", QEL::KeyShelfSettingHelper)
CORVEL_TYPE(QELTest::ThrowingSaveHelper, "QELTest.ThrowingSaveHelper", QEL::KeyShelfSettingHelper)

namespace QELTest {
namespace {

// Turns a framework exception into its message, so that one comparison covers both whether a call
// threw and why. Another kind of exception is not caught and fails the test. A call that returns
// normally gives "no error", which matches none of the expected messages.
std::string ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const QEL::GameFrameworkException& e) {
        return e.what();
    }
    return "no error";
}

class SettingStoreTest : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        QEL::Utility::Json::SetJsonHelper(std::make_shared<QEL::DefaultJsonHelper>());
        // The temporary roots exist before the manager is fetched, so nothing a test stores
        // through it lands in the real storage folders.
        m_Storage = std::make_unique<Corvel::Testing::TempStorageRoots>();
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::ISettingManager>();
    }
    void TearDown() override
    {
        // The fixture's reference is dropped before the base tears the framework down, as it would
        // otherwise keep the manager alive past that point. The storage goes last, so a save made
        // during teardown still has its temporary folder.
        m_Manager.reset();
        FrameworkFixture::TearDown();
        m_Storage.reset();
    }

    std::unique_ptr<Corvel::Testing::TempStorageRoots> m_Storage;
    std::shared_ptr<QEL::ISettingManager> m_Manager;
};

TEST_F(SettingStoreTest, ChecksHelperThenTypeThenNameBeforeReachingTheHelper)
{
    QEL::ISettingManager& m = *m_Manager;
    // The same calls run twice, first without a helper and then with one. Each has an empty name
    // throughout, so the change of message from helper to name shows which check comes first.
    const std::vector<std::function<void()>> named = {
        [&] { (void)m.HasSetting(""); },          [&] { (void)m.RemoveSetting(""); },
        [&] { (void)m.GetBool(""); },             [&] { (void)m.GetBool("", true); },
        [&] { m.SetBool("", true); },             [&] { (void)m.GetInt(""); },
        [&] { (void)m.GetInt("", 1); },           [&] { m.SetInt("", 1); },
        [&] { (void)m.GetFloat(""); },            [&] { (void)m.GetFloat("", 1); },
        [&] { m.SetFloat("", 1); },               [&] { (void)m.GetString(""); },
        [&] { (void)m.GetString("", "d"); },      [&] { m.SetString("", std::nullopt); },
        [&] { (void)m.GetObject<StoreProbe>(""); }, [&] { (void)m.GetObject(Corvel::TypeOf<StoreProbe>(), ""); },
        [&] { m.SetObject("", StoreProbe()); },
    };
    const std::vector<std::function<void()>> unnamed = {
        [&] { (void)m.Count(); }, [&] { (void)m.Load(); }, [&] { (void)m.Save(); },
        [&] { (void)m.GetAllSettingNames(); }, [&] { m.RemoveAllSettings(); },
    };
    // The name is a usable one, which leaves the null type as the sole thing wrong once a helper
    // is set.
    const auto nullType = [&] { (void)m.GetObject(nullptr, "present"); };
    const auto nullTypeDefault = [&] { (void)m.GetObject(nullptr, "present", nullptr); };

    for (const auto& call : named)
        EXPECT_EQ(ErrorOf(call), "Setting helper is invalid.");
    for (const auto& call : unnamed)
        EXPECT_EQ(ErrorOf(call), "Setting helper is invalid.");
    EXPECT_EQ(ErrorOf(nullType), "Setting helper is invalid.");
    EXPECT_EQ(ErrorOf([&] { m.SetSettingHelper(nullptr); }), "Setting helper is invalid.");

    auto helper = std::make_shared<RecordingSettingHelper>();
    m.SetSettingHelper(helper);
    // Gives the key a stored value, so the type error cannot be put down to a missing setting.
    Corvel::KeyValueStore::SetString("present", "{}");
    for (const auto& call : named)
        EXPECT_EQ(ErrorOf(call), "Setting name is invalid.");
    EXPECT_EQ(ErrorOf(nullType), "Object type is invalid.");
    EXPECT_EQ(ErrorOf(nullTypeDefault), "Object type is invalid.");
    // The type is checked before the name.
    EXPECT_EQ(ErrorOf([&] { (void)m.GetObject(nullptr, ""); }), "Object type is invalid.");
    EXPECT_EQ(ErrorOf([&] { (void)m.GetObject(nullptr, "", nullptr); }), "Object type is invalid.");
    // Installing the helper did not load it, and the rejected HasSetting("") did not get through
    // to it. The other rejected calls are judged by their messages, since the helper does not
    // record them.
    EXPECT_TRUE(helper->Calls.empty());

    // Valid calls go through unchanged, results included.
    EXPECT_TRUE(m.HasSetting("x"));
    EXPECT_FALSE(m.Save());
    EXPECT_EQ(helper->Calls, (std::vector<std::string>{"HasSetting x", "Save"}));
}

TEST_F(SettingStoreTest, KeyValueBackEnd)
{
    m_Manager->SetSettingHelper(std::make_shared<QEL::KeyShelfSettingHelper>());
    QEL::ISettingManager& m = *m_Manager;
    // This back end gives no count and no list of names: -1 and nullopt say "not known", which
    // differs from the 0 of a store that is empty.
    EXPECT_EQ(m.Count(), -1);
    EXPECT_EQ(m.GetAllSettingNames(), std::nullopt);
    // Starts with an entry to show that the list is emptied even though there are no names to put
    // in it.
    std::vector<std::string> names{"stale"};
    m.GetAllSettingNames(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(ErrorOf([&] { m.GetAllSettingNames(nullptr); }), "Results is invalid.");

    // Without a default a missing string reads as empty text. An explicit nullopt is a default
    // like any other and comes back as it is, which lets a caller tell missing from empty.
    EXPECT_EQ(m.GetString("missing"), std::optional<std::string>(""));
    EXPECT_EQ(m.GetString("missing", std::nullopt), std::nullopt);
    EXPECT_TRUE(m.GetBool("sound", true));
    m.SetBool("sound", false);
    EXPECT_FALSE(m.GetBool("sound", true));
    // A bool is kept as an integer, so false reads as 0. The default of 7 would appear if the key
    // had not been written.
    EXPECT_EQ(Corvel::KeyValueStore::GetInt("sound", 7), 0);
    m.SetFloat("volume", 0.5f);
    // 0.5 has an exact binary form, so plain equality holds after the round trip.
    EXPECT_EQ(m.GetFloat("volume", 1.0f), 0.5f);
    EXPECT_EQ(m.GetInt("missing", 3), 3);

    // Objects: a default comes back itself; without one the missing text converts to null.
    auto fallback = std::make_shared<StoreProbe>();
    EXPECT_EQ(m.GetObject<StoreProbe>("layout", fallback), fallback);
    EXPECT_EQ(m.GetObject<StoreProbe>("layout"), nullptr);
    StoreProbe probe;
    probe.Volume = 9;
    m.SetObject("layout", probe);
    auto read = m.GetObject<StoreProbe>("layout", fallback);
    ASSERT_NE(read, nullptr);
    // The stored text wins over the default and is turned into a new object; the default is
    // neither returned nor filled in.
    EXPECT_NE(read, fallback);
    EXPECT_EQ(read->Volume, 9);

    EXPECT_TRUE(m.RemoveSetting("sound"));
    // The result tells whether there was something to remove, so the second call on the same name
    // gives false.
    EXPECT_FALSE(m.RemoveSetting("sound"));
    EXPECT_TRUE(m.Save());
    EXPECT_TRUE(std::filesystem::exists(Corvel::KeyValueStore::GetFilePath()));
    m.RemoveAllSettings();
    EXPECT_FALSE(m.HasSetting("volume"));
}

TEST_F(SettingStoreTest, ModuleLoadsOnItsFirstFrameAndSavesOnRemovalAndShutdown)
{
    // A first run writes the file through the default helper.
    {
        auto* module = Corvel::GameObject::Create("Setting")->AddComponent<QEL::SettingModule>();
        Corvel::Application::RunFrames(1);
        module->SetString("language", "中文");
        module->SetInt("volume", 3);
        // Removes the module at once instead of in a later frame, so its save is finished before
        // the file is looked for below.
        Corvel::DestroyImmediate(module);
    }
    const std::string file = m_Storage->Persistent() + "/QELSetting.dat";
    ASSERT_TRUE(std::filesystem::exists(file));

    // The next run reads it on its first frame, not before.
    QELTest::ResetFramework();
    // Lets go of the manager fetched in SetUp, which belongs to the framework just reset; the new
    // module works with a new one.
    m_Manager.reset();
    auto* module = Corvel::GameObject::Create("Setting")->AddComponent<QEL::SettingModule>();
    EXPECT_EQ(module->Count(), 0);
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(module->GetString("language"), std::optional<std::string>("中文"));
    EXPECT_EQ(module->GetInt("volume"), 3);
    module->RemoveSetting("volume");
    // With the file deleted, its return can be due only to the save at shutdown.
    std::filesystem::remove(file);
    QEL::GameFrameworkModuleSystem::Shutdown(); // the store saves once more
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingStoreTest, ModuleHelperChoice)
{
    // One row of the table. A type name that is not empty decides alone: if it cannot be used, the
    // module has no helper and does not fall back to the custom one. Calls is what the custom
    // helper should have logged, so it stays empty whenever that helper is passed over.
    struct Case
    {
        std::string TypeName;
        bool Installed;
        std::vector<std::string> Calls;
    };
    const std::vector<Case> cases = {
        {"QELTest.RecordingSettingHelper", true, {}},   // a new helper of the named class
        {"", true, {"Load"}},                           // the custom helper
        {"QELTest.Missing", false, {}},                 // unknown class: no helper
        {"QELTest.StoreProbe", false, {}},              // not a settings helper
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.TypeName);
        QELTest::ResetFramework();
        m_Log.clear();
        auto* custom = Corvel::GameObject::Create("Custom")->AddComponent<RecordingSettingHelper>();
        auto* go = Corvel::GameObject::Create("Setting");
        // The module chooses its helper on activation, so the object stays inactive until both the
        // type name and the custom helper are set.
        go->SetActive(false);
        auto* module = go->AddComponent<QEL::SettingModule>();
        module->SetSettingHelperTypeName(test.TypeName);
        module->SetCustomSettingHelper(custom);
        go->SetActive(true); // creation happens now
        Corvel::Application::RunFrames(1);
        EXPECT_EQ(custom->Calls, test.Calls);
        // Compares two truth values: the left is true when Count reports a missing helper, which
        // must be so exactly when Installed is false.
        EXPECT_EQ(ErrorOf([&] { (void)module->Count(); }) == "Setting helper is invalid.", !test.Installed);
        if (test.Installed) {
            // The helper's object is named and placed under the module.
            QEL::SettingHelperBase* helper = module->GetSettingHelper();
            ASSERT_NE(helper, nullptr);
            EXPECT_EQ(helper->gameObject()->GetName(), "Setting Helper");
            EXPECT_EQ(helper->transform()->GetParent(), go->transform());
        }
    }
}

TEST_F(SettingStoreTest, RemovedModuleLeavesTheStoreWithoutItsHelper)
{
    auto* go = Corvel::GameObject::Create("Setting");
    auto* module = go->AddComponent<QEL::SettingModule>();
    // Gives the module a value to save when it is removed.
    module->SetInt("volume", 3);
    Corvel::Destroy(go);
    Corvel::Application::RunFrames(2); // removed, saved, memory reclaimed
    // The framework shutdown's save must not reach the removed helper component.
    EXPECT_NO_THROW(QEL::GameFrameworkModuleSystem::Shutdown());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SettingStoreTest, HelperIsDetachedEvenWhenTheRemovalSaveFails)
{
    auto* go = Corvel::GameObject::Create("Setting");
    go->SetActive(false);
    auto* module = go->AddComponent<QEL::SettingModule>();
    module->SetSettingHelperTypeName("QELTest.ThrowingSaveHelper");
    go->SetActive(true);
    ASSERT_NE(module->GetSettingHelper(), nullptr);
    Corvel::Destroy(go);
    Corvel::Application::RunFrames(2); // removed (its save fails and is logged), memory reclaimed
    // The manager from SetUp is the one the module used. Its error shows that the helper was taken
    // off even though the save before that threw.
    EXPECT_EQ(ErrorOf([&] { (void)m_Manager->Count(); }), "Setting helper is invalid.");
    EXPECT_NO_THROW(QEL::GameFrameworkModuleSystem::Shutdown());
    // One error, from the removal; with no helper left, the shutdown adds no second one.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("disk refused"), std::string::npos) << Errors()[0];
}

TEST_F(SettingStoreTest, FacadeReferencesTheServiceModules)
{
    auto* go = Corvel::GameObject::Create("Framework");
    auto* fsm = go->AddComponent<QEL::FsmModule>();
    auto* procedure = go->AddComponent<QEL::ProcedureModule>();
    auto* setting = go->AddComponent<QEL::SettingModule>();
    go->AddComponent<::GameModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Fsm(), fsm);
    EXPECT_EQ(::GameModule::Procedure(), procedure);
    EXPECT_EQ(::GameModule::Setting(), setting);
    ::GameModule::Internal::Clear();
    // The component itself still exists here; Clear makes the facade forget its reference to it.
    EXPECT_EQ(::GameModule::Setting(), nullptr);
}

} // namespace
} // namespace QELTest
