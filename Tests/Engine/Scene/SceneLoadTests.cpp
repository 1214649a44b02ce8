/*
 * Checks scene loading, both through the frame loop and by calling SceneFile::LoadObjects
 * directly. SceneManager::LoadScene only queues a load and the next frame carries it out, so a
 * test runs a frame before it looks at the result. Recorder components write their hooks into the
 * shared Log(), which shows the order of teardown, creation and frame hooks. That log outlives a
 * single test, so it is cleared in SetUp and again before a step is measured.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/SceneFile.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/Recorder.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using namespace SceneTestsNs;
using ::testing::ElementsAre;

namespace {

const std::string kDir = std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/";

class SceneLoadTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
        // First gets build index 0 and Second gets 1; the tests load by these numbers, by name and
        // by path.
        SceneManager::SetBuildScenes({kDir + "First.scene.json", kDir + "Second.scene.json"});
    }
    // Returns copies of the names, so a list taken earlier can still be compared after the objects
    // are gone.
    static std::vector<std::string> RootNames()
    {
        std::vector<std::string> names;
        for (GameObject* g : internal::World::Roots())
            names.push_back(g->GetName());
        return names;
    }
};

} // namespace

TEST_F(SceneLoadTests, LoadBuildsObjectsWithValuesAndRunsHooksInSceneOrder)
{
    ASSERT_TRUE(SceneManager::LoadScene(0));
    EXPECT_TRUE(RootNames().empty()); // carried out at the start of the next frame
    Application::RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
    EXPECT_THAT(RootNames(), ElementsAre("Keeper", "Old"));
    // Every object exists before the first OnCreate; inactive and disabled ones wait. (No fixed step
    // yet: 1/60 s is shorter than the 0.02 s step.)
    EXPECT_THAT(Log(), ElementsAre("Keeper:OnCreate", "Keeper:OnEnabled", "Old:OnCreate", "Old:OnEnabled",
                                   "Off:OnCreate", "Keeper:OnBegin", "Old:OnBegin", "Keeper:OnFrame", "Old:OnFrame", "Keeper:OnLateFrame",
                                   "Old:OnLateFrame", "Keeper:OnDrawOverlay", "Old:OnDrawOverlay"));
    GameObject* old = GameObject::Find("Old");
    ASSERT_NE(old, nullptr);
    auto* rec = old->GetComponent<Recorder>();
    EXPECT_EQ(rec->m_Count, 4);
    EXPECT_THAT(rec->m_Values, ElementsAre(1, 2));
    EXPECT_EQ(old->GetLayer(), 3);
    EXPECT_EQ(old->transform()->GetLocalPosition(), Vector3(1, 2, 3));
    EXPECT_NE(old->transform()->Find("Sleeper"), nullptr);
    // Here the component is disabled, not its object. That is why the log holds Off:OnCreate but
    // no OnEnabled, OnBegin or frame hooks for it.
    EXPECT_FALSE(old->transform()->Find("Off")->gameObject()->GetComponent<Recorder>()->GetEnabled());
}

TEST_F(SceneLoadTests, ReloadTearsTheOldSceneDownFirstAndKeepsPersistentObjects)
{
    SceneManager::LoadScene("First");
    Application::RunFrames(1);
    // A Ref reads as null once its object is destroyed, so it can be checked after the load, when
    // a raw pointer would dangle.
    Ref<GameObject> keeper = GameObject::Find("Keeper");
    Ref<GameObject> old = GameObject::Find("Old");
    DontDestroyOnLoad(keeper.Get());
    Log().clear();

    SceneManager::LoadScene(1);
    Application::RunFrames(1);
    // Off was never enabled, so it is torn down without OnDisabled, and Keeper, having begun
    // earlier, gets no second OnBegin. The fixed step appears now because two frames of 1/60 s add
    // up to about 0.033 s, enough for one step of 0.02 s but not for two.
    EXPECT_THAT(Log(), ElementsAre("Old:OnDisabled", "Old:OnTeardown", "Off:OnTeardown", "New:OnCreate", "New:OnEnabled", "New:OnBegin", "Keeper:OnFixedStep",
                                   "New:OnFixedStep", "Keeper:OnFrame", "New:OnFrame", "Keeper:OnLateFrame",
                                   "New:OnLateFrame", "Keeper:OnDrawOverlay", "New:OnDrawOverlay"));
    EXPECT_EQ(old, nullptr);
    EXPECT_NE(keeper, nullptr);
    EXPECT_THAT(RootNames(), ElementsAre("Keeper", "New"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");

    // Reloading the same scene again makes fresh objects.
    Ref<GameObject> first = GameObject::Find("New");
    SceneManager::LoadScene(kDir + "Second.scene.json");
    Application::RunFrames(1);
    EXPECT_EQ(first, nullptr);
    EXPECT_NE(GameObject::Find("New"), nullptr);
    // Only indices 0 and 1 exist. An unknown index or name is refused at once by the return value,
    // without waiting for a frame.
    EXPECT_FALSE(SceneManager::LoadScene(7));
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
}

TEST_F(SceneLoadTests, BadFilesNameTheFileAndThePlaceAndLeaveNothingBehind)
{
    struct Case
    {
        const char* file;
        std::string message; // after "<path>: "
    };
    // Places count from zero: objects[2].components[0] is the first component of the third object.
    const Case cases[] = {
        {"InvalidJson", "invalid JSON: "},
        {"UnknownClass", "objects[2].components[0]: unknown class 'Tests.Nope'"},
        {"UnknownField", "objects[0].children[0].components[1].fields.m_Nope: class 'Tests.Recorder' has no field "
                         "'m_Nope'"},
        {"WrongValueType", "objects[0].components[0].fields.m_Number: bad value for field 'm_Number' of "
                           "'Tests.Plain': "},
        {"NotAComponent", "objects[0].components[0]: class 'Corvel.Transform' is not a component"},
        {"UnknownKey", "objects[0]: unknown key 'postion'"},
        {"MissingName", "objects[1].name: expected a string"},
        {"BadVector", "objects[0].scale: expected an array of 3 numbers"},
        {"HugeScale", "objects[0].scale: expected an array of 3 numbers"},
        {"NoObjects", "unknown key 'object'"},
    };
    SceneManager::LoadScene(0);
    Application::RunFrames(1);
    const auto before = RootNames();
    for (const Case& c : cases) {
        const std::string path = kDir + "Bad/" + c.file + ".scene.json";
        // Only FormatException is caught. Another exception type would leave the test body and be
        // reported by GoogleTest as a failure.
        try {
            (void)SceneFile::LoadObjects(path);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const FormatException& e) {
            // The 2 covers the ": " between path and message. Only the start of the text is
            // compared, so a message ending in ": " may be followed by further detail.
            EXPECT_EQ(std::string(e.what()).substr(0, path.size() + 2 + c.message.size()), path + ": " + c.message)
                << c.file;
        }
        // Through the frame loop: logged, and the current scene stays as it was.
        SceneManager::SetBuildScenes({path});
        // Both logs start empty for each case, because the checks below expect exactly one error
        // and no teardown from this load alone.
        m_Log.clear();
        Log().clear();
        SceneManager::LoadScene(0);
        Application::RunFrames(1);
        EXPECT_EQ(RootNames(), before) << c.file;
        EXPECT_THAT(SceneManager::GetLastLoadError(), ::testing::StartsWith(path + ": " + c.message));
        // Fatal on a mismatch, because the next line reads the first entry.
        ASSERT_EQ(Errors().size(), 1u) << c.file;
        EXPECT_NE(Errors()[0].find(c.message), std::string::npos) << Errors()[0];
        // The file must be read in full before the old scene is touched; a teardown here would
        // mean that a bad file had cost the running scene.
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "Old:OnTeardown"), 0);
    }
    // Ten bad files were each tried twice, so a component left over from a half-built scene would
    // raise this count.
    EXPECT_EQ(internal::World::ComponentSlots(), 4u); // only the first scene's components are listed
    // A file that cannot be opened raises IOException instead of FormatException, so it stands
    // outside the table.
    EXPECT_THROW((void)SceneFile::LoadObjects(kDir + "Bad/Missing.scene.json"), IOException);
}
