#pragma once
/// The software mixer and its clock. Output is 48 kHz stereo float, interleaved. The engine's frame
/// loop advances the audio clock by each frame's unscaled duration (after the frame's `OnLateFrame`),
/// which mixes the frames that became due and hands them to the output, if one is set; without an
/// output the playing sources only move on. Tests drive it frame by frame and read the mixed signal
/// through an output of their own; the player plays it through the sound card when asked.
///
/// Each playing source adds its clip's samples times its gain (volume x output group gain x spatial
/// attenuation) times the listener volume; mono clips go to both channels; a clip at another rate is
/// resampled linearly. Nothing is clipped: the sum may leave -1..1. Main thread only.

#include <cstdint>
#include <functional>
#include <span>

namespace Corvel {

class AudioSource;

class AudioSystem
{
public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;

    /// Receives each mixed block (interleaved stereo) on the main thread; null drops the output.
    using Output = std::function<void(std::span<const float> samples)>;
    static void SetOutput(Output output);
    [[nodiscard]] static bool HasOutput() noexcept;

    /// Mixes the next `out.size() / 2` frames of every playing source into `out` (overwritten) and
    /// advances the sources; independent of the clock.
    static void Mix(std::span<float> out);
    /// Advances the audio clock by `seconds`: the frames that became due are mixed and given to the
    /// output. Returns the number of frames.
    static std::int64_t Advance(double seconds);
    /// Frames the clock has advanced since the start (or the last reset).
    [[nodiscard]] static std::int64_t GetFrameCount() noexcept;
    /// The number of sources now playing.
    [[nodiscard]] static int GetPlayingCount() noexcept;

    struct Internal
    {
        /// Clock at zero, no output, listener volume 1 at the origin; sources stop.
        static void Reset();
    };

private:
    friend class AudioSource;
    static void StartPlaying(AudioSource* source);
    static void StopPlaying(AudioSource* source) noexcept;
    static void StopAll() noexcept;
    /// Mixes or (with a null `out`) only advances every playing source by `frames`.
    static void Render(float* out, int frames);
};

} // namespace Corvel
