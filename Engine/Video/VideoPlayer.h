#pragma once
/// A video player on a scene object. It keeps the time of its clip on the frame clock (unscaled frame
/// time, so a paused game still finishes its video) and stops by itself once the clip's length has
/// passed; nothing is decoded or drawn.
///
/// Fields in scene and template files:
///   "clip":         the name of a `Corvel.VideoClip` data asset, or the clip itself
///                   ({ "length": 5.0, "frameCount": 150 }), or null
///   "targetCamera": a reference to the camera it plays on (see Engine/Scene/SceneFile.h), or null

#include <cstdint>
#include <memory>

#include "Engine/Render/Camera.h"
#include "Engine/Scene/Component.h"
#include "Engine/Video/VideoClip.h"

namespace Corvel {

class VideoPlayer : public Component
{
public:
    [[nodiscard]] const std::shared_ptr<VideoClip>& GetClip() const noexcept { return m_Clip; }
    /// Changing the clip stops the player.
    void SetClip(std::shared_ptr<VideoClip> clip);
    /// The camera the video is shown on; null when none is set.
    [[nodiscard]] Camera* GetTargetCamera() const noexcept { return m_TargetCamera.Get(); }
    void SetTargetCamera(Camera* camera) noexcept { m_TargetCamera = camera; }

    /// Plays the clip from its start (nothing without a clip, or on a player that is not active and
    /// enabled). Time counts from the next frame on.
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// True from `Play` until `Stop`, until the player is disabled, or until the first frame at which
    /// the clip's length has passed.
    [[nodiscard]] bool IsPlaying() const noexcept { return m_Playing; }
    /// Seconds played (at most the clip's length); 0 when stopped.
    [[nodiscard]] double GetTime() const noexcept { return m_Time; }
    /// The clip frame shown now (0 .. frame count - 1); -1 when not playing or the clip has no frames.
    [[nodiscard]] std::int64_t GetFrame() const noexcept;

protected:
    void OnFrame() override;
    void OnDisabled() override;

private:
    CORVEL_REFLECT(VideoPlayer)
    std::shared_ptr<VideoClip> m_Clip;
    Ref<Camera> m_TargetCamera;
    bool m_Playing = false;
    double m_Time = 0.0;
    std::int64_t m_PlayFrame = 0; // frame count when Play was called; that frame adds no time
};

} // namespace Corvel
