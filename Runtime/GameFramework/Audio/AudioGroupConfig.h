#pragma once
/// The settings of one sound category, set on the audio module in the scene.
///
/// Scene form (one object per category in the module's `_audioGroupConfigs` array; every key optional):
///
///     { "_name": "Music", "_mute": false, "_volume": 1, "_agentHelperCount": 1, "AudioType": 3,
///       "SpatialBlend": 0, "audioRolloffMode": 0, "minDistance": 1, "maxDistance": 500 }

#include <string>

#include <nlohmann/json.hpp>

#include "Engine/Audio/AudioSource.h"
#include "GameFramework/Audio/AudioType.h"

namespace QEL {

class AudioGroupConfig
{
public:
    /// Not used by the module.
    [[nodiscard]] const std::string& Name() const noexcept { return _name; }
    /// Not used by the module.
    [[nodiscard]] bool Mute() const noexcept { return _mute; }
    /// The category's starting volume.
    [[nodiscard]] float Volume() const noexcept { return _volume; }
    /// The category's number of voices.
    [[nodiscard]] int AgentHelperCount() const noexcept { return _agentHelperCount; }

    /// Reads the scene form above; throws `Corvel::FormatException` naming `place` for an unknown key or
    /// a value of the wrong kind or range.
    [[nodiscard]] static AudioGroupConfig FromJson(const nlohmann::json& j, const std::string& place);
    [[nodiscard]] nlohmann::json ToJson() const;

    std::string _name;
    bool _mute = false;
    float _volume = 1.0f;
    int _agentHelperCount = 1;
    QEL::AudioType AudioType = QEL::AudioType::Sound;
    float SpatialBlend = 0.0f;
    Corvel::AudioRolloffMode audioRolloffMode = Corvel::AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

} // namespace QEL
