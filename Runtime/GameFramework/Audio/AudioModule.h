#pragma once
/// The audio module component: five categories of voices (one per `AudioType` below `Max`), each with
/// a mixer group, a linear volume (sent to the mixer in decibels) and an on/off switch, over a master
/// volume and switch on the listener, and a pool of loaded clips keyed by location.
///
/// Its first frame (`OnBegin`) needs the root module: it takes the resource manager, makes the object
/// "AudioModule Instances" unless an instance root is set, loads the built-in mixer "AudioMixer" unless
/// one is set, and builds the categories from the configurations (a category without one throws
/// `Corvel::InvalidOperationException` and leaves the later categories unbuilt). Until then, and when
/// the root module is missing, there are no categories: plays return null, stops do nothing, and the
/// switches are kept for the categories to come. Every frame updates the voices with the scaled frame
/// time.
///
/// Scene fields: `_volume`, `_enable`, `_instanceRoot` (a reference), `_audioMixer` (the name of a
/// built-in mixer) and `_audioGroupConfigs` (an array in the form of `AudioGroupConfig`).

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Audio/AudioMixer.h"
#include "Engine/Math/Vector.h"
#include "Engine/Packages/PackageHandles.h"
#include "Engine/Scene/Ref.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Audio/AudioAgent.h"
#include "GameFramework/Audio/AudioCategory.h"
#include "GameFramework/Audio/AudioGroupConfig.h"
#include "GameFramework/Audio/AudioType.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Resource/IResourceManager.h"

namespace QEL {

class AudioModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(AudioModule)

public:
    using ClipPool = std::unordered_map<std::string, std::shared_ptr<Corvel::AssetHandle>>;

    AudioModule();
    ~AudioModule() override;

    [[nodiscard]] const std::shared_ptr<Corvel::AudioMixer>& AudioMixer() const noexcept { return _audioMixer; }
    [[nodiscard]] Corvel::Transform* InstanceRoot() const noexcept { return _instanceRoot.Get(); }

    /// Master volume on the listener (not clamped); while the master switch is off the listener stays at 0.
    [[nodiscard]] float Volume() const noexcept { return _volume; }
    void Volume(float value);
    /// Master switch: the listener gets `Volume` when on, 0 when off.
    [[nodiscard]] bool Enable() const noexcept { return _enable; }
    void Enable(bool value);

    /// Category volumes: linear, clamped to 0.0001..1 (NaN: 0.0001), sent to the category's mixer
    /// parameter as 20 log10(value) dB (1: 0 dB, 0.0001: -80 dB). Music's level is sent only while
    /// music is on, so a volume set while it is off stays silent.
    [[nodiscard]] float MusicVolume() const { return CategoryVolume(AudioType::Music); }
    void MusicVolume(float value) { CategoryVolume(AudioType::Music, value); }
    [[nodiscard]] float SoundVolume() const { return CategoryVolume(AudioType::Sound); }
    void SoundVolume(float value) { CategoryVolume(AudioType::Sound, value); }
    [[nodiscard]] float Sound3DVolume() const { return CategoryVolume(AudioType::Sound3D); }
    void Sound3DVolume(float value) { CategoryVolume(AudioType::Sound3D, value); }
    [[nodiscard]] float UISoundVolume() const { return CategoryVolume(AudioType::UISound); }
    void UISoundVolume(float value) { CategoryVolume(AudioType::UISound, value); }
    [[nodiscard]] float VoiceVolume() const { return CategoryVolume(AudioType::Voice); }
    void VoiceVolume(float value) { CategoryVolume(AudioType::Voice, value); }

