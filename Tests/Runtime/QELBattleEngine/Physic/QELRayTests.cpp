// Ray tests: the documented cases plus the two degenerate fixtures (a ray parallel to a triangle,
// a tiny direction component in the slab test).
#include "QELBattleEngine/Physic/QELRay.h"

#include <gtest/gtest.h>

using namespace QEL;

namespace {
QELFix64 R(int64_t raw) { return QELFix64::FromRaw(raw); }
} // namespace

TEST(QELRayTests, Sphere)
{
    const QELVector3 center(0, 0, 10);
    QELVector3 hit(7, 7, 7);
    // Straight at it: enters at z = 8.
    EXPECT_TRUE(QELRay::RayHitSphere(QELVector3::zero, QELVector3::forward, center, QELFix64(2), hit));
    EXPECT_EQ(hit, QELVector3(0, 0, 8));
    EXPECT_TRUE(QELRay::RayHitSphere(QELRaySphere(QELVector3::zero, QELVector3::forward), QELSphere(center, QELFix64(2))));
    // Starting inside: the entry point is the origin.
    const QELVector3 inside(0, 1, 10);
    EXPECT_TRUE(QELRay::RayHitSphere(inside, QELVector3::forward, center, QELFix64(2), hit));
    EXPECT_EQ(hit, inside);
    // Pointing away from a sphere it starts outside of: a miss whatever the radius.
    hit = QELVector3(7, 7, 7);
    EXPECT_FALSE(QELRay::RayHitSphere(QELVector3::zero, QELVector3::back, center, QELFix64(9), hit));
    EXPECT_EQ(hit, QELVector3::zero);
    // Tangent (b² − c = 0) hits; one raw unit further out misses.
    EXPECT_TRUE(QELRay::RayHitSphere(QELVector3(2, 0, 0), QELVector3::forward, center, QELFix64(2)));
    EXPECT_FALSE(QELRay::RayHitSphere(QELVector3(QELFix64(2) + R(1 << 20), QELFix64::Zero, QELFix64::Zero),
                                      QELVector3::forward, center, QELFix64(2), hit));
    EXPECT_EQ(hit, QELVector3::zero);
    // The hit point may be the origin's own variable.
    QELVector3 origin = QELVector3::zero;
    EXPECT_TRUE(QELRay::RayHitSphere(QELRaySphere(origin, QELVector3::forward), center, QELFix64(2), origin));
    EXPECT_EQ(origin, QELVector3(0, 0, 8));
}

TEST(QELRayTests, Box)
{
    const QELAABB box(QELVector3(-1, -1, 5), QELVector3(1, 1, 6));
    EXPECT_TRUE(QELRay::RayHitAABB(QELRayAABB(QELVector3::zero, QELVector3::forward), box));
    EXPECT_FALSE(QELRay::RayHitAABB(QELRayAABB(QELVector3::zero, QELVector3::back), box)); // behind: tMax < 0
    // Zero direction components test the origin against the slab; a face counts as inside.
    EXPECT_FALSE(QELRay::RayHitAABB(QELRayAABB(QELVector3(2, -5, 5), QELVector3::up), box));
    EXPECT_TRUE(QELRay::RayHitAABB(QELRayAABB(QELVector3(1, -5, 5), QELVector3::up), box));
    EXPECT_FALSE(QELRay::RayHitAABB(QELRayAABB(QELVector3(0, 3, 0), QELVector3::forward), box));
    const QELRayAABB diagonal(QELVector3(-3, -3, 0), QELVector3(1, 1, 2).normalized());
    EXPECT_TRUE(QELRay::RayHitAABB(diagonal, QELAABB(QELVector3(-1, -1, 3), QELVector3(0, 0, 6))));

    // A tiny y component (raw 43, common after normalizing) gives an inverse of about 1e8; the slab
    // distances must saturate, not wrap, so a ray straight through x ∈ [10, 11] still hits.
    const QELAABB slab(QELVector3(10, -30, -1), QELVector3(11, 30, 1));
    const QELFix64 inv = QELFix64::One / R(43);
    ASSERT_NE(QELFix64(-30) * inv, QELFix64::OverflowMul(QELFix64(-30), inv)); // the plain product wraps
    EXPECT_TRUE(QELRay::RayHitAABB(QELRayAABB(QELVector3::zero, QELVector3(QELFix64::One, R(43), QELFix64::Zero)), slab));
    EXPECT_TRUE(QELRay::RayHitAABB(QELRayAABB(QELVector3::zero, QELVector3(QELFix64::One, R(-43), QELFix64::Zero)), slab));
    // ... and one that really passes beside the box still misses.
    EXPECT_FALSE(QELRay::RayHitAABB(QELRayAABB(QELVector3(0, 40, 0), QELVector3(QELFix64::One, R(43), QELFix64::Zero)), slab));
}

