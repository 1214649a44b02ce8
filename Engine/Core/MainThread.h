#pragma once
/// The main thread: where every hook, task resumption and console delivery happens. Other threads hand
/// work to it with `MainThread::Post`; the frame loop runs posted work at the start of each frame.

#include <functional>

namespace Corvel {

class MainThread
{
public:
    /// Makes the calling thread the main thread (the application driver does this when it starts).
    static void Bind();
    /// True on the main thread, or when no thread has been bound yet.
    [[nodiscard]] static bool IsCurrent();
    /// Queues work for the main thread; safe from any thread.
    static void Post(std::function<void()> work);
    /// Runs the work posted so far, in posting order (main thread). Work posted meanwhile waits for the
    /// next call. An item that throws is logged through `Console::LogException` and the rest still run.
    /// Returns how many items ran.
    static int RunPending();
    /// Drops queued work without running it (tests).
    static void Clear();
};

} // namespace Corvel
