#pragma once
/// `QELBounds`: a centre-and-size box, closed on every face.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

namespace QEL {

struct QELBounds
{
    QELVector3 Center, Size, Min, Max;

    constexpr QELBounds() noexcept = default;
    /// Max = center + size × Half, then Min = center − size × Half.
    constexpr QELBounds(const QELVector3& center, const QELVector3& size) noexcept
        : Center(center), Size(size), Min(center - size * QELFix64::Half), Max(center + size * QELFix64::Half) {}

    [[nodiscard]] constexpr bool Contains(const QELVector3& point) const noexcept
    {
        if (point.x < Min.x || point.x > Max.x)
            return false;
        if (point.y < Min.y || point.y > Max.y)
            return false;
        return Min.z <= point.z && point.z <= Max.z;
    }
};

} // namespace QEL
