#pragma once
/// A sound player on a scene object: plays one clip at a volume, optionally looping, into a mixer
/// group (or straight to the listener), attenuated by distance as far as its spatial blend says.
/// Playing advances with the audio clock (`AudioSystem`), not with the game's frame time.

#include <cstdint>
#include <memory>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioMixer.h"
#include "Engine/Scene/Component.h"

namespace Corvel {

/// How a 3D source fades with distance d between the minimum and maximum distance.
enum class AudioRolloffMode
{
    /// min / d beyond the minimum distance, held from the maximum distance on.
    Logarithmic = 0,
    /// From 1 at the minimum distance down to 0 at the maximum distance.
    Linear = 1,
};

class AudioSource : public Component
{
public:
    AudioSource() = default;
    ~AudioSource() override;

    [[nodiscard]] const std::shared_ptr<AudioClip>& GetClip() const noexcept { return m_Clip; }
    /// Changing the clip stops the source.
    void SetClip(std::shared_ptr<AudioClip> clip);
    /// Linear volume, clamped to 0..1 (NaN: 0). Default 1.
    [[nodiscard]] float GetVolume() const noexcept { return m_Volume; }
    void SetVolume(float volume) noexcept;
    [[nodiscard]] bool GetLoop() const noexcept { return m_Loop; }
    void SetLoop(bool loop) noexcept { m_Loop = loop; }
    /// Starts playing when the component becomes enabled and has a clip. Default true.
    [[nodiscard]] bool GetPlayOnAwake() const noexcept { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) noexcept { m_PlayOnAwake = playOnAwake; }
    /// The group the source sends to; null sends straight to the listener.
    [[nodiscard]] const std::shared_ptr<AudioMixerGroup>& GetOutputAudioMixerGroup() const noexcept { return m_Output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) noexcept { m_Output = std::move(group); }

    /// 0 flat (no distance attenuation), 1 fully 3D; clamped to 0..1 (NaN: 0). Default 0.
    [[nodiscard]] float GetSpatialBlend() const noexcept { return m_SpatialBlend; }
    void SetSpatialBlend(float blend) noexcept;
    [[nodiscard]] AudioRolloffMode GetRolloffMode() const noexcept { return m_RolloffMode; }
    void SetRolloffMode(AudioRolloffMode mode) noexcept { m_RolloffMode = mode; }
    /// Distance up to which a 3D source is heard at full volume; at least 0 (NaN: 0). Default 1.
    [[nodiscard]] float GetMinDistance() const noexcept { return m_MinDistance; }
    void SetMinDistance(float distance) noexcept;
    /// Distance where the rolloff ends; never below the minimum distance (NaN: the minimum). Default 500.
    [[nodiscard]] float GetMaxDistance() const noexcept { return m_MaxDistance; }
    void SetMaxDistance(float distance) noexcept;

    /// Plays the clip from its start (nothing without a clip, or on a disabled source).
    void Play();
    /// Stops and rewinds.
    void Stop();
    /// True from `Play` until `Stop`, or until a clip that does not loop has been mixed to its end.
    [[nodiscard]] bool IsPlaying() const noexcept { return m_Playing; }
    /// Play position in sample frames of the clip.
    [[nodiscard]] std::int64_t GetTimeSamples() const noexcept { return static_cast<std::int64_t>(m_Position); }
    /// Play position in seconds.
    [[nodiscard]] float GetTime() const noexcept;

    /// The gain the mixer applies now: volume, output group, spatial attenuation (not the listener's).
    [[nodiscard]] float GetEffectiveGain() const noexcept;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnTeardown() override;

private:
    friend class AudioSystem;
    /// Adds `frames` output frames of this source at `gain` into `out` (stereo, interleaved; null only
    /// advances the position). Returns false once a clip that does not loop has ended.
    bool Render(float* out, int frames, float gain);

    std::shared_ptr<AudioClip> m_Clip;
    std::shared_ptr<AudioMixerGroup> m_Output;
    float m_Volume = 1.0f;
    bool m_Loop = false;
    bool m_PlayOnAwake = true;
    float m_SpatialBlend = 0.0f;
    AudioRolloffMode m_RolloffMode = AudioRolloffMode::Logarithmic;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    bool m_Playing = false;
    double m_Position = 0.0; // in clip frames
};

} // namespace Corvel