TEST(QELRayTests, SegmentAgainstBox2D)
{
    using V = Corvel::Vector2;
    const QELAABB_Vector2 box(V(0, 0), V(2, 2));
    // Start inside: true before anything else (even with a zero distance).
    EXPECT_TRUE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(1, 1), V(5, 5), 0.0f), box));
    // Ends inside: true through the end-point test.
    EXPECT_TRUE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(-3, 1), V(1, 1), 0.0f), box));
    // Crossing with both ends outside: only when Distance reaches the exit (tMax = 5).
    EXPECT_TRUE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(-3, 1), V(6, 1), 5.0f), box));
    EXPECT_TRUE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(-3, 1), V(6, 1), 9.0f), box));
    EXPECT_FALSE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(-3, 1), V(6, 1), 4.9f), box));
    // Passing beside, and a zero-length segment outside.
    EXPECT_FALSE(QELRay::RayHitAABB_Vector2(QELRayAABB_Vector2(V(-3, 3), V(6, 3), 9.0f), box));
    const QELRayAABB_Vector2 point(V(5, 5), V(5, 5), 1.0f);
    EXPECT_EQ(point.Direction, V(0, 0));
    EXPECT_FALSE(QELRay::RayHitAABB_Vector2(point, box));
    // Direction by division: (3, 4) / 5.
    const QELRayAABB_Vector2 r(V(0, 0), V(3, 4), 5.0f);
    EXPECT_EQ(r.Direction, V(3.0f / 5.0f, 4.0f / 5.0f));
    EXPECT_EQ(r.InvDirection, V(1.0f / (3.0f / 5.0f), 1.0f / (4.0f / 5.0f)));
    EXPECT_EQ(r.Distance, 5.0f);
}

TEST(QELRayTests, Triangle)
{
    const QELVector3 v1(0, 0, 5), v2(4, 0, 5), v3(0, 4, 5);
    QELVector3 hit(9, 9, 9);
    const QELFix64 t = QELRay::RayHitTriangle(QELVector3(1, 1, 0), QELVector3::forward, v1, v2, v3, hit);
    EXPECT_EQ(t, QELFix64(5));
    EXPECT_EQ(hit, QELVector3(1, 1, 5));
    // Exactly on a vertex and on an edge: hits.
    EXPECT_EQ(QELRay::RayHitTriangle(QELVector3(0, 0, 0), QELVector3::forward, v1, v2, v3, hit), QELFix64(5));
    EXPECT_EQ(QELRay::RayHitTriangle(QELVector3(2, 2, 0), QELVector3::forward, v1, v2, v3, hit), QELFix64(5));
    // Outside the triangle and behind the origin: −1 and zero.
    EXPECT_EQ(QELRay::RayHitTriangle(QELVector3(3, 3, 0), QELVector3::forward, v1, v2, v3, hit), QELFix64(-1));
    EXPECT_EQ(hit, QELVector3::zero);
    EXPECT_EQ(QELRay::RayHitTriangle(QELVector3(1, 1, 9), QELVector3::forward, v1, v2, v3, hit), QELFix64(-1));
    // Parallel to the plane: a miss, not a hit at the origin.
    hit = QELVector3(9, 9, 9);
    const QELRayTriangle parallel(QELVector3(1, 1, 5), QELVector3::right);
    EXPECT_EQ(QELRay::RayHitTriangle(parallel, QELTriangle(v1, v2, v3, QELVector3::zero), hit), QELFix64(-1));
    EXPECT_EQ(hit, QELVector3::zero);
    EXPECT_EQ(QELRay::RayHitTriangle(QELVector3(50, -7, 2), QELVector3::up, v1, v2, v3, hit), QELFix64(-1));
}
