#include "Extension/TransformExtension.h"

#include <cmath>

#include "Engine/Core/Exception.h"
#include "Engine/Scene/GameObject.h"

namespace QEL {

using Corvel::Transform;
using Corvel::Vector3;

namespace {

const Transform* Require(const Transform* t)
{
    if (!t || t->IsDestroyed())
        throw Corvel::ArgumentNullException("transform");
    return t;
}

constexpr float kRad2Deg = 57.29577951308232f;

} // namespace

float TransformExtension::YDeg(const Transform* transform)
{
    const Corvel::Quaternion q = Require(transform)->GetRotation();
    // With R = Ry(yaw) Rx(pitch) Rz(roll), the forward axis is (cos p sin y, -sin p, cos p cos y). When
    // it points straight up or down the yaw is read from the right axis, taking the roll as 0.
    const Vector3 forward = q * Vector3(0.0f, 0.0f, 1.0f);
    float yaw = 0.0f;
    if (std::hypot(forward.x, forward.z) > 1e-6f) {
        yaw = std::atan2(forward.x, forward.z);
    } else {
        const Vector3 right = q * Vector3(1.0f, 0.0f, 0.0f);
        yaw = std::atan2(-right.z, right.x);
    }
    float degrees = yaw * kRad2Deg;
    if (degrees < 0.0f)
        degrees += 360.0f;
    return degrees >= 360.0f ? 0.0f : degrees;
}

void TransformExtension::RemoveAllChildren(Transform* transform)
{
    const int count = Require(transform)->childCount();
    // A child's teardown may remove its siblings too: stop when none is left.
    for (int i = 0; i < count && transform->childCount() > 0; ++i)
        Corvel::DestroyImmediate(transform->GetChild(0)->gameObject());
}

std::vector<Transform*> TransformExtension::GetAllChildren(const Transform* transform)
{
    const int count = Require(transform)->childCount();
    std::vector<Transform*> children;
    children.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        children.push_back(transform->GetChild(i));
    return children;
}

} // namespace QEL
