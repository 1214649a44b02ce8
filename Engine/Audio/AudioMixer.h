#pragma once
/// The audio mixer asset: a tree of groups, each with a volume in decibels, and exposed float
/// parameters that drive group volumes by name. Sources send their output to a group; a group's gain
/// is the product of its own and its ancestors' volumes.
///
/// Data form (a data asset of class "Corvel.AudioMixer", e.g. Content/Resources/AudioMixer.asset.json):
///
///     { "class": "Corvel.AudioMixer",
///       "fields": { "master": {
///         "name": "Master", "volume": 0,
///         "children": [ { "name": "Music", "volume": 0, "exposedVolume": "MusicVolume", "children": [] } ] } } }
///
/// `name` is required (non-empty, without "/"); `volume` (dB, default 0), `exposedVolume` (the name of
/// the parameter that drives this group's volume, unique in the mixer) and `children` are optional.
/// A group's path is the names from the root joined by "/" ("Master/Music").

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Type.h"

namespace Corvel {

class AudioMixer;

class AudioMixerGroup : public Object
{
public:
    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    /// The names from the root to this group joined by "/".
    [[nodiscard]] const std::string& GetPath() const noexcept { return m_Path; }
    /// The parent group, or null for the root.
    [[nodiscard]] AudioMixerGroup* GetParent() const noexcept { return m_Parent.get(); }
    /// The mixer the group belongs to; valid while that mixer lives.
    [[nodiscard]] AudioMixer* GetAudioMixer() const noexcept { return m_Mixer; }
    /// The group's own volume in decibels (0: unchanged; -80: practically silent).
    [[nodiscard]] float GetVolume() const noexcept { return m_Volume; }
    /// The linear gain a source sending to this group gets: its and its ancestors' volumes multiplied.
    [[nodiscard]] float GetGain() const noexcept;

    /// Decibels as a linear gain (0 dB: 1; -6.02 dB: about 0.5).
    [[nodiscard]] static float DecibelsToGain(float decibels) noexcept;

private:
    friend class AudioMixer;
    std::string m_Name;
    std::string m_Path;
    std::shared_ptr<AudioMixerGroup> m_Parent; // keeps the chain alive while a source refers to a group
    AudioMixer* m_Mixer = nullptr;
    float m_Volume = 0.0f;
    float m_Gain = 1.0f; // DecibelsToGain(m_Volume)
};

class AudioMixer : public Object
{
    CORVEL_REFLECT(AudioMixer)

public:
    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;
    ~AudioMixer() override;

    /// A mixer of the data form above (the value of "master"); throws `FormatException` naming the place.
    [[nodiscard]] static std::shared_ptr<AudioMixer> FromJson(const nlohmann::json& master);
    /// Replaces the group tree and parameters with those of `master` (as `FromJson`); on an error the
    /// mixer stays as it was.
    void Load(const nlohmann::json& master);

    /// The groups whose path ends with the segments of `subPath`, whole names only: "Master/Sound"
    /// finds "Master/Sound" (and "Root/Master/Sound"), never "Master/Sound3D" or "Master/Sound/0".
    /// In tree order (parents before children, children in declaration order); empty for "".
    [[nodiscard]] std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;
    /// Every group, in tree order; the first is the root.
    [[nodiscard]] const std::vector<std::shared_ptr<AudioMixerGroup>>& GetGroups() const noexcept { return m_Groups; }

    /// Sets an exposed parameter (decibels) and the volume it drives. False, and nothing changes, for a
    /// name that is not exposed or a value that is not finite.
    bool SetFloat(std::string_view name, float value);
    /// The value of an exposed parameter; false (and `value` untouched) for a name that is not exposed.
    bool GetFloat(std::string_view name, float& value) const;
    /// The names of the exposed parameters, in tree order.
    [[nodiscard]] std::vector<std::string> GetExposedParameterNames() const;

private:
    struct Parameter
    {
        std::string Name;
        std::shared_ptr<AudioMixerGroup> Group;
    };
    const Parameter* FindParameter(std::string_view name) const noexcept;
    [[nodiscard]] nlohmann::json ToJson() const;

    std::vector<std::shared_ptr<AudioMixerGroup>> m_Groups;
    std::vector<Parameter> m_Parameters;
};

} // namespace Corvel
