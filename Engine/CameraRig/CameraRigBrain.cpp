/*
 * Copies the live rig's position and rotation to the component's own transform whenever
 * ManualUpdate is called.
 */
#include "Engine/CameraRig/CameraRigBrain.h"

#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"

CORVEL_TYPE_FIELDS(Corvel::CameraRigBrain, "Corvel.CameraRigBrain", Corvel::Component)
{
    fields.Add("liveRig", &Corvel::CameraRigBrain::m_LiveRig);
}

namespace Corvel {

void CameraRigBrain::ManualUpdate()
{
    if (Transform* rig = m_LiveRig.Get()) {
        transform()->SetPosition(rig->GetPosition());
        transform()->SetRotation(rig->GetRotation());
    }
    // Runs without a live rig too, so these fields record calls, not moves.
    ++m_UpdateCount;
    m_LastUpdateFrame = Time::GetFrameCount();
}

} // namespace Corvel
