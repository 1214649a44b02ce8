#pragma once
/// What tasks and routines can wait for. Every wait resumes on the main thread inside a scheduler pass:
/// `Scheduler_ResumeFrameWaiters` (after the frame's `OnFrame` hooks) for next frame, delays, conditions
/// and operations, `Scheduler_ResumeEndOfFrameWaiters` (after the GUI pass) for end of frame. A frame-pass
/// wait is first checked in a frame after the one it started in. A wait given a token ends with
/// `OperationCanceledException` when the token fires (at once when it has fired already, else in the
/// next scheduler pass); wrap it in `SuppressCancellation` to get a flag instead.

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Cancellation.h"
#include "Engine/Tasks/Waiter.h"

namespace Corvel {

/// Which clock a delay counts on.
enum class TimeKind
{
    /// `Time::GetTime()`: follows the time scale; a scale of 0 stops the delay.
    Scaled,
    /// `Time::GetUnscaledTime()`: real frame time, ignores the time scale.
    Real,
};

/// Anything with `bool IsDone() const` (asset-package operations, web requests).
template <class T>
concept OperationLike = requires(const T& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};
/// A pointer or smart pointer to an operation; a null pointer counts as done.
template <class T>
concept OperationPointer = requires(const T& op) {
    { op->IsDone() } -> std::convertible_to<bool>;
    { static_cast<bool>(op) };
};

namespace internal {

template <class A>
concept AwaiterLike = requires(A& a) {
    { a.await_ready() } -> std::convertible_to<bool>;
    a.await_resume();
};
template <class A>
concept HasMemberCoAwait = requires(A& a) { a.operator co_await(); };
template <class A>
concept OperationAwaitable = (OperationLike<A> || OperationPointer<A>) && !AwaiterLike<A> && !HasMemberCoAwait<A>;

/// Base of the scheduler's awaiters: a waiter node and its token.
class WaitAwaiter
{
public:
    explicit WaitAwaiter(CancellationToken token, WaitPass pass = WaitPass::Frame) noexcept
    {
        m_Node.Token = std::move(token);
        m_Node.Pass = pass;
    }
    WaitAwaiter(WaitAwaiter&&) noexcept = default;

    [[nodiscard]] bool await_ready() noexcept { return CheckCanceled(m_Node); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_Node.Handle = handle;
        Suspend(m_Node);
    }
    void await_resume() { Complete(m_Node); }

protected:
    WaiterNode m_Node;
};

class DelayAwaiter : public WaitAwaiter
{
public:
    DelayAwaiter(double seconds, TimeKind kind, CancellationToken token) noexcept;
    void await_suspend(std::coroutine_handle<> handle);

private:
    double m_Seconds;
    TimeKind m_Kind;
};

class PredicateAwaiter : public WaitAwaiter
{
public:
    PredicateAwaiter(std::function<bool()> predicate, bool expected, CancellationToken token)
        : WaitAwaiter(std::move(token)), m_Predicate(std::move(predicate)), m_Expected(expected) {}
    /// Checks the condition at once: one that already holds does not suspend. A throwing condition
    /// ends the wait with its error.
    [[nodiscard]] bool await_ready();
    void await_suspend(std::coroutine_handle<> handle);

private:
    static bool Check(WaiterNode& node);
    std::function<bool()> m_Predicate;
    bool m_Expected;
};

template <class Holder>
class OperationAwaiter : public WaitAwaiter
{
public:
    OperationAwaiter(Holder op, CancellationToken token) : WaitAwaiter(std::move(token)), m_Op(std::move(op)) {}

