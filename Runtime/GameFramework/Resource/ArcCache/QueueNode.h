#pragma once
/// `QueueNode<TKey, TValue>`: a link of one of the four circular lists of `ArcCacheTable`, and
/// `QueueType`, the list a node is in.

#include <utility>

namespace QEL {

enum class QueueType : int
{
    None = 0,
    T1 = 1,
    B1 = 2,
    T2 = 3,
    B2 = 4,
};

template <class TKey, class TValue>
class QueueNode
{
public:
    /// A list sentinel: `Prev` and `Next` point to the node itself. The sentinel's `Next` is its
    /// list's least recently used node, its `Prev` the most recently used one.
    QueueNode() noexcept : Prev(this), Next(this) {}
    /// An unlinked node of no list.
    QueueNode(TKey key, TValue data) : Key(std::move(key)), Value(std::move(data)) {}
    QueueNode(const QueueNode&) = delete;
    QueueNode& operator=(const QueueNode&) = delete;

    [[nodiscard]] const TValue& Get() const noexcept { return Value; }
    void Set(TValue value) { Value = std::move(value); }

    /// Links the node in at the most recently used end of `head`'s list.
    void AddToLast(QueueNode& head) noexcept
    {
        Prev = head.Prev;
        Next = &head;
        head.Prev->Next = this;
        head.Prev = this;
    }

    /// Unlinks the node and marks it as of no list; an unlinked node is left as it is.
    void Remove() noexcept
    {
        if (!Prev || !Next)
            return;
        Prev->Next = Next;
        Next->Prev = Prev;
        Prev = nullptr;
        Next = nullptr;
        QueueType = ::QEL::QueueType::None;
    }

    TKey Key{};
    QueueNode* Prev = nullptr;
    QueueNode* Next = nullptr;
    ::QEL::QueueType QueueType = ::QEL::QueueType::None;
    TValue Value{};
};

} // namespace QEL
