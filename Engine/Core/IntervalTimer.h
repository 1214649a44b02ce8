#pragma once
/// A repeating timer on a worker thread. Once started it raises its elapsed event every `Interval`
/// milliseconds on its own thread (never on the main thread), or, with `SetSynchronizeWithMainThread`,
/// posts each event to the main thread (`MainThread::Post`), where it runs at the start of a frame.
///
///     IntervalTimer timer(100.0);
///     timer.SetElapsed([](IntervalTimer&, const ElapsedEventArgs& e) { ... });
///     timer.Start();
///     ...
///     timer.Stop(); // waits for an event that is running on the worker thread
///
/// Stopping (or destroying) the timer waits until a running event has returned, unless it is called from
/// that event itself; events posted to the main thread and not yet run are dropped.

#include <functional>
#include <memory>

#include "Engine/Core/Clock.h"

namespace Corvel {

struct ElapsedEventArgs
{
    /// When the event was raised (UTC).
    Clock::TimePoint SignalTime;
};

class IntervalTimer
{
public:
    using ElapsedHandler = std::function<void(IntervalTimer& sender, const ElapsedEventArgs& e)>;

    /// A stopped timer; an interval of 0 ms or less (or not a number) throws `ArgumentException`.
    explicit IntervalTimer(double intervalMilliseconds = 100.0);
    /// Stops the timer (see `Stop`).
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    [[nodiscard]] double GetInterval() const;
    /// Takes effect from the next event; invalid values throw as in the constructor.
    void SetInterval(double intervalMilliseconds);
    /// True (the default): the event repeats; false: the timer stops after one event.
    [[nodiscard]] bool GetAutoReset() const;
    void SetAutoReset(bool autoReset);
    /// False (the default): events run on the worker thread; true: they are posted to the main thread.
    [[nodiscard]] bool GetSynchronizeWithMainThread() const;
    void SetSynchronizeWithMainThread(bool value);
    /// What the event calls; may be set at any time.
    void SetElapsed(ElapsedHandler handler);

    /// Whether the timer is running.
    [[nodiscard]] bool GetEnabled() const;
    /// Starts (true) or stops (false) the timer.
    void SetEnabled(bool enabled);
    /// Starts the timer; the first event comes one interval later. Does nothing while it runs.
    void Start();
    /// Stops the timer and waits for an event running on the worker thread to return (not when called
    /// from inside that event). Does nothing when it is stopped.
    void Stop();

private:
    struct State;
    std::shared_ptr<State> m_State;
};

} // namespace Corvel
