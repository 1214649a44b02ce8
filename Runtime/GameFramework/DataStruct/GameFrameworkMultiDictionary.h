#pragma once
/// A map from a key to an ordered run of values. All runs share one `GameFrameworkLinkedList`: a key
/// owns one contiguous run of its values in insertion order followed by a sentinel node (holding the
/// default value), and its range is (first value, sentinel). A key without values is not in the map.
/// Keys enumerate in the order of `OrderedDictionary`.

#include <functional>
#include <utility>

#include "GameFramework/DataStruct/GameFrameworkError.h"
#include "GameFramework/DataStruct/GameFrameworkLinkedList.h"
#include "GameFramework/DataStruct/GameFrameworkLinkedListRange.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"

namespace QEL {

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class GameFrameworkMultiDictionary
{
public:
    using Range = GameFrameworkLinkedListRange<TValue>;
    using Map = OrderedDictionary<TKey, Range, Hash, KeyEqual>;
    using Node = LinkedListNode<TValue>;

    /// Enumerates (key, range) pairs; a change of the map since it began makes `MoveNext` throw.
    class Enumerator
    {
    public:
        /// A null map throws "Dictionary is invalid.".
        explicit Enumerator(const Map* dictionary) : m_Enumerator(CheckMap(dictionary)) {}
        bool MoveNext() { return m_Enumerator.MoveNext(); }
        [[nodiscard]] const typename Map::value_type& Current() const noexcept { return m_Enumerator.Current(); }
        void Reset() { m_Enumerator.Reset(); }
        void Dispose() noexcept {}

    private:
        static const Map& CheckMap(const Map* dictionary)
        {
            if (!dictionary)
                internal::ThrowGameFrameworkException("Dictionary is invalid.");
            return *dictionary;
        }
        typename Map::Enumerator m_Enumerator;
    };

    GameFrameworkMultiDictionary() = default;
    GameFrameworkMultiDictionary(const GameFrameworkMultiDictionary&) = delete;
    GameFrameworkMultiDictionary& operator=(const GameFrameworkMultiDictionary&) = delete;

    /// Number of keys.
    [[nodiscard]] int Count() const noexcept { return m_Dictionary.Count(); }

    /// The key's range, or the invalid range when the key is absent.
    [[nodiscard]] Range operator[](const TKey& key) const
    {
        const Range* range = m_Dictionary.Find(key);
        return range ? *range : Range();
    }

    [[nodiscard]] bool Contains(const TKey& key) const { return m_Dictionary.ContainsKey(key); }
    [[nodiscard]] bool Contains(const TKey& key, const TValue& value) const
    {
        const Range* range = m_Dictionary.Find(key);
        return range && range->Contains(value);
    }
    bool TryGetValue(const TKey& key, Range& range) const { return m_Dictionary.TryGetValue(key, range); }

    /// Appends `value` to the key's run, making the key when it is new.
    void Add(const TKey& key, TValue value)
    {
        if (const Range* range = m_Dictionary.Find(key)) {
            m_LinkedList.AddBefore(range->Terminal(), std::move(value));
            return;
        }
        Node* first = m_LinkedList.AddLast(std::move(value));
        Node* terminal = m_LinkedList.AddLast(TValue{});
        m_Dictionary.Add(key, Range(first, terminal));
    }

    /// Removes the first equal value of the key's run; the key goes with its last value.
    bool Remove(const TKey& key, const TValue& value)
    {
        const Range* found = m_Dictionary.Find(key);
        if (!found)
            return false;
        const Range range = *found;
        for (Node* current = range.First(); current && current != range.Terminal(); current = current->Next()) {
            if (!(current->Value() == value))
                continue;
            if (current == range.First()) {
                Node* next = current->Next();
                if (next == range.Terminal()) {
                    m_LinkedList.Remove(next);
                    m_Dictionary.Remove(key);
                } else {
                    m_Dictionary.Set(key, Range(next, range.Terminal()));
                }
            }
            m_LinkedList.Remove(current);
            return true;
        }
        return false;
    }

    /// Removes the key with its whole run and sentinel.
    bool RemoveAll(const TKey& key)
    {
        const Range* found = m_Dictionary.Find(key);
        if (!found)
            return false;
        const Range range = *found;
        m_Dictionary.Remove(key);
        Node* current = range.First();
        while (current && current != range.Terminal()) {
            Node* next = current->Next();
            m_LinkedList.Remove(current);
            current = next;
        }
        m_LinkedList.Remove(range.Terminal());
        return true;
    }

    /// Empties the map, then the shared list (its nodes go to the list's cache).
    void Clear()
    {
        m_Dictionary.Clear();
        m_LinkedList.Clear();
    }

    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(&m_Dictionary); }
    [[nodiscard]] auto begin() const noexcept { return m_Dictionary.begin(); }
    [[nodiscard]] auto end() const noexcept { return m_Dictionary.end(); }

private:
    GameFrameworkLinkedList<TValue> m_LinkedList;
    Map m_Dictionary;
};

} // namespace QEL