    [[nodiscard]] bool await_ready() { return CheckCanceled(m_Node) || IsDone(m_Op); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        m_Node.Context = this;
        m_Node.Ready = [](WaiterNode& node) {
            return IsDone(static_cast<const OperationAwaiter*>(node.Context)->m_Op);
        };
        WaitAwaiter::await_suspend(handle);
    }

private:
    static bool IsDone(const Holder& op)
    {
        if constexpr (OperationPointer<Holder>)
            return !op || op->IsDone();
        else
            return op.IsDone();
    }
    Holder m_Op;
};

/// The awaiter of `a`: its `operator co_await`, `a` itself, or the wait for an operation.
template <class A>
decltype(auto) GetAwaiter(A& a);

} // namespace internal

/// Resumes in the frame pass of the next frame.
[[nodiscard]] inline internal::WaitAwaiter NextFrame(CancellationToken token = {}) noexcept
{
    return internal::WaitAwaiter(std::move(token));
}
/// Resumes in the first frame pass whose clock has advanced `seconds` past the await (at least the next
/// frame; negative and NaN values count as 0).
[[nodiscard]] inline internal::DelayAwaiter Delay(double seconds, TimeKind kind = TimeKind::Scaled,
                                                  CancellationToken token = {}) noexcept
{
    return internal::DelayAwaiter(seconds, kind, std::move(token));
}
/// `Delay` on scaled time with a token.
[[nodiscard]] inline internal::DelayAwaiter Delay(double seconds, CancellationToken token) noexcept
{
    return internal::DelayAwaiter(seconds, TimeKind::Scaled, std::move(token));
}
/// Resumes after the GUI pass of this frame (of the next frame when awaited during that pass).
[[nodiscard]] inline internal::WaitAwaiter EndOfFrame(CancellationToken token = {}) noexcept
{
    return internal::WaitAwaiter(std::move(token), internal::WaitPass::EndOfFrame);
}
/// Resumes once `predicate` returns true, checked at the await and then in each frame pass.
[[nodiscard]] inline internal::PredicateAwaiter WaitUntil(std::function<bool()> predicate, CancellationToken token = {})
{
    return internal::PredicateAwaiter(std::move(predicate), true, std::move(token));
}
/// Resumes once `predicate` returns false, checked at the await and then in each frame pass.
[[nodiscard]] inline internal::PredicateAwaiter WaitWhile(std::function<bool()> predicate, CancellationToken token = {})
{
    return internal::PredicateAwaiter(std::move(predicate), false, std::move(token));
}
/// Resumes once `op.IsDone()`, checked at the await and then in each frame pass. An lvalue operation is
/// referred to (it must outlive the wait); an rvalue or a pointer is kept by the awaiter. Tasks and
/// routines also accept `co_await op` directly (without a token).
template <class Op>
    requires OperationLike<std::remove_cvref_t<Op>> || OperationPointer<std::remove_cvref_t<Op>>
[[nodiscard]] auto WaitFor(Op&& op, CancellationToken token = {})
{
    using Plain = std::remove_cvref_t<Op>;
    if constexpr (OperationPointer<Plain>)
        return internal::OperationAwaiter<Plain>(std::forward<Op>(op), std::move(token));
    else if constexpr (std::is_lvalue_reference_v<Op>)
        return internal::OperationAwaiter<const Plain*>(&op, std::move(token));
    else
        return internal::OperationAwaiter<Plain>(std::forward<Op>(op), std::move(token));
}

namespace internal {

template <class A>
decltype(auto) GetAwaiter(A& a)
{
    if constexpr (HasMemberCoAwait<A>)
        return a.operator co_await();
    else if constexpr (AwaiterLike<A>)
        return (a);
    else {
        static_assert(OperationAwaitable<A>, "not awaitable");
        return WaitFor(a);
    }
}

template <class A>
using AwaiterOf = decltype(GetAwaiter(std::declval<A&>()));

/// Awaits an awaiter that the caller owns, through its address. g++ 12 copies an awaiter that
/// `await_transform` returns by reference, so `co_await gate` would suspend a copy and the caller's
/// object would never learn of the waiting coroutine; this wrapper keeps every call on the original.
template <class A>
class LvalueAwaiter
{
public:
    explicit LvalueAwaiter(A& awaiter) noexcept : m_Awaiter(&awaiter) {}
    decltype(auto) await_ready() { return m_Awaiter->await_ready(); }
    template <class H>
    decltype(auto) await_suspend(H handle)
    {
        return m_Awaiter->await_suspend(handle);
    }
    decltype(auto) await_resume() { return m_Awaiter->await_resume(); }

private:
    A* m_Awaiter;
};

/// Hands awaitables to the awaiter as they are (an lvalue awaiter through its address) and turns
/// operations into waits for them.
template <class A>
decltype(auto) TransformAwaitable(A&& a)
{
    if constexpr (OperationAwaitable<std::remove_cvref_t<A>>)
        return WaitFor(std::forward<A>(a));
    else if constexpr (std::is_lvalue_reference_v<A> && AwaiterLike<std::remove_reference_t<A>> &&
                       !HasMemberCoAwait<std::remove_reference_t<A>>)
        return LvalueAwaiter<std::remove_reference_t<A>>(a);
    else
        return std::forward<A>(a);
}

/// `SuppressCancellation`'s awaiter: cancellation becomes a result instead of an exception.
template <class A>
class SuppressAwaiter
{
    using Inner = AwaiterOf<std::remove_reference_t<A>>;
    using Value = decltype(std::declval<Inner&>().await_resume());

public:
    using Result = std::conditional_t<std::is_void_v<Value>, bool, std::optional<std::remove_cvref_t<Value>>>;

