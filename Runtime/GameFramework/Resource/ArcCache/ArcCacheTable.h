#pragma once
/// `ArcCacheTable<TKey, TValue>`: a cache with adaptive replacement. It keeps at most `Capacity`
/// entries, split between keys put once recently (T1) and keys put at least twice (T2), and remembers
/// as many recently evicted keys (the ghost lists B1 and B2). A put that finds a ghost moves the split
/// point `p` (the target size of T1) towards the side that ghost shows to be too small.
///
/// - Only `PutCache` counts as a use; `GetCache` reads without moving anything.
/// - Ghosts keep their last value, so `GetCache` of a ghost returns it and a ghost's value stays in
///   memory until its key leaves the directory.
/// - `OnRemove` hears of a value only when its key leaves the directory (the four lists) altogether; an
///   exception from it is written to the console's info channel and the operation goes on. Putting a
///   new value under a present key replaces the old one without reporting it: the caller owns it.
/// - `OnAdd` is stored and never called.
/// - Callbacks must not call back into the table.
///
/// Each put or get is a constant number of directory and link steps. A new key allocates one node
/// unless its put drops a key from the directory, whose node it then takes over.

#include <algorithm>
#include <cassert>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/ArcCache/QueueNode.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

template <class TKey, class TValue, class Hash = std::hash<TKey>, class KeyEqual = std::equal_to<TKey>>
class ArcCacheTable
{
public:
    using Node = QueueNode<TKey, TValue>;
    using OnAdd = std::function<void(const TValue& data)>;
    using OnRemove = std::function<void(const TValue& data)>;

    /// A capacity below 1 throws `GameFrameworkException` "Capacity is invalid.".
    ArcCacheTable(int capacity, OnAdd onAdd, OnRemove onRemove)
        : Capacity(capacity), OnAddCallback(std::move(onAdd)), OnRemoveCallback(std::move(onRemove))
    {
        if (capacity < 1)
            throw GameFrameworkException("Capacity is invalid.");
    }
    virtual ~ArcCacheTable() = default;
    ArcCacheTable(const ArcCacheTable&) = delete;
    ArcCacheTable& operator=(const ArcCacheTable&) = delete;

    /// Inserts or updates `key`, counting as a use.
    void PutCache(const TKey& key, TValue value)
    {
        std::unique_ptr<Node>* found = CacheStorageMap.Find(key);
        if (!found) {
            OnMissOnAllQueue(key, std::move(value));
            return;
        }
        Node& node = **found;
        node.Set(std::move(value));
        switch (node.QueueType) {
        case QueueType::B1:
            OnHitOnB1(node);
            break;
        case QueueType::B2:
            OnHitOnB2(node);
            break;
        default:
            OnHitOnT1orT2(node);
            break;
        }
    }

    /// The value under `key` (a ghost's too), or `TValue{}`; nothing moves.
    [[nodiscard]] TValue GetCache(const TKey& key) const
    {
        const std::unique_ptr<Node>* found = CacheStorageMap.Find(key);
        return found ? (*found)->Get() : TValue{};
    }

    /// Writes "All Existing Keys in Cache are : " and the directory's keys, in its order and joined
    /// with " | ", to the console's info channel.
    void PrintCacheIdsFromQueue() const
    {
        std::string keys;
        bool first = true;
        for (const auto& [key, node] : CacheStorageMap) {
            if (!first)
                keys += " | ";
            first = false;
            const Utility::FormatArg arg = Utility::MakeFormatArg(key);
            Utility::Text::AppendFormat(keys, "{0}", std::span<const Utility::FormatArg>(&arg, 1));
        }
        ::Corvel::Console::Log("All Existing Keys in Cache are : " + keys);
    }

protected:
    /// Takes `node`'s key out of the directory and reports its value; the node stays linked, and its
    /// ownership passes to the caller, who unlinks it.
    [[nodiscard]] std::unique_ptr<Node> RemoveFromQueue(Node& node)
    {
        std::unique_ptr<Node> owned = std::move(*CacheStorageMap.Find(node.Key));
        CacheStorageMap.Remove(owned->Key);
        if (OnRemoveCallback) {
            try {
                OnRemoveCallback(owned->Value);
            } catch (...) {
                ::Corvel::Console::Log(::Corvel::ExceptionText(std::current_exception()));
            }
        }
        return owned;
    }

