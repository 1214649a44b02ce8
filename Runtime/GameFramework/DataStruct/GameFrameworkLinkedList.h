#pragma once
/// A doubly linked list that recycles its nodes: a removed node waits in a FIFO cache (holding the
/// default value) and the next add takes it back, so adding and removing in steady state allocates
/// nothing. Nodes are public: callers keep `LinkedListNode<T>*` handles while the node stays linked.
///
/// The list owns every node it links or caches. Changing the list (add, remove, clear) while it is
/// being enumerated makes the enumeration's next step throw `InvalidOperationException`.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/DataStruct/GameFrameworkError.h"

namespace QEL {

template <class T>
class GameFrameworkLinkedList;

namespace internal {

[[noreturn]] inline void ThrowCollectionModified()
{
    throw Corvel::InvalidOperationException("Collection was modified; enumeration operation may not execute.");
}

/// FIFO queue of owned pointers on a ring buffer: no allocation once its capacity has grown.
template <class P>
class RingQueue
{
public:
    [[nodiscard]] std::size_t Size() const noexcept { return m_Count; }
    [[nodiscard]] bool Empty() const noexcept { return m_Count == 0; }

    void Push(P item)
    {
        if (m_Count == m_Slots.size())
            Grow();
        m_Slots[(m_Head + m_Count) % m_Slots.size()] = std::move(item);
        ++m_Count;
    }

    P Pop()
    {
        P item = std::move(m_Slots[m_Head]);
        m_Head = (m_Head + 1) % m_Slots.size();
        --m_Count;
        return item;
    }

    void Clear()
    {
        m_Slots.clear();
        m_Head = 0;
        m_Count = 0;
    }

private:
    void Grow()
    {
        std::vector<P> slots(m_Slots.empty() ? 8 : m_Slots.size() * 2);
        for (std::size_t i = 0; i < m_Count; ++i)
            slots[i] = std::move(m_Slots[(m_Head + i) % m_Slots.size()]);
        m_Slots = std::move(slots);
        m_Head = 0;
    }

    std::vector<P> m_Slots;
    std::size_t m_Head = 0;
    std::size_t m_Count = 0;
};

} // namespace internal

/// A node of `GameFrameworkLinkedList<T>`: its list (null while unlinked), neighbours and value.
template <class T>
class LinkedListNode
{
public:
    explicit LinkedListNode(T value) : m_Value(std::move(value)) {}
    LinkedListNode(const LinkedListNode&) = delete;
    LinkedListNode& operator=(const LinkedListNode&) = delete;

    [[nodiscard]] const GameFrameworkLinkedList<T>* List() const noexcept { return m_List; }
    /// The following node, or null at the end of the list.
    [[nodiscard]] LinkedListNode* Next() const noexcept { return m_Next.get(); }
    /// The preceding node, or null at the start of the list.
    [[nodiscard]] LinkedListNode* Previous() const noexcept { return m_Previous; }
    [[nodiscard]] T& Value() noexcept { return m_Value; }
    [[nodiscard]] const T& Value() const noexcept { return m_Value; }

private:
    friend class GameFrameworkLinkedList<T>;

    GameFrameworkLinkedList<T>* m_List = nullptr;
    std::unique_ptr<LinkedListNode> m_Next; // a linked node owns its successor
    LinkedListNode* m_Previous = nullptr;
    T m_Value;
};

template <class T>
class GameFrameworkLinkedList
{
public:
    using Node = LinkedListNode<T>;

    /// Walks the values in order; a change of the list since it began makes `MoveNext` throw.
    class Enumerator
    {
    public:
        /// A null list throws "Linked list is invalid.".
        explicit Enumerator(const GameFrameworkLinkedList* linkedList) : m_List(linkedList)
        {
            if (!linkedList)
                internal::ThrowGameFrameworkException("Linked list is invalid.");
            Reset();
        }

        bool MoveNext()
        {
            if (m_Version != m_List->m_Version)
                internal::ThrowCollectionModified();
            if (!m_Next)
                return false;
            m_Current = m_Next->Value();
            m_Next = m_Next->Next();
            return true;
        }
        [[nodiscard]] const T& Current() const noexcept { return m_Current; }
        /// Back before the first value (the enumeration restarts on the list as it is now).
        void Reset()
        {
            m_Version = m_List->m_Version;
            m_Next = m_List->First();
            m_Current = T{};
        }
        void Dispose() noexcept {}

    private:
        const GameFrameworkLinkedList* m_List;
        const Node* m_Next = nullptr;
        std::uint64_t m_Version = 0;
        T m_Current{};
    };

