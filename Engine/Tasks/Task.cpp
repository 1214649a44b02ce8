#include "Engine/Tasks/Task.h"

#include "Engine/Console/Console.h"
#include "Engine/Tasks/SchedulerPrivate.h"

namespace Corvel::internal {
namespace {

void LogUnobserved(PromiseBase& promise) noexcept
{
    if (promise.Status != TaskStatus::Faulted || promise.Observed)
        return;
    promise.Observed = true;
    try {
        Console::LogException(promise.Error);
    } catch (...) {
        // A failing log listener must not take the frame loop down.
    }
}

} // namespace

std::coroutine_handle<> PromiseBase::FinalAwaiter::await_suspend(std::coroutine_handle<>) noexcept
{
    PromiseBase& promise = *Promise;
    // An await holds the frame: its coroutine takes the result, and its hold frees the frame.
    if (promise.Continuation)
        return TransferTo(std::exchange(promise.Continuation, {}));
    if (promise.Holders == 0) {
        promise.Unlink();
        LogUnobserved(promise);
        promise.Self.destroy();
    }
    return std::noop_coroutine();
}

void PromiseBase::unhandled_exception() noexcept
{
    Error = std::current_exception();
    try {
        throw;
    } catch (const OperationCanceledException&) {
        Status = TaskStatus::Canceled;
    } catch (...) {
        Status = TaskStatus::Faulted;
    }
}

std::uint32_t g_ResetEpoch = 0;

void ReleaseTask(PromiseBase& promise) noexcept
{
    if (--promise.Holders != 0)
        return;
    if (promise.Self.done()) {
        LogUnobserved(promise);
        promise.Self.destroy();
        return;
    }
    if (promise.Epoch != g_ResetEpoch) {
        promise.Self.destroy();
        return;
    }
    DetachedTasks().PushBack(&promise);
}

void AbandonAwait(PromiseBase& promise, std::coroutine_handle<> awaiting) noexcept
{
    if (promise.Self.done())
        CancelTransfer(awaiting);
    else
        promise.Continuation = nullptr;
    ReleaseTask(promise);
}

void DestroyDetachedTasks()
{
    // Destroying a frame may drop tasks that detach in turn (those it awaits are cut off and go at
    // once); repeat until none is left.
    List& detached = DetachedTasks();
    while (ListNode* node = detached.Front()) {
        auto* promise = static_cast<PromiseBase*>(node);
        promise->Unlink();
        promise->Self.destroy();
    }
}

void ThrowTaskNotCompleted()
{
    throw InvalidOperationException("The task has not completed yet.");
}

void ThrowTaskInvalid()
{
    throw InvalidOperationException("The task is empty.");
}

} // namespace Corvel::internal
