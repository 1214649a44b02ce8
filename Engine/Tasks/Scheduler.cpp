#include "Engine/Tasks/Scheduler.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Tasks/Awaitables.h"
#include "Engine/Tasks/Routine.h"
#include "Engine/Tasks/SchedulerPrivate.h"
#include "Engine/Tasks/Task.h"

namespace Corvel::internal {
namespace {

struct Queues
{
    List Frame;
    List EndOfFrame;
    List Canceled;
    List Detached;
};

constinit Queues g_Queues;

Queues& Q()
{
    return g_Queues;
}

/// Resumes every waiter of `list` as it stands now; waits started meanwhile go to the live queues.
void ResumeAll(List& list)
{
    List pending;
    pending.SpliceBack(list);
    while (ListNode* n = pending.Front()) {
        auto* node = static_cast<WaiterNode*>(n);
        node->Unlink();
        Resume(node->Handle);
    }
}

/// Unlinks every waiter of `list` and drops its token registration (scheduler reset): a frame cut off
/// from its wait is never queued again, whatever its token does later.
void DropAll(List& list) noexcept
{
    while (ListNode* n = list.Front()) {
        auto* node = static_cast<WaiterNode*>(n);
        node->Unlink();
        node->Registration.Dispose();
    }
}

bool DeadlineScaled(WaiterNode& node) { return Time::GetTime() >= node.Deadline; }
bool DeadlineReal(WaiterNode& node) { return Time::GetUnscaledTime() >= node.Deadline; }

} // namespace

WaiterNode* g_CheckingWaiter = nullptr;

List& DetachedTasks()
{
    return Q().Detached;
}

namespace {
// Initial-exec: the library is loaded with the program, and the general model costs a call per access.
[[gnu::tls_model("initial-exec")]] thread_local bool t_InResume = false;
/// Hand-overs queued by frames that finished inside `Resume`; null entries were cancelled.
[[gnu::tls_model("initial-exec")]] thread_local std::vector<void*> t_Handovers;
} // namespace

void Resume(std::coroutine_handle<> handle)
{
    // Nested calls (a routine started from a resumed task) run their own loop over what is queued
    // after they start, so whatever they hand over finishes before they return.
    const bool outer = t_InResume;
    t_InResume = true;
    std::vector<void*>& handovers = t_Handovers;
    const std::size_t base = handovers.size();
    handle.resume();
    while (handovers.size() > base) {
        void* next = handovers.back();
        handovers.pop_back();
        if (next)
            std::coroutine_handle<>::from_address(next).resume();
    }
    t_InResume = outer;
}

std::coroutine_handle<> TransferTo(std::coroutine_handle<> next) noexcept
{
    if (!t_InResume)
        return next;
    try {
        t_Handovers.push_back(next.address());
    } catch (...) {
        return next; // out of memory: hand over directly (deeper stack, nothing lost)
    }
    return std::noop_coroutine();
}

void CancelTransfer(std::coroutine_handle<> next) noexcept
{
    for (void*& queued : t_Handovers)
        if (queued == next.address())
            queued = nullptr;
}

void Suspend(WaiterNode& node)
{
    if (!MainThread::IsCurrent())
        throw InvalidOperationException("Tasks and routines wait on the main thread only.");
    Queues& q = Q();
    node.Frame = Time::GetFrameCount();
    (node.Pass == WaitPass::EndOfFrame ? q.EndOfFrame : q.Frame).PushBack(&node);
    if (node.Token.CanBeCanceled()) {
        try {
            node.Registration = node.Token.Register([&node] { OnWaiterCanceled(node); });
        } catch (...) {
            node.Unlink(); // the await throws instead of suspending: nothing may resume it later
            throw;
        }
    }
}

void Complete(WaiterNode& node)
{
    node.Registration.Dispose();
    if (node.Canceled)
        throw OperationCanceledException("The operation was canceled.");
    if (node.Error)
        std::rethrow_exception(std::exchange(node.Error, nullptr));
}

void OnWaiterCanceled(WaiterNode& node) noexcept
{
    node.Canceled = true;
    Q().Canceled.PushBack(&node);
}

DelayAwaiter::DelayAwaiter(double seconds, TimeKind kind, CancellationToken token) noexcept
    : WaitAwaiter(std::move(token)), m_Seconds(seconds > 0.0 ? seconds : 0.0), m_Kind(kind)
{
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    const bool scaled = m_Kind == TimeKind::Scaled;
    m_Node.Deadline = (scaled ? Time::GetTime() : Time::GetUnscaledTime()) + m_Seconds;
    m_Node.Ready = scaled ? &DeadlineScaled : &DeadlineReal;
    WaitAwaiter::await_suspend(handle);
}

bool PredicateAwaiter::await_ready()
{
    if (CheckCanceled(m_Node))
        return true;
    try {
        return static_cast<bool>(m_Predicate) == false || m_Predicate() == m_Expected;
    } catch (...) {
        m_Node.Error = std::current_exception();
        return true;
    }
}

void PredicateAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_Node.Context = this;
    m_Node.Ready = &PredicateAwaiter::Check;
    WaitAwaiter::await_suspend(handle);
}

