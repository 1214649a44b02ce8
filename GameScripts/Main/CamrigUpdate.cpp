/*
 * Advances a camera rig once per frame from one of two frame hooks. The brain is looked up at
 * creation, and both hooks compare the configured type with their own, so only one of them reaches
 * the shared update step. A missing brain is reported there, not at creation.
 */
#include "GameScripts/Main/CamrigUpdate.h"

#include "Engine/Core/Exception.h"
#include "Engine/Scene/GameObject.h"

CORVEL_TYPE_FIELDS(CamrigUpdate, "CamrigUpdate", Corvel::Component)
{
    fields.Add(
        "CamrigUpdateType",
        [](CamrigUpdate& self, const nlohmann::json& j) {
            int value = 0;
            Corvel::internal::ReadField(j, value);
            // Checked before the cast, so a value such as 2 throws and leaves the component's
            // current setting as it was.
            if (value != static_cast<int>(CamrigUpdateType::Frame) && value != static_cast<int>(CamrigUpdateType::LateFrame))
                throw Corvel::FormatException("CamrigUpdateType is 0 (Frame) or 1 (LateFrame), not " + j.dump());
            self.m_CamrigUpdateType = static_cast<CamrigUpdateType>(value);
        },
        [](const CamrigUpdate& self) { return nlohmann::json(static_cast<int>(self.m_CamrigUpdateType)); });
}

void CamrigUpdate::OnCreate()
{
    _camrigBrain = GetComponent<Corvel::CameraRigBrain>();
}

void CamrigUpdate::OnFrame()
{
    if (m_CamrigUpdateType == CamrigUpdateType::Frame)
        UpdateBrain();
}

void CamrigUpdate::OnLateFrame()
{
    if (m_CamrigUpdateType == CamrigUpdateType::LateFrame)
        UpdateBrain();
}

void CamrigUpdate::UpdateBrain()
{
    Corvel::CameraRigBrain* brain = _camrigBrain.Get();
    if (brain == nullptr)
        throw Corvel::MissingComponentException("CamrigUpdate on '" + GetName() +
                                                "' needs a camera-rig brain on the same object.");
    brain->ManualUpdate();
}
