/*
 * Describes a clip by length and frame count. The constructor and the field reader both go through
 * SetLength, so one check guards the length on each path.
 */
#include "Engine/Video/VideoClip.h"

#include <cmath>

#include "Engine/Core/Exception.h"

CORVEL_TYPE_FIELDS(Corvel::VideoClip, "Corvel.VideoClip", Corvel::Object)
{
    fields.Add(
        "length",
        [](Corvel::VideoClip& clip, const nlohmann::json& j) {
            // Read into a local first, since binding the member directly would bypass the check in
            // SetLength.
            double seconds = 0.0;
            Corvel::internal::ReadField(j, seconds);
            clip.SetLength(seconds);
        },
        [](const Corvel::VideoClip& clip) { return nlohmann::json(clip.GetLength()); });
    fields.Add(
        "frameCount",
        [](Corvel::VideoClip& clip, const nlohmann::json& j) {
            std::uint32_t frames = 0;
            Corvel::internal::ReadField(j, frames);
            clip.SetFrameCount(frames);
        },
        [](const Corvel::VideoClip& clip) { return nlohmann::json(clip.GetFrameCount()); });
}

namespace Corvel {

VideoClip::VideoClip(double length, std::uint32_t frameCount) : m_FrameCount(frameCount)
{
    SetLength(length);
}

void VideoClip::SetLength(double seconds)
{
    // The finite test is what catches NaN, as NaN < 0.0 is false. Throwing before the assignment
    // keeps the old length.
    if (!std::isfinite(seconds) || seconds < 0.0)
        throw ArgumentOutOfRangeException("seconds", "A video's length is finite and not negative.");
    m_Length = seconds;
}

} // namespace Corvel
