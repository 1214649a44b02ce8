/*
 * Play starts a clock that OnFrame advances until the clip's length is reached; GetFrame turns
 * that time into a frame index. Ending, disabling and changing the clip all go through Stop, so a
 * stopped player has time 0. While playing, a clip is always set.
 */
#include "Engine/Video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"

namespace {

void ReadClip(Corvel::VideoPlayer& player, const nlohmann::json& j)
{
    if (j.is_null()) {
        player.SetClip(nullptr);
    } else if (j.is_string()) {
        const std::string name = j.get<std::string>();
        auto clip = std::dynamic_pointer_cast<Corvel::VideoClip>(Corvel::Resources::LoadObject(name));
        // The cast also gives null for an object of another type, so that is reported like a
        // missing clip.
        if (clip == nullptr)
            throw Corvel::FormatException("no video clip named '" + name + "'");
        player.SetClip(std::move(clip));
    } else if (j.is_object()) {
        // The new clip is filled before it is handed over, so a bad field throws while the player
        // still has its old clip.
        auto clip = std::make_shared<Corvel::VideoClip>();
        const Corvel::Type* type = Corvel::TypeOf<Corvel::VideoClip>();
        for (auto it = j.begin(); it != j.end(); ++it)
            type->SetField(*clip, it.key(), it.value());
        player.SetClip(std::move(clip));
    } else {
        throw Corvel::FormatException("a video clip is a data asset name or an object, not " + j.dump());
    }
}

nlohmann::json WriteClip(const Corvel::VideoPlayer& player)
{
    const auto& clip = player.GetClip();
    if (clip == nullptr)
        return nullptr;
    // The clip's contents are written inline, even when it was loaded by name.
    return {{"length", clip->GetLength()}, {"frameCount", clip->GetFrameCount()}};
}

} // namespace

CORVEL_TYPE_FIELDS(Corvel::VideoPlayer, "Corvel.VideoPlayer", Corvel::Component)
{
    fields.Add("clip", &ReadClip, &WriteClip);
    fields.Add("targetCamera", &Corvel::VideoPlayer::m_TargetCamera);
}

namespace Corvel {

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip)
{
    // Stopping first keeps OnFrame, which uses the clip without a null check, from running on a
    // null clip.
    Stop();
    m_Clip = std::move(clip);
}

void VideoPlayer::Play()
{
    if (m_Clip == nullptr || IsDestroyed() || !IsActiveAndEnabled())
        return;
    m_Playing = true;
    m_Time = 0.0;
    m_PlayFrame = Time::GetFrameCount();
}

void VideoPlayer::Stop()
{
    m_Playing = false;
    m_Time = 0.0;
}

std::int64_t VideoPlayer::GetFrame() const noexcept
{
    if (!m_Playing || m_Clip == nullptr || m_Clip->GetFrameCount() == 0)
        return -1;
    const auto frames = m_Clip->GetFrameCount();
    // A 5 second clip of 150 frames at 2.5 seconds gives index 75; at 5 seconds the index 150 is
    // held to 149. A zero length would divide by zero, so it shows frame 0.
    const double length = m_Clip->GetLength();
    // Clamped in double before the conversion: the last frame holds at the very end.
    const double index = length > 0.0 ? std::floor(m_Time / length * static_cast<double>(frames)) : 0.0;
    return static_cast<std::int64_t>(std::min(index, static_cast<double>(frames - 1)));
}

void VideoPlayer::OnFrame()
{
    if (!m_Playing || Time::GetFrameCount() == m_PlayFrame)
        return;
    const double length = m_Clip->GetLength();
    // The sum is capped at the length, so a long frame cannot overshoot; a clip of length 0 stops
    // at the first frame counted.
    m_Time = std::min(m_Time + static_cast<double>(Time::GetUnscaledDeltaTime()), length);
    if (m_Time >= length)
        Stop();
}

void VideoPlayer::OnDisabled()
{
    Stop();
}

} // namespace Corvel
