#include "Engine/Core/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "Engine/Console/Console.h"

namespace Corvel {
namespace {

struct State
{
    std::mutex Mutex;
    std::vector<std::function<void()>> Queue;
    std::vector<std::function<void()>> Running;
    std::atomic<bool> Bound{false};
    // Read on every wait and log call: kept lock-free.
    std::atomic<std::thread::id> Id{};
};

State& S()
{
    static State s;
    return s;
}

} // namespace

void MainThread::Bind()
{
    State& s = S();
    s.Id.store(std::this_thread::get_id(), std::memory_order_relaxed);
    s.Bound.store(true, std::memory_order_release);
}

bool MainThread::IsCurrent()
{
    State& s = S();
    if (!s.Bound.load(std::memory_order_acquire))
        return true;
    return s.Id.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void MainThread::Post(std::function<void()> work)
{
    if (!work)
        return;
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Queue.push_back(std::move(work));
}

int MainThread::RunPending()
{
    State& s = S();
    {
        std::lock_guard lock(s.Mutex);
        if (s.Queue.empty())
            return 0;
        s.Running.swap(s.Queue);
    }
    // Swapping keeps both vectors' capacity, so a steady stream of posts does not allocate per frame.
    std::vector<std::function<void()>> running;
    running.swap(s.Running);
    int count = 0;
    for (auto& work : running) {
        ++count;
        // One failing item must not cost the others (a cross-thread cancellation's callbacks among them).
        try {
            work();
        } catch (...) {
            try {
                Console::LogException(std::current_exception());
            } catch (...) {
                // A failing log listener must not take the frame loop down.
            }
        }
    }
    running.clear();
    {
        std::lock_guard lock(s.Mutex);
        if (s.Running.capacity() < running.capacity())
            s.Running.swap(running);
    }
    return count;
}

void MainThread::Clear()
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    s.Queue.clear();
}

} // namespace Corvel
