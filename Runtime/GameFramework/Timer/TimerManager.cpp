/*
 * Counts timers down each frame and runs their callbacks, with one list for scaled and one for
 * unscaled time. `m_Timers` owns the timers; the lists only point to them. A callback may add,
 * move or remove timers while a list is being walked, so removals leave holes, additions wait in
 * `Pending`, and removed timers and replaced callbacks are kept until the walk ends. System timers
 * are separate: they tick on their own, sit behind a mutex and are stopped at shutdown.
 */
#include "GameFramework/Timer/TimerManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"

CORVEL_TYPE(QEL::TimerManager, "QEL.TimerManager", QEL::GameFrameworkModule)

namespace QEL {
namespace {

// The negated test also refuses NaN, for which `time > 0.0f` is false. One-shot timers may have
// any time; with 0 they fire at the next update.
void CheckPeriod(float time, bool isLoop)
{
    // A looping timer that gains no time per period would fire without end in one frame.
    if (isLoop && !(time > 0.0f))
        throw GameFrameworkException("Loop timer time is invalid.");
}

/// A looping timer's next time left once its time is up: `curTime` (0 after a callback, or how far the
/// frame overshot) plus the period, as often as it takes to become positive.
float NextLeftTime(float curTime, float period)
{
    // After a callback `curTime` is 0, so a full period follows. Without one the overshoot counts:
    // -0.25 with period 1 leaves 0.75.
    float left = curTime + period;
    if (left > 0.0f)
        return left;
    // `fmod` of an infinite value is NaN, which would spoil the timer; it starts a fresh period
    // instead.
    if (!std::isfinite(curTime) || !(period > 0.0f))
        return period;
    // Skips all missed periods in one step: -2.5 with period 1 gives -0.5 + 1 = 0.5.
    left = std::fmod(curTime, period) + period;
    return left > 0.0f ? left : period;
}

} // namespace

// One shared timer marks emptied slots. It is neither running nor marked for removal, so the walk
// passes over it without a null test; its fields must stay that way.
TimerManager::Timer* TimerManager::Hole() noexcept
{
    static Timer hole = [] {
        Timer t;
        t.isRunning = false;
        return t;
    }();
    return &hole;
}

TimerManager::~TimerManager()
{
    DestroySystemTimer();
}

// The cast lets const readers and changing methods share one lookup. An unknown id gives null,
// which the callers treat as nothing to do.
TimerManager::Timer* TimerManager::Find(int timerId) const
{
    auto it = m_Timers.find(timerId);
    return it != m_Timers.end() ? const_cast<Timer*>(&it->second) : nullptr;
}

int TimerManager::AddTimer(Action callback, float time, bool isLoop, bool isUnscaled)
{
    CheckPeriod(time, isLoop);
    // Ids only go up and are not reused, so an old id cannot reach a newer timer. At the largest
    // int this throws before anything is stored.
    if (_curTimerId == std::numeric_limits<int>::max())
        throw GameFrameworkException("Timer id is exhausted.");
    // The map's nodes hold the timers: their addresses stay put for the lists.
    Timer* raw = &m_Timers.try_emplace(_curTimerId + 1).first->second;
    raw->timerId = _curTimerId + 1;
    raw->curTime = time;
    raw->time = time;
    raw->Handler = std::move(callback);
    raw->isLoop = isLoop;
    raw->isUnscaled = isUnscaled;
    try {
        Insert(ListOf(*raw), raw);
    } catch (...) {
        // A failed insert takes the timer out of the map again, so none is left that no list would
        // ever count down.
        m_Timers.erase(raw->timerId);
        throw;
    }
    // The counter moves only now, so a failed add uses up no id.
    return ++_curTimerId;
}

// The time left is kept, so `Resume` goes on from where the timer stopped.
void TimerManager::Stop(int timerId)
{
    if (Timer* timer = Find(timerId))
        timer->isRunning = false;
}

void TimerManager::Resume(int timerId)
{
    if (Timer* timer = Find(timerId))
        timer->isRunning = true;
}

bool TimerManager::IsRunning(int timerId) const
{
    const Timer* timer = Find(timerId);
    return timer != nullptr && timer->isRunning;
}

// 0 stands for an unknown id, but also for a timer whose callback is running at the moment.
float TimerManager::GetLeftTime(int timerId) const
{
    const Timer* timer = Find(timerId);
    return timer != nullptr ? timer->curTime : 0.0f;
}

// Also wakes a stopped timer. It keeps its place in the list: the walk visits every slot, so
// firing does not depend on the sort order.
void TimerManager::Restart(int timerId)
{
    if (Timer* timer = Find(timerId)) {
        timer->curTime = timer->time;
        timer->isRunning = true;
    }
}

void TimerManager::Reset(int timerId, Action callback, float time, bool isLoop, bool isUnscaled)
{
    Timer* timer = Find(timerId);
    if (timer == nullptr)
        return;
    // Checked before the callback is replaced, so a refused period leaves the timer as it was.
    CheckPeriod(time, isLoop);
    // During a walk the replaced callback may be the one running: it lives on until the walk ends.
    if (IsWalking() && timer->Handler)
        m_RetiredHandlers.push_back(std::move(timer->Handler));
    timer->Handler = std::move(callback);
    Reset(timerId, time, isLoop, isUnscaled);
}

void TimerManager::Reset(int timerId, float time, bool isLoop, bool isUnscaled)
{
    Timer* timer = Find(timerId);
    if (timer == nullptr)
        return;
    CheckPeriod(time, isLoop);
    timer->curTime = time;
    timer->time = time;
    timer->isLoop = isLoop;
    // Takes back a `RemoveTimer` whose mark the walk has not yet reached. `isRunning` is left
    // alone, so a stopped timer stays stopped.
    timer->isNeedRemove = false;
    if (timer->isUnscaled != isUnscaled) {
        // The timer must leave its list before the flag changes, because `ListOf` would then pick
        // the other list.
        Detach(ListOf(*timer), timer);
        timer->isUnscaled = isUnscaled;
        Insert(ListOf(*timer), timer);
    }
}

// Only marks the timer: it stays findable until the next walk of its list reaches it and drops it
// without firing.
void TimerManager::RemoveTimer(int timerId)
{
    if (Timer* timer = Find(timerId))
        timer->isNeedRemove = true;
}

// Gone from lookup at once. A timer may call this from its own callback, since `Destroy` keeps it
// until the walk ends.
void TimerManager::RemoveTimerImmediate(int timerId)
{
    if (Timer* timer = Find(timerId)) {
        Detach(ListOf(*timer), timer);
        Destroy(timer);
    }
}

void TimerManager::RemoveAllTimer()
{
    for (TimerList* list : {&_timerList, &_unscaledTimerList}) {
        list->Pending.clear();
        if (list->Walking) {
            // The walk holds a raw pointer into this vector and a fixed count, so the slots are
            // overwritten and the vector is not shrunk.
            std::fill(list->Timers.begin(), list->Timers.end(), Hole());
            list->HasHoles = true;
        } else {
            list->Timers.clear();
        }
    }
    // Extracting moves a timer out of the map without destroying it, so the callback that made
    // this call can finish.
    if (IsWalking()) {
        while (!m_Timers.empty())
            m_RetiredTimers.push_back(m_Timers.extract(m_Timers.begin()));
    }
    m_Timers.clear();
}

const TimerManager::Timer* TimerManager::GetTimer(int timerId) const
{
    return Find(timerId);
}

std::vector<const TimerManager::Timer*> TimerManager::GetTimers(bool isUnscaled) const
{
    const TimerList& list = isUnscaled ? _unscaledTimerList : _timerList;
    std::vector<const Timer*> timers;
    for (const Timer* timer : list.Timers)
        if (timer != Hole())
            timers.push_back(timer);
    // Timers added during a walk are reported too, after the sorted ones.
    timers.insert(timers.end(), list.Pending.begin(), list.Pending.end());
    return timers;
}

void TimerManager::Insert(TimerList& list, Timer* timer)
{
    if (list.Walking) {
        list.Pending.push_back(timer);
        timer->m_Pending = true;
    } else {
        InsertSorted(list.Timers, timer);
    }
}

void TimerManager::InsertSorted(std::vector<Timer*>& timers, Timer* timer)
{
    // Goes before the first timer with more time left, so equal times keep their order of
    // insertion: a new 2 in 1, 2, 3 lands between 2 and 3.
    auto at = std::find_if(timers.begin(), timers.end(), [&](const Timer* t) { return t->curTime > timer->curTime; });
    timers.insert(at, timer);
    timer->m_Pending = false;
}

void TimerManager::Detach(TimerList& list, Timer* timer)
{
    // The flag tells which vector holds the timer. `Pending` is not walked by position, so a real
    // erase will do.
    if (timer->m_Pending) {
        list.Pending.erase(std::find(list.Pending.begin(), list.Pending.end(), timer));
        timer->m_Pending = false;
        return;
    }
    auto at = std::find(list.Timers.begin(), list.Timers.end(), timer);
    if (at == list.Timers.end())
        return;
    if (list.Walking) {
        *at = Hole(); // the walk goes on by position: leave a hole, closed after it
        list.HasHoles = true;
    } else {
        list.Timers.erase(at);
    }
}

void TimerManager::Destroy(Timer* timer)
{
    auto it = m_Timers.find(timer->timerId);
    if (it == m_Timers.end())
        return;
    if (IsWalking())
        m_RetiredTimers.push_back(m_Timers.extract(it)); // its callback may be running: freed after the walk
    else
        m_Timers.erase(it);
}

void TimerManager::Update(float elapseSeconds, float realElapseSeconds)
{
    // A nested update would walk the same slots and clear holes and retired timers that the outer
    // walk still uses.
    if (_timerList.Walking || _unscaledTimerList.Walking)
        throw Corvel::InvalidOperationException("Timers can not be updated from a timer callback.");
    // Keeps the first exception of both lists. It is thrown again only after both walks have
    // ended, so one failing callback does not hold up other timers.
    std::exception_ptr error;
    UpdateList(_timerList, elapseSeconds, error);
    UpdateList(_unscaledTimerList, realElapseSeconds, error);
    if (error)
        std::rethrow_exception(error);
}

void TimerManager::UpdateList(TimerList& list, float elapse, std::exception_ptr& error)
{
    // A destructor does the cleanup, so it runs however the walk is left. Holes are erased before
    // the waiting timers are sorted in, so these are compared with real timers only.
    struct EndWalk
    {
        TimerManager& Manager;
        TimerList& List;
        ~EndWalk()
        {
            List.Walking = false;
            Manager.m_RetiredHandlers.clear();
            Manager.m_RetiredTimers.clear();
            if (List.HasHoles) {
                std::erase(List.Timers, Hole());
                List.HasHoles = false;
            }
            for (Timer* timer : List.Pending)
                InsertSorted(List.Timers, timer);
            List.Pending.clear();
        }
    } endWalk{*this, list};
    list.Walking = true;

    // The vector keeps its storage during the walk: removals leave holes, additions wait in `Pending`.
    Timer** const slots = list.Timers.data();
    // The count is fixed here; a timer added by a callback is first counted down in a later
    // update.
    const std::size_t count = list.Timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* timer = slots[i];
        if (timer->isNeedRemove || !timer->isRunning) [[unlikely]] {
            if (timer->isNeedRemove) { // (a hole is neither marked nor running)
                slots[i] = Hole();
                list.HasHoles = true;
                Destroy(timer);
            }
            continue;
        }
        timer->curTime -= elapse;
        if (timer->curTime > 0.0f)
            continue;
        if (timer->Handler) {
            // The callback sees 0 time left, and the overshoot is dropped. A timer without a
            // callback keeps it for the next period.
            timer->curTime = 0.0f;
            try {
                timer->Handler();
            } catch (...) {
                // The walk goes on: the timer still loops or goes, and the timers after it still run.
                if (!error)
                    error = std::current_exception();
            }
            // A callback that removed its timer or moved it to the other list left a hole in its place.
            if (list.HasHoles && slots[i] != timer)
                continue;
        }
        if (timer->isLoop) {
            timer->curTime = NextLeftTime(timer->curTime, timer->time);
        } else {
            // A one-shot timer is done: its slot is emptied and its id is unknown from now on.
            slots[i] = Hole();
            list.HasHoles = true;
            Destroy(timer);
        }
    }
}

// Not driven by `Update`. The timer is fully set up and listed before it is enabled, so
// `DestroySystemTimer` can find it from its first tick.
std::shared_ptr<Corvel::IntervalTimer> TimerManager::AddSystemTimer(SystemTimerCallback callBack, int _refrushInterval)
{
    auto timer = std::make_shared<Corvel::IntervalTimer>(static_cast<double>(_refrushInterval));
    timer->SetAutoReset(true);
    timer->SetElapsed(std::move(callBack));
    {
        std::lock_guard lock(m_TickerMutex);
        _ticker.push_back(timer);
    }
    timer->SetEnabled(true);
    return timer;
}

void TimerManager::DestroySystemTimer()
{
    std::vector<std::shared_ptr<Corvel::IntervalTimer>> timers;
    {
        // The lock covers only the copy, so the timers are stopped without holding the mutex.
        std::lock_guard lock(m_TickerMutex);
        timers = _ticker;
    }
    for (const auto& timer : timers)
        timer->Stop();
}

// Frame timers need no stop, as they advance only through `Update`; system timers would go on
// ticking by themselves.
void TimerManager::Shutdown()
{
    DestroySystemTimer();
}

} // namespace QEL
