#pragma once
/// `QELRay`: hit tests of rays against spheres, axis-aligned boxes (fixed point and a float 2D
/// segment form) and triangles.

#include "QELBattleEngine/Physic/QELRayShapes.h"

namespace QEL {

class QELRay
{
public:
    QELRay() = delete;

    [[nodiscard]] static bool RayHitSphere(const QELRaySphere& ray, const QELSphere& sphere);
    /// Hits unless the origin is outside and the ray points away, or the ray passes by.
    [[nodiscard]] static bool RayHitSphere(const QELVector3& rayOrigin, const QELVector3& rayDirection,
                                           const QELVector3& sphereCenter, QELFix64 spehreRadius);
    [[nodiscard]] static bool RayHitSphere(const QELRaySphere& ray, const QELVector3& sphereCenter, QELFix64 sphereRadius);
    [[nodiscard]] static bool RayHitSphere(const QELRaySphere& ray, const QELVector3& sphereCenter, QELFix64 sphereRadius,
                                           QELVector3& hitPoint);
    /// hitPoint: the entry point (the origin when it starts inside), zero on a miss.
    [[nodiscard]] static bool RayHitSphere(const QELVector3& rayOrigin, const QELVector3& rayDirection,
                                           const QELVector3& sphereCenter, QELFix64 spehreRadius, QELVector3& hitPoint);
    /// Slab test; a zero direction component tests the origin against that slab (faces inside).
    [[nodiscard]] static bool RayHitAABB(const QELRayAABB& ray, const QELAABB& aabb) noexcept;
    /// Segment against a box in single precision: an end point strictly inside, or a crossing whose
    /// exit lies within Distance.
    [[nodiscard]] static bool RayHitAABB_Vector2(const QELRayAABB_Vector2& ray, const QELAABB_Vector2& aabb) noexcept;
    [[nodiscard]] static QELFix64 RayHitTriangle(const QELRayTriangle& ray, const QELTriangle& triangle, QELVector3& hitPoint) noexcept;
    /// Distance t along dir, hitPoint = origin + dir × t; −1 and zero on a miss, also for a ray
    /// parallel to the triangle's plane.
    [[nodiscard]] static QELFix64 RayHitTriangle(const QELVector3& origin, const QELVector3& dir, const QELVector3& vertex1,
                                                 const QELVector3& vertex2, const QELVector3& vertex3,
                                                 QELVector3& hitPoint) noexcept;
};

} // namespace QEL