    explicit SuppressAwaiter(A&& awaitable) : m_Awaitable(std::forward<A>(awaitable)), m_Inner(GetAwaiter(m_Awaitable)) {}
    /// Moved only before the await starts; the inner awaiter is taken afresh from the moved awaitable.
    SuppressAwaiter(SuppressAwaiter&& other)
        : m_Awaitable(std::forward<A>(other.m_Awaitable)), m_Inner(GetAwaiter(m_Awaitable)) {}

    [[nodiscard]] bool await_ready() { return m_Inner.await_ready(); }
    template <class H>
    auto await_suspend(H handle)
    {
        return m_Inner.await_suspend(handle);
    }
    Result await_resume()
    {
        try {
            if constexpr (std::is_void_v<Value>) {
                m_Inner.await_resume();
                return true;
            } else {
                return Result(m_Inner.await_resume());
            }
        } catch (const OperationCanceledException&) {
            return Result();
        }
    }

private:
    A m_Awaitable;
    Inner m_Inner;
};

/// Resumes the awaiting coroutine on the main thread (through `MainThread::Post`).
class MainThreadAwaiter
{
public:
    MainThreadAwaiter() = default;
    MainThreadAwaiter(MainThreadAwaiter&&) = default;
    ~MainThreadAwaiter();
    [[nodiscard]] bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    std::shared_ptr<bool> m_Alive;
};

} // namespace internal

/// Wraps any awaitable (a wait, a task) so that cancellation gives a result instead of an exception:
/// `bool` (true = completed, false = cancelled) for one without a value, otherwise `std::optional`
/// (empty = cancelled). Other errors still propagate. An lvalue awaitable is referred to, an rvalue kept.
/// Await it into a local, not inside an `if` condition (g++ 12, see Task.h):
/// `bool completed = co_await SuppressCancellation(Delay(1.0, token));`
template <class A>
[[nodiscard]] internal::SuppressAwaiter<A> SuppressCancellation(A&& awaitable)
{
    return internal::SuppressAwaiter<A>(std::forward<A>(awaitable));
}

/// Continues on the main thread: at once when already there, otherwise when the frame loop next runs
/// posted work (`MainThread::RunPending`). Use from work that was moved to another thread.
[[nodiscard]] inline internal::MainThreadAwaiter SwitchToMainThread() noexcept { return {}; }

} // namespace Corvel
