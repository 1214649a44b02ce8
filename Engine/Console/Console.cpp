/*
 * Carries each message from the logging thread to the stdio sink and the listeners. Emit writes to
 * stdio at once on the calling thread, queues the message under the mutex, then drains the queue
 * directly on the main thread or posts the drain there. Drain hands out one message at a time with
 * the lock released, walking a snapshot of the listener list. Adding or removing a listener swaps
 * in a new list, so such a snapshot stays intact.
 */
#include "Engine/Console/Console.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"

namespace Corvel {
namespace {

// Shared by the current list and by snapshots still being walked, so the Removed flag reaches a
// delivery that began before the removal.
struct ListenerEntry
{
    std::uint64_t Token = 0;
    Console::Listener Callback;
    std::atomic<bool> Removed{false};
};

struct Message
{
    std::string Text;
    std::string StackText;
    LogType Type = LogType::Log;
};

struct State
{
    std::mutex Mutex;
    // Replaced, never mutated in place, so a delivery can walk its own snapshot without the lock.
    std::shared_ptr<const std::vector<std::shared_ptr<ListenerEntry>>> Listeners =
        std::make_shared<const std::vector<std::shared_ptr<ListenerEntry>>>();
    // Starts at 1, so 0 can stand for no listener.
    std::uint64_t NextToken = 1;
    std::deque<Message> Pending;
    bool Delivering = false;
    std::atomic<bool> Stdio{false};
    std::atomic<int> OutFd{-1};
    std::atomic<int> ErrFd{-1};
};

State& S()
{
    static State s;
    return s;
}

// Repeats after short writes and interrupted calls; on another error the rest of the data is
// dropped silently, as there is nowhere to report it.
void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void WriteStdio(const Message& m)
{
    State& s = S();
    const bool info = m.Type == LogType::Log;
    int fd = info ? s.OutFd.load() : s.ErrFd.load();
    if (fd < 0) {
        // Keep order with whatever the program printed through stdio before.
        std::fflush(info ? stdout : stderr);
        fd = info ? STDOUT_FILENO : STDERR_FILENO;
    }
    // Text and line feed are joined first so that they go out in one write call, which keeps lines
    // from different threads from being split between the two.
    std::string line;
    line.reserve(m.Text.size() + 1);
    line += m.Text;
    line += '\n';
    WriteAll(fd, line.data(), line.size());
}

void Invoke(const ListenerEntry& entry, const Message& m)
{
    try {
        entry.Callback(m.Text, m.StackText, m.Type);
    } catch (...) {
        // Logging it would recurse through the same listener; report it on stderr only.
        std::string line = "Exception in a log-message listener: " + ExceptionText(std::current_exception()) + "\n";
        const int fd = S().ErrFd.load();
        WriteAll(fd >= 0 ? fd : STDERR_FILENO, line.data(), line.size());
    }
}

// Delivers queued messages, oldest first, unless a delivery further up the stack is already doing so.
void Drain()
{
    State& s = S();
    std::unique_lock lock(s.Mutex);
    // Set when a listener logs during a delivery. The new message is already queued, and the outer
    // loop picks it up after the current one.
    if (s.Delivering)
        return;
    s.Delivering = true;
    while (!s.Pending.empty()) {
        Message m = std::move(s.Pending.front());
        s.Pending.pop_front();
        // Copying the pointer keeps the list and its entries alive while the lock is released; a
        // listener added meanwhile is not in this copy.
        auto listeners = s.Listeners;
        // The mutex is not recursive, so a listener that logs or changes the listeners would
        // deadlock if it were still held.
        lock.unlock();
        for (const auto& entry : *listeners)
            if (!entry->Removed.load(std::memory_order_acquire))
                Invoke(*entry, m);
        lock.lock();
    }
    s.Delivering = false;
}

void Emit(LogType type, const std::string& text, const std::string& stackText)
{
    State& s = S();
    Message m{text, stackText, type};
    // Happens before queuing and outside the mutex, so with several threads the stdio order can
    // differ from the order listeners see.
    if (s.Stdio.load(std::memory_order_relaxed))
        WriteStdio(m);
    {
        std::lock_guard lock(s.Mutex);
        s.Pending.push_back(std::move(m));
    }
    // Each message from another thread posts its own drain; the first to run may empty the queue,
    // and the later ones then find nothing to do.
    if (MainThread::IsCurrent())
        Drain();
    else
        MainThread::Post(&Drain);
}

} // namespace

void Console::Log(const std::string& message) { Emit(LogType::Log, message, {}); }

void Console::LogWarning(const std::string& message) { Emit(LogType::Warning, message, {}); }

void Console::LogError(const std::string& message) { Emit(LogType::Error, message, {}); }

void Console::LogException(const std::exception_ptr& error)
{
    std::string text = ExceptionText(error);
    if (text.empty())
        text = "Unknown exception.";
    Emit(LogType::Exception, text, {});
}

void Console::Write(LogType type, const std::string& message, const std::string& stackText)
{
    Emit(type, message, stackText);
}

std::uint64_t Console::AddLogMessageListener(Listener listener)
{
    State& s = S();
    auto entry = std::make_shared<ListenerEntry>();
    entry->Callback = std::move(listener);
    std::lock_guard lock(s.Mutex);
    entry->Token = s.NextToken++;
    // Copies the entry pointers, not the entries, so tokens and Removed flags stay common to the
    // old and new lists.
    auto next = std::make_shared<std::vector<std::shared_ptr<ListenerEntry>>>(*s.Listeners);
    next->push_back(entry);
    s.Listeners = std::move(next);
    return entry->Token;
}

void Console::RemoveLogMessageListener(std::uint64_t token)
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    const auto& current = *s.Listeners;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i]->Token != token)
            continue;
        // Needed besides the erase below, because a delivery in progress walks an older list that
        // still holds this entry.
        current[i]->Removed.store(true, std::memory_order_release);
        auto next = std::make_shared<std::vector<std::shared_ptr<ListenerEntry>>>(current);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        // This may free the vector that current refers to, so nothing may read it afterwards.
        s.Listeners = std::move(next);
        return;
    }
}

void Console::SetWriteToStdio(bool enabled) { S().Stdio.store(enabled); }

bool Console::GetWriteToStdio() noexcept { return S().Stdio.load(); }

void Console::Internal::SetStdioDescriptors(int outFd, int errFd)
{
    S().OutFd.store(outFd);
    S().ErrFd.store(errFd);
}

std::size_t Console::Internal::PendingCount()
{
    State& s = S();
    std::lock_guard lock(s.Mutex);
    // Messages logged inside a listener count too while they wait their turn.
    return s.Pending.size();
}

} // namespace Corvel
