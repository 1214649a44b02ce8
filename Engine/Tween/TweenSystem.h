#pragma once
/// Runs the playing tweens and sequences. The engine's frame loop calls `Advance` once per frame,
/// after the frame's `OnFrame` hooks and task resumptions and before `OnLateFrame`, with the frame's
/// scaled and unscaled durations; tests may call it directly to drive tweens on a clock of their own.
/// Main thread only.

#include <cstddef>
#include <memory>

namespace Corvel {

class TweenBase;

class TweenSystem
{
public:
    /// Steps every playing, non-nested playable by `scaledSeconds`, or by `unscaledSeconds` for
    /// those on unscaled time. Playables started during the call first move at the next one.
    static void Advance(float scaledSeconds, float unscaledSeconds);
    /// Playables the system holds (playing, or paused since its last `Advance`).
    [[nodiscard]] static std::size_t GetActiveCount() noexcept;

    struct Internal
    {
        /// Kills and drops every playable the system holds.
        static void Reset();
    };

private:
    friend class TweenBase;
    static void Add(std::shared_ptr<TweenBase> playable);
};

} // namespace Corvel
