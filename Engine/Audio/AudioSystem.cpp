/*
 * Mixes the registered sources and keeps the audio clock, with all state in one struct that
 * AudioListener's functions share. Advance turns seconds into whole frames, carries the fraction
 * over, and has Render fill the block buffer piece by piece for the output callback. Render zeroes
 * the buffer, lets each source add itself, and drops those that ended. Mix runs the same Render on
 * a caller's buffer without touching the clock.
 */
#include "Engine/Audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"

namespace Corvel {

namespace {

// Largest piece handed to the output at once, and the size of the reused block buffer.
constexpr int BlockFrames = 1024;

struct State
{
    AudioSystem::Output Out;
    std::vector<AudioSource*> Playing;
    double PendingFrames = 0.0; // due but not yet mixed, below one frame
    std::int64_t FrameCount = 0;
    float ListenerVolume = 1.0f;
    Vector3 ListenerPosition;
    std::vector<float> Block = std::vector<float>(static_cast<std::size_t>(BlockFrames) * AudioSystem::Channels);
};

State& S()
{
    // Never destroyed: sources may be destroyed after the statics at exit.
    static State* state = new State();
    return *state;
}

} // namespace

void AudioSystem::Render(float* out, int frames)
{
    State& s = S();
    if (out != nullptr)
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * AudioSystem::Channels, 0.0f);
    bool ended = false;
    for (AudioSource* source : s.Playing) {
        // Without a buffer no sample is scaled, so the gain is not computed.
        const float gain = out != nullptr ? source->GetEffectiveGain() * s.ListenerVolume : 0.0f;
        if (!source->Render(out, frames, gain)) {
            source->m_Playing = false;
            ended = true;
        }
    }
    // Ended sources are removed after the loop, since erasing inside it would invalidate the
    // iteration.
    if (ended)
        std::erase_if(s.Playing, [](const AudioSource* source) { return !source->IsPlaying(); });
}

void AudioSystem::SetOutput(Output output)
{
    S().Out = std::move(output);
}

bool AudioSystem::HasOutput() noexcept
{
    return static_cast<bool>(S().Out);
}

void AudioSystem::Mix(std::span<float> out)
{
    // The cap keeps the count within int. An odd trailing float is left unwritten: 5 floats make 2
    // frames.
    Render(out.data(), static_cast<int>(std::min<std::size_t>(out.size() / Channels, 1u << 30)));
}

std::int64_t AudioSystem::Advance(double seconds)
{
    State& s = S();
    // Written as a negation so that NaN is rejected along with zero and negative times.
    if (!(seconds > 0.0))
        return 0;
    // One call counts at most an hour. A 1/60 s step gives 800 frames; 0.00001 s gives 0.48, which
    // waits for later calls.
    s.PendingFrames += std::min(seconds, 3600.0) * SampleRate;
    const auto due = static_cast<std::int64_t>(std::floor(s.PendingFrames));
    s.PendingFrames -= static_cast<double>(due);
    for (std::int64_t left = due; left > 0;) {
        const int frames = static_cast<int>(std::min<std::int64_t>(left, BlockFrames));
        if (s.Out) {
            Render(s.Block.data(), frames);
            // A copy of the output: it may replace itself.
            Output out = s.Out;
            out(std::span<const float>(s.Block.data(), static_cast<std::size_t>(frames) * Channels));
        } else {
            Render(nullptr, frames);
        }
        left -= frames;
    }
    // Added after all blocks, so an output callback that asks for the frame count still sees the
    // value from before this call.
    s.FrameCount += due;
    return due;
}

std::int64_t AudioSystem::GetFrameCount() noexcept
{
    return S().FrameCount;
}

int AudioSystem::GetPlayingCount() noexcept
{
    return static_cast<int>(S().Playing.size());
}

void AudioSystem::StartPlaying(AudioSource* source)
{
    auto& playing = S().Playing;
    // A duplicate entry would mix the source twice and advance it at double speed.
    if (std::find(playing.begin(), playing.end(), source) == playing.end())
        playing.push_back(source);
}

void AudioSystem::StopPlaying(AudioSource* source) noexcept
{
    std::erase(S().Playing, source);
}

void AudioSystem::StopAll() noexcept
{
    // Positions are left as they are; Play rewinds them.
    for (AudioSource* source : S().Playing)
        source->m_Playing = false;
    S().Playing.clear();
}

void AudioSystem::Internal::Reset()
{
    State& s = S();
    StopAll();
    s.Out = nullptr;
    s.PendingFrames = 0.0;
    s.FrameCount = 0;
    s.ListenerVolume = 1.0f;
    s.ListenerPosition = Vector3();
}

float AudioListener::GetVolume() noexcept
{
    return S().ListenerVolume;
}

void AudioListener::SetVolume(float volume) noexcept
{
    // NaN and negative values become 0; there is no upper limit.
    S().ListenerVolume = volume > 0.0f ? volume : 0.0f;
}

Vector3 AudioListener::GetPosition() noexcept
{
    return S().ListenerPosition;
}

void AudioListener::SetPosition(Vector3 position) noexcept
{
    S().ListenerPosition = position;
}

} // namespace Corvel
