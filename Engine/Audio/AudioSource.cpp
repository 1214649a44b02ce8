/*
 * Plays a clip by keeping a fractional position in clip frames and adding scaled samples into a
 * stereo buffer. Play checks its conditions, rewinds and registers the source with AudioSystem,
 * which then calls Render block by block until that returns false or Stop takes the source off the
 * list. Disabling, teardown, destruction and a clip change unregister it too, because AudioSystem
 * holds plain pointers and Render dereferences the clip unchecked.
 */
#include "Engine/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSystem.h"
#include "Engine/Scene/Transform.h"

CORVEL_TYPE(Corvel::AudioSource, "Corvel.AudioSource", Corvel::Component)

namespace Corvel {

namespace {

float Clamp01(float value) noexcept
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN fails the test: 0
}

} // namespace

AudioSource::~AudioSource()
{
    AudioSystem::StopPlaying(this);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip)
{
    // Must come before the swap: the position counts frames of the old clip and could lie past the
    // end of the new one.
    Stop();
    m_Clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) noexcept
{
    m_Volume = Clamp01(volume);
}

void AudioSource::SetSpatialBlend(float blend) noexcept
{
    m_SpatialBlend = Clamp01(blend);
}

void AudioSource::SetMinDistance(float distance) noexcept
{
    m_MinDistance = distance > 0.0f ? distance : 0.0f;
    // Raising the minimum drags the maximum along: a minimum of 600 with a maximum of 500 makes
    // both 600.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
}

void AudioSource::SetMaxDistance(float distance) noexcept
{
    m_MaxDistance = distance > m_MinDistance ? distance : m_MinDistance;
}

void AudioSource::Play()
{
    // An empty clip is refused because, when looping, Render would never finish: each pass would
    // add zero frames.
    if (m_Clip == nullptr || m_Clip->GetSamples() == 0 || IsDestroyed() || !IsActiveAndEnabled())
        return;
    // A source that is already playing just restarts, since StartPlaying does not add it twice.
    m_Position = 0.0;
    m_Playing = true;
    AudioSystem::StartPlaying(this);
}

void AudioSource::Stop()
{
    AudioSystem::StopPlaying(this);
    m_Playing = false;
    m_Position = 0.0;
}

float AudioSource::GetTime() const noexcept
{
    return m_Clip != nullptr && m_Clip->GetFrequency() > 0 ? static_cast<float>(m_Position / m_Clip->GetFrequency())
                                                           : 0.0f;
}

float AudioSource::GetEffectiveGain() const noexcept
{
    float gain = m_Volume;
    if (m_Output != nullptr)
        gain *= m_Output->GetGain();
    if (m_SpatialBlend > 0.0f) {
        const Vector3 d = transform()->GetPosition() - AudioListener::GetPosition();
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float rolloff = 1.0f;
        if (distance > m_MinDistance) {
            // Linear over 1 to 5 gives 1 - 1/4 = 0.75 at distance 2; equal distances are handled
            // apart to avoid dividing by zero. The other mode gives 1/4 = 0.25 at distance 4 with
            // minimum 1.
            if (m_RolloffMode == AudioRolloffMode::Linear)
                rolloff = m_MaxDistance > m_MinDistance
                              ? std::max(0.0f, 1.0f - (distance - m_MinDistance) / (m_MaxDistance - m_MinDistance))
                              : 0.0f;
            else
                rolloff = m_MinDistance / std::min(distance, m_MaxDistance);
        }
        // Blend 0.5 with rolloff 0.25 gives 0.5 + 0.125 = 0.625.
        gain *= (1.0f - m_SpatialBlend) + m_SpatialBlend * rolloff;
    }
    return gain;
}

void AudioSource::OnEnabled()
{
    if (m_PlayOnAwake && m_Clip != nullptr)
        Play();
}

void AudioSource::OnDisabled()
{
    // This also rewinds, so enabling again with play-on-awake starts the clip from its beginning.
    Stop();
}

void AudioSource::OnTeardown()
{
    Stop();
}

