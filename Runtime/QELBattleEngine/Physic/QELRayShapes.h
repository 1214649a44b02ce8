#pragma once
/// Rays and shapes for the hit tests of `QELRay`. Directions are used as given (nothing is
/// normalized); the sphere tests expect a unit direction.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

#include "Engine/Math/Vector.h"

namespace QEL {

struct QELRaySphere
{
    QELVector3 OriginPos, Direction;
    constexpr QELRaySphere() noexcept = default;
    constexpr QELRaySphere(const QELVector3& originPos, const QELVector3& direction) noexcept
        : OriginPos(originPos), Direction(direction) {}
};

struct QELSphere
{
    QELVector3 SphereCenter;
    QELFix64 SphereRadius;
    constexpr QELSphere() noexcept = default;
    constexpr QELSphere(const QELVector3& sphereCenter, QELFix64 sphereRadius) noexcept
        : SphereCenter(sphereCenter), SphereRadius(sphereRadius) {}
};

struct QELRayAABB
{
    QELVector3 Origin, Direction, InvDirection;
    constexpr QELRayAABB() noexcept = default;
    /// InvDirection = direction.Invert(): per component 1 ÷ component, Zero staying Zero.
    constexpr QELRayAABB(const QELVector3& origin, const QELVector3& direction) noexcept
        : Origin(origin), Direction(direction), InvDirection(direction.Invert()) {}
};

struct QELAABB
{
    QELVector3 Min, Max;
    constexpr QELAABB() noexcept = default;
    constexpr QELAABB(const QELVector3& min, const QELVector3& max) noexcept : Min(min), Max(max) {}
};

/// A segment in single precision (screen or ground space).
struct QELRayAABB_Vector2
{
    float Distance = 0.0f;
    Corvel::Vector2 Origin, EndPos, Direction, InvDirection;
    QELRayAABB_Vector2() noexcept = default;
    /// Direction = d / |d| (by division) when |d| > 1e-5, else (0, 0); distance is the caller's.
    QELRayAABB_Vector2(const Corvel::Vector2& startPos, const Corvel::Vector2& endPos, float distance) noexcept;
};

struct QELAABB_Vector2
{
    Corvel::Vector2 Min, Max;
    constexpr QELAABB_Vector2() noexcept = default;
    constexpr QELAABB_Vector2(const Corvel::Vector2& min, const Corvel::Vector2& max) noexcept : Min(min), Max(max) {}
};

struct QELRayTriangle
{
    QELVector3 OriginPos, Direction;
    constexpr QELRayTriangle() noexcept = default;
    constexpr QELRayTriangle(const QELVector3& originPos, const QELVector3& direction) noexcept
        : OriginPos(originPos), Direction(direction) {}
};

struct QELTriangle
{
    QELVector3 Vertex1, Vertex2, Vertex3, Centroid; ///< the centroid is carried for the caller
    constexpr QELTriangle() noexcept = default;
    constexpr QELTriangle(const QELVector3& vertex1, const QELVector3& vertex2, const QELVector3& vertex3,
                          const QELVector3& centroid) noexcept
        : Vertex1(vertex1), Vertex2(vertex2), Vertex3(vertex3), Centroid(centroid) {}
};

} // namespace QEL
