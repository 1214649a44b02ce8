#pragma once
/// `Task<T>`: an eager, move-only C++20 coroutine. Calling a task function runs its body inline up to
/// its first real suspension; the rest runs where it is resumed (a scheduler pass, or the completion of
/// a task it awaits, by symmetric transfer). Awaiting a task gives its result or rethrows its error; a
/// body that ends with `OperationCanceledException` leaves the task cancelled rather than faulted.
///
/// Dropping a task that is still running detaches it: the frame lives on, frees itself when the body
/// ends and logs an error nobody observed through `Console::LogException` (cancellation is not logged).
/// `Forget()` does the same on purpose. A completed task's error counts as observed once awaited or read
/// with `GetResult()` / `GetException()`; a dropped task with an unobserved error logs it too.
///
/// An await holds the awaited frame itself and takes the result from it, so the `Task` object may be
/// dropped or moved while another coroutine awaits it. A frame is freed once its body has ended and
/// neither a task object nor an await holds it any more.
///
/// Tasks live on the main thread: waits register with the scheduler there.
///
/// g++ 12 miscompiles a coroutine with `co_await` inside the condition of `if` or `while` (the frame
/// resumes at the wrong point or crashes). In tasks and routines, await into a local first:
/// `bool done = co_await x; if (done) ...`. It can also end the life of a temporary (a lambda and what
/// it captures) built inside the `co_await` expression before the coroutine resumes: build such
/// objects in a local first, then await.

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Awaitables.h"

namespace Corvel {

template <class T = void>
class Task;

namespace internal {

enum class TaskStatus : std::uint8_t
{
    Running,
    Succeeded,
    Faulted,
    Canceled,
};

/// Counts `Scheduler_Reset` calls; a frame from before the latest reset can never be resumed.
extern std::uint32_t g_ResetEpoch;

/// The part of a task's promise that does not depend on its result. The list link is its place among
/// the detached frames: running ones that no task object or await holds.
struct PromiseBase : ListNode
{
    std::coroutine_handle<> Self;
    std::coroutine_handle<> Continuation;
    std::exception_ptr Error;
    std::uint32_t Epoch = g_ResetEpoch;
    /// The task object and the awaits that hold the frame; a running frame with none is detached.
    std::uint32_t Holders = 1;
    TaskStatus Status = TaskStatus::Running;
    bool Observed = false;

    struct FinalAwaiter
    {
        PromiseBase* Promise;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<>) noexcept;
        void await_resume() const noexcept {}
    };

    [[nodiscard]] std::suspend_never initial_suspend() const noexcept { return {}; }
    [[nodiscard]] FinalAwaiter final_suspend() noexcept { return FinalAwaiter{this}; }
    void unhandled_exception() noexcept;

    template <class A>
    decltype(auto) await_transform(A&& a)
    {
        return TransformAwaitable(std::forward<A>(a));
    }

