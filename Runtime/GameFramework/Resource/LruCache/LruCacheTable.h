#pragma once
/// `LruCacheTable<TKey, TValue>`: a bounded key-value table that keeps at most `Capacity` entries and,
/// when a new key arrives at a full table, drops the least recently used entry. Both a `Get` hit and a
/// `Put` count as a use.
///
/// The owner hears of every put (`OnAdd` with the value put) and of every value that leaves the table
/// (`OnRemove`): an evicted or removed entry, every entry of a `Clear`, and the value a `Put` replaces.
/// Putting the value already stored under a key replaces nothing, so `OnRemove` is not called for it
/// (when `TValue` has `==`); `OnAdd` still is. Callbacks may be empty. A callback's exception reaches
/// the caller and leaves the table whole: an entry being replaced keeps its old value, an entry being
/// evicted or removed is gone. Callbacks must not call back into the table.
///
/// Every operation is a constant number of map and link steps. A new key allocates one node unless it
/// evicts, in which case it takes over the evicted entry's node; a hit allocates nothing.

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/Exception/GameFrameworkException.h"

namespace QEL {

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class LruCacheTable
{
public:
    /// A link of the recency list; the two sentinels carry default key and value.
    class DoubleLinkedListNode
    {
    public:
        DoubleLinkedListNode() = default;
        DoubleLinkedListNode(TKey key, TValue value) : Key(std::move(key)), Value(std::move(value)) {}

        TKey Key{};
        TValue Value{};
        DoubleLinkedListNode* Previous = nullptr;
        DoubleLinkedListNode* Next = nullptr;
    };

    using OnAdd = std::function<void(const TValue& data)>;
    using OnRemove = std::function<void(const TValue& data)>;

    /// A capacity below 1 throws `GameFrameworkException` "Capacity is invalid.".
    LruCacheTable(int capacity, OnAdd onAdd, OnRemove onRemove)
        : Capacity(capacity), OnAddCallback(std::move(onAdd)), OnRemoveCallback(std::move(onRemove))
    {
        if (capacity < 1)
            throw GameFrameworkException("Capacity is invalid.");
        Head.Next = &Tail;
        Tail.Previous = &Head;
    }
    virtual ~LruCacheTable() = default;
    LruCacheTable(const LruCacheTable&) = delete;
    LruCacheTable& operator=(const LruCacheTable&) = delete;

    /// The value under `key`, which becomes the most recently used entry; a miss returns `TValue{}` and
    /// changes nothing.
    virtual TValue Get(const TKey& key)
    {
        const std::unique_ptr<DoubleLinkedListNode>* found = LinkedListNodesMap.Find(key);
        if (!found)
            return TValue{};
        DoubleLinkedListNode* node = found->get();
        RemoveNode(node);
        AddLastNode(node);
        return node->Value;
    }

    /// Stores `value` under `key` as the most recently used entry. A present key keeps its entry and
    /// reports the value it held (unless that is `value` itself); an absent key at a full table evicts
    /// the least recently used entry first. Then `OnAdd` hears of `value`.
    virtual void Put(const TKey& key, TValue value)
    {
        if (std::unique_ptr<DoubleLinkedListNode>* found = LinkedListNodesMap.Find(key)) {
            DoubleLinkedListNode* node = found->get();
            RemoveNode(node);
            AddLastNode(node);
            if (OnRemoveCallback && !IsSameValue(node->Value, value))
                OnRemoveCallback(node->Value);
            node->Value = std::move(value);
            if (OnAddCallback)
                OnAddCallback(node->Value);
            return;
        }

        std::unique_ptr<DoubleLinkedListNode> node;
        if (LinkedListNodesMap.Count() == Capacity) {
            node = TakeFromMap(RemoveFirstNode());
            if (OnRemoveCallback)
                OnRemoveCallback(node->Value);
            node->Key = key;
            node->Value = std::move(value);
        } else {
            node = std::make_unique<DoubleLinkedListNode>(key, std::move(value));
        }
        DoubleLinkedListNode* added = node.get();
        LinkedListNodesMap.Add(key, std::move(node));
        AddLastNode(added);
        if (OnAddCallback)
            OnAddCallback(added->Value);
    }

    /// Drops the entry under `key` and reports its value; an absent key does nothing.
    virtual void Remove(const TKey& key)
    {
        const std::unique_ptr<DoubleLinkedListNode>* found = LinkedListNodesMap.Find(key);
        if (!found)
            return;
        DoubleLinkedListNode* linked = found->get();
        RemoveNode(linked);
        std::unique_ptr<DoubleLinkedListNode> node = TakeFromMap(linked);
        if (OnRemoveCallback)
            OnRemoveCallback(node->Value);
    }

    /// Drops every entry, least recently used first, reporting each value. The table stays usable.
    virtual void Clear()
    {
        while (Head.Next != &Tail) {
            std::unique_ptr<DoubleLinkedListNode> node = TakeFromMap(RemoveFirstNode());
            if (OnRemoveCallback)
                OnRemoveCallback(node->Value);
        }
    }

protected:
    /// Links `node` in before `Tail`: it becomes the most recently used.
    void AddLastNode(DoubleLinkedListNode* node) noexcept
    {
        node->Previous = Tail.Previous;
        node->Next = &Tail;
        Tail.Previous->Next = node;
        Tail.Previous = node;
    }

    /// Unlinks and returns the least recently used node; the table must hold an entry.
    DoubleLinkedListNode* RemoveFirstNode() noexcept
    {
        DoubleLinkedListNode* node = Head.Next;
        RemoveNode(node);
        return node;
    }

    /// Links the node's neighbours to each other and clears its links.
    void RemoveNode(DoubleLinkedListNode* node) noexcept
    {
        node->Previous->Next = node->Next;
        node->Next->Previous = node->Previous;
        node->Previous = nullptr;
        node->Next = nullptr;
    }

    DoubleLinkedListNode Head;
    DoubleLinkedListNode Tail;
    OrderedDictionary<TKey, std::unique_ptr<DoubleLinkedListNode>, Hash, KeyEqual> LinkedListNodesMap;
    int Capacity;
    OnAdd OnAddCallback;
    OnRemove OnRemoveCallback;

private:
    static bool IsSameValue(const TValue& stored, const TValue& value)
    {
        if constexpr (std::equality_comparable<TValue>)
            return stored == value;
        else
            return false;
    }

    /// Takes an unlinked node's ownership out of the map and drops its key from it.
    std::unique_ptr<DoubleLinkedListNode> TakeFromMap(DoubleLinkedListNode* node)
    {
        std::unique_ptr<DoubleLinkedListNode> owned = std::move(*LinkedListNodesMap.Find(node->Key));
        LinkedListNodesMap.Remove(owned->Key);
        return owned;
    }
};

} // namespace QEL
