/*
 * Checks the yaw, child removal and child listing helpers on objects created in the engine
 * fixture. Quaternion helpers build the rotations for the yaw table. A probe component counts
 * teardowns in an int owned by the test, so the tests can see that removal is finished when the
 * call returns, even when a teardown changes the same set of children.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Scene/GameObject.h"
#include "Extension/TransformExtension.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using QEL::TransformExtension;

namespace {

class TransformExtensionTests : public CorvelTest::EngineFixture
{
};

// The axis must have length 1, or the result is not a rotation. A quaternion holds the half angle,
// hence pi / 360: 90 degrees gives h = pi / 4 and both s and the last component about 0.7071.
Quaternion AxisAngle(Vector3 axis, float degrees)
{
    const float h = degrees * 3.14159265358979f / 360.0f;
    const float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

/// Euler angles applied z first, then x, then y.
Quaternion Euler(float x, float y, float z)
{
    return AxisAngle({0, 1, 0}, y) * AxisAngle({1, 0, 0}, x) * AxisAngle({0, 0, 1}, z);
}

/// Counts teardowns; may remove another object at once when it is torn down.
class TeardownProbe : public Component
{
public:
    // Must be set before the object is destroyed, since OnTeardown writes through it without a
    // null check.
    int* Teardowns = nullptr;
    // A Ref instead of a plain pointer: Get() gives null when the other object is already gone,
    // and the teardown then only counts.
    Ref<GameObject> AlsoRemove;

protected:
    void OnTeardown() override
    {
        ++*Teardowns;
        if (GameObject* other = AlsoRemove.Get())
            DestroyImmediate(other);
    }
};

} // namespace

CORVEL_TYPE(TeardownProbe, "Tests.TeardownProbe", Corvel::Component)

TEST_F(TransformExtensionTests, YDegIsTheWorldYawInDegrees)
{
    struct Case
    {
        const char* Name;
        Quaternion Parent, Local;
        float Expected;
    };
    const Quaternion none = Quaternion::Identity();
    // Straight down and straight up are the hard cases: the forward axis is vertical there and has
    // no horizontal part to take a yaw from, yet the turn about y must still come out.
    const Case cases[] = {
        {"unrotated", none, none, 0.0f},
        {"quarter turn", none, Euler(0, 90, 0), 90.0f},
        {"negative yaw wraps", none, Euler(0, -30, 0), 330.0f},
        {"half turn", none, Euler(0, 180, 0), 180.0f},
        {"pitch does not change it", none, Euler(30, 60, 0), 60.0f},
        {"nor pitch and roll", none, Euler(-50, 120, 20), 120.0f},
        {"roll alone", none, Euler(0, 0, 45), 0.0f},
        {"looking straight down", none, Euler(90, 40, 0), 40.0f},
        {"looking straight up", none, Euler(-90, 250, 0), 250.0f},
        {"through the parent", Euler(0, 45, 0), Euler(0, 30, 0), 75.0f},
        {"parent and child wrap", Euler(0, 300, 0), Euler(0, 100, 0), 40.0f},
    };
    for (const Case& c : cases) {
        GameObject* parent = GameObject::Create("Parent");
        parent->transform()->SetLocalRotation(c.Parent);
        GameObject* child = GameObject::Create("Child", parent->transform());
        child->transform()->SetLocalRotation(c.Local);
        const float yaw = TransformExtension::YDeg(child->transform());
        EXPECT_GE(yaw, 0.0f) << c.Name;
        EXPECT_LT(yaw, 360.0f) << c.Name;
        // Measures the distance around the circle. A yaw of 359.9999 against an expected 0 gives
        // diff 359.9999, and the smaller of that and 360 - diff is 0.0001, which passes.
        const float diff = std::fmod(std::fabs(yaw - c.Expected), 360.0f);
        EXPECT_LT(std::min(diff, 360.0f - diff), 1e-3f) << c.Name << ": " << yaw;
        DestroyImmediate(parent);
    }
}

TEST_F(TransformExtensionTests, RemoveAllChildrenDestroysThemAtOnce)
{
    int teardowns = 0;
    GameObject* parent = GameObject::Create("Parent");
    // Refs turn false once their object is destroyed, so the loop after the removal can test them.
    std::vector<Ref<GameObject>> children;
    for (const char* name : {"A", "B", "C"}) {
        GameObject* child = GameObject::Create(name, parent->transform());
        child->AddComponent<TeardownProbe>()->Teardowns = &teardowns;
        children.emplace_back(child);
    }
    GameObject* grandchild = GameObject::Create("A1", children[0]->transform());
    grandchild->AddComponent<TeardownProbe>()->Teardowns = &teardowns;
    const Ref<GameObject> grandchildRef(grandchild);

    TransformExtension::RemoveAllChildren(parent->transform());

    EXPECT_EQ(parent->transform()->childCount(), 0);
    // Three children and the grandchild below A: destroying a child takes its own subtree along.
    EXPECT_EQ(teardowns, 4);
    for (const auto& child : children)
        EXPECT_FALSE(child);
    EXPECT_FALSE(grandchildRef);
    EXPECT_FALSE(parent->IsDestroyed());
    TransformExtension::RemoveAllChildren(parent->transform()); // nothing left: nothing happens
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TransformExtensionTests, RemoveAllChildrenCopesWithATeardownThatRemovesASibling)
{
    int teardowns = 0;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* first = GameObject::Create("First", parent->transform());
    GameObject* second = GameObject::Create("Second", parent->transform());
    auto* probe = first->AddComponent<TeardownProbe>();
    probe->Teardowns = &teardowns;
    // First's teardown destroys Second while RemoveAllChildren is still at work, so the removal
    // must cope with a child that vanishes between its steps. Second carries no probe, which is
    // why the count stays at 1.
    probe->AlsoRemove = second;

    EXPECT_NO_THROW(TransformExtension::RemoveAllChildren(parent->transform()));
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_EQ(teardowns, 1);
}

TEST_F(TransformExtensionTests, GetAllChildrenListsDirectChildrenInOrder)
{
    GameObject* parent = GameObject::Create("Parent");
    EXPECT_TRUE(TransformExtension::GetAllChildren(parent->transform()).empty());
    for (const char* name : {"A", "B", "C"})
        GameObject::Create(name, parent->transform());
    // A grandchild, which must not turn up in the list.
    GameObject::Create("B1", parent->transform()->Find("B"));
    // Separates sibling order from creation order: A, B, C becomes C, A, B.
    parent->transform()->Find("C")->SetAsFirstSibling();

    std::vector<Transform*> children = TransformExtension::GetAllChildren(parent->transform());
    std::vector<std::string> names;
    for (Transform* t : children)
        names.push_back(t->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));

    children.clear(); // a list of its own
    EXPECT_EQ(parent->transform()->childCount(), 3);
}

TEST_F(TransformExtensionTests, MissingTransformsThrow)
{
    GameObject* gone = GameObject::Create("Gone");
    Transform* t = gone->transform();
    DestroyImmediate(gone);
    // The second pointer is not null but its object has been destroyed. Both count as missing and
    // must throw the same exception, so a plain comparison with nullptr would not be enough.
    for (Transform* bad : {static_cast<Transform*>(nullptr), t}) {
        EXPECT_THROW((void)TransformExtension::YDeg(bad), ArgumentNullException);
        EXPECT_THROW(TransformExtension::RemoveAllChildren(bad), ArgumentNullException);
        EXPECT_THROW((void)TransformExtension::GetAllChildren(bad), ArgumentNullException);
    }
}
