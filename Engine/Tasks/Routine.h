#pragma once
/// Routines: the resumable per-component routines of the frame loop. A routine is its own coroutine type
/// (not a task with a stop token) because stopping one must never resume it: `Stop` destroys the frame
/// instead of unwinding it through a cancellation. A routine function returns `Routine`, which does
/// nothing until `Routine::Start` runs it, at once, up to its first suspension.
///
/// In a routine body, `co_await` (or `co_yield`) any awaitable: `NextFrame()`, `Delay(...)`,
/// `EndOfFrame()`, `WaitUntil(...)`, an operation, a `Task`, or another `Routine`, which runs as a
/// nested step of this one (stopped with it). `co_yield nullptr` waits for the next frame.
///
/// A routine stopped while suspended is destroyed at once. One stopped while it runs (it stopped itself,
/// or code it called stopped it) goes on to its next `co_await` and is destroyed there, never resuming.
/// A task it was awaiting is dropped, so it detaches and finishes alone. An error escaping a routine
/// ends it and goes to `Console::LogException`; a cancellation (`OperationCanceledException`) ends it
/// without a log. Main thread only. Keep `co_await` out of `if`/`while` conditions (see Task.h).

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "Engine/Tasks/Awaitables.h"

namespace Corvel {

/// Identifies a started routine; a default handle refers to none.
struct RoutineHandle
{
    std::uint64_t Id = 0;
    [[nodiscard]] explicit operator bool() const noexcept { return Id != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

namespace internal {

struct RoutineEntry
{
    std::uint64_t Id = 0;
    const void* Owner = nullptr;
    std::coroutine_handle<> Root;
    bool Running = false;
    bool StopRequested = false;
};

/// The root frame of `entry` reached its end: forgets the routine and frees the frame.
void FinishRoutine(RoutineEntry& entry) noexcept;
/// Destroys a routine whose stop was requested while it ran; called at its next suspension.
void DestroyStoppedRoutine(RoutineEntry& entry) noexcept;

template <class Promise, class A>
class RoutineAwaiter;

} // namespace internal

/// A routine coroutine (see the file comment). Move-only; an unstarted routine is destroyed with it.
class [[nodiscard]] Routine
{
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type
    {
        internal::RoutineEntry* Entry = nullptr;
        std::coroutine_handle<> Parent;
        std::exception_ptr Error;

        struct FinalAwaiter
        {
            [[nodiscard]] bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle handle) noexcept
            {
                promise_type& promise = handle.promise();
                if (promise.Parent)
                    return internal::TransferTo(promise.Parent);
                internal::FinishRoutine(*promise.Entry);
                return std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        [[nodiscard]] std::suspend_always initial_suspend() const noexcept { return {}; }
        [[nodiscard]] FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;

        template <class A>
        auto await_transform(A&& awaitable)
        {
            if constexpr (internal::OperationAwaitable<std::remove_cvref_t<A>>)
                return internal::RoutineAwaiter<promise_type, decltype(WaitFor(std::forward<A>(awaitable)))>(
                    WaitFor(std::forward<A>(awaitable)), Entry);
            else
                return internal::RoutineAwaiter<promise_type, A&>(awaitable, Entry);
        }
        template <class A>
        auto yield_value(A&& awaitable)
        {
            return await_transform(std::forward<A>(awaitable));
        }
        internal::RoutineAwaiter<promise_type, internal::WaitAwaiter> yield_value(std::nullptr_t);
    };

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            if (m_Handle)
                m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    /// False for an empty (moved-from or default) routine.
    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(m_Handle); }

    ~Routine()
    {
        if (m_Handle)
            m_Handle.destroy();
    }

    /// Starts `routine` for `owner` (a component's identity, may be null) and runs it up to its first
    /// suspension. Returns its handle; an empty routine gives the null handle.
    static RoutineHandle Start(const void* owner, Routine routine);
    /// Stops a routine; nothing for the null handle or one that has ended.
    static void Stop(RoutineHandle handle);
    /// Stops every routine started for `owner`.
    static void StopAll(const void* owner);
    /// True while the routine has neither ended nor been stopped.
    [[nodiscard]] static bool IsRunning(RoutineHandle handle) noexcept;
    /// Number of routines started and not yet ended or destroyed.
    [[nodiscard]] static std::size_t Count() noexcept;

    /// Awaiting a routine inside a routine runs it as a nested step; its error propagates.
    struct ChildAwaiter
    {
        Handle Child;
        [[nodiscard]] bool await_ready() const noexcept { return !Child || Child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept
        {
            promise_type& child = Child.promise();
            child.Entry = parent.promise().Entry;
            child.Parent = parent;
            child.Entry->Running = true;
            return Child;
        }
        void await_resume() const
        {
            if (Child && Child.promise().Error)
                std::rethrow_exception(Child.promise().Error);
        }
    };
    ChildAwaiter operator co_await() & noexcept { return {m_Handle}; }
    ChildAwaiter operator co_await() && noexcept { return {m_Handle}; }

private:
    explicit Routine(Handle handle) noexcept : m_Handle(handle) {}
    Handle m_Handle;
};

namespace internal {

/// Wraps every await of a routine: it tracks whether the routine is running and carries out a stop
/// requested while it ran, at the next suspension.
template <class Promise, class A>
class RoutineAwaiter
{
    using Inner = AwaiterOf<std::remove_reference_t<A>>;

public:
    RoutineAwaiter(A&& awaitable, RoutineEntry* entry)
        : m_Awaitable(std::forward<A>(awaitable)), m_Inner(GetAwaiter(m_Awaitable)), m_Entry(entry) {}
    /// Moved only before the await starts; the inner awaiter is taken afresh from the moved awaitable.
    RoutineAwaiter(RoutineAwaiter&& other)
        : m_Awaitable(std::forward<A>(other.m_Awaitable)), m_Inner(GetAwaiter(m_Awaitable)), m_Entry(other.m_Entry) {}

    [[nodiscard]] bool await_ready()
    {
        if (m_Entry->StopRequested)
            return false;
        return m_Inner.await_ready();
    }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle)
    {
        RoutineEntry& entry = *m_Entry;
        if (entry.StopRequested) {
            DestroyStoppedRoutine(entry);
            return std::noop_coroutine();
        }
        // Cleared first: the inner await may resume (or stop) the routine before it returns, after which
        // nothing of it may be touched. An inner await that throws has not suspended: the body goes on.
        entry.Running = false;
        using R = decltype(m_Inner.await_suspend(handle));
        try {
            if constexpr (std::is_void_v<R>) {
                m_Inner.await_suspend(handle);
                return std::noop_coroutine();
            } else if constexpr (std::is_same_v<R, bool>) {
                if (m_Inner.await_suspend(handle))
                    return std::noop_coroutine();
                entry.Running = true;
                return handle;
            } else {
                return m_Inner.await_suspend(handle);
            }
        } catch (...) {
            entry.Running = true;
            throw;
        }
    }
    decltype(auto) await_resume()
    {
        m_Entry->Running = true;
        return m_Inner.await_resume();
    }

private:
    A m_Awaitable;
    Inner m_Inner;
    RoutineEntry* m_Entry;
};

} // namespace internal

inline internal::RoutineAwaiter<Routine::promise_type, internal::WaitAwaiter> Routine::promise_type::yield_value(std::nullptr_t)
{
    return internal::RoutineAwaiter<promise_type, internal::WaitAwaiter>(NextFrame(), Entry);
}

} // namespace Corvel