    /// Rethrows the error of a completed task and marks it observed.
    void RethrowIfFailed()
    {
        Observed = true;
        if (Error)
            std::rethrow_exception(Error);
    }
};

/// Drops a hold on a frame (a task object's or an await's). When it was the last: destroys a finished
/// frame (logging an unobserved error) or one cut off by a reset, detaches a running one.
void ReleaseTask(PromiseBase& promise) noexcept;
/// An await lets go of its frame without having taken the result, because the awaiting coroutine is
/// being destroyed: the frame must not resume it, now or through a hand-over already queued.
void AbandonAwait(PromiseBase& promise, std::coroutine_handle<> awaiting) noexcept;
[[noreturn]] void ThrowTaskNotCompleted();
[[noreturn]] void ThrowTaskInvalid();

/// What `Task<T>` and `Task<void>` share: the frame handle and the state queries.
template <class Promise>
class TaskBase
{
public:
    TaskBase() noexcept = default;
    TaskBase(TaskBase&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    TaskBase& operator=(TaskBase&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~TaskBase() { Release(); }

    /// Runs the task detached: it goes on alone, frees itself when it ends and logs an error (not a
    /// cancellation). The task object is empty afterwards.
    void Forget() noexcept { Release(); }

protected:
    explicit TaskBase(std::coroutine_handle<Promise> handle) noexcept : m_Handle(handle) {}
    void Release() noexcept
    {
        if (m_Handle)
            ReleaseTask(std::exchange(m_Handle, {}).promise());
    }
    [[nodiscard]] TaskStatus FrameStatus() const noexcept { return m_Handle.promise().Status; }
    [[nodiscard]] std::exception_ptr FrameException() noexcept
    {
        if (!m_Handle || !m_Handle.done())
            return nullptr;
        m_Handle.promise().Observed = true;
        return m_Handle.promise().Error;
    }

    /// Awaits the frame. `Owner` is read only until the await suspends; from then on the awaiter holds
    /// the frame and takes the result from its promise.
    template <class Owner>
    struct Awaiter
    {
        Owner* Awaited;
        std::coroutine_handle<Promise> Frame{};
        std::coroutine_handle<> Awaiting{};

        explicit Awaiter(Owner& task) noexcept : Awaited(&task) {}
        /// Moved only before the await starts.
        Awaiter(Awaiter&& other) noexcept : Awaited(other.Awaited) {}
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        ~Awaiter()
        {
            if (Frame)
                AbandonAwait(Frame.promise(), Awaiting);
        }
        [[nodiscard]] bool await_ready() const noexcept { return Awaited->IsCompleted() || !Awaited->IsValid(); }
        void await_suspend(std::coroutine_handle<> awaiting) noexcept
        {
            Frame = Awaited->m_Handle;
            Awaiting = awaiting;
            PromiseBase& promise = Frame.promise();
            ++promise.Holders;
            promise.Continuation = awaiting;
        }
        decltype(auto) await_resume()
        {
            if (!Frame)
                return Awaited->TakeResult();
            // The hold goes after the result has been moved out (or the error thrown).
            struct Hold
            {
                std::coroutine_handle<Promise> Held;
                ~Hold() { ReleaseTask(Held.promise()); }
            } hold{std::exchange(Frame, {})};
            return hold.Held.promise().TakeResult();
        }
    };

    std::coroutine_handle<Promise> m_Handle;
};

template <class T>
struct TaskPromise : PromiseBase
{
    std::optional<T> Value;

    Task<T> get_return_object() noexcept;
    /// The result, moved out, or the error rethrown (the body has ended).
    T TakeResult()
    {
        RethrowIfFailed();
        return std::move(*Value);
    }
    template <class U = T>
    void return_value(U&& value)
    {
        Value.emplace(std::forward<U>(value));
        Status = TaskStatus::Succeeded;
    }
};

template <>
struct TaskPromise<void> : PromiseBase
{
    Task<void> get_return_object() noexcept;
    void TakeResult() { RethrowIfFailed(); }
    void return_void() noexcept { Status = TaskStatus::Succeeded; }
};

} // namespace internal

/// An eager task with a result of type T (move-constructible).
template <class T>
class [[nodiscard]] Task : public internal::TaskBase<internal::TaskPromise<T>>
{
    using Base = internal::TaskBase<internal::TaskPromise<T>>;
    using Base::m_Handle;

public:
    using promise_type = internal::TaskPromise<T>;

    /// An empty task: not valid; awaiting it or reading its result throws `InvalidOperationException`.
    Task() noexcept = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;

    /// A completed task holding `value`, without a coroutine frame.
    [[nodiscard]] static Task FromResult(T value)
    {
        Task task;
        task.m_Ready.emplace(std::move(value));
        return task;
    }

