#pragma once
/// A decoded sound: 32-bit float samples, interleaved, one or two channels, at the clip's own rate.
/// Clips are decoded from WAV or OGG bytes in memory (clips come out of packages as bytes).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Engine/Core/LoadedObjects.h"
#include "Engine/Core/Type.h"

namespace Corvel {

class AudioClip : public Object
{
public:
    /// Longest clip accepted, in sample frames (one hour at 48 kHz).
    static constexpr std::int64_t MaxFrames = std::int64_t{48000} * 3600;

    AudioClip() = default;

    /// Decodes WAV, OGG/Vorbis (and the other containers libsndfile reads) from memory. More than two
    /// channels keep the first two. Throws `FormatException` naming the clip for bytes that are no
    /// sound, an empty sound, or one longer than `MaxFrames`.
    [[nodiscard]] static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string name);
    /// A clip of the given interleaved samples; throws `ArgumentException` for 0 or more than 2 channels,
    /// a rate that is not positive, or a sample count that is no whole number of frames.
    [[nodiscard]] static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                                           std::vector<float> samples);

    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    /// Length in seconds.
    [[nodiscard]] float GetLength() const noexcept
    {
        return m_Frequency > 0 ? static_cast<float>(static_cast<double>(GetSamples()) / m_Frequency) : 0.0f;
    }
    /// Length in sample frames.
    [[nodiscard]] std::int64_t GetSamples() const noexcept
    {
        return m_Channels > 0 ? static_cast<std::int64_t>(m_Data.size()) / m_Channels : 0;
    }
    [[nodiscard]] int GetChannels() const noexcept { return m_Channels; }
    /// Sample frames per second.
    [[nodiscard]] int GetFrequency() const noexcept { return m_Frequency; }
    /// The samples, interleaved by channel.
    [[nodiscard]] std::span<const float> GetData() const noexcept { return m_Data; }

private:
    std::string m_Name;
    int m_Channels = 0;
    int m_Frequency = 0;
    std::vector<float> m_Data;
    LoadedObjectHandle m_Loaded{ObjectKind::AudioClip, "AudioClip"};
};

} // namespace Corvel
