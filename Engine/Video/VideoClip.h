#pragma once
/// A video: its length and how many frames it has. Nothing is decoded; a player only keeps time.
///
/// As a data asset:  { "class": "Corvel.VideoClip", "fields": { "length": 5.0, "frameCount": 150 } }

#include <cstdint>

#include "Engine/Core/Type.h"

namespace Corvel {

class VideoClip : public Object
{
public:
    VideoClip() = default;
    /// Throws `ArgumentOutOfRangeException` unless `length` is finite and 0 or more.
    VideoClip(double length, std::uint32_t frameCount);

    /// Seconds.
    [[nodiscard]] double GetLength() const noexcept { return m_Length; }
    /// Throws `ArgumentOutOfRangeException` unless `seconds` is finite and 0 or more.
    void SetLength(double seconds);
    [[nodiscard]] std::uint32_t GetFrameCount() const noexcept { return m_FrameCount; }
    void SetFrameCount(std::uint32_t frames) noexcept { m_FrameCount = frames; }

private:
    double m_Length = 0.0;
    std::uint32_t m_FrameCount = 0;
};

} // namespace Corvel
