/*
 * Moves a playable along its timeline and guards that movement against callbacks that change it
 * midway. The controls set the state flags and register the playable with the tween system, whose
 * `Step` calls lead to `Seek`, the one place that renders loops and completes. `m_Epoch` ties
 * these together: restart, completion and kill raise it, and a `Seek` in progress gives up once it
 * differs from the value it started with.
 */
#include "Engine/Tween/TweenBase.h"

#include <cmath>
#include <exception>
#include <limits>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Tween/TweenSystem.h"

namespace Corvel {

void TweenBase::SetDelay(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentException("The delay must be finite and 0 or more.");
    ThrowIfNested("change the delay of");
    m_Delay = seconds;
}

void TweenBase::SetLoops(int loops)
{
    if (loops < 1 && loops != -1)
        throw ArgumentException("The loop count must be 1 or more, or -1 for endless loops.");
    ThrowIfNested("change the loops of");
    m_Loops = loops;
}

void TweenBase::SetTarget(EngineObject* target) noexcept
{
    // A destroyed target reads as null just like one never given, so this flag tells the two apart
    // in `TargetLost`.
    m_HasTarget = target != nullptr;
    m_Target = target;
}

double TweenBase::GetTotalDuration() const
{
    if (m_Loops < 0)
        return std::numeric_limits<double>::infinity();
    // A delay of 0.5 s and 3 loops of 2 s give 6.5 s.
    return static_cast<double>(m_Delay) + static_cast<double>(GetDuration()) * m_Loops;
}

void TweenBase::ThrowIfNested(const char* operation) const
{
    if (m_Nested)
        throw InvalidOperationException(std::string("Can't ") + operation +
                                        " a tween inside a sequence; control the sequence instead.");
}

void TweenBase::Play()
{
    if (m_Killed)
        return;
    ThrowIfNested("play");
    if (m_Complete)
        return;
    m_WasStarted = true;
    m_Playing = true;
    TweenSystem::Add(shared_from_this());
}

void TweenBase::Pause()
{
    if (m_Killed)
        return;
    ThrowIfNested("pause");
    m_Playing = false;
}

void TweenBase::Restart(bool includeDelay)
{
    if (m_Killed)
        return;
    ThrowIfNested("restart");
    if (TargetLost()) {
        Kill();
        return;
    }
    ResetTimeline();
    // Starting at the end of the delay makes the next step begin the first loop.
    if (!includeDelay)
        m_Position = m_Delay;
    m_WasStarted = true;
    m_Playing = true;
    TweenSystem::Add(shared_from_this());
}

void TweenBase::Complete()
{
    if (m_Killed || m_Complete)
        return;
    ThrowIfNested("complete");
    if (TargetLost()) {
        Kill();
        return;
    }
    m_WasStarted = true;
    // Raised before `Seek` reads it, so an outer step whose setter called `Complete` stops while
    // this one runs through.
    ++m_Epoch;
    Seek(m_Position, true);
}

void TweenBase::Kill()
{
    if (m_Killed)
        return;
    m_Killed = true;
    m_Playing = false;
    ++m_Epoch;
    m_OnComplete = nullptr;
    OnKilled();
}

void TweenBase::Guard(const std::function<void()>& f) noexcept
{
    try {
        f();
    } catch (...) {
        Console::LogException(std::current_exception());
    }
}

void TweenBase::ResetTimeline()
{
    ++m_Epoch;
    if (m_Rendered) {
        // Cleared before `Rewind`, so a setter that restarts the tween again from inside doesn't
        // rewind without end.
        m_Rendered = false;
        Rewind();
    }
    m_Position = 0.0;
    m_Loop = 0;
    m_Complete = false;
}

void TweenBase::Step(double seconds)
{
    if (!m_Playing || m_Killed)
        return;
    if (TargetLost()) {
        Kill();
        return;
    }
    Seek(m_Position + seconds, false);
}

void TweenBase::Seek(double position, bool finish)
{
    const std::uint64_t epoch = m_Epoch;
    m_Position = position;
    if (!finish && position < m_Delay)
        return;
    const double d = GetDuration();
    const double t = position - m_Delay;
    // A loop of zero length is done at once, even with endless loops, which also keeps the
    // division below away from zero.
    bool done = finish || d <= 0.0 || (m_Loops > 0 && t >= d * m_Loops);
    std::int64_t loop = m_Loop;
    double local = d;
    // With a delay of 0.5, a duration of 1 and 3 loops, position 2.75 gives t = 2.25, so loop = 2
    // and local = 0.25. Starting from loop 0, two loops are played to their ends and rewound, then
    // 0.25 is rendered.
    if (done) {
        loop = m_Loops > 0 ? m_Loops : m_Loop + 1;
    } else {
        // Endless loops over a very long time: stay within the integer range.
        const double loops = std::floor(t / d);
        loop = loops < 1e15 ? static_cast<std::int64_t>(loops) : static_cast<std::int64_t>(1e15);
        local = t - static_cast<double>(loop) * d;
        if (local < 0.0)
            local = 0.0;
    }
    // Each loop that ends in this step is first played to its end.
    while (m_Loop < loop) {
        m_Rendered = true;
        Render(d);
        if (epoch != m_Epoch || m_Killed)
            return;
        if (TargetLost()) {
            Kill();
            return;
        }
        ++m_Loop;
        // The last loop of a finished playable is not rewound, so its end state stays.
        if (m_Loop < loop || !done) {
            m_Rendered = false;
            Rewind();
            if (epoch != m_Epoch || m_Killed)
                return;
        }
    }
    if (!done) {
        m_Rendered = true;
        Render(local);
        if (epoch == m_Epoch && !m_Killed && TargetLost())
            Kill();
        return;
    }
    // The flags are settled before the callback runs, so a restart made inside it is not
    // overwritten here.
    m_Complete = true;
    m_Playing = false;
    ++m_Epoch;
    if (m_OnComplete) {
        const Callback callback = m_OnComplete; // it may replace itself
        Guard(callback);
    }
}

} // namespace Corvel
