#pragma once
/// One sound category of the audio module: its mixer group, its configuration, an on/off switch and
/// its voices, each slot of which may be empty (see `AddAudio`).

#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Math/Vector.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Audio/AudioAgent.h"
#include "GameFramework/Audio/AudioGroupConfig.h"

namespace QEL {

class AudioModule;

class AudioCategory
{
public:
    /// Takes the mixer group "Master/{type}" (else "Master"; a mixer without it throws
    /// `Corvel::IndexOutOfRangeException`), makes the object "Audio Category - {group}" under the
    /// module's instance root and `maxChannel` voices in it. `module` is the module the voices use for
    /// the clip pool and loads; null: the audio module registered in `GameModuleSystem`.
    AudioCategory(int maxChannel, std::shared_ptr<Corvel::AudioMixer> audioMixer, const QEL::AudioGroupConfig& audioGroupConfig,
                  AudioModule* module = nullptr);
    AudioCategory(const AudioCategory&) = delete;
    AudioCategory& operator=(const AudioCategory&) = delete;
    /// Destroys the voices (the category's own object stays).
    ~AudioCategory();

    [[nodiscard]] const std::shared_ptr<Corvel::AudioMixer>& AudioMixer() const noexcept { return _audioMixer; }
    [[nodiscard]] const std::shared_ptr<Corvel::AudioMixerGroup>& AudioMixerGroup() const noexcept { return _audioMixerGroup; }
    [[nodiscard]] const QEL::AudioGroupConfig& AudioGroupConfig() const noexcept { return _audioGroupConfig; }
    [[nodiscard]] Corvel::Transform* InstanceRoot() const noexcept { return _instanceRoot.Get(); }
    void InstanceRoot(Corvel::Transform* value) noexcept { _instanceRoot = value; }
    [[nodiscard]] bool Enable() const noexcept { return _isEnable; }
    /// Turning the category off stops every voice at once; turning it on only sets the switch.
    void Enable(bool value);

    /// Adds `num` empty slots (nothing for `num` <= 0); `Play` fills one with a new voice.
    void AddAudio(int num);
    /// Plays the clip on a voice: the first empty slot, voice without a clip handle or free voice, else
    /// the voice whose load began longest ago (the earlier slot on a tie). Null when the category is off
    /// or has no slot.
    std::shared_ptr<AudioAgent> Play(const std::string& path, bool bAsync, Corvel::Vector3 position = Corvel::Vector3::Zero());
    /// Stops every voice.
    void Stop(bool fadeout);
    /// Updates the voices in slot order.
    void Update(float delta);

    /// The voices; an empty slot is null.
    std::vector<std::shared_ptr<AudioAgent>> AudioAgents;

private:
    friend class AudioAgent;
    friend class AudioModule;

    /// Destroys every voice and empties its slot.
    void DestroyAgents();

    AudioModule* _module = nullptr;
    std::shared_ptr<Corvel::AudioMixer> _audioMixer;
    std::shared_ptr<Corvel::AudioMixerGroup> _audioMixerGroup;
    QEL::AudioGroupConfig _audioGroupConfig;
    int _maxChannel = 0;
    bool _isEnable = true;
    Corvel::Ref<Corvel::Transform> _instanceRoot;
};

} // namespace QEL
