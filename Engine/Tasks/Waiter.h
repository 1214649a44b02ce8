#pragma once
/// Internal building blocks of the task runtime: an intrusive list and the waiter node that every
/// suspended await links into the scheduler. Not part of the public API.

#include <coroutine>
#include <cstdint>
#include <exception>

#include "Engine/Tasks/Cancellation.h"

namespace Corvel::internal {

/// A node of an intrusive circular list. Unlinked nodes have null links.
struct ListNode
{
    ListNode* Prev = nullptr;
    ListNode* Next = nullptr;

    constexpr ListNode() noexcept = default;
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;
    ~ListNode() { Unlink(); }

    [[nodiscard]] bool IsLinked() const noexcept { return Next != nullptr; }
    void Unlink() noexcept
    {
        if (Next) {
            Prev->Next = Next;
            Next->Prev = Prev;
            Prev = Next = nullptr;
        }
    }
};

/// A list with a sentinel head. Not movable: nodes point at the head.
class List
{
public:
    constexpr List() noexcept { m_Head.Prev = m_Head.Next = &m_Head; }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { Clear(); }

    [[nodiscard]] bool Empty() const noexcept { return m_Head.Next == &m_Head; }
    [[nodiscard]] ListNode* Front() const noexcept { return Empty() ? nullptr : m_Head.Next; }
    void PushBack(ListNode* node) noexcept
    {
        node->Unlink();
        node->Prev = m_Head.Prev;
        node->Next = &m_Head;
        m_Head.Prev->Next = node;
        m_Head.Prev = node;
    }
    /// Moves every node of `other` to the end of this list.
    void SpliceBack(List& other) noexcept
    {
        if (other.Empty())
            return;
        ListNode* first = other.m_Head.Next;
        ListNode* last = other.m_Head.Prev;
        first->Prev = m_Head.Prev;
        m_Head.Prev->Next = first;
        last->Next = &m_Head;
        m_Head.Prev = last;
        other.m_Head.Prev = other.m_Head.Next = &other.m_Head;
    }
    /// Moves every node of `other` to the front of this list, keeping their order.
    void SpliceFront(List& other) noexcept
    {
        if (other.Empty())
            return;
        ListNode* first = other.m_Head.Next;
        ListNode* last = other.m_Head.Prev;
        last->Next = m_Head.Next;
        m_Head.Next->Prev = last;
        first->Prev = &m_Head;
        m_Head.Next = first;
        other.m_Head.Prev = other.m_Head.Next = &other.m_Head;
    }
    /// Unlinks every node (their owners see them as unlinked).
    void Clear() noexcept
    {
        while (ListNode* n = Front())
            n->Unlink();
    }

private:
    ListNode m_Head;
};

/// Which scheduler pass resumes a waiter.
enum class WaitPass : std::uint8_t
{
    Frame,
    EndOfFrame,
};

/// One suspended await. Lives inside the awaiter, hence inside the awaiting coroutine's frame: destroying
/// the frame unlinks it, so a stopped routine or a dropped frame is never resumed.
struct WaiterNode : ListNode
{
    /// Checked in the frame pass; null means "ready in the first pass of a later frame".
    using ReadyFn = bool (*)(WaiterNode&);

    std::coroutine_handle<> Handle;
    ReadyFn Ready = nullptr;
    const void* Context = nullptr;
    double Deadline = 0.0;
    std::int64_t Frame = 0;
    WaitPass Pass = WaitPass::Frame;
    bool Canceled = false;
    std::exception_ptr Error;
    CancellationToken Token;
    CancellationRegistration Registration;

    WaiterNode() noexcept = default;
    ~WaiterNode();
    /// Awaiters are moved only before they suspend; a linked node is never moved.
    WaiterNode(WaiterNode&& other) noexcept
        : ListNode(), Ready(other.Ready), Context(other.Context), Deadline(other.Deadline),
          Frame(other.Frame), Pass(other.Pass), Canceled(other.Canceled), Token(std::move(other.Token))
    {
    }
};

/// The waiter whose condition the frame pass is checking (cleared if the check destroys it).
extern WaiterNode* g_CheckingWaiter;

inline WaiterNode::~WaiterNode()
{
    if (g_CheckingWaiter == this)
        g_CheckingWaiter = nullptr;
}

/// Resumes `handle`, then every continuation that completing frames hand over, one after the other,
/// so a long chain of finishing tasks unwinds in a loop instead of nested calls (symmetric transfer is
/// not a guaranteed tail call in unoptimised builds). Every resumption by the runtime goes through it.
void Resume(std::coroutine_handle<> handle);
/// What a finishing frame returns to continue with `next`: `next` itself (symmetric transfer), or,
/// inside `Resume`, a no-op while `next` is queued for `Resume`'s loop. A coroutine that `Resume` runs
/// may end several frames by resuming them by hand; every hand-over is queued, none replaces another.
[[nodiscard]] std::coroutine_handle<> TransferTo(std::coroutine_handle<> next) noexcept;
/// `next` is being destroyed while a hand-over to it may still be queued: the loop skips it.
void CancelTransfer(std::coroutine_handle<> next) noexcept;

/// Links `node` (Handle set) into the pass it waits for and binds its token. Main thread only.
void Suspend(WaiterNode& node);
/// Ends a wait on resumption: drops the token registration, throws the cancellation or the error.
void Complete(WaiterNode& node);

/// Whether `token` has already fired; marks the node cancelled if so.
inline bool CheckCanceled(WaiterNode& node) noexcept
{
    if (node.Token.CanBeCanceled() && node.Token.IsCancellationRequested())
        node.Canceled = true;
    return node.Canceled;
}

} // namespace Corvel::internal