    /// Range-for over the values, with the same change check as `Enumerator`.
    template <bool Const>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const T&, T&>;
        using pointer = std::conditional_t<Const, const T*, T*>;

        Iterator() = default;
        reference operator*() const noexcept { return m_Node->Value(); }
        pointer operator->() const noexcept { return &m_Node->Value(); }
        Iterator& operator++()
        {
            if (m_Version != m_List->m_Version)
                internal::ThrowCollectionModified();
            m_Node = m_Node->Next();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.m_Node == b.m_Node; }

    private:
        friend class GameFrameworkLinkedList;
        Iterator(const GameFrameworkLinkedList* list, Node* node) noexcept
            : m_List(list), m_Node(node), m_Version(list->m_Version)
        {
        }
        const GameFrameworkLinkedList* m_List = nullptr;
        Node* m_Node = nullptr;
        std::uint64_t m_Version = 0;
    };

    GameFrameworkLinkedList() = default;
    GameFrameworkLinkedList(const GameFrameworkLinkedList&) = delete;
    GameFrameworkLinkedList& operator=(const GameFrameworkLinkedList&) = delete;
    ~GameFrameworkLinkedList()
    {
        // Unlink one node at a time so a long list does not destroy itself recursively.
        while (m_Head)
            m_Head = std::move(m_Head->m_Next);
    }

    /// Number of nodes in the list.
    [[nodiscard]] int Count() const noexcept { return m_Count; }
    /// Number of spare nodes waiting in the cache.
    [[nodiscard]] int CachedNodeCount() const noexcept { return static_cast<int>(m_CachedNodes.Size()); }
    [[nodiscard]] Node* First() const noexcept { return m_Head.get(); }
    [[nodiscard]] Node* Last() const noexcept { return m_Tail; }
    [[nodiscard]] bool IsReadOnly() const noexcept { return false; }
    [[nodiscard]] bool IsSynchronized() const noexcept { return false; }
    /// The object to lock for synchronised access (the list itself).
    [[nodiscard]] const void* SyncRoot() const noexcept { return this; }

    /// The collection contract's add: `AddLast`.
    void Add(T value) { AddLast(std::move(value)); }

    /// The new node, taken from the cache when it has one.
    Node* AddFirst(T value) { return LinkFirst(AcquireNode(std::move(value))); }
    Node* AddLast(T value) { return LinkAfter(m_Tail, AcquireNode(std::move(value))); }
    Node* AddBefore(Node* node, T value)
    {
        CheckAnchor(node);
        return LinkAfter(node->m_Previous, AcquireNode(std::move(value)));
    }
    Node* AddAfter(Node* node, T value)
    {
        CheckAnchor(node);
        return LinkAfter(node, AcquireNode(std::move(value)));
    }

    /// Link a node that belongs to no list; the list takes it over (ownership moves only on success).
    Node* AddFirst(std::unique_ptr<Node>&& node)
    {
        CheckNewNode(node, "node");
        return LinkFirst(std::move(node));
    }
    Node* AddLast(std::unique_ptr<Node>&& node)
    {
        CheckNewNode(node, "node");
        return LinkAfter(m_Tail, std::move(node));
    }
    Node* AddBefore(Node* node, std::unique_ptr<Node>&& newNode)
    {
        CheckAnchor(node);
        CheckNewNode(newNode, "newNode");
        return LinkAfter(node->m_Previous, std::move(newNode));
    }
    Node* AddAfter(Node* node, std::unique_ptr<Node>&& newNode)
    {
        CheckAnchor(node);
        CheckNewNode(newNode, "newNode");
        return LinkAfter(node, std::move(newNode));
    }

    /// Unlinks the first node holding an equal value and caches it; false when there is none.
    bool Remove(const T& value)
    {
        Node* node = Find(value);
        if (!node)
            return false;
        ReleaseNode(Unlink(node));
        return true;
    }
    /// Unlinks a node of this list and caches it.
    void Remove(Node* node)
    {
        CheckAnchor(node);
        ReleaseNode(Unlink(node));
    }
    /// On an empty list throws "First is invalid.".
    void RemoveFirst()
    {
        if (!m_Head)
            internal::ThrowGameFrameworkException("First is invalid.");
        ReleaseNode(Unlink(m_Head.get()));
    }
    /// On an empty list throws "Last is invalid.".
    void RemoveLast()
    {
        if (!m_Tail)
            internal::ThrowGameFrameworkException("Last is invalid.");
        ReleaseNode(Unlink(m_Tail));
    }

    /// Caches every node, first to last, and empties the list.
    void Clear()
    {
        while (m_Head) {
            std::unique_ptr<Node> node = std::move(m_Head);
            m_Head = std::move(node->m_Next);
            node->m_List = nullptr;
            node->m_Previous = nullptr;
            ReleaseNode(std::move(node));
        }
        m_Tail = nullptr;
        m_Count = 0;
        ++m_Version;
    }

