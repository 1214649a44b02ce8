/*
 * Casts rays at box and sphere colliders and checks which one is hit, how far away and on which
 * face. The fixture's helper places each box, and the tests then change layers, activity, scale or
 * rotation between casts with no step in between, so a query has to see the current state of the
 * scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Scene/GameObject.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

class PhysicsTests : public CorvelTest::EngineFixture
{
protected:
    static BoxCollider* Box(const char* name, Vector3 position, int layer = 0)
    {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        go->SetLayer(layer);
        return go->AddComponent<BoxCollider>();
    }
};

void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

} // namespace

TEST_F(PhysicsTests, NearestColliderOnTheMaskWithinTheDistance)
{
    BoxCollider* nearBox = Box("Near", {0, 0, 5}, 3);
    BoxCollider* farBox = Box("Far", {0, 0, 10});
    GameObject* sphereObject = GameObject::Create("Sphere");
    sphereObject->transform()->SetPosition({0, 0, 20});
    sphereObject->transform()->SetLocalScale({4, 4, 4}); // radius 0.5 scaled to 2
    sphereObject->AddComponent<SphereCollider>();
    // Without normalising, the first face at z = 4.5 would be reported at distance 2.25.
    const Ray ray({0, 0, 0}, {0, 0, 2}); // direction normalised

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, nearBox);
    EXPECT_EQ(hit.transform, nearBox->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ExpectNear(hit.point, {0, 0, 4.5f});
    ExpectNear(hit.normal, {0, 0, -1});

    ASSERT_TRUE(Physics::Raycast(ray, hit, 100.0f, ~(1 << 3))); // layer 3 left out
    EXPECT_EQ(hit.collider, farBox);
    // The hit still holds the far box from the cast before, so a miss has to clear it.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 4.0f)); // short of the first face
    EXPECT_EQ(hit.collider, nullptr);

    // Two ways to drop out of queries: the collider alone is disabled, or its whole object is
    // inactive. The sphere's face is then next, at 20 - 2 = 18.
    farBox->SetEnabled(false);
    nearBox->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, sphereObject->GetComponent<SphereCollider>());
    EXPECT_NEAR(hit.distance, 18.0f, 1e-4f);

    // Starting inside a shape does not hit it; no direction hits nothing.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 20}, {0, 0, 1}), hit));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0}), hit));
}

TEST_F(PhysicsTests, ShapesFollowRotationAndScale)
{
    BoxCollider* box = Box("Box", {10, 0, 0});
    box->size = {2, 2, 2};
    box->transform()->SetLocalScale({1, 1, 3}); // 6 deep along local z
    const float h = std::sqrt(0.5f);
    box->transform()->SetRotation({0, h, 0, h}); // local z turns to world x
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit));
    // Half of the 6 units now lies along x, so the face is at 10 - 3 = 7; ignoring either the
    // scale or the rotation would give 9.
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    ExpectNear(hit.normal, {-1, 0, 0});
    // Layers outside 0..31 never match a mask.
    box->gameObject()->SetLayer(40);
    // This is the ray that hit above, so only the layer can make it miss.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit));
}
