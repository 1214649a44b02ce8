/*
 * Checks a set of helpers against the engine: lookups and component changes on small object trees
 * built with Node, then layers, random ranges, arrays, copies, ray casts, regular expressions and
 * touches. Two empty component classes give the type-based calls something to tell apart. Within a
 * test, state set by one step stays for the next, such as the random seed, the touch list or a
 * component whose removal waits for the end of the frame, so the order of steps matters. Null
 * input is checked per helper, since some throw and others return quietly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "Engine/Math/Random.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/Material.h"
#include "Engine/Runtime/Application.h"
#include "Tests/Support/EngineFixture.h"
#include "Utility/DCorvelUtil.h"

using namespace Corvel;
using QEL::DCorvelUtil;
using ::testing::ElementsAre;

namespace {

class Mark : public Component
{
};
class OtherMark : public Component
{
};

class DCorvelUtilTests : public CorvelTest::EngineFixture
{
protected:
    // Without a parent the object becomes a root. The tests keep the returned pointer for access
    // and do not delete it.
    static GameObject* Node(const char* name, GameObject* parent = nullptr)
    {
        return GameObject::Create(name, parent ? parent->transform() : nullptr);
    }
};

} // namespace

CORVEL_TYPE(Mark, "Tests.HelperMark", Corvel::Component)
CORVEL_TYPE(OtherMark, "Tests.HelperOtherMark", Corvel::Component)

TEST_F(DCorvelUtilTests, FindChildByNameSearchesDepthFirstBelowTheTransform)
{
    // X > (A > (A1, X[grandchild]), X[second child])
    GameObject* root = Node("X");
    GameObject* a = Node("A", root);
    Node("A1", a);
    GameObject* grandchild = Node("X", a);
    // Created after A, so a depth-first search reaches the X below A first. A breadth-first one
    // would return this direct child instead. The root is also named X and must not be returned
    // either.
    Node("X", root);
    EXPECT_EQ(DCorvelUtil::FindChildByName(root->transform(), "X"), grandchild->transform());
    EXPECT_EQ(DCorvelUtil::FindChildByName(root->transform(), "A1"), a->transform()->GetChild(0));
    EXPECT_EQ(DCorvelUtil::FindChildByName(a->transform()->GetChild(0), "A1"), nullptr); // itself not compared
    EXPECT_EQ(DCorvelUtil::FindChildByName(root->transform(), "x"), nullptr);
    EXPECT_EQ(DCorvelUtil::FindChildByName(nullptr, "X"), nullptr);
}

TEST_F(DCorvelUtilTests, FindChildAndItsComponentByPath)
{
    GameObject* root = Node("Root");
    GameObject* b = Node("B", Node("A", root));
    b->SetActive(false); // inactive descendants are found too
    Mark* mark = b->AddComponent<Mark>();
    EXPECT_EQ(DCorvelUtil::FindChild(root->transform(), "A/B"), b->transform());
    EXPECT_EQ(DCorvelUtil::FindChild(root->transform(), "A/C"), nullptr);
    // A path starts at the direct children, so B, two levels down, is not found by its name alone.
    EXPECT_EQ(DCorvelUtil::FindChild(root->transform(), "B"), nullptr);
    EXPECT_EQ(DCorvelUtil::FindChildComponent<Mark>(root->transform(), "A/B"), mark);
    EXPECT_EQ(DCorvelUtil::FindChildComponent(TypeOf<Mark>(), root->transform(), "A/B"), mark);
    EXPECT_EQ(DCorvelUtil::FindChildComponent<OtherMark>(root->transform(), "A/B"), nullptr);
    EXPECT_EQ(DCorvelUtil::FindChildComponent<Mark>(root->transform(), "A/Missing"), nullptr);
    // FindChild throws on a null transform, while FindChildByName above returns null for one.
    EXPECT_THROW((void)DCorvelUtil::FindChild(nullptr, "A"), ArgumentNullException);
}

TEST_F(DCorvelUtilTests, AddAndRemoveComponentsByClass)
{
    GameObject* go = Node("Go");
    Mark* mark = DCorvelUtil::AddHolonBehaviour<Mark>(go);
    EXPECT_EQ(DCorvelUtil::AddHolonBehaviour<Mark>(go), mark);
    EXPECT_EQ(DCorvelUtil::AddHolonBehaviour(TypeOf<Mark>(), go), mark);
    EXPECT_EQ(DCorvelUtil::AddHolonBehaviour<Mark>(go->transform()), mark); // the component's own object
    Component* other = DCorvelUtil::AddHolonBehaviour(TypeOf<OtherMark>(), go);
    EXPECT_NE(dynamic_cast<OtherMark*>(other), nullptr);
    // The two marks and the one component the object started with. The repeated adds returned the
    // existing Mark instead of making a second.
    EXPECT_EQ(go->ComponentCount(), 3u);

    DCorvelUtil::RmvHolonBehaviour<Mark>(go);
    DCorvelUtil::RmvHolonBehaviour(TypeOf<OtherMark>(), go);
    EXPECT_EQ(go->GetComponent<Mark>(), mark); // destroyed at the end of the frame
    Application::RunFrames(1);
    EXPECT_EQ(go->ComponentCount(), 1u);
    DCorvelUtil::RmvHolonBehaviour<Mark>(go); // none: nothing

    // The cast picks the overload, because a bare nullptr would fit both the object and the
    // component form.
    EXPECT_THROW(DCorvelUtil::AddHolonBehaviour<Mark>(static_cast<GameObject*>(nullptr)), ArgumentNullException);
    EXPECT_THROW(DCorvelUtil::AddHolonBehaviour(nullptr, go), ArgumentNullException);
    EXPECT_THROW(DCorvelUtil::RmvHolonBehaviour(nullptr, go), ArgumentNullException);
}

TEST_F(DCorvelUtilTests, SetLayerCoversTheSubtree)
{
    GameObject* root = Node("Root");
    GameObject* child = Node("Child", root);
    GameObject* grand = Node("Grand", child);
    child->SetActive(false);
    DCorvelUtil::SetLayer(root, 5);
    EXPECT_EQ(std::vector<int>({root->GetLayer(), child->GetLayer(), grand->GetLayer()}), std::vector<int>({5, 5, 5}));
    // Starting at the child leaves the root at 5: the change runs downwards only, and inactive
    // objects are included.
    DCorvelUtil::SetLayer(child->transform(), 8);
    EXPECT_EQ(std::vector<int>({root->GetLayer(), child->GetLayer(), grand->GetLayer()}), std::vector<int>({5, 8, 8}));
    DCorvelUtil::SetLayer(static_cast<GameObject*>(nullptr), 1);
    DCorvelUtil::SetLayer(static_cast<Transform*>(nullptr), 1);
}

TEST_F(DCorvelUtilTests, RandomNumbersStayInTheirRanges)
{
    Random::InitState(42);
    std::set<int> ints;
    bool floatsInside = true, discInside = true;
    for (int i = 0; i < 2000; ++i) {
        // The upper bound is exclusive, so only -1, 0 and 1 may turn up. With 2000 draws, a value
        // that never appears points to a wrong range and not to chance.
        ints.insert(DCorvelUtil::RandomRangeInt(-1, 2));
        const float f = DCorvelUtil::RandomRangeFloat(1.0f, 2.0f);
        floatsInside = floatsInside && f >= 1.0f && f <= 2.0f;
        const Vector2 p = DCorvelUtil::RandomInsideCircle(3.0f);
        // The small allowance covers float rounding of the two squares for points close to the
        // rim, where the sum should be at most 3 * 3 = 9.
        discInside = discInside && p.x * p.x + p.y * p.y <= 9.0f + 1e-4f;
        // INT_MAX - INT_MIN is 4294967295, which does not fit in an int, so the span has to be
        // computed in a wider or unsigned type.
        const int wide = DCorvelUtil::RandomRangeInt(INT_MIN, INT_MAX); // a span wider than int
        ASSERT_LT(wide, INT_MAX);
    }
    EXPECT_EQ(ints, std::set<int>({-1, 0, 1}));
    EXPECT_TRUE(floatsInside);
    EXPECT_TRUE(discInside);
    EXPECT_EQ(DCorvelUtil::RandomRangeInt(5, 5), 5);
    // The same seed repeats the sequence.
    Random::InitState(7);
    const int a = DCorvelUtil::RandomRangeInt(0, 1000000);
    Random::InitState(7);
    EXPECT_EQ(DCorvelUtil::RandomRangeInt(0, 1000000), a);
}

TEST_F(DCorvelUtilTests, ArraysInstancesAndRayCasts)
{
    // The form that takes a type gives null pointers and creates no components; the template form
    // gives zeroed values.
    EXPECT_EQ(DCorvelUtil::CreateCorvelArray(TypeOf<Mark>(), 3), std::vector<Object*>(3, nullptr));
    EXPECT_EQ(DCorvelUtil::CreateCorvelArray<int>(2), std::vector<int>({0, 0}));
    EXPECT_TRUE(DCorvelUtil::CreateCorvelArray<int>(0).empty());
    EXPECT_THROW((void)DCorvelUtil::CreateCorvelArray<int>(-1), ArgumentOutOfRangeException);
    EXPECT_THROW((void)DCorvelUtil::CreateCorvelArray(TypeOf<Mark>(), -1), ArgumentOutOfRangeException);
    EXPECT_THROW((void)DCorvelUtil::CreateCorvelArray(nullptr, 1), ArgumentNullException);

    EXPECT_EQ(DCorvelUtil::Instantiate(nullptr), nullptr);
    GameObject* original = Node("Original");
    original->AddComponent<Mark>();
    GameObject* copy = DCorvelUtil::Instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->GetName(), "Original");
    EXPECT_NE(copy->GetComponent<Mark>(), nullptr);

    GameObject* target = Node("Target");
    target->transform()->SetPosition({0, 0, 3});
    target->AddComponent<BoxCollider>();
    RaycastHit hit;
    // The last argument is a layer mask. The target sits on layer 0, so mask 1, with bit 0 set,
    // hits it, and mask 2, with only bit 1 set, misses it on the same ray.
    EXPECT_TRUE(DCorvelUtil::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 10.0f, 1));
    EXPECT_EQ(hit.transform, target->transform());
    EXPECT_FALSE(DCorvelUtil::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 10.0f, 2));
}

TEST_F(DCorvelUtilTests, RegexMatchGroups)
{
    struct Case
    {
        const char* pattern;
        const char* input;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {R"((\d+)-(\w+))", "id 12-ab, 34-cd", {"12-ab", "12", "ab"}}, // the first match only
        {R"((\d+)-(\w+))", "no digits", {"", "", ""}},                 // no match: empty texts
        {"(a)|(b)", "b", {"b", "", "b"}},                              // a group that took no part
        {"中(.)", "一中文", {"中文", "文"}},                            // characters, not bytes
        {"(.)x", "😀x", {"😀x", "😀"}},
        {"x", "", {""}},
    };
    // Entry 0 is the whole match and the groups follow. The number of entries comes from the
    // pattern even without a match, so a caller cannot tell a failed match from an empty one by
    // the size.
    for (const Case& c : cases)
        EXPECT_EQ(DCorvelUtil::GetRegexMatchGroups(c.pattern, c.input), c.groups) << c.pattern << " / " << c.input;
    EXPECT_THROW((void)DCorvelUtil::GetRegexMatchGroups("(", "x"), ArgumentException);
}

TEST_F(DCorvelUtilTests, VectorsMaterialsTouchesAndHashes)
{
    Material material;
    DCorvelUtil::SetMaterialVector3(&material, 7, {1, 2, 3});
    EXPECT_EQ(material.GetVector(7), Vector4(1, 2, 3, 0));
    float x = 0, y = 0, z = 0;
    DCorvelUtil::GetVectorData({4, 5, 6}, x, y, z);
    EXPECT_EQ(Vector3(x, y, z), Vector3(4, 5, 6));
    DCorvelUtil::GetVector2Data({7, 8}, x, y);
    EXPECT_EQ(Vector2(x, y), Vector2(7, 8));

    Touch touch;
    // A value that differs from the default, so that the comparison below proves the failed lookup
    // resets the touch.
    touch.fingerId = 9;
    EXPECT_FALSE(DCorvelUtil::GetTouchByFingerId(0, touch)); // no touches
    EXPECT_EQ(touch, Touch());
    Touch first, second, other;
    first.fingerId = second.fingerId = 5;
    first.position = {1, 1};
    second.position = {2, 2};
    other.fingerId = 2;
    // Two touches share finger id 5. The lookup must return the one that comes first in the list,
    // and their positions tell them apart.
    Input::Internal::SetTouches({other, first, second});
    ASSERT_TRUE(DCorvelUtil::GetTouchByFingerId(5, touch));
    EXPECT_EQ(touch, first);
    EXPECT_FALSE(DCorvelUtil::GetTouchByFingerId(3, touch));
    EXPECT_EQ(touch, Touch());

    // The second string is built at run time, so equal hashes must come from the characters and
    // not from the address.
    EXPECT_EQ(DCorvelUtil::GetHashCodeByString("abc"), DCorvelUtil::GetHashCodeByString(std::string("ab") + "c"));
    EXPECT_NE(DCorvelUtil::GetHashCodeByString("abc"), DCorvelUtil::GetHashCodeByString("abd"));
}
