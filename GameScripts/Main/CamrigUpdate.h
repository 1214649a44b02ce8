#pragma once
/// Drives the camera-rig brain of its scene object by hand, in the per-frame or the late per-frame
/// hook as set on the scene ("CamrigUpdateType": 0 or 1). The brain is required: without one the
/// matching hook fails with `MissingComponentException`.

#include "Engine/CameraRig/CameraRigBrain.h"
#include "Engine/Scene/Component.h"

enum class CamrigUpdateType
{
    Frame = 0,
    LateFrame = 1,
};

class CamrigUpdate : public Corvel::Component
{
public:
    [[nodiscard]] CamrigUpdateType GetCamrigUpdateType() const noexcept { return m_CamrigUpdateType; }
    void SetCamrigUpdateType(CamrigUpdateType type) noexcept { m_CamrigUpdateType = type; }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    CORVEL_REFLECT(CamrigUpdate)
    void UpdateBrain();

    Corvel::Ref<Corvel::CameraRigBrain> _camrigBrain;
    CamrigUpdateType m_CamrigUpdateType = CamrigUpdateType::Frame;
};