    /// Music switch: the category's switch, and the mixer's "MusicVolume" at -80 dB when off or the
    /// music volume's level when on. Reads true when the mixer's level is above -80 dB.
    [[nodiscard]] bool MusicEnable() const;
    void MusicEnable(bool value);
    /// The other categories' switches: off stops the category's voices at once, and plays return null.
    [[nodiscard]] bool SoundEnable() const { return CategoryEnable(AudioType::Sound); }
    void SoundEnable(bool value) { CategoryEnable(AudioType::Sound, value); }
    [[nodiscard]] bool Sound3DEnable() const { return CategoryEnable(AudioType::Sound3D); }
    void Sound3DEnable(bool value) { CategoryEnable(AudioType::Sound3D, value); }
    [[nodiscard]] bool UISoundEnable() const { return CategoryEnable(AudioType::UISound); }
    void UISoundEnable(bool value) { CategoryEnable(AudioType::UISound, value); }
    [[nodiscard]] bool VoiceEnable() const { return CategoryEnable(AudioType::Voice); }
    void VoiceEnable(bool value) { CategoryEnable(AudioType::Voice, value); }

    /// Plays the clip at `path` in the category, looping or not, at `volume`, from `position`, loaded
    /// synchronously or not; loop and volume are set on the voice at once (also while it still fades
    /// out its previous clip). Null when the category is off, has no voice, or does not exist yet.
    std::shared_ptr<AudioAgent> Play(AudioType type, const std::string& path, bool bLoop = false, float volume = 1.0f,
                                     Corvel::Vector3 position = Corvel::Vector3::Zero(), bool bAsync = false);
    /// Stops every voice of the category.
    void Stop(AudioType type, bool fadeout);
    /// Stops every voice of every category.
    void StopAll(bool fadeout);

    /// Clips loaded by location, each handle owned by the pool.
    [[nodiscard]] const ClipPool& AudioClipPool() const noexcept { return _audioClipPool; }
    /// Loads each location not yet in the pool synchronously and pools its handle.
    void PutInAudioPool(const std::vector<std::string>& list);
    /// Releases and removes each pooled location; voices playing such a clip stop.
    void RemoveClipFromPool(const std::vector<std::string>& list);
    /// Releases and removes every pooled clip; voices playing them stop.
    void CleanSoundPool();
    /// Empties the pool, destroys every voice and category object, and builds the categories again
    /// (the instance root and the mixer stay).
    void Restart();

    /// The category of `type`, or null (before the first frame, or for `Max`).
    [[nodiscard]] AudioCategory* GetAudioCategory(AudioType type) const noexcept;

    /// The scene's values, for code that builds the module itself (before its first frame).
    void SetAudioMixer(std::shared_ptr<Corvel::AudioMixer> mixer) { _audioMixer = std::move(mixer); }
    void SetInstanceRoot(Corvel::Transform* root) { _instanceRoot = root; }
    void SetAudioGroupConfigs(std::vector<AudioGroupConfig> configs) { _audioGroupConfigs = std::move(configs); }

    /// Set at the first frame.
    std::shared_ptr<IResourceManager> ResourceManager;

protected:
    void OnBegin() override;
    void OnFrame() override;
    void OnTeardown() override;

private:
    friend class AudioAgent;
    static constexpr int CategoryCount = static_cast<int>(AudioType::Max);

    void Initialize();
    void DestroyCategories();
    /// Releases the pooled handle of `it` after stopping the voices that play it, and erases it.
    ClipPool::iterator ReleasePooled(ClipPool::iterator it);
    [[nodiscard]] float CategoryVolume(AudioType type) const;
    void CategoryVolume(AudioType type, float value);
    [[nodiscard]] bool CategoryEnable(AudioType type) const;
    void CategoryEnable(AudioType type, bool value);

    std::shared_ptr<Corvel::AudioMixer> _audioMixer;
    Corvel::Ref<Corvel::Transform> _instanceRoot;
    std::vector<AudioGroupConfig> _audioGroupConfigs;
    float _volume = 1.0f;
    bool _enable = true;
    std::array<std::unique_ptr<AudioCategory>, CategoryCount> _audioCategories;
    std::array<float, CategoryCount> _categoriesVolume{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    /// The switches, kept for categories built later.
    std::array<bool, CategoryCount> _categoriesEnable{true, true, true, true, true};
    ClipPool _audioClipPool;
};

} // namespace QEL