bool AudioSource::Render(float* out, int frames, float gain)
{
    const AudioClip& clip = *m_Clip;
    const std::int64_t length = clip.GetSamples();
    const int channels = clip.GetChannels();
    // A mono clip feeds its one channel to both outputs; channels past the second are not read.
    const int right = channels > 1 ? 1 : 0;
    const float* data = clip.GetData().data();

    if (clip.GetFrequency() == AudioSystem::SampleRate) {
        auto position = static_cast<std::int64_t>(m_Position);
        int done = 0;
        while (done < frames) {
            // Copies up to the clip's end or the block's end, whichever is nearer. A looping clip
            // of 1000 frames at position 900 fills 1024 frames as 100 + 924 and stops at position
            // 924.
            const int n = static_cast<int>(std::min<std::int64_t>(frames - done, length - position));
            if (out != nullptr) {
                float* o = out + 2 * done;
                const float* s = data + position * channels;
                for (int i = 0; i < n; ++i) {
                    o[2 * i] += gain * s[i * channels];
                    o[2 * i + 1] += gain * s[i * channels + right];
                }
            }
            done += n;
            position += n;
            if (position >= length) {
                if (!m_Loop) {
                    m_Position = 0.0;
                    return false;
                }
                position = 0;
            }
        }
        m_Position = static_cast<double>(position);
        return true;
    }

    // Another rate: linear interpolation between neighbouring frames.
    const double step = static_cast<double>(clip.GetFrequency()) / AudioSystem::SampleRate;
    const auto end = static_cast<double>(length);
    double position = m_Position;
    int done = 0;
    while (done < frames) {
        if (position >= end) {
            if (!m_Loop) {
                m_Position = 0.0;
                return false;
            }
            // The remainder keeps the overshoot, so the loop stays in phase: position 4.25 in a
            // 4-frame clip becomes 0.25.
            position = std::fmod(position, end);
        }
        // The frames whose next neighbour lies inside the clip, then one frame at its last sample
        // (whose neighbour is the clip's start when it loops).
        const double room = (end - 1.0 - position) / step;
        // Rounding up counts the positions before the last sample: with end 10, position 8.2 and
        // step 0.5, room is 1.6, so 2 frames (8.2 and 8.7) are done here and 9.2 is left to the
        // single-frame case.
        const int inside = room > 0.0 ? static_cast<int>(std::min<double>(frames - done, std::ceil(room))) : 0;
        if (out != nullptr) {
            float* o = out + 2 * done;
            double p = position;
            for (int i = 0; i < inside; ++i, p += step) {
                const auto i0 = static_cast<std::int64_t>(p);
                // Keeps the index inside the clip even if repeated adding of the step lets p drift
                // up to the last sample.
                const std::int64_t i1 = std::min(i0 + 1, length - 1);
                const auto t = static_cast<float>(p - static_cast<double>(i0));
                const float* a = data + i0 * channels;
                const float* b = data + i1 * channels;
                o[2 * i] += gain * (a[0] + (b[0] - a[0]) * t);
                o[2 * i + 1] += gain * (a[right] + (b[right] - a[right]) * t);
            }
        }
        position += step * inside;
        done += inside;
        // A large step may already have jumped past the end; the next pass then wraps or finishes.
        if (done < frames && position < end) {
            if (out != nullptr) {
                const auto i0 = std::min(static_cast<std::int64_t>(position), length - 1);
                // Without looping, the last sample is its own neighbour, so its value is held.
                const std::int64_t i1 = i0 + 1 < length ? i0 + 1 : (m_Loop ? 0 : i0);
                const auto t = static_cast<float>(position - static_cast<double>(i0));
                const float* a = data + i0 * channels;
                const float* b = data + i1 * channels;
                out[2 * done] += gain * (a[0] + (b[0] - a[0]) * t);
                out[2 * done + 1] += gain * (a[right] + (b[right] - a[right]) * t);
            }
            position += step;
            ++done;
        }
    }
    // The loop also exits when the block fills just as the clip runs out; ending here avoids
    // reporting the source as playing for another block.
    if (position >= end && !m_Loop) {
        m_Position = 0.0;
        return false;
    }
    m_Position = m_Loop && position >= end ? std::fmod(position, end) : position;
    return true;
}

} // namespace Corvel
