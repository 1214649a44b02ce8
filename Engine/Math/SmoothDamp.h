#pragma once
/// Critically damped smoothing toward a target: each call moves `current` one frame of `deltaTime`
/// seconds toward `target`, reaching it in about `smoothTime` seconds without overshoot. `velocity` is
/// the caller's state (units per second), kept between calls.

#include <cmath>
#include <limits>

namespace Corvel {

/// smoothTime: usually 0.1 to 0.5 s (at least 0.0001 is used); maxSpeed: units per second (no limit by
/// default); deltaTime: the frame time, usually 1/60. A `deltaTime` of 0 leaves `current` and sets the
/// velocity to 0 when it would have to be measured over no time.
[[nodiscard]] inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                                      float maxSpeed = std::numeric_limits<float>::infinity(),
                                      float deltaTime = 1.0f / 60.0f) noexcept
{
    smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    if (change > maxChange)
        change = maxChange;
    else if (change < -maxChange)
        change = -maxChange;
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

} // namespace Corvel
