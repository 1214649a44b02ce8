// Conversions between the battle types and the engine's float vector and quaternion.
#include "QELBattleEngine/QELFix64/Base/QELQuaternion.h"
#include "QELBattleEngine/QELFix64/QELMath.h"

#include "Engine/Math/Vector.h"

namespace QEL {

// Detail finer than 2^-32 is lost, and each float has to lie within about ±2^31 to be
// representable.
QELVector3 QELMath::ToQELVector3(const Corvel::Vector3& v) noexcept
{
    const QELFix64 x(v.x), y(v.y), z(v.z);
    return {x, y, z};
}

QELQuaternion QELMath::ToQELQuaternion(const Corvel::Quaternion& q) noexcept
{
    const QELFix64 x(q.x), y(q.y), z(q.z), w(q.w);
    return {x, y, z, w};
}

Corvel::Vector3 QELMath::ToVector3(const QELVector3& v) noexcept
{
    return {v.x.AsFloat(), v.y.AsFloat(), v.z.AsFloat()};
}

// The components are converted one by one without renormalizing. A float holds 24 significant
// bits, so a round trip may change the value.
Corvel::Quaternion QELMath::ToQuaternion(const QELQuaternion& q) noexcept
{
    return {q.x.AsFloat(), q.y.AsFloat(), q.z.AsFloat(), q.w.AsFloat()};
}

} // namespace QEL
