#pragma once
/// The brain of a camera rig: on each update it places its own scene object (the camera) at the pose
/// of the live rig. It updates only when asked (`ManualUpdate`), so its owner decides in which hook.
///
/// Fields in scene and template files: "liveRig": a reference to the rig's transform, or null.

#include <cstdint>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Transform.h"

namespace Corvel {

class CameraRigBrain : public Component
{
public:
    /// The rig whose world position and rotation the camera takes; null leaves the camera in place.
    [[nodiscard]] Transform* GetLiveRig() const noexcept { return m_LiveRig.Get(); }
    void SetLiveRig(Transform* rig) noexcept { m_LiveRig = rig; }

    /// Updates the camera now.
    void ManualUpdate();
    /// Updates run so far.
    [[nodiscard]] std::int64_t GetUpdateCount() const noexcept { return m_UpdateCount; }
    /// Frame count of the latest update; -1 before the first.
    [[nodiscard]] std::int64_t GetLastUpdateFrame() const noexcept { return m_LastUpdateFrame; }

private:
    CORVEL_REFLECT(CameraRigBrain)
    Ref<Transform> m_LiveRig;
    std::int64_t m_UpdateCount = 0;
    std::int64_t m_LastUpdateFrame = -1;
};

} // namespace Corvel
