/*
 * Decides whether a ray meets a sphere, an axis-aligned box or a triangle, in fixed point except
 * for the 2D box test, which works in float. The struct overloads for spheres and triangles only
 * unpack their arguments and forward to the vector overloads, where the maths is done. The box
 * tests take the inverse direction stored in the ray, so Direction and InvDirection must be kept
 * in step if either is changed after construction. The calls share no state, and those with a
 * hitPoint write it on a miss as well as on a hit.
 */
#include "QELBattleEngine/Physic/QELRay.h"

#include "QELBattleEngine/QELFix64/QELMath.h"

#include <cmath>

namespace QEL {

QELRayAABB_Vector2::QELRayAABB_Vector2(const Corvel::Vector2& startPos, const Corvel::Vector2& endPos, float distance) noexcept
    : Distance(distance), Origin(startPos), EndPos(endPos)
{
    const Corvel::Vector2 d = endPos - startPos;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // The threshold avoids dividing by a length near zero. From (0, 0) to (3, 4), len is 5 and
    // Direction becomes (0.6, 0.8).
    Direction = len > 1e-5f ? Corvel::Vector2(d.x / len, d.y / len) : Corvel::Vector2(0.0f, 0.0f);
    // A zero here is a placeholder, not an inverse: RayHitAABB_Vector2 checks Direction first and
    // does not use the inverse of a zero component.
    InvDirection = Corvel::Vector2(Direction.x == 0.0f ? 0.0f : 1.0f / Direction.x,
                                   Direction.y == 0.0f ? 0.0f : 1.0f / Direction.y);
}

bool QELRay::RayHitSphere(const QELRaySphere& ray, const QELSphere& sphere)
{
    return RayHitSphere(ray.OriginPos, ray.Direction, sphere.SphereCenter, sphere.SphereRadius);
}

bool QELRay::RayHitSphere(const QELVector3& rayOrigin, const QELVector3& rayDirection, const QELVector3& sphereCenter,
                          QELFix64 spehreRadius)
{
    const QELVector3 m = rayOrigin - sphereCenter;
    // Solves t² + 2bt + c = 0 for the distance t. The t² factor is taken as 1, which is why the
    // direction must have unit length.
    const QELFix64 b = QELVector3::Dot(m, rayDirection);
    const QELFix64 c = QELVector3::Dot(m, m) - spehreRadius * spehreRadius;
    // c > 0 puts the origin outside the sphere and b > 0 means the ray leads away from the centre,
    // so both roots would lie behind the origin.
    if (c > QELFix64::Zero && b > QELFix64::Zero)
        return false;
    // A discriminant of exactly zero is a ray that touches the surface, and it counts as a hit.
    return b * b - c >= QELFix64::Zero;
}

bool QELRay::RayHitSphere(const QELRaySphere& ray, const QELVector3& sphereCenter, QELFix64 sphereRadius)
{
    return RayHitSphere(ray.OriginPos, ray.Direction, sphereCenter, sphereRadius);
}

bool QELRay::RayHitSphere(const QELRaySphere& ray, const QELVector3& sphereCenter, QELFix64 sphereRadius,
                          QELVector3& hitPoint)
{
    return RayHitSphere(ray.OriginPos, ray.Direction, sphereCenter, sphereRadius, hitPoint);
}

bool QELRay::RayHitSphere(const QELVector3& rayOrigin, const QELVector3& rayDirection, const QELVector3& sphereCenter,
                          QELFix64 spehreRadius, QELVector3& hitPoint)
{
    // hitPoint is written last, so it may be one of the inputs.
    const QELVector3 m = rayOrigin - sphereCenter;
    const QELFix64 b = QELVector3::Dot(m, rayDirection);
    const QELFix64 c = QELVector3::Dot(m, m) - spehreRadius * spehreRadius;
    const QELFix64 disc = b * b - c;
    // Leaving here also keeps a negative discriminant out of the square root below.
    if ((c > QELFix64::Zero && b > QELFix64::Zero) || disc < QELFix64::Zero)
    {
        hitPoint = QELVector3::zero;
        return false;
    }
    // The smaller root is the entry point. Origin (0, 0, −5), direction (0, 0, 1) and a unit
    // sphere at zero give b = −5, c = 24, disc = 1 and t = 5 − 1 = 4, so the hit is (0, 0, −4).
    QELFix64 t = -b - QELMath::Sqrt(disc);
    // An origin inside the sphere has its entry behind it, so t is negative and is raised to zero,
    // which reports the origin itself.
    if (t < QELFix64::Zero)
        t = QELFix64::Zero;
    hitPoint = rayOrigin + rayDirection * t;
    return true;
}

bool QELRay::RayHitAABB(const QELRayAABB& ray, const QELAABB& aabb) noexcept
{
    // [tMin, tMax] is the stretch of the ray inside all slabs handled so far. Starting at zero
    // leaves out whatever lies behind the origin.
    QELFix64 tMin = QELFix64::Zero;
    QELFix64 tMax = QELFix64::MaxValue;
    const QELFix64* const origin[] = {&ray.Origin.x, &ray.Origin.y, &ray.Origin.z};
    const QELFix64* const direction[] = {&ray.Direction.x, &ray.Direction.y, &ray.Direction.z};
    const QELFix64* const invDirection[] = {&ray.InvDirection.x, &ray.InvDirection.y, &ray.InvDirection.z};
    const QELFix64* const min[] = {&aabb.Min.x, &aabb.Min.y, &aabb.Min.z};
    const QELFix64* const max[] = {&aabb.Max.x, &aabb.Max.y, &aabb.Max.z};
    for (int i = 0; i < 3; ++i)
    {
        if (*direction[i] == QELFix64::Zero)
        {
            if (*origin[i] < *min[i] || *origin[i] > *max[i])
                return false;
            continue;
        }
        const QELFix64 inv = *invDirection[i];
        // Saturating products: a tiny direction component has a huge inverse, and a wrapped slab
        // distance would turn a ray straight through the box into a miss.
        const QELFix64 t1 = QELFix64::OverflowMul(*min[i] - *origin[i], inv);
        const QELFix64 t2 = QELFix64::OverflowMul(*max[i] - *origin[i], inv);
        // With a negative direction the ray meets the Max face first, so near and far swap. Origin
        // 5, direction −1 and a slab from 0 to 1 give t1 = 5 and t2 = 4, so the entry is t2.
        if (inv < QELFix64::Zero)
        {
            tMin = QELMath::Max(tMin, t2);
            tMax = QELMath::Min(tMax, t1);
        }
        else
        {
            tMin = QELMath::Max(tMin, t1);
            tMax = QELMath::Min(tMax, t2);
        }
        if (tMin > tMax)
            return false;
    }
    // An entry distance that saturated to MaxValue counts as a miss. The second condition already
    // holds here, since tMin starts at zero and cannot exceed tMax.
    return tMin < QELFix64::MaxValue && tMax >= QELFix64::Zero;
}

bool QELRay::RayHitAABB_Vector2(const QELRayAABB_Vector2& ray, const QELAABB_Vector2& aabb) noexcept
{
    auto strictlyInside = [&](const Corvel::Vector2& p) {
        return aabb.Min.x < p.x && p.x < aabb.Max.x && aabb.Min.y < p.y && p.y < aabb.Max.y;
    };
    // Either end inside settles the result without looking at Distance. A point lying on a face is
    // not strictly inside and goes on to the slab test.
    if (strictlyInside(ray.Origin) || strictlyInside(ray.EndPos))
        return true;

    float tMin = 0.0f;
    float tMax = 3.4028235e38f;
    const float origin[] = {ray.Origin.x, ray.Origin.y};
    const float direction[] = {ray.Direction.x, ray.Direction.y};
    const float invDirection[] = {ray.InvDirection.x, ray.InvDirection.y};
    const float min[] = {aabb.Min.x, aabb.Min.y};
    const float max[] = {aabb.Max.x, aabb.Max.y};
    for (int i = 0; i < 2; ++i)
    {
        if (direction[i] != 0.0f)
        {
            const float inv = invDirection[i];
            const float t1 = inv * (min[i] - origin[i]);
            const float t2 = inv * (max[i] - origin[i]);
            const float nearT = inv < 0.0f ? t2 : t1;
            const float farT = inv < 0.0f ? t1 : t2;
            tMin = tMin > nearT ? tMin : nearT;
            tMax = tMax < farT ? tMax : farT;
            if (tMin > tMax)
                return false;
        }
        else if (origin[i] < min[i] || origin[i] > max[i])
        {
            return false;
        }
    }
    // The exit as well as the entry must lie within Distance. For a box spanning 2 to 4 along the
    // ray, Distance 5 passes and Distance 3 does not. A zero direction leaves tMax at its huge
    // starting value, so with ordinary distances only the inside test above can report a hit.
    if (ray.Distance < tMin || ray.Distance < tMax)
        return false;
    // The conversion saturates: an entry of 2^31 becomes raw long maximum, which is above MaxValue
    // and so is a miss.
    return QELFix64(tMin) < QELFix64::MaxValue && tMax >= 0.0f;
}

QELFix64 QELRay::RayHitTriangle(const QELRayTriangle& ray, const QELTriangle& triangle, QELVector3& hitPoint) noexcept
{
    return RayHitTriangle(ray.OriginPos, ray.Direction, triangle.Vertex1, triangle.Vertex2, triangle.Vertex3, hitPoint);
}

QELFix64 QELRay::RayHitTriangle(const QELVector3& origin, const QELVector3& dir, const QELVector3& vertex1,
                                const QELVector3& vertex2, const QELVector3& vertex3, QELVector3& hitPoint) noexcept
{
    const QELVector3 e1 = vertex2 - vertex1;
    const QELVector3 e2 = vertex3 - vertex1;
    const QELVector3 s = origin - vertex1;
    const QELVector3 p = QELVector3::Cross(dir, e2);
    const QELVector3 q = QELVector3::Cross(s, e1);
    // The sign of det depends on which side the ray comes from. Dividing by it cancels that sign
    // in t, u and v, so both faces of the triangle can be hit.
    const QELFix64 det = QELVector3::Dot(p, e1);
    // A ray parallel to the plane has no intersection (1 ÷ Zero would report one at the origin).
    if (det != QELFix64::Zero)
    {
        const QELFix64 f = QELFix64::One / det;
        const QELFix64 t = f * QELVector3::Dot(q, e2);
        const QELFix64 u = f * QELVector3::Dot(p, s);
        const QELFix64 v = f * QELVector3::Dot(q, dir);
        // u and v are the weights of vertex2 and vertex3, and edges count as hits. For the
        // triangle (0,0,0), (1,0,0), (0,1,0), origin (0.25, 0.25, −1) and direction (0, 0, 1), det
        // is −1, t is 1 and u and v are both 0.25.
        if (t >= QELFix64::Zero && u >= QELFix64::Zero && v >= QELFix64::Zero && (QELFix64::One - u) - v >= QELFix64::Zero)
        {
            hitPoint = origin + dir * t;
            return t;
        }
    }
    hitPoint = QELVector3::zero;
    // The int literal selects the scaling constructor, so this is the number −1 and not raw −1.
    // Zero is a valid hit distance, so callers must test for a negative result.
    return QELFix64(-1);
}

} // namespace QEL