    OrderedDictionary<TKey, std::unique_ptr<Node>, Hash, KeyEqual> CacheStorageMap;
    Node _t1Head;
    Node _t2Head;
    Node _b1Head;
    Node _b2Head;
    int _adaptiveParameter = 0;
    int _t1Size = 0;
    int _t2Size = 0;
    int _b1Size = 0;
    int _b2Size = 0;
    int Capacity;
    OnAdd OnAddCallback;
    OnRemove OnRemoveCallback;

private:
    static void MoveTo(Node& node, QueueType queue, Node& head) noexcept
    {
        node.Remove();
        node.QueueType = queue;
        node.AddToLast(head);
    }

    /// Drops the least recently used key of `head`'s list from the directory; returns its node, unlinked.
    std::unique_ptr<Node> LeaveDirectory(Node& head)
    {
        std::unique_ptr<Node> node = RemoveFromQueue(*head.Next);
        node->Remove();
        return node;
    }

    void OnMissOnAllQueue(const TKey& key, TValue value)
    {
        std::unique_ptr<Node> spare;
        const long long total = static_cast<long long>(_t1Size) + _t2Size + _b1Size + _b2Size;
        if (_t1Size + _b1Size == Capacity) {
            if (_b1Size > 0) {
                spare = LeaveDirectory(_b1Head);
                --_b1Size;
                Replace(QueueType::T1);
            } else {
                spare = LeaveDirectory(_t1Head);
                --_t1Size;
            }
        } else if (_t1Size + _b1Size < Capacity && total >= Capacity) {
            if (total < 2LL * Capacity) {
                Replace(QueueType::T1);
            } else {
                spare = LeaveDirectory(_b2Head);
                --_b2Size;
                Replace(QueueType::T1);
            }
        }

        if (spare) {
            spare->Key = key;
            spare->Value = std::move(value);
        } else {
            spare = std::make_unique<Node>(key, std::move(value));
        }
        Node* node = spare.get();
        CacheStorageMap.Add(key, std::move(spare));
        ++_t1Size;
        node->QueueType = QueueType::T1;
        node->AddToLast(_t1Head);
    }

    void OnHitOnB1(Node& node)
    {
        const int delta = _b1Size != 0 ? _b2Size / _b1Size : 0;
        _adaptiveParameter = static_cast<int>(
            std::min<long long>(Capacity, static_cast<long long>(_adaptiveParameter) + std::max(delta, 1)));
        Replace(QueueType::B1);
        ++_t2Size;
        --_b1Size;
        MoveTo(node, QueueType::T2, _t2Head);
    }

    void OnHitOnB2(Node& node)
    {
        const int delta = _b2Size != 0 ? _b1Size / _b2Size : 0;
        _adaptiveParameter = std::max(0, _adaptiveParameter - std::max(delta, 1));
        Replace(QueueType::B2);
        ++_t2Size;
        --_b2Size;
        MoveTo(node, QueueType::T2, _t2Head);
    }

    void OnHitOnT1orT2(Node& node)
    {
        if (node.QueueType == QueueType::T1) {
            --_t1Size;
            ++_t2Size;
        }
        MoveTo(node, QueueType::T2, _t2Head);
    }

    /// Demotes one entry to its ghost list to make room; `incoming` is the list of the node that is
    /// about to become an entry (T1 for a new key). The cache is full whenever this runs, so the list
    /// it takes from is never empty.
    void Replace(QueueType incoming)
    {
        if (_t1Size > 0 && ((incoming == QueueType::B2 && _adaptiveParameter == _t1Size) ||
                            _adaptiveParameter < _t1Size)) {
            MoveTo(*_t1Head.Next, QueueType::B1, _b1Head);
            --_t1Size;
            ++_b1Size;
        } else {
            assert(_t2Size > 0);
            MoveTo(*_t2Head.Next, QueueType::B2, _b2Head);
            --_t2Size;
            ++_b2Size;
        }
    }
};

} // namespace QEL
