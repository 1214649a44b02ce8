#pragma once
/// The audio module component: five categories of voices, each with a mixer group, a linear volume
/// (sent to the mixer in decibels) and an on/off switch, over a master volume and switch on the
/// listener.

#include <array>

#include "GameFramework/Audio/AudioType.h"
#include "GameFramework/GameFrameworkModuleBase.h"

namespace QEL {

class AudioModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(AudioModule)

public:
    /// Master volume on the listener (not clamped).
    [[nodiscard]] float Volume() const noexcept { return _volume; }
    void Volume(float value);
    /// Master switch: the listener gets `Volume` when on, 0 when off.
    [[nodiscard]] bool Enable() const noexcept { return _enable; }
    void Enable(bool value);

    /// Category volumes: linear, clamped to 0.0001..1, sent to the mixer as 20 log10(value) dB.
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

    /// Category switches. Music's also reads and sets the mixer level.
    [[nodiscard]] bool MusicEnable() const;
    void MusicEnable(bool value);
    [[nodiscard]] bool SoundEnable() const { return CategoryEnable(AudioType::Sound); }
    void SoundEnable(bool value) { CategoryEnable(AudioType::Sound, value); }
    [[nodiscard]] bool Sound3DEnable() const { return CategoryEnable(AudioType::Sound3D); }
    void Sound3DEnable(bool value) { CategoryEnable(AudioType::Sound3D, value); }
    [[nodiscard]] bool UISoundEnable() const { return CategoryEnable(AudioType::UISound); }
    void UISoundEnable(bool value) { CategoryEnable(AudioType::UISound, value); }
    [[nodiscard]] bool VoiceEnable() const { return CategoryEnable(AudioType::Voice); }
    void VoiceEnable(bool value) { CategoryEnable(AudioType::Voice, value); }

private:
    static constexpr int CategoryCount = static_cast<int>(AudioType::Max);

    [[nodiscard]] float CategoryVolume(AudioType type) const;
    void CategoryVolume(AudioType type, float value);
    [[nodiscard]] bool CategoryEnable(AudioType type) const;
    void CategoryEnable(AudioType type, bool value);

    float _volume = 1.0f;
    bool _enable = true;
    std::array<float, CategoryCount> _categoriesVolume{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::array<bool, CategoryCount> _categoriesEnable{true, true, true, true, true};
};

} // namespace QEL
