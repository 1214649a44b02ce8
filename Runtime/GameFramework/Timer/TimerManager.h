#pragma once
/// The timer manager (priority 0): countdown timers addressed by integer ids (from 1, never reused),
/// counted in game time (follows the game speed, stops at 0) or in real time, and the system timers,
/// interval timers whose events run on worker threads.
///
/// Each kind of time has a list in insertion order: a timer goes before the first timer with strictly
/// more time left at that moment and keeps its place afterwards. Every frame the game-time list is
/// walked with the scaled frame time, then the real-time list with the real one; a timer whose time is
/// up runs its callback (the overshoot is dropped), then a looping timer adds its period and a one-shot
/// timer is removed.
///
/// Callbacks may add, reset and remove timers: a list being walked is never reshaped during the walk;
/// removed timers leave a hole that is closed after it, and timers added to it join it after it.

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Core/IntervalTimer.h"
#include "GameFramework/GameFrameworkModule.h"

namespace QEL {

class TimerManager : public GameFrameworkModule
{
public:
    using Action = Corvel::Delegate<void()>;
    using SystemTimerCallback = Corvel::IntervalTimer::ElapsedHandler;

    class Timer
    {
    public:
        int timerId = 0;
        /// Seconds left until the callback.
        float curTime = 0.0f;
        /// The period: the duration the timer was created or last reset with.
        float time = 0.0f;
        bool isLoop = false;
        /// Dropped, without firing, at its list's next update.
        bool isNeedRemove = false;
        /// False while paused.
        bool isRunning = true;
        bool isUnscaled = false;
        Action Handler;

    private:
        friend class TimerManager;
        // Where the timer is: in its list's vector, or waiting to join it after the walk.
        bool m_Pending = false;
    };

    TimerManager() = default;
    ~TimerManager() override;

    /// A new running timer of `time` seconds; returns its id. A looping timer needs a period above 0:
    /// anything else throws "Loop timer time is invalid." and makes no timer.
    int AddTimer(Action callback, float time, bool isLoop = false, bool isUnscaled = false);
    /// The same with any callable as the callback.
    template <class F, std::enable_if_t<std::is_invocable_v<std::decay_t<F>&> &&
                                            !std::is_convertible_v<F, Action>, int> = 0>
    int AddTimer(F&& callback, float time, bool isLoop = false, bool isUnscaled = false)
    {
        return AddTimer(Action(std::forward<F>(callback)), time, isLoop, isUnscaled);
    }

    /// Pauses the timer; it keeps its time left.
    void Stop(int timerId);
    void Resume(int timerId);
    /// False when no timer has the id.
    [[nodiscard]] bool IsRunning(int timerId) const;
    /// Seconds left; 0 when no timer has the id.
    [[nodiscard]] float GetLeftTime(int timerId) const;
    /// Back to the full period, and running.
    void Restart(int timerId);

    /// Sets callback, time left and period, the loop flag, clears the removal mark and keeps the pause
    /// state; a change of the kind of time moves the timer to the other list at the place its time left
    /// gives. A looping timer with a period of 0 or less throws "Loop timer time is invalid." and the
    /// timer stays as it was.
    void Reset(int timerId, Action callback, float time, bool isLoop = false, bool isUnscaled = false);
    template <class F, std::enable_if_t<std::is_invocable_v<std::decay_t<F>&> &&
                                            !std::is_convertible_v<F, Action>, int> = 0>
    void Reset(int timerId, F&& callback, float time, bool isLoop = false, bool isUnscaled = false)
    {
        Reset(timerId, Action(std::forward<F>(callback)), time, isLoop, isUnscaled);
    }
    /// The same, keeping the callback.
    void Reset(int timerId, float time, bool isLoop = false, bool isUnscaled = false);

    /// Marks the timer: it is dropped, without firing, at its list's next update.
    void RemoveTimer(int timerId);
    /// Drops the timer at once.
    void RemoveTimerImmediate(int timerId);
    /// Drops every countdown timer at once.
    void RemoveAllTimer();
    /// The timer with the id, or null.
    [[nodiscard]] const Timer* GetTimer(int timerId) const;

    /// Starts a system timer raising `callBack` every `_refrushInterval` milliseconds on a worker thread
    /// (`SetSynchronizeWithMainThread(true)` on the returned timer hands the events to the main thread
    /// instead). Whatever the callback touches must be safe from another thread.
    std::shared_ptr<Corvel::IntervalTimer> AddSystemTimer(SystemTimerCallback callBack, int _refrushInterval = 100);
    /// Stops every system timer started so far, waiting for events running on worker threads; the
    /// timers are kept but not started again.
    void DestroySystemTimer();

    /// The timers of one kind in list order (debugging, tests).
    [[nodiscard]] std::vector<const Timer*> GetTimers(bool isUnscaled) const;

protected:
    /// The game-time walk with `elapseSeconds`, then the real-time walk with `realElapseSeconds`. A
    /// throwing callback does not stop either walk: the first error is rethrown after both.
    void Update(float elapseSeconds, float realElapseSeconds) override;
    /// Stops the system timers.
    void Shutdown() override;

private:
    struct TimerList
    {
        std::vector<Timer*> Timers;
        // Timers that joined the list while it was walked, in joining order.
        std::vector<Timer*> Pending;
        bool Walking = false;
        bool HasHoles = false;
    };

    [[nodiscard]] Timer* Find(int timerId) const;
    // The place holder of a timer removed from a list during its walk.
    static Timer* Hole() noexcept;
    TimerList& ListOf(const Timer& timer) { return timer.isUnscaled ? _unscaledTimerList : _timerList; }
    static void Insert(TimerList& list, Timer* timer);
    static void InsertSorted(std::vector<Timer*>& timers, Timer* timer);
    static void Detach(TimerList& list, Timer* timer);
    void Destroy(Timer* timer);
    [[nodiscard]] bool IsWalking() const noexcept { return _timerList.Walking || _unscaledTimerList.Walking; }
    void UpdateList(TimerList& list, float elapse, std::exception_ptr& error);

    // Callbacks replaced and timers dropped during a walk (one of them may be running): freed after it.
    std::vector<Action> m_RetiredHandlers;
    std::vector<std::unordered_map<int, Timer>::node_type> m_RetiredTimers;

    int _curTimerId = 0;
    std::unordered_map<int, Timer> m_Timers;
    TimerList _timerList;
    TimerList _unscaledTimerList;
    std::mutex m_TickerMutex;
    std::vector<std::shared_ptr<Corvel::IntervalTimer>> _ticker;
};

} // namespace QEL
