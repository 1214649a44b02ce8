/*
 * Runs the helper functions for objects, transforms and editor operations against a live engine
 * scene supplied by the fixture. Objects are created in the scene, changed through a helper and
 * then read back through the engine's own getters, so each check sees the effect and not just a
 * return value. Frames are run explicitly where an effect is delayed, as with component removal.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/World.h"
#include "Extension/CorvelExtension.h"
#include "Extension/EditorExtUtil.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;
using QEL::CorvelExtension;
using QEL::EditorExtUtil;

namespace {

// Carries no data: the tests only need a component whose presence and identity can be checked.
class ExtMark : public Component
{
};

class CorvelExtensionTests : public CorvelTest::EngineFixture
{
};

// Compares with a tolerance, since positions and directions pass through parent scales and
// rotations and pick up rounding errors.
void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The world direction an object faces, taken as its rotated +z axis.
Vector3 Forward(const Transform* t) { return t->GetRotation() * Vector3(0, 0, 1); }

} // namespace

// Registers the type with its name and base class, and stands outside the unnamed namespace that
// holds the class.
CORVEL_TYPE(ExtMark, "Tests.ExtMark", Corvel::Component)

TEST_F(CorvelExtensionTests, GetOrAddAndRemoveComponents)
{
    GameObject* go = GameObject::Create("Go");
    ExtMark* mark = CorvelExtension::GetOrAddComponent<ExtMark>(go);
    // A second call must return the existing component, by template argument or by runtime type.
    // The count of 2 is the mark plus the component the object was created with.
    EXPECT_EQ(CorvelExtension::GetOrAddComponent<ExtMark>(go), mark);
    EXPECT_EQ(CorvelExtension::GetOrAddComponent(go, TypeOf<ExtMark>()), mark);
    EXPECT_EQ(go->ComponentCount(), 2u);

    try {
        CorvelExtension::RemoveHolonBehaviour(go, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentNullException& e) {
        // The parameter name is checked as well, so renaming it in the exception breaks this test.
        EXPECT_EQ(e.ParamName(), "type");
    }
    CorvelExtension::RemoveHolonBehaviour(go, TypeOf<ExtMark>());
    EXPECT_EQ(go->GetComponent<ExtMark>(), mark); // at the end of the frame
    // Removal takes effect only when a frame is run. Until then GetComponent still finds the mark,
    // so code that removes and adds again within one frame would meet the old one.
    Application::RunFrames(1);
    EXPECT_EQ(go->GetComponent<ExtMark>(), nullptr);
    CorvelExtension::GetOrAddComponent<ExtMark>(go);
    CorvelExtension::RemoveHolonBehaviour<ExtMark>(go);
    Application::RunFrames(1);
    EXPECT_EQ(go->ComponentCount(), 1u);
    // Must return quietly when there is nothing to remove.
    CorvelExtension::RemoveHolonBehaviour<ExtMark>(go); // none: nothing
}

TEST_F(CorvelExtensionTests, InSceneTellsSceneObjectsFromTemplates)
{
    Testing::TempDir dir;
    // The nested child is there to check that an inner object of a template counts as outside the
    // scene, not only its root.
    dir.WriteFile("Tmpl.template.json", R"({"name": "Tmpl", "children": [{"name": "Inner"}]})");
    Resources::SetRoot(dir.Path());
    Ref<GameObject> tmpl = Resources::LoadTemplate("Tmpl");
    // Stops the test here if loading failed, because the next lines dereference the template.
    ASSERT_TRUE(tmpl);
    EXPECT_FALSE(CorvelExtension::InScene(tmpl.Get()));
    EXPECT_FALSE(CorvelExtension::InScene(tmpl->transform()->GetChild(0)->gameObject()));
    EXPECT_TRUE(CorvelExtension::InScene(GameObject::Create("Live")));
    // A copy made from the template belongs to the scene although its source does not.
    EXPECT_TRUE(CorvelExtension::InScene(Instantiate(tmpl.Get())));
}

TEST_F(CorvelExtensionTests, SetLayerRecursivelyReachesInactiveDescendants)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* off = GameObject::Create("Off", root->transform());
    GameObject* below = GameObject::Create("Below", off->transform());
    // Deactivated before the call, so both the inactive object and the child beneath it must still
    // be reached.
    off->SetActive(false);
    CorvelExtension::SetLayerRecursively(root, 4);
    EXPECT_EQ(root->GetLayer(), 4);
    EXPECT_EQ(off->GetLayer(), 4);
    EXPECT_EQ(below->GetLayer(), 4);
    CorvelExtension::SetLayerRecursively(off, 6); // the shared list was emptied in between
    // Objects left over from the first call would put the root on layer 6 too.
    EXPECT_EQ(root->GetLayer(), 4);
    EXPECT_EQ(below->GetLayer(), 6);
}

TEST_F(CorvelExtensionTests, GroundPlaneConversions)
{
    // The ground plane is x and z: the vector's second component comes from z, and the height is
    // dropped. On the way back the height is 0 unless given.
    EXPECT_EQ(CorvelExtension::ToVector2({1, 2, 3}), Vector2(1, 3));
    EXPECT_EQ(CorvelExtension::ToVector3(Vector2(1, 3)), Vector3(1, 0, 3));
    EXPECT_EQ(CorvelExtension::ToVector3(Vector2(1, 3), 7), Vector3(1, 7, 3));
}

TEST_F(CorvelExtensionTests, SingleAxisSetters)
{
    // Under a parent at (10, 20, 30) scaled by 2, world and local coordinates differ.
    struct Case
    {
        const char* name;
        std::function<void(Transform*)> apply;
        Vector3 position, localPosition, localScale;
    };
    // World is parent + 2 x local, so the start (1, 1, 1) lies at (12, 22, 32). Setting world x to
    // 4 gives local (4 - 10) / 2 = -3, and adding 4 in world space moves local x by 2. Setting
    // local x to 4 gives world 10 + 8 = 18. Scale changes leave both positions alone.
    const Case cases[] = {
        {"SetPositionX", [](Transform* t) { CorvelExtension::SetPositionX(t, 4); }, {4, 22, 32}, {-3, 1, 1}, {1, 1, 1}},
        {"SetPositionY", [](Transform* t) { CorvelExtension::SetPositionY(t, 4); }, {12, 4, 32}, {1, -8, 1}, {1, 1, 1}},
        {"SetPositionZ", [](Transform* t) { CorvelExtension::SetPositionZ(t, 4); }, {12, 22, 4}, {1, 1, -13}, {1, 1, 1}},
        {"AddPositionX", [](Transform* t) { CorvelExtension::AddPositionX(t, 4); }, {16, 22, 32}, {3, 1, 1}, {1, 1, 1}},
        {"AddPositionY", [](Transform* t) { CorvelExtension::AddPositionY(t, 4); }, {12, 26, 32}, {1, 3, 1}, {1, 1, 1}},
        {"AddPositionZ", [](Transform* t) { CorvelExtension::AddPositionZ(t, 4); }, {12, 22, 36}, {1, 1, 3}, {1, 1, 1}},
        {"SetLocalPositionX", [](Transform* t) { CorvelExtension::SetLocalPositionX(t, 4); }, {18, 22, 32}, {4, 1, 1}, {1, 1, 1}},
        {"SetLocalPositionY", [](Transform* t) { CorvelExtension::SetLocalPositionY(t, 4); }, {12, 28, 32}, {1, 4, 1}, {1, 1, 1}},
        {"SetLocalPositionZ", [](Transform* t) { CorvelExtension::SetLocalPositionZ(t, 4); }, {12, 22, 38}, {1, 1, 4}, {1, 1, 1}},
        {"AddLocalPositionX", [](Transform* t) { CorvelExtension::AddLocalPositionX(t, 4); }, {20, 22, 32}, {5, 1, 1}, {1, 1, 1}},
        {"AddLocalPositionY", [](Transform* t) { CorvelExtension::AddLocalPositionY(t, 4); }, {12, 30, 32}, {1, 5, 1}, {1, 1, 1}},
        {"AddLocalPositionZ", [](Transform* t) { CorvelExtension::AddLocalPositionZ(t, 4); }, {12, 22, 40}, {1, 1, 5}, {1, 1, 1}},
        {"SetLocalScaleX", [](Transform* t) { CorvelExtension::SetLocalScaleX(t, 4); }, {12, 22, 32}, {1, 1, 1}, {4, 1, 1}},
        {"SetLocalScaleY", [](Transform* t) { CorvelExtension::SetLocalScaleY(t, 4); }, {12, 22, 32}, {1, 1, 1}, {1, 4, 1}},
        {"SetLocalScaleZ", [](Transform* t) { CorvelExtension::SetLocalScaleZ(t, 4); }, {12, 22, 32}, {1, 1, 1}, {1, 1, 4}},
        {"AddLocalScaleX", [](Transform* t) { CorvelExtension::AddLocalScaleX(t, 4); }, {12, 22, 32}, {1, 1, 1}, {5, 1, 1}},
        {"AddLocalScaleY", [](Transform* t) { CorvelExtension::AddLocalScaleY(t, 4); }, {12, 22, 32}, {1, 1, 1}, {1, 5, 1}},
        {"AddLocalScaleZ", [](Transform* t) { CorvelExtension::AddLocalScaleZ(t, 4); }, {12, 22, 32}, {1, 1, 1}, {1, 1, 5}},
    };
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 20, 30});
    parent->transform()->SetLocalScale({2, 2, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new child, so no change carries over to the next row.
        Transform* t = GameObject::Create("T", parent->transform())->transform();
        t->SetLocalPosition({1, 1, 1});
        c.apply(t);
        ExpectNear(t->GetPosition(), c.position);
        ExpectNear(t->GetLocalPosition(), c.localPosition);
        ExpectNear(t->GetLocalScale(), c.localScale);
    }
    EXPECT_THROW(CorvelExtension::SetPositionX(nullptr, 1), ArgumentNullException);
}

TEST_F(CorvelExtensionTests, LookAt2DTurnsAboutTheVerticalAxisOnly)
{
    Transform* t = GameObject::Create("T")->transform();
    t->SetPosition({1, 5, 1});
    CorvelExtension::LookAt2D(t, {4, 1}); // ground point (4, 1): along +x, whatever the height
    ExpectNear(Forward(t), {1, 0, 0});
    CorvelExtension::LookAt2D(t, {1, -2}); // along -z
    ExpectNear(Forward(t), {0, 0, -1});
    // The up axis stays vertical although the object is at height 5 and the target is given on the
    // ground: the turn has no tilt.
    ExpectNear(t->GetRotation() * Vector3(0, 1, 0), {0, 1, 0});

    // Kept for an exact comparison, with no tolerance: looking at its own ground point must not
    // touch the rotation at all.
    const Quaternion before = t->GetRotation();
    CorvelExtension::LookAt2D(t, {1, 1}); // its own ground position: unchanged
    EXPECT_EQ(t->GetRotation(), before);
    // A distance too short to normalise gives the zero direction, hence the identity rotation.
    CorvelExtension::LookAt2D(t, {1.000001f, 1});
    EXPECT_EQ(t->GetRotation(), Quaternion::Identity());
}

// Calls each editor operation once outside an editor. The queries answer with an empty string, a
// null pointer or no value, depending on their return type.
TEST_F(CorvelExtensionTests, EditorOperationsAreInertExceptInstantiate)
{
    GameObject* go = GameObject::Create("Go");
    go->AddComponent<ExtMark>();
    EditorExtUtil::SavePrefabAsset(go);
    EditorExtUtil::CreateAsset(go, "Assets/x.asset");
    EditorExtUtil::SetDirty(go);
    EditorExtUtil::ImportAsset("Assets/x.asset");
    EditorExtUtil::SaveTblConfig(go);
    EditorExtUtil::ToggleScriptingDefineSymbols("X", true);
    EditorExtUtil::ToggleScriptingDefineSymbols("X", false, 1);
    EditorExtUtil::StopGame();
    EXPECT_EQ(EditorExtUtil::AssetPathToGUID("Assets/x"), "");
    EXPECT_EQ(EditorExtUtil::GetAssetPath(go), "");
    EXPECT_EQ(EditorExtUtil::GetAssetPath(static_cast<const Object*>(go)), "");
    EXPECT_EQ(EditorExtUtil::GetPrefabParent(go), nullptr);
    EXPECT_EQ(EditorExtUtil::GUIDToAssetPath("guid"), std::nullopt);
    EXPECT_EQ(EditorExtUtil::GetAssetBundleDependencies("b", true), std::nullopt);
    EXPECT_EQ(EditorExtUtil::GetAssetPathsFromAssetBundle("b"), std::nullopt);
    EXPECT_EQ(EditorExtUtil::LoadAssetAtPath<GameObject>("Assets/x"), nullptr);
    // Only the object made at the start is at the root, so none of the calls above created or
    // removed one there.
    EXPECT_EQ(internal::World::Roots().size(), 1u);

    // A null source gives null instead of an exception.
    EXPECT_EQ(EditorExtUtil::Instantiate(nullptr, {}, {}, nullptr), nullptr);
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    const float h = std::sqrt(0.5f);
    // With h as the sine and cosine of 45 degrees this is a quarter turn about y, which carries +z
    // to +x; the facing check below relies on that.
    const Quaternion turn(0, h, 0, h);
    GameObject* copy = EditorExtUtil::Instantiate(go, {1, 2, 3}, turn, parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->GetParent(), parent->transform());
    EXPECT_NE(copy->GetComponent<ExtMark>(), nullptr);
    // The position is in world space. Taken as local under the parent at (10, 0, 0), it would have
    // ended at (11, 2, 3).
    ExpectNear(copy->transform()->GetPosition(), {1, 2, 3});
    ExpectNear(Forward(copy->transform()), {1, 0, 0});
}