    /// Frees every cached node.
    void ClearCachedNodes() { m_CachedNodes.Clear(); }

    [[nodiscard]] bool Contains(const T& value) const { return Find(value) != nullptr; }
    /// The first node holding an equal value, or null.
    [[nodiscard]] Node* Find(const T& value) const
    {
        for (Node* n = m_Head.get(); n; n = n->Next())
            if (n->m_Value == value)
                return n;
        return nullptr;
    }
    /// The last node holding an equal value, or null.
    [[nodiscard]] Node* FindLast(const T& value) const
    {
        for (Node* n = m_Tail; n; n = n->m_Previous)
            if (n->m_Value == value)
                return n;
        return nullptr;
    }

    /// Copies the values in order into `array` from `index` on.
    void CopyTo(std::span<T> array, int index) const
    {
        if (index < 0)
            throw Corvel::ArgumentOutOfRangeException("index", "Non-negative number required. (Parameter 'index')");
        if (static_cast<std::size_t>(index) > array.size())
            throw Corvel::ArgumentOutOfRangeException(
                "index", "Must be less than or equal to the size of the collection. (Parameter 'index')");
        if (array.size() - static_cast<std::size_t>(index) < static_cast<std::size_t>(m_Count))
            throw Corvel::ArgumentException("Insufficient space in the target location to copy the information.");
        for (const Node* n = m_Head.get(); n; n = n->Next())
            array[static_cast<std::size_t>(index++)] = n->m_Value;
    }

    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(this); }
    [[nodiscard]] Iterator<false> begin() noexcept { return Iterator<false>(this, m_Head.get()); }
    [[nodiscard]] Iterator<false> end() noexcept { return Iterator<false>(this, nullptr); }
    [[nodiscard]] Iterator<true> begin() const noexcept { return Iterator<true>(this, m_Head.get()); }
    [[nodiscard]] Iterator<true> end() const noexcept { return Iterator<true>(this, nullptr); }

private:
    void CheckAnchor(const Node* node) const
    {
        if (!node)
            throw Corvel::ArgumentNullException("node");
        if (node->m_List != this)
            throw Corvel::InvalidOperationException("The LinkedList node does not belong to current LinkedList.");
    }

    static void CheckNewNode(const std::unique_ptr<Node>& node, const char* name)
    {
        if (!node)
            throw Corvel::ArgumentNullException(name);
        if (node->m_List)
            throw Corvel::InvalidOperationException("The LinkedList node already belongs to a LinkedList.");
    }

    std::unique_ptr<Node> AcquireNode(T value)
    {
        if (m_CachedNodes.Empty())
            return std::make_unique<Node>(std::move(value));
        std::unique_ptr<Node> node = m_CachedNodes.Pop();
        node->m_Value = std::move(value);
        return node;
    }

    void ReleaseNode(std::unique_ptr<Node> node)
    {
        node->m_Value = T{};
        m_CachedNodes.Push(std::move(node));
    }

    Node* LinkFirst(std::unique_ptr<Node> node) { return LinkAfter(nullptr, std::move(node)); }

    /// Links `node` after `previous` (at the front when `previous` is null).
    Node* LinkAfter(Node* previous, std::unique_ptr<Node> node)
    {
        std::unique_ptr<Node>& slot = previous ? previous->m_Next : m_Head;
        Node* raw = node.get();
        raw->m_List = this;
        raw->m_Previous = previous;
        raw->m_Next = std::move(slot);
        if (raw->m_Next)
            raw->m_Next->m_Previous = raw;
        else
            m_Tail = raw;
        slot = std::move(node);
        ++m_Count;
        ++m_Version;
        return raw;
    }

    std::unique_ptr<Node> Unlink(Node* node)
    {
        std::unique_ptr<Node>& slot = node->m_Previous ? node->m_Previous->m_Next : m_Head;
        std::unique_ptr<Node> owned = std::move(slot);
        slot = std::move(owned->m_Next);
        if (slot)
            slot->m_Previous = owned->m_Previous;
        else
            m_Tail = owned->m_Previous;
        owned->m_Previous = nullptr;
        owned->m_List = nullptr;
        --m_Count;
        ++m_Version;
        return owned;
    }

    std::unique_ptr<Node> m_Head;
    Node* m_Tail = nullptr;
    int m_Count = 0;
    std::uint64_t m_Version = 0;
    internal::RingQueue<std::unique_ptr<Node>> m_CachedNodes;
};

} // namespace QEL
