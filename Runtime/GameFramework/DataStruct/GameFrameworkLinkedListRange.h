#pragma once
/// A half-open run of a `GameFrameworkLinkedList<T>`: `First` and the nodes after it up to, not
/// including, `Terminal`. A run whose terminal is never met reaches to the end of the list. The
/// default value is the invalid range.

#include <cstddef>
#include <iterator>

#include "GameFramework/DataStruct/GameFrameworkError.h"
#include "GameFramework/DataStruct/GameFrameworkLinkedList.h"

namespace QEL {

template <class T>
class GameFrameworkLinkedListRange
{
public:
    using Node = LinkedListNode<T>;

    class Enumerator
    {
    public:
        /// An invalid range throws "Range is invalid.".
        explicit Enumerator(const GameFrameworkLinkedListRange& range) : m_GameFrameworkLinkedListRange(range)
        {
            if (!range.IsValid())
                internal::ThrowGameFrameworkException("Range is invalid.");
            m_Current = range.m_First;
        }

        bool MoveNext()
        {
            if (!m_Current || m_Current == m_GameFrameworkLinkedListRange.m_Terminal)
                return false;
            m_CurrentValue = m_Current->Value();
            m_Current = m_Current->Next();
            return true;
        }
        [[nodiscard]] const T& Current() const noexcept { return m_CurrentValue; }
        void Reset()
        {
            m_Current = m_GameFrameworkLinkedListRange.m_First;
            m_CurrentValue = T{};
        }
        void Dispose() noexcept {}

    private:
        GameFrameworkLinkedListRange m_GameFrameworkLinkedListRange;
        Node* m_Current = nullptr;
        T m_CurrentValue{};
    };

    /// Range-for over the values of the run.
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using reference = T&;
        using pointer = T*;

        Iterator() = default;
        T& operator*() const noexcept { return m_Node->Value(); }
        T* operator->() const noexcept { return &m_Node->Value(); }
        Iterator& operator++() noexcept
        {
            m_Node = m_Node->Next();
            if (m_Node == m_Terminal)
                m_Node = nullptr;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.m_Node == b.m_Node; }

    private:
        friend class GameFrameworkLinkedListRange;
        Iterator(Node* node, Node* terminal) noexcept : m_Node(node == terminal ? nullptr : node), m_Terminal(terminal) {}
        Node* m_Node = nullptr;
        Node* m_Terminal = nullptr;
    };

    /// The invalid range.
    constexpr GameFrameworkLinkedListRange() noexcept = default;
    /// A null node, or `first` equal to `terminal`, throws "Range is invalid.".
    GameFrameworkLinkedListRange(Node* first, Node* terminal) : m_First(first), m_Terminal(terminal)
    {
        if (!first || !terminal || first == terminal)
            internal::ThrowGameFrameworkException("Range is invalid.");
    }

    [[nodiscard]] bool IsValid() const noexcept { return m_First && m_Terminal && m_First != m_Terminal; }
    [[nodiscard]] Node* First() const noexcept { return m_First; }
    [[nodiscard]] Node* Terminal() const noexcept { return m_Terminal; }

    /// Nodes from first up to terminal (or the list's end); 0 for the invalid range.
    [[nodiscard]] int Count() const noexcept
    {
        if (!IsValid())
            return 0;
        int count = 0;
        for (const Node* n = m_First; n && n != m_Terminal; n = n->Next())
            ++count;
        return count;
    }

    [[nodiscard]] bool Contains(const T& value) const
    {
        for (const Node* n = m_First; n && n != m_Terminal; n = n->Next())
            if (n->Value() == value)
                return true;
        return false;
    }

    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(*this); }
    /// Iterating the invalid range throws "Range is invalid." as its enumerator does.
    [[nodiscard]] Iterator begin() const
    {
        if (!IsValid())
            internal::ThrowGameFrameworkException("Range is invalid.");
        return Iterator(m_First, m_Terminal);
    }
    [[nodiscard]] Iterator end() const noexcept { return Iterator(nullptr, m_Terminal); }

    friend bool operator==(const GameFrameworkLinkedListRange& a, const GameFrameworkLinkedListRange& b) noexcept
    {
        return a.m_First == b.m_First && a.m_Terminal == b.m_Terminal;
    }

private:
    Node* m_First = nullptr;
    Node* m_Terminal = nullptr;
};

} // namespace QEL