bool PredicateAwaiter::Check(WaiterNode& node)
{
    auto* self = static_cast<const PredicateAwaiter*>(node.Context);
    return self->m_Predicate() == self->m_Expected;
}

MainThreadAwaiter::~MainThreadAwaiter()
{
    if (m_Alive)
        *m_Alive = false;
}

bool MainThreadAwaiter::await_ready() const
{
    return MainThread::IsCurrent();
}

void MainThreadAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_Alive = std::make_shared<bool>(true);
    // The posted work may run before this returns: touch nothing of `this` after posting.
    MainThread::Post([alive = m_Alive, handle] {
        if (*alive)
            Resume(handle);
    });
}

} // namespace Corvel::internal

namespace Corvel::internal {

void Scheduler_ResumeFrameWaiters()
{
    Queues& q = Q();
    TickCancelTimers();
    ResumeAll(q.Canceled);

    const std::int64_t frame = Time::GetFrameCount();
    List pending;
    List kept;
    pending.SpliceBack(q.Frame);
    while (ListNode* n = pending.Front()) {
        auto* node = static_cast<WaiterNode*>(n);
        if (node->Frame >= frame) {
            kept.PushBack(node);
            continue;
        }
        node->Unlink();
        if (node->Ready) {
            bool ready;
            g_CheckingWaiter = node;
            try {
                ready = node->Ready(*node);
            } catch (...) {
                ready = true;
                if (g_CheckingWaiter)
                    node->Error = std::current_exception();
            }
            if (!g_CheckingWaiter)
                continue; // The check destroyed the waiting frame.
            g_CheckingWaiter = nullptr;
            if (node->IsLinked())
                continue; // Its token fired during the check: it waits in the cancelled list now.
            if (!ready) {
                kept.PushBack(node);
                continue;
            }
        }
        Resume(node->Handle);
    }
    q.Frame.SpliceFront(kept);
}

void Scheduler_ResumeEndOfFrameWaiters()
{
    Queues& q = Q();
    ResumeAll(q.Canceled);
    ResumeAll(q.EndOfFrame);
}

void Scheduler_NotifyObjectRemoved(const GameObject* sceneObject)
{
    CancelObjectTokens(sceneObject);
}

void Scheduler_StopRoutinesOf(const void* component)
{
    Routine::StopAll(component);
}

void Scheduler_Reset()
{
    Queues& q = Q();
    ++g_ResetEpoch;
    ResetCancellation();
    // Destroyed frames drop the tasks they await (which detach) and may start more work: two rounds.
    for (int round = 0; round < 2; ++round) {
        StopAllRoutines();
        DestroyDetachedTasks();
    }
    // Frames still held by task objects are not ours to free: they are cut off and never resumed.
    DropAll(q.Frame);
    DropAll(q.EndOfFrame);
    DropAll(q.Canceled);
}

} // namespace Corvel::internal
