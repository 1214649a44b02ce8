// A module built apart from the engine and linked against nothing: every engine kind it uses must be
// exported by the host process.

#include <memory>

#include "Engine/CameraRig/CameraRigBrain.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Video/VideoPlayer.h"

/// Builds an object with the kinds and plays with them; returns 1 when everything behaved.
extern "C" int EngineKindsModuleProbe()
{
    using namespace Corvel;
    GameObject* object = GameObject::Create("EngineKinds");
    auto* camera = object->AddComponent<Camera>();
    auto* player = object->AddComponent<VideoPlayer>();
    auto* brain = object->AddComponent<CameraRigBrain>();
    camera->SetCullingMask(1 << 3);
    player->SetTargetCamera(camera);
    player->SetClip(std::make_shared<VideoClip>(1.0, 30));
    player->Play();
    brain->ManualUpdate();
    const bool ok = camera->DrawsLayer(3) && !camera->DrawsLayer(2) && player->IsPlaying() &&
                    object->GetComponent<Camera>() == player->GetTargetCamera() && brain->GetUpdateCount() == 1 &&
                    TypeOf<Camera>()->FullName() == "Corvel.Camera";
    DestroyImmediate(object);
    return ok ? 1 : 0;
}