    /// True for a task made by a task function or `FromResult` (not yet moved from or forgotten).
    [[nodiscard]] bool IsValid() const noexcept { return m_Handle || m_Ready; }
    /// True once the body has ended: with a result, an error or a cancellation.
    [[nodiscard]] bool IsCompleted() const noexcept { return m_Ready || (m_Handle && m_Handle.done()); }
    [[nodiscard]] bool IsFaulted() const noexcept { return m_Handle && this->FrameStatus() == internal::TaskStatus::Faulted; }
    [[nodiscard]] bool IsCanceled() const noexcept { return m_Handle && this->FrameStatus() == internal::TaskStatus::Canceled; }
    /// The result of a completed task; rethrows its error. Throws `InvalidOperationException` while the
    /// task is running or when it is empty.
    T& GetResult()
    {
        if (m_Ready)
            return *m_Ready;
        if (!m_Handle)
            internal::ThrowTaskInvalid();
        if (!m_Handle.done())
            internal::ThrowTaskNotCompleted();
        m_Handle.promise().RethrowIfFailed();
        return *m_Handle.promise().Value;
    }
    /// The error of a completed task (null when it succeeded or is still running); marks it observed.
    [[nodiscard]] std::exception_ptr GetException() noexcept { return this->FrameException(); }

    /// Awaiting gives the result (moved out: await a task once) or rethrows the error.
    auto operator co_await() & noexcept { return typename Base::template Awaiter<Task>(*this); }
    auto operator co_await() && noexcept { return typename Base::template Awaiter<Task>(*this); }

private:
    friend struct internal::TaskPromise<T>;
    friend typename Base::template Awaiter<Task>;
    explicit Task(std::coroutine_handle<promise_type> handle) noexcept : Base(handle) {}
    T TakeResult() { return std::move(GetResult()); }

    std::optional<T> m_Ready;
};

/// An eager task without a result. The default (empty) task counts as completed.
template <>
class [[nodiscard]] Task<void> : public internal::TaskBase<internal::TaskPromise<void>>
{
    using Base = internal::TaskBase<internal::TaskPromise<void>>;

public:
    using promise_type = internal::TaskPromise<void>;

    /// The completed task, without a coroutine frame.
    Task() noexcept = default;
    Task(Task&&) noexcept = default;
    Task& operator=(Task&&) noexcept = default;

    /// The completed task, without a coroutine frame (no allocation).
    [[nodiscard]] static Task Completed() noexcept { return Task(); }

    /// Always true: the empty task is the completed one.
    [[nodiscard]] bool IsValid() const noexcept { return true; }
    [[nodiscard]] bool IsCompleted() const noexcept { return !m_Handle || m_Handle.done(); }
    [[nodiscard]] bool IsFaulted() const noexcept { return m_Handle && FrameStatus() == internal::TaskStatus::Faulted; }
    [[nodiscard]] bool IsCanceled() const noexcept { return m_Handle && FrameStatus() == internal::TaskStatus::Canceled; }
    /// Rethrows the error of a completed task; throws `InvalidOperationException` while it runs.
    void GetResult()
    {
        if (!m_Handle)
            return;
        if (!m_Handle.done())
            internal::ThrowTaskNotCompleted();
        m_Handle.promise().RethrowIfFailed();
    }
    /// The error of a completed task (null when it succeeded or is still running); marks it observed.
    [[nodiscard]] std::exception_ptr GetException() noexcept { return FrameException(); }

    auto operator co_await() & noexcept { return Base::Awaiter<Task>(*this); }
    auto operator co_await() && noexcept { return Base::Awaiter<Task>(*this); }

private:
    friend struct internal::TaskPromise<void>;
    friend Base::Awaiter<Task>;
    explicit Task(std::coroutine_handle<promise_type> handle) noexcept : Base(handle) {}
    void TakeResult() { GetResult(); }
};

namespace internal {

template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept
{
    auto handle = std::coroutine_handle<TaskPromise>::from_promise(*this);
    Self = handle;
    return Task<T>(handle);
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept
{
    auto handle = std::coroutine_handle<TaskPromise>::from_promise(*this);
    Self = handle;
    return Task<void>(handle);
}

} // namespace internal

} // namespace Corvel
