/*
 * Implements a chained hash map over two arrays: one holds the entries, the other holds the head
 * of each hash chain, and chains link entries by index rather than by pointer. Lookups hash the
 * key, pick a bucket and walk its chain. Insertions and removals also relink the chain and
 * maintain a free list threaded through the same link field. Enumeration ignores the buckets and
 * scans the entry array, so growing the bucket array leaves the order unchanged. A version counter
 * shared with the enumerators and iterators lets them detect changes made through the map's own
 * methods.
 */
#pragma once
/// A hash map that enumerates in slot order: entries sit in one array in insertion order, and a removed
/// entry's slot goes onto a free list that the next insertion takes first (the most recently freed slot
/// first). Game code and stored data depend on this enumeration order; code that walks a dictionary
/// and depends on the order uses this one.
///
/// Any change (insertion, overwrite, removal, clear) makes a running enumeration's next step throw
/// `InvalidOperationException`.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

// Keys that `KeyEqual` treats as equal must also hash equally, because `KeyEqual` is consulted
// only after the full stored hash matches.
template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class OrderedDictionary
{
public:
    using value_type = std::pair<const TKey, TValue>;

    /// Enumerates (key, value) pairs in slot order.
    class Enumerator
    {
    public:
        // Keeps a pointer to the dictionary, not a copy, so the dictionary must outlive the
        // enumerator.
        explicit Enumerator(const OrderedDictionary& dictionary)
            : m_Dictionary(&dictionary), m_Version(dictionary.m_Version)
        {
        }
        bool MoveNext()
        {
            // Checked before the entries are touched, since a change may have moved or destroyed
            // the item that `m_Current` points to.
            if (m_Version != m_Dictionary->m_Version)
                throw Corvel::InvalidOperationException(
                    "Collection was modified; enumeration operation may not execute.");
            const auto& entries = m_Dictionary->m_Entries;
            while (m_Next < entries.size()) {
                const std::size_t i = m_Next++;
                // A link of -1 or more marks a slot in use; freed slots hold -2 or less and are
                // skipped.
                if (entries[i].Next >= -1) {
                    m_Current = &*entries[i].Item;
                    return true;
                }
            }
            m_Current = nullptr;
            return false;
        }
        /// The pair at the current position (valid after `MoveNext` returned true).
        [[nodiscard]] const value_type& Current() const noexcept { return *m_Current; }
        // Adopts the dictionary's present version, so an enumeration stopped by a change can start
        // again from slot 0.
        void Reset()
        {
            m_Version = m_Dictionary->m_Version;
            m_Next = 0;
            m_Current = nullptr;
        }

    private:
        const OrderedDictionary* m_Dictionary;
        std::uint64_t m_Version;
        std::size_t m_Next = 0;
        const value_type* m_Current = nullptr;
    };

    template <bool Const>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = OrderedDictionary::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using Owner = std::conditional_t<Const, const OrderedDictionary, OrderedDictionary>;

        Iterator() = default;
        reference operator*() const noexcept { return *m_Dictionary->m_Entries[m_Index].Item; }
        pointer operator->() const noexcept { return &*m_Dictionary->m_Entries[m_Index].Item; }
        // Only the step checks the version; dereferencing does not. A loop body that changes the
        // map therefore fails on its next increment, even at the last element.
        Iterator& operator++()
        {
            if (m_Version != m_Dictionary->m_Version)
                throw Corvel::InvalidOperationException(
                    "Collection was modified; enumeration operation may not execute.");
            m_Index = m_Dictionary->NextUsed(m_Index + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        // Compares slot indexes only, so both iterators must come from the same dictionary.
        friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.m_Index == b.m_Index; }

    private:
        friend class OrderedDictionary;
        Iterator(Owner* dictionary, std::size_t index) noexcept
            : m_Dictionary(dictionary), m_Index(index), m_Version(dictionary->m_Version)
        {
        }
        Owner* m_Dictionary = nullptr;
        std::size_t m_Index = 0;
        std::uint64_t m_Version = 0;
    };

    OrderedDictionary() = default;

    // Freed slots stay in the array and are subtracted: 5 slots with 2 freed give 3.
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_Entries.size()) - m_FreeCount; }
    [[nodiscard]] bool Empty() const noexcept { return Count() == 0; }

    [[nodiscard]] bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
    /// The value stored under `key`, or null.
    [[nodiscard]] TValue* Find(const TKey& key)
    {
        const int i = FindEntry(key);
        return i >= 0 ? &m_Entries[static_cast<std::size_t>(i)].Item->second : nullptr;
    }
    [[nodiscard]] const TValue* Find(const TKey& key) const
    {
        const int i = FindEntry(key);
        return i >= 0 ? &m_Entries[static_cast<std::size_t>(i)].Item->second : nullptr;
    }
    bool TryGetValue(const TKey& key, TValue& value) const
    {
        if (const TValue* found = Find(key)) {
            value = *found;
            return true;
        }
        return false;
    }

    /// A key already present throws `ArgumentException`.
    void Add(const TKey& key, TValue value)
    {
        if (!TryAdd(key, std::move(value))) {
            std::string message = "An item with the same key has already been added.";
            // The key appears in the message only if its type can be formatted; other key types
            // still compile.
            if constexpr (Utility::Formattable<TKey>)
                message += Utility::Text::Format(" Key: {0}", key);
            throw Corvel::ArgumentException(std::move(message));
        }
    }
    /// False (and nothing changes) when the key is present.
    bool TryAdd(const TKey& key, TValue value)
    {
        // Hashed once here and passed on, so the lookup and the insertion do not each call `Hash`.
        const std::size_t hash = Hash{}(key);
        if (FindEntry(key, hash) >= 0)
            return false;
        Insert(key, std::move(value), hash);
        return true;
    }
    /// Stores the value under the key, replacing an earlier one in its slot.
    void Set(const TKey& key, TValue value)
    {
        const std::size_t hash = Hash{}(key);
        const int i = FindEntry(key, hash);
        if (i >= 0) {
            m_Entries[static_cast<std::size_t>(i)].Item->second = std::move(value);
            // Overwriting moves no slot, yet still counts as a change for running enumerations.
            // The stored key stays the original one.
            ++m_Version;
            return;
        }
        Insert(key, std::move(value), hash);
    }

    bool Remove(const TKey& key)
    {
        if (m_Buckets.empty())
            return false;
        const std::size_t hash = Hash{}(key);
        int& head = m_Buckets[BucketOf(hash)];
        // `last` trails one entry behind `i`, because the chain is singly linked and unlinking
        // needs the predecessor; -1 means the match is the chain's head.
        for (int i = head - 1, last = -1; i >= 0; last = i, i = m_Entries[static_cast<std::size_t>(i)].Next) {
            Entry& e = m_Entries[static_cast<std::size_t>(i)];
            if (e.HashCode != hash || !KeyEqual{}(e.Item->first, key))
                continue;
            // Unlinking must come first, as it reads the chain link that the free-list encoding
            // below overwrites. At the head, a link of -1 becomes 0, the empty bucket.
            if (last < 0)
                head = e.Next + 1;
            else
                m_Entries[static_cast<std::size_t>(last)].Next = e.Next;
            e.Item.reset();
            // Encodes the previous free head so that it can't look like a chain link: no free slot
            // (-1) gives -2, slot 0 gives -3, slot 5 gives -8.
            e.Next = kStartOfFreeList - m_FreeList;
            m_FreeList = i;
            ++m_FreeCount;
            ++m_Version;
            return true;
        }
        return false;
    }

    void Clear()
    {
        // The buckets keep their number, so `m_Shift` stays right. With the free list reset too,
        // the next insertion starts again at slot 0.
        m_Entries.clear();
        std::fill(m_Buckets.begin(), m_Buckets.end(), 0);
        m_FreeList = -1;
        m_FreeCount = 0;
        ++m_Version;
    }

    [[nodiscard]] Enumerator GetEnumerator() const { return Enumerator(*this); }
    // Starts at the first used slot; if every slot is free this equals `end()`.
    [[nodiscard]] Iterator<false> begin() noexcept { return Iterator<false>(this, NextUsed(0)); }
    [[nodiscard]] Iterator<false> end() noexcept { return Iterator<false>(this, m_Entries.size()); }
    [[nodiscard]] Iterator<true> begin() const noexcept { return Iterator<true>(this, NextUsed(0)); }
    [[nodiscard]] Iterator<true> end() const noexcept { return Iterator<true>(this, m_Entries.size()); }

