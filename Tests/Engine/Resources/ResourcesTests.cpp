/*
 * Loads text, data, objects and templates from files written on the spot, and copies object trees
 * with Instantiate. Each test gets its own temporary directory as the resource root, writes files
 * with their full suffixes and asks for them by name without the suffix. Files become objects
 * through the type names and fields registered here, so the JSON in the tests has to match those
 * registrations. Recorder components report their hooks to a shared log, which SetUp clears so
 * that a test sees only its own entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Tests/Engine/Scene/Recorder.h"
#include "Tests/Support/EngineFixture.h"

#include "Tests/Engine/Scene/RecorderTypes.inl"

using namespace Corvel;
using namespace SceneTestsNs;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Derives from Object and not from Component, so it can be loaded as a data asset that lives
// without a game object.
class Settings : public Object
{
public:
    int m_Speed = 1;
    std::string m_Name;
};

// Holds references of the kinds a copy must handle: to a game object and a component inside the
// copied tree, and to a component outside it.
class Linker : public Component
{
public:
    Ref<GameObject> m_Mask;
    Ref<Plain> m_Plain;
    Ref<Recorder> m_Outside;
};

class ResourcesTests : public CorvelTest::EngineFixture
{
protected:
    // The directory name carries the process id and the test name, so parallel runs and other
    // tests do not share files. A leftover directory of the same name is removed first, and the
    // root is set once the directory exists.
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
        m_Root = fs::temp_directory_path() /
                 ("corvel-resources-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "Load");
        Resources::SetRoot(m_Root.string());
    }
    // The engine is torn down first, so its resources are finished with before their files
    // disappear.
    void TearDown() override
    {
        EngineFixture::TearDown();
        fs::remove_all(m_Root);
    }
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
    // closed and complete when the statement ends. Only the Load subdirectory exists; a name in
    // another one would write nothing and report no error.
    void Write(const std::string& name, const std::string& content)
    {
        std::ofstream(m_Root / name, std::ios::binary) << content;
    }
    fs::path m_Root;
};

// The tree has an active root with a recorder, an inactive child and a child whose recorder is
// disabled, so one load shows how both flags affect hooks after copying.
const char* kTemplate = R"({
  "name": "UILoad",
  "components": [ { "class": "Tests.Recorder", "fields": { "m_Tag": "Load", "m_Values": [1, 2, 3] } } ],
  "children": [
    { "name": "Mask", "active": false, "position": [0, 5, 0],
      "components": [ { "class": "Tests.Plain", "fields": { "m_Number": 9 } } ] },
    { "name": "Tip", "components": [ { "class": "Tests.Recorder", "enabled": false, "fields": { "m_Tag": "Tip" } } ] }
  ]
})";

} // namespace

// Ties the class to the name used in JSON. A file that sets a field not added here is rejected on
// load.
CORVEL_TYPE_FIELDS(Settings, "Tests.Settings", Corvel::Object)
{
    fields.Add("m_Speed", &Settings::m_Speed).Add("m_Name", &Settings::m_Name);
}

CORVEL_TYPE_FIELDS(Linker, "Tests.Linker", Corvel::Component)
{
    fields.Add("m_Mask", &Linker::m_Mask).Add("m_Plain", &Linker::m_Plain).Add("m_Outside", &Linker::m_Outside);
}

TEST_F(ResourcesTests, TextAndDataAssetsByName)
{
    // The length is given because the content has a zero byte inside, where a plain C string would
    // end. The literal is split so that the E is not read as another hex digit of the escape
    // before it.
    Write("GameLogic.dll.bytes", std::string("\x7f" "ELF\0\x01", 6));
    Write("Notes.txt", "hello");
    Write("QELGlobalSettings.asset.json", R"({"class": "Tests.Settings", "fields": {"m_Speed": 3, "m_Name": "x"}})");
    Write("Broken.asset.json", "{ nope");
    Write("BadField.asset.json", R"({"class": "Tests.Settings", "fields": {"m_Nope": 1}})");

    // Only the last suffix is left out of the name: GameLogic.dll finds GameLogic.dll.bytes.
    EXPECT_EQ(Resources::LoadText("GameLogic.dll"), std::string("\x7f" "ELF\0\x01", 6));
    EXPECT_EQ(Resources::LoadText("Notes"), "hello");
    EXPECT_EQ(Resources::LoadData("QELGlobalSettings")->at("fields").at("m_Speed"), 3);
    auto settings = std::dynamic_pointer_cast<Settings>(Resources::LoadObject("QELGlobalSettings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->m_Speed, 3);
    EXPECT_EQ(Resources::LoadObject("QELGlobalSettings"), settings); // loaded once

    // Missing or unacceptable names are empty results.
    for (const char* name : {"Missing", "", "../Notes", "/etc/passwd", "Load/../Notes", "Load//x", "Load"}) {
        EXPECT_EQ(Resources::LoadText(name), std::nullopt) << name;
        EXPECT_EQ(Resources::LoadData(name), std::nullopt) << name;
        EXPECT_EQ(Resources::LoadTemplate(name), nullptr) << name;
        EXPECT_EQ(Resources::LoadObject(name), nullptr) << name;
    }
    // Malformed files are errors naming the file.
    try {
        (void)Resources::LoadData("Broken");
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith((m_Root / "Broken.asset.json").string() + ": invalid JSON"));
    }
    try {
        (void)Resources::LoadObject("BadField");
        FAIL();
    } catch (const FormatException& e) {
        // The message gives the path inside the JSON as well as the class, so a wrong field can be
        // found in a large file.
        EXPECT_THAT(e.what(), ::testing::HasSubstr("fields.m_Nope: class 'Tests.Settings' has no field 'm_Nope'"));
    }
}

TEST_F(ResourcesTests, TemplatesStayOutsideTheSceneAndInstantiateDeepCopies)
{
    Write("Load/UILoad.template.json", kTemplate);
    Ref<GameObject> tmpl = Resources::LoadTemplate("Load/UILoad");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(Resources::LoadTemplate("Load/UILoad"), tmpl);
    EXPECT_FALSE(tmpl->IsInScene());
    EXPECT_FALSE(tmpl->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("UILoad"), nullptr);
    Application::RunFrames(1);
    EXPECT_TRUE(Log().empty()); // no hook runs on a template

    GameObject* canvas = GameObject::Create("UICanvas");
    GameObject* copy = Instantiate(tmpl.Get(), canvas->transform());
    // The root recorder is created and enabled, while the one on Tip is created but not enabled
    // because its component is disabled. The hooks run during Instantiate, before any frame.
    EXPECT_THAT(Log(), ElementsAre("Load:OnCreate", "Load:OnEnabled", "Tip:OnCreate"));
    EXPECT_EQ(copy->transform()->GetParent(), canvas->transform());
    EXPECT_EQ(GameObject::Find("UICanvas/UILoad"), copy);
    Transform* mask = copy->transform()->Find("Mask");
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->gameObject()->activeSelf());
    EXPECT_EQ(mask->GetLocalPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(mask->gameObject()->GetComponent<Plain>()->m_Number, 9);
    EXPECT_FALSE(copy->transform()->Find("Tip")->gameObject()->GetComponent<Recorder>()->GetEnabled());

    // The copy is independent of its template.
    auto* rec = copy->GetComponent<Recorder>();
    rec->m_Values.push_back(4);
    EXPECT_THAT(tmpl->GetComponent<Recorder>()->m_Values, ElementsAre(1, 2, 3));
    EXPECT_NE(copy, tmpl.Get());

    // A live object copies too, with its current values; the original is untouched.
    Log().clear();
    // Without a parent argument the copy becomes a root object, although its source sits under the
    // canvas.
    GameObject* again = Instantiate(copy);
    EXPECT_THAT(again->GetComponent<Recorder>()->m_Values, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(again->transform()->GetParent(), nullptr);
    EXPECT_EQ(again->transform()->childCount(), 2);
    // Instantiating a component copies the game object that carries it and returns the matching
    // component of the copy.
    Plain* plainCopy = Instantiate(mask->gameObject()->GetComponent<Plain>());
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(plainCopy->m_Number, 9);
    EXPECT_NE(plainCopy->gameObject(), mask->gameObject());

    // Templates cannot be destroyed from the scene; unloading drops them.
    Destroy(tmpl.Get());
    // The frame gives a deferred destroy the chance to act, so the template's survival afterwards
    // means the request was refused.
    Application::RunFrames(1);
    EXPECT_NE(tmpl, nullptr);
    Resources::UnloadAll();
    // The reference reads as null once its target is gone, so it does not keep the template alive.
    // The copy in the scene is unaffected.
    EXPECT_EQ(tmpl, nullptr);
    EXPECT_NE(copy->GetComponent<Recorder>(), nullptr);
}

TEST_F(ResourcesTests, CopyOfAnUncopyableComponentFailsWithoutLeavingAnything)
{
    GameObject* original = GameObject::Create("Original");
    // The component that cannot be copied sits on the child, so the failure arises below the
    // object being copied.
    GameObject::Create("Child", original->transform())->AddComponent<Unregistered>();
    const auto before = GameObject::Find("Original");
    EXPECT_THROW(Instantiate(original), NotSupportedException);
    EXPECT_EQ(GameObject::Find("Original"), before);
    // Copying null gives null. The cast supplies the type that a bare nullptr lacks.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);

    Write("Bad.template.json", R"({ "name": "T", "children": [ { "name": "C", "components": [ { "class": "X.Y" } ] } ] })");
    try {
        (void)Resources::LoadTemplate("Bad");
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_EQ(std::string(e.what()), (m_Root / "Bad.template.json").string() +
                                             ": children[0].components[0]: unknown class 'X.Y'");
    }
}

TEST_F(ResourcesTests, ReferencesResolveInFilesAndFollowCopies)
{
    // Reference paths start with the name of the template's own root. Without a component entry
    // the reference means the game object; with one it means that component on it.
    Write("Linked.template.json", R"({
      "name": "Panel",
      "components": [ { "class": "Tests.Linker",
                        "fields": { "m_Mask": { "ref": "Panel/Body/Mask" },
                                    "m_Plain": { "ref": "Panel/Body/Mask", "component": "Tests.Plain" } } } ],
      "children": [ { "name": "Body", "children": [
        { "name": "Mask", "components": [ { "class": "Tests.Plain" } ] } ] } ]
    })");
    Ref<GameObject> tmpl = Resources::LoadTemplate("Linked");
    ASSERT_NE(tmpl, nullptr);
    auto* link = tmpl->GetComponent<Linker>();
    GameObject* tmplMask = tmpl->transform()->Find("Body/Mask")->gameObject();
    EXPECT_EQ(link->m_Mask, tmplMask);
    EXPECT_EQ(link->m_Plain, tmplMask->GetComponent<Plain>());

    Recorder* outside = GameObject::Create("Outside")->AddComponent<Recorder>();
    link->m_Outside = outside;
    GameObject* copy = Instantiate(tmpl.Get());
    auto* copied = copy->GetComponent<Linker>();
    GameObject* copyMask = copy->transform()->Find("Body/Mask")->gameObject();
    EXPECT_EQ(copied->m_Mask, copyMask); // into the copy, not the template
    EXPECT_EQ(copied->m_Plain, copyMask->GetComponent<Plain>());
    EXPECT_EQ(copied->m_Outside, outside); // outside the copied tree: the same object

    // Once the target is destroyed, copying the reference gives null and not a dangling pointer.
    DestroyImmediate(outside->gameObject());
    GameObject* second = Instantiate(copy);
    EXPECT_EQ(second->GetComponent<Linker>()->m_Outside, nullptr);

    // The path names the root, which exists, but the field wants a Plain and the root carries only
    // a Linker. The error must name the wanted type.
    Write("BadRef.template.json", R"({ "name": "P", "components": [ { "class": "Tests.Linker",
        "fields": { "m_Plain": { "ref": "P" } } } ] })");
    try {
        (void)Resources::LoadTemplate("BadRef");
        FAIL();
    } catch (const FormatException& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(": components[0].fields.m_Plain: bad value for field 'm_Plain' of "
                                                   "'Tests.Linker': reference {\"ref\":\"P\"} names no Tests.Plain"));
    }
}
