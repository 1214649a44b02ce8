/*
 * Raises an event at a steady pace from a detached thread that sleeps on a condition variable
 * between deadlines. Each start launches a worker under a new generation number; a stop raises
 * that number and wakes the worker, which leaves its loop once its own number is out of date.
 * Settings, handler and worker count sit in a shared `State` under one mutex, released while a
 * handler runs. Workers and posted events hold that state, so it can outlive the timer.
 */
#include "Engine/Core/IntervalTimer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"

namespace Corvel {

struct IntervalTimer::State
{
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    IntervalTimer* Owner = nullptr;
    double Interval = 100.0;
    bool AutoReset = true;
    bool SynchronizeWithMainThread = false;
    bool Running = false;
    // Bumped by every start and stop: a worker or a posted event of an older generation does nothing.
    std::uint64_t Generation = 0;
    // Workers that have not returned yet.
    int ActiveWorkers = 0;
    // Null when no handler is set. The worker copies this pointer under the lock, so a handler
    // replaced during its own call stays alive until it returns.
    std::shared_ptr<const ElapsedHandler> Handler;
};

namespace {

thread_local const void* t_CurrentTimer = nullptr; // the state whose worker runs on this thread

double CheckInterval(double intervalMilliseconds)
{
    // Negated so that NaN, for which `>` is false, is refused too.
    if (!(intervalMilliseconds > 0.0))
        throw ArgumentException("Interval must be greater than 0.", "interval");
    return intervalMilliseconds;
}

} // namespace

IntervalTimer::IntervalTimer(double intervalMilliseconds) : m_State(std::make_shared<State>())
{
    m_State->Interval = CheckInterval(intervalMilliseconds);
    m_State->Owner = this;
}

IntervalTimer::~IntervalTimer()
{
    // Stopping first means no other worker still uses the owner when it is cleared. From inside
    // the timer's own event this does not wait, and that worker later finishes on `State` alone.
    Stop();
    std::lock_guard lock(m_State->Mutex);
    m_State->Owner = nullptr;
}

double IntervalTimer::GetInterval() const
{
    std::lock_guard lock(m_State->Mutex);
    return m_State->Interval;
}

void IntervalTimer::SetInterval(double intervalMilliseconds)
{
    CheckInterval(intervalMilliseconds);
    std::lock_guard lock(m_State->Mutex);
    m_State->Interval = intervalMilliseconds;
}

bool IntervalTimer::GetAutoReset() const
{
    std::lock_guard lock(m_State->Mutex);
    return m_State->AutoReset;
}

void IntervalTimer::SetAutoReset(bool autoReset)
{
    std::lock_guard lock(m_State->Mutex);
    m_State->AutoReset = autoReset;
}

bool IntervalTimer::GetSynchronizeWithMainThread() const
{
    std::lock_guard lock(m_State->Mutex);
    return m_State->SynchronizeWithMainThread;
}

void IntervalTimer::SetSynchronizeWithMainThread(bool value)
{
    std::lock_guard lock(m_State->Mutex);
    m_State->SynchronizeWithMainThread = value;
}

void IntervalTimer::SetElapsed(ElapsedHandler handler)
{
    auto shared = handler ? std::make_shared<const ElapsedHandler>(std::move(handler)) : nullptr;
    std::lock_guard lock(m_State->Mutex);
    m_State->Handler = std::move(shared);
}

bool IntervalTimer::GetEnabled() const
{
    std::lock_guard lock(m_State->Mutex);
    return m_State->Running;
}

void IntervalTimer::SetEnabled(bool enabled)
{
    if (enabled)
        Start();
    else
        Stop();
}

void IntervalTimer::Start()
{
    std::shared_ptr<State> state = m_State;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state->Mutex);
        if (state->Running)
            return;
        state->Running = true;
        generation = ++state->Generation;
        ++state->ActiveWorkers;
    }
    try {
        std::thread([state, generation] {
            t_CurrentTimer = state.get();
            using Steady = std::chrono::steady_clock;
            std::unique_lock lock(state->Mutex);
            auto next = Steady::now();
            while (state->Generation == generation) {
                // Counts from the last deadline, not from now, so handler time adds no drift: at
                // 100 ms, an event at 100 that takes 30 ms is followed by one at 200. If it takes
                // 250 ms, the next comes at 350, then 450.
                next += std::chrono::duration_cast<Steady::duration>(
                    std::chrono::duration<double, std::milli>(state->Interval));
                const auto now = Steady::now();
                if (next < now)
                    next = now; // a slow event: go on from here rather than fire a burst
                if (state->Changed.wait_until(lock, next, [&] { return state->Generation != generation; }))
                    break;
                // A one-shot is marked stopped before its event runs, so the handler may call
                // `Start` again. The raised generation also ends this loop after the event.
                if (!state->AutoReset) {
                    state->Running = false;
                    ++state->Generation;
                }
                std::shared_ptr<const ElapsedHandler> handler = state->Handler;
                IntervalTimer* owner = state->Owner;
                if (!handler || owner == nullptr)
                    continue;
                const ElapsedEventArgs args{Clock::UtcNow()};
                if (state->SynchronizeWithMainThread) {
                    // Read after the one-shot's increase: started as generation 1, it posts with 2
                    // and still runs, while a later stop makes it 3 and drops it.
                    const std::uint64_t posted = state->Generation;
                    MainThread::Post([state, posted, handler, args] {
                        IntervalTimer* target = nullptr;
                        {
                            std::lock_guard postedLock(state->Mutex);
                            // Stopped (or, for a one-shot, stopped again) since: dropped.
                            if (state->Generation != posted || state->Owner == nullptr)
                                return;
                            target = state->Owner;
                        }
                        try {
                            (*handler)(*target, args);
                        } catch (...) {
                            Console::LogException(std::current_exception());
                        }
                    });
                    continue;
                }
                lock.unlock();
                try {
                    (*handler)(*owner, args);
                } catch (...) {
                    // Nobody on this thread to report to: the console takes it, the timer goes on.
                    Console::LogException(std::current_exception());
                }
                lock.lock();
            }
            --state->ActiveWorkers;
            state->Changed.notify_all();
        }).detach();
    } catch (...) {
        // No thread was created, so the count is taken back; otherwise `Stop` would wait forever
        // for a worker that never existed.
        std::lock_guard lock(state->Mutex);
        state->Running = false;
        ++state->Generation;
        --state->ActiveWorkers;
        throw;
    }
}

void IntervalTimer::Stop()
{
    State& state = *m_State;
    std::unique_lock lock(state.Mutex);
    state.Running = false;
    // Raised even when not running, which drops a one-shot's event still queued for the main
    // thread.
    ++state.Generation;
    state.Changed.notify_all();
    // A worker stopping its own timer cannot wait for itself.
    const int self = t_CurrentTimer == &state ? 1 : 0;
    state.Changed.wait(lock, [&] { return state.ActiveWorkers <= self; });
}

} // namespace Corvel
