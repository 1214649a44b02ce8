/*
 * Holds the parts of the pool that do not depend on the wrapper class: turning an expire time into
 * a cut-off moment, and building the messages of the errors it throws.
 */
#include "GameFramework/ObjectPool/ObjectPool.h"

#include <cfloat>
#include <cstdint>

#include "GameFramework/DataStruct/TypeNamePair.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::internal {

Corvel::Clock::TimePoint ExpireMoment(float expireTime) noexcept
{
    using TimePoint = Corvel::Clock::TimePoint;
    // Written as a negation so that NaN also lands here, along with `FLT_MAX` and infinity, and
    // means "never expires".
    if (!(expireTime < FLT_MAX))
        return TimePoint::min();
    const TimePoint now = Corvel::Clock::UtcNow();
    // The span back to the earliest timestamp, in clock ticks, less a second of ticks against rounding:
    // a longer expire time reaches before anything the clock can hold, so nothing expires.
    using Period = TimePoint::period;
    // Ticks per second is the inverted period: 1/1000 gives 1000.
    const double ticksPerSecond = static_cast<double>(Period::den) / static_cast<double>(Period::num);
    // Both counts become doubles before subtracting, as the integer difference could overflow.
    const double reach = static_cast<double>(now.time_since_epoch().count()) -
                         static_cast<double>(TimePoint::min().time_since_epoch().count()) - ticksPerSecond;
    const double ticks = static_cast<double>(expireTime) * ticksPerSecond;
    if (ticks >= reach)
        return TimePoint::min();
    // The check above keeps the cast and the subtraction in range. An expire time of 60 yields the
    // moment one minute ago.
    return now - TimePoint::duration(static_cast<TimePoint::rep>(ticks));
}

void ThrowTargetNotFound(const Corvel::Type* objectType, const std::string& poolName, const Corvel::Object& target)
{
    throw GameFrameworkException(Utility::Text::Format(
        "Can not find target in object pool '{0}', target type is '{1}', target value is '{2}'.",
        TypeNamePair(objectType, poolName).ToString(), target.GetType()->FullName(), target.ToString()));
}

void ThrowTargetRegistered(const Corvel::Type* objectType, const std::string& poolName, const Corvel::Object& target)
{
    throw GameFrameworkException(
        Utility::Text::Format("Target is already in object pool '{0}', target type is '{1}', target value is '{2}'.",
                              TypeNamePair(objectType, poolName).ToString(), target.GetType()->FullName(),
                              target.ToString()));
}

void ThrowSpawnCountBelowZero(const std::string& objectName)
{
    throw GameFrameworkException(Utility::Text::Format("Object '{0}' spawn count is less than 0.", objectName));
}

} // namespace QEL::internal