private:
    static constexpr int kStartOfFreeList = -3;

    struct Entry
    {
        std::size_t HashCode = 0;
        int Next = -1; // in use: next entry of the bucket chain (-1 ends it); free: encoded free-list link
        std::optional<value_type> Item;
    };

    [[nodiscard]] std::size_t BucketOf(std::size_t hash) const noexcept
    {
        // Multiplicative hashing that keeps the top bits of the product: with 8 buckets the shift
        // is 61, leaving 3 bits, 0 to 7. Callers must make sure buckets exist, because the initial
        // shift of 64 is undefined for a 64-bit value.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> m_Shift);
    }

    [[nodiscard]] std::size_t NextUsed(std::size_t i) const noexcept
    {
        while (i < m_Entries.size() && m_Entries[i].Next < -1)
            ++i;
        return i;
    }

    [[nodiscard]] int FindEntry(const TKey& key) const { return FindEntry(key, Hash{}(key)); }
    [[nodiscard]] int FindEntry(const TKey& key, std::size_t hash) const
    {
        if (m_Buckets.empty())
            return -1;
        for (int i = m_Buckets[BucketOf(hash)] - 1; i >= 0; i = m_Entries[static_cast<std::size_t>(i)].Next) {
            const Entry& e = m_Entries[static_cast<std::size_t>(i)];
            if (e.HashCode == hash && KeyEqual{}(e.Item->first, key))
                return i;
        }
        return -1;
    }

    // The caller must have established that the key is absent; no duplicate check is made here.
    void Insert(const TKey& key, TValue value, std::size_t hash)
    {
        int index;
        // Freed slots are reused before the array grows. After adding A, B, C and removing A then
        // B, adding D fills slot 1 and E slot 0, so enumeration gives E, D, C.
        if (m_FreeCount > 0) {
            index = m_FreeList;
            // Reverses the encoding: -8 yields slot 5, and -2 yields -1, the empty list.
            m_FreeList = kStartOfFreeList - m_Entries[static_cast<std::size_t>(index)].Next;
            --m_FreeCount;
        } else {
            // Allows one entry per bucket on average: the ninth slot grows 8 buckets to 16. This
            // must precede the bucket lookup below, since both the array and the shift change.
            if (m_Entries.size() >= m_Buckets.size())
                Rehash(m_Buckets.empty() ? 8 : m_Buckets.size() * 2);
            index = static_cast<int>(m_Entries.size());
            m_Entries.emplace_back();
        }
        Entry& e = m_Entries[static_cast<std::size_t>(index)];
        e.HashCode = hash;
        // Constructed in place because the pair's const key rules out assignment.
        e.Item.emplace(key, std::move(value));
        int& head = m_Buckets[BucketOf(hash)];
        // The new entry becomes the chain's head. An empty bucket's 0 turns into -1, which ends
        // the chain.
        e.Next = head - 1;
        head = index + 1;
        ++m_Version;
    }

    // `bucketCount` must be a power of two greater than 1, as the shift is derived by halving: 8,
    // 4, 2, 1 takes three steps from 64 to 61. Entries keep their slots; only the chains are
    // rebuilt, using the stored hashes.
    void Rehash(std::size_t bucketCount)
    {
        m_Shift = 64;
        for (std::size_t n = bucketCount; n > 1; n >>= 1)
            --m_Shift;
        m_Buckets.assign(bucketCount, 0);
        for (std::size_t i = 0; i < m_Entries.size(); ++i) {
            Entry& e = m_Entries[i];
            // Leaves free slots unlinked, so their free-list encoding survives.
            if (e.Next < -1)
                continue;
            int& head = m_Buckets[BucketOf(e.HashCode)];
            e.Next = head - 1;
            head = static_cast<int>(i) + 1;
        }
    }

    std::vector<Entry> m_Entries;
    std::vector<int> m_Buckets; // 1-based entry index of each chain's head, 0 when empty
    int m_Shift = 64;
    // Most recently freed slot, or -1 when there is none.
    int m_FreeList = -1;
    int m_FreeCount = 0;
    std::uint64_t m_Version = 0;
};

} // namespace QEL
