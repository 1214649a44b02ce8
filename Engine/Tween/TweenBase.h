#pragma once
/// What tweens and sequences share: the clock they follow, a start delay, a loop count, the controls
/// (play, pause, restart, complete, kill), a completion callback and an optional target object.
///
/// Timeline: playables are created stopped. Once playing, a playable waits `GetDelay()` seconds, then runs `GetLoops()` loops of
/// `GetDuration()` seconds each (-1: forever) and completes: it stops at its end state and calls its
/// completion callback, once per completion. Nothing is set during the delay. `Restart` starts a
/// playing, paused or completed one over; a killed one ignores every control.
///
/// Clock: the tween system advances every playing playable once per frame, after the frame's
/// `OnFrame` hooks, by the frame's scaled duration, or its unscaled one after `SetUnscaledTime(true)`.
///
/// Lifetime: the system holds playing playables, so a started tween need not be kept by its caller.
/// When the target object is destroyed the playable is killed at its next step and calls nothing
/// more (neither setters nor its completion callback). A callback that throws is logged; the others
/// go on. Callbacks may kill, restart or complete any playable (their own included) and destroy
/// objects. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "Engine/Scene/Ref.h"

namespace Corvel {

class Sequence;
class TweenSystem;

class TweenBase : public std::enable_shared_from_this<TweenBase>
{
public:
    using Callback = std::function<void()>;

    TweenBase(const TweenBase&) = delete;
    TweenBase& operator=(const TweenBase&) = delete;
    virtual ~TweenBase() = default;

    /// Seconds of one loop.
    [[nodiscard]] virtual float GetDuration() const = 0;

    [[nodiscard]] float GetDelay() const noexcept { return m_Delay; }
    /// Throws `ArgumentException` unless finite and 0 or more; `InvalidOperationException` when nested.
    void SetDelay(float seconds);
    [[nodiscard]] int GetLoops() const noexcept { return m_Loops; }
    /// 1 or more, or -1 for endless loops (`ArgumentException` otherwise); `InvalidOperationException`
    /// when nested.
    void SetLoops(int loops);
    [[nodiscard]] bool GetUnscaledTime() const noexcept { return m_Unscaled; }
    /// Follow the frame's real duration instead of the scaled one (ignored when nested).
    void SetUnscaledTime(bool unscaled) noexcept { m_Unscaled = unscaled; }
    [[nodiscard]] const Ref<EngineObject>& GetTarget() const noexcept { return m_Target; }
    /// The object this playable works on; see Lifetime above. A null target never stops it; an object
    /// already destroyed stops it at once.
    void SetTarget(EngineObject* target) noexcept;
    /// Called at each completion (replaces the previous callback; null removes it). `Kill` drops it, so
    /// a callback that holds its own playable keeps it alive only until then.
    void OnComplete(Callback callback) { m_OnComplete = std::move(callback); }

    /// Starts or resumes. Does nothing when killed or completed (see `Restart`).
    /// Nested playables (added to a sequence) follow their sequence: their `Play`, `Pause`, `Restart`
    /// and `Complete` throw `InvalidOperationException`.
    void Play();
    /// Stops where it is; `Play` resumes.
    void Pause();
    /// Back to the start and playing: what was set goes back to its start state at once, then the
    /// delay (skipped unless `includeDelay`) and the loops run again.
    void Restart(bool includeDelay = true);
    /// Jumps to the end (of the current loop when loops are endless) and completes, calling the
    /// completion callback. Does nothing when completed or killed.
    void Complete();
    /// Stops for good without calling anything; every control is ignored afterwards.
    void Kill();

    [[nodiscard]] bool IsPlaying() const noexcept { return m_Playing; }
    [[nodiscard]] bool IsComplete() const noexcept { return m_Complete; }
    [[nodiscard]] bool IsKilled() const noexcept { return m_Killed; }
    /// Added to a sequence, which drives it from then on.
    [[nodiscard]] bool IsNested() const noexcept { return m_Nested; }
    /// Seconds since the start, delay included.
    [[nodiscard]] double GetElapsed() const noexcept { return m_Position; }
    /// Delay plus all loops; infinite for endless loops.
    [[nodiscard]] double GetTotalDuration() const;

protected:
    TweenBase() = default;

    /// Sets the state `time` seconds (0 to `GetDuration()`) into the current loop.
    virtual void Render(double time) = 0;
    /// Puts back the start state of a loop (called before a restart and between loops).
    virtual void Rewind() = 0;
    /// The playable is being killed.
    virtual void OnKilled() {}

    /// Runs `f`; logs what it throws.
    static void Guard(const std::function<void()>& f) noexcept;
    /// The target was set and is now destroyed.
    [[nodiscard]] bool TargetLost() const noexcept { return m_HasTarget && !m_Target; }
    /// Changes at each restart, completion and kill: a caller that saw it change during a callback
    /// must not carry on with its own step.
    [[nodiscard]] std::uint64_t Epoch() const noexcept { return m_Epoch; }
    /// Played, restarted or completed at least once.
    [[nodiscard]] bool WasStarted() const noexcept { return m_WasStarted; }

private:
    friend class Sequence;
    friend class TweenSystem;

    void ThrowIfNested(const char* operation) const;
    /// Moves to `position` seconds since the start, completing at the end or when `finish`.
    void Seek(double position, bool finish);
    /// Back to the start, rewinding what was set.
    void ResetTimeline();
    /// The system's step.
    void Step(double seconds);

    Ref<EngineObject> m_Target;
    Callback m_OnComplete;
    double m_Position = 0.0;
    std::int64_t m_Loop = 0; // loops finished since the start
    std::uint64_t m_Epoch = 0;
    float m_Delay = 0.0f;
    int m_Loops = 1;
    bool m_HasTarget = false;
    bool m_Unscaled = false;
    bool m_Playing = false;
    bool m_Complete = false;
    bool m_Killed = false;
    bool m_Nested = false;
    bool m_Rendered = false; // something was set since the last rewind
    bool m_WasStarted = false;
    bool m_Registered = false; // listed by the tween system
};

} // namespace Corvel
