/*
 * Checks the ARC cache table against hand-worked examples and against a second implementation of
 * the algorithm on plain containers. Probe derives from the table to reach its lists, and reading
 * a list also verifies its links, so comparing contents doubles as a structural check. The random
 * test sends the same puts to the table and to Model, then compares lists, adaptive parameter and
 * removed values after each put. The other tests pin a traced example, a remove callback that
 * throws and the rejection of capacities below one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/ArcCache/ArcCacheTable.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using QEL::QueueType;

/// Reads the table's lists back, checking links, list tags and counters on the way.
template <class TKey, class TValue>
class Probe : public QEL::ArcCacheTable<TKey, TValue>
{
    using Base = QEL::ArcCacheTable<TKey, TValue>;

public:
    using Entries = std::vector<std::pair<TKey, TValue>>;
    using Base::Base;

    // Entries come out in link order from the head, so the front is the least recently used one,
    // as in Model's deques. The `this->` is required: plain lookup does not find names in a base
    // that depends on template parameters.
    Entries T1() const { return List(this->_t1Head, QueueType::T1, this->_t1Size); }
    Entries T2() const { return List(this->_t2Head, QueueType::T2, this->_t2Size); }
    Entries B1() const { return List(this->_b1Head, QueueType::B1, this->_b1Size); }
    Entries B2() const { return List(this->_b2Head, QueueType::B2, this->_b2Size); }
    int P() const { return this->_adaptiveParameter; }

    /// The sizes ARC promises, and a directory of exactly the four lists.
    void ExpectInvariants() const
    {
        const int c = this->Capacity, t1 = this->_t1Size, t2 = this->_t2Size, b1 = this->_b1Size,
                  b2 = this->_b2Size;
        EXPECT_LE(t1 + t2, c);
        EXPECT_LE(t1 + b1, c);
        EXPECT_LE(t1 + t2 + b1 + b2, 2 * c);
        EXPECT_GE(P(), 0);
        EXPECT_LE(P(), c);
        // Ghosts stay in the directory, so with capacity 2 it may hold 4 keys. A node dropped from
        // its list but not from the map, or the reverse, shows up here.
        EXPECT_EQ(this->CacheStorageMap.Count(), t1 + t2 + b1 + b2);
    }

private:
    Entries List(const typename Base::Node& head, QueueType type, int size) const
    {
        Entries entries;
        const typename Base::Node* previous = &head;
        for (const auto* n = head.Next; n != &head; previous = n, n = n->Next) {
            EXPECT_EQ(n->Prev, previous);
            EXPECT_EQ(n->QueueType, type);
            // The directory must lead to this very node, not just to one with an equal key.
            const auto* found = this->CacheStorageMap.Find(n->Key);
            EXPECT_TRUE(found && found->get() == n);
            entries.emplace_back(n->Key, n->Value);
        }
        // `previous` is now the last node, or the head itself if the list is empty, so this closes
        // the ring in both cases.
        EXPECT_EQ(head.Prev, previous);
        EXPECT_EQ(static_cast<int>(entries.size()), size);
        return entries;
    }
};

using Entries = std::vector<std::pair<std::string, int>>;

TEST(ArcCacheTableTest, CapacityTwoExample)
{
    Corvel::Testing::ConsoleCapture console;
    std::vector<int> removed;
    int added = 0;
    Probe<std::string, int> arc(2, [&](const int&) { ++added; }, [&](const int& v) { removed.push_back(v); });

    // A and B fill T1. When C arrives, T1 alone takes the whole capacity and B1 is empty, so A
    // leaves entirely instead of becoming a ghost.
    arc.PutCache("A", 1);
    arc.PutCache("B", 2);
    arc.PutCache("C", 3);
    EXPECT_EQ(removed, std::vector<int>{1});
    EXPECT_EQ(arc.T1(), (Entries{{"B", 2}, {"C", 3}}));
    EXPECT_EQ(arc.GetCache("A"), 0);

    arc.PutCache("B", 20); // hit in T1: to T2, new value, no report
    EXPECT_EQ(arc.T1(), (Entries{{"C", 3}}));
    EXPECT_EQ(arc.T2(), (Entries{{"B", 20}}));
    // The cache is full, but T1 and B1 together hold only one key, so C becomes a ghost instead of
    // leaving. It is taken from T1 because T1's size 1 exceeds P, which is 0.
    arc.PutCache("D", 4);
    EXPECT_EQ(arc.T1(), (Entries{{"D", 4}}));
    EXPECT_EQ(arc.B1(), (Entries{{"C", 3}}));
    EXPECT_EQ(arc.GetCache("C"), 3); // a ghost keeps its value; nothing moves
    EXPECT_EQ(arc.B1(), (Entries{{"C", 3}}));

    // P rises from 0 to 1 before a victim is chosen. T1's single entry no longer exceeds it, so B
    // goes from T2 to B2; with P still 0 it would have been D.
    arc.PutCache("C", 30); // hit in B1
    EXPECT_EQ(arc.P(), 1);
    EXPECT_EQ(arc.T1(), (Entries{{"D", 4}}));
    EXPECT_EQ(arc.T2(), (Entries{{"C", 30}}));
    EXPECT_TRUE(arc.B1().empty());
    EXPECT_EQ(arc.B2(), (Entries{{"B", 20}}));
    EXPECT_EQ(arc.GetCache("B"), 20);
    EXPECT_EQ(arc.B2(), (Entries{{"B", 20}}));
    arc.ExpectInvariants();
    // Moves to B1 and B2 are not removals, so A's value remains the only one reported.
    EXPECT_EQ(removed, std::vector<int>{1});
    EXPECT_EQ(added, 0);

    // A left first, so C took its directory slot.
    arc.PrintCacheIdsFromQueue();
    // Ghosts are printed too: B is in B2 by now but keeps its place.
    EXPECT_EQ(console.Infos(), std::vector<std::string>{"All Existing Keys in Cache are : C | B | D"});
}

TEST(ArcCacheTableTest, ThrowingRemoveCallbackIsLogged)
{
    Corvel::Testing::ConsoleCapture console;
    std::vector<int> removed;
    Probe<std::string, int> arc(1, nullptr, [&](const int& v) {
        removed.push_back(v);
        throw QEL::GameFrameworkException("release failed");
    });
    // With capacity 1, B pushes out A and C pushes out B, so two puts run into the throwing
    // callback. Both must still finish and leave the new key in T1.
    arc.PutCache("A", 1);
    arc.PutCache("B", 2);
    arc.PutCache("C", 3);
    EXPECT_EQ(removed, (std::vector<int>{1, 2}));
    EXPECT_EQ(arc.T1(), (Entries{{"C", 3}}));
    arc.ExpectInvariants();
    EXPECT_EQ(console.Infos(), std::vector<std::string>(2, "QEL.GameFrameworkException: release failed"));
    EXPECT_TRUE(console.Errors().empty());

    arc.PrintCacheIdsFromQueue(); // one key: no separator
    EXPECT_EQ(console.Infos().back(), "All Existing Keys in Cache are : C");
}

/// ARC as the algorithm states it, on plain containers; the front of each list is its LRU end. It also
/// keeps the directory's enumeration order: insertion order, the latest freed slot reused first.
struct Model
{
    explicit Model(int capacity) : C(capacity) {}

    void Put(int key, int value)
    {
        std::deque<int>* list = Where(key);
        if (!list) {
            Miss(key, value);
            return;
        }
        Values[key] = value;
        // Sizes are read before Replace adds a ghost. The division truncates and the step is at
        // least 1: with 2 ghosts in B1 and 5 in B2, a hit in B1 raises P by 2, up to C at most.
        const int b1 = static_cast<int>(B1.size()), b2 = static_cast<int>(B2.size());
        if (list == &B1) {
            P = std::min(C, P + std::max(b1 ? b2 / b1 : 0, 1));
            Replace(false);
        } else if (list == &B2) {
            P = std::max(0, P - std::max(b2 ? b1 / b2 : 0, 1));
            Replace(true);
        }
        // Replace may have pushed to this same deque, so the key is searched for only now. A hit
        // in T1 or T2 comes straight here, as it needs no room.
        Erase(*list, key);
        T2.push_back(key);
    }

    void Miss(int key, int value)
    {
        const int t1 = static_cast<int>(T1.size()), b1 = static_cast<int>(B1.size());
        const int total = t1 + static_cast<int>(T2.size() + B1.size() + B2.size());
        // With no ghost in B1, T1 is the whole cache and its oldest key leaves without a trace.
        // Keeping it as a ghost would put T1 and B1 at C + 1 once the new key is in.
        if (t1 + b1 == C) {
            if (b1 > 0) {
                Leave(B1);
                Replace(false);
            } else {
                Leave(T1);
            }
        } else if (t1 + b1 < C && total >= C) {
            // At 2 * C keys, T2 and B2 together exceed C while T2 alone cannot, so B2 has a ghost
            // to drop.
            if (total >= 2 * C)
                Leave(B2);
            Replace(false);
        }
        T1.push_back(key);
        Values[key] = value;
        if (FreeSlots.empty()) {
            Slots.push_back(key);
        } else {
            Slots[FreeSlots.back()] = key;
            FreeSlots.pop_back();
        }
    }

    void Replace(bool inB2)
    {
        const int t1 = static_cast<int>(T1.size());
        // P is the target size of T1. A tie goes to T1 only after a hit in B2: with P at 1 and one
        // entry in T1, a hit in B1 demotes from T2, a hit in B2 from T1.
        std::deque<int>& from = t1 > 0 && ((inB2 && P == t1) || P < t1) ? T1 : T2;
        ASSERT_FALSE(from.empty());
        (&from == &T1 ? B1 : B2).push_back(from.front());
        from.pop_front();
    }

    void Leave(std::deque<int>& list)
    {
        const int key = list.front();
        list.pop_front();
        Removed.push_back(Values[key]);
        Values.erase(key);
        const auto slot = std::find(Slots.begin(), Slots.end(), key);
        *slot = std::nullopt;
        FreeSlots.push_back(static_cast<int>(slot - Slots.begin()));
    }

    // A key is in one list at most. The result points at the member itself, so Put can tell the
    // lists apart by address; null means a miss.
    std::deque<int>* Where(int key)
    {
        for (std::deque<int>* list : {&T1, &T2, &B1, &B2})
            if (std::find(list->begin(), list->end(), key) != list->end())
                return list;
        return nullptr;
    }

    static void Erase(std::deque<int>& list, int key) { list.erase(std::find(list.begin(), list.end(), key)); }

    std::vector<std::pair<int, int>> Of(const std::deque<int>& list) const
    {
        std::vector<std::pair<int, int>> entries;
        for (int key : list)
            entries.emplace_back(key, Values.at(key));
        return entries;
    }

    std::string Directory() const
    {
        std::string text;
        for (const auto& slot : Slots)
            if (slot)
                text += (text.empty() ? "" : " | ") + std::to_string(*slot);
        return "All Existing Keys in Cache are : " + text;
    }

    int C;
    int P = 0;
    std::deque<int> T1, T2, B1, B2;
    std::map<int, int> Values;
    std::vector<int> Removed;
    std::vector<std::optional<int>> Slots;
    std::vector<int> FreeSlots;
};

TEST(ArcCacheTableTest, RandomPutsMatchTheModel)
{
    for (int capacity = 1; capacity <= 5; ++capacity) {
        for (unsigned seed = 0; seed < 100; ++seed) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity << " seed " << seed);
            std::mt19937 random(seed * 7919u + static_cast<unsigned>(capacity));
            std::vector<int> removed;
            Probe<int, int> arc(capacity, nullptr, [&](const int& v) { removed.push_back(v); });
            Model model(capacity);
            // Small key sets keep ghosts busy, larger ones make scans.
            const int keys = 1 + capacity * static_cast<int>(1 + random() % 4);
            for (int step = 1; step <= 300; ++step) {
                const int key = static_cast<int>(random() % static_cast<unsigned>(keys));
                // Lookups must not reorder anything; a move would show in the list comparison
                // after a later put.
                if (random() % 4 == 0) {
                    const auto found = model.Values.find(key);
                    ASSERT_EQ(arc.GetCache(key), found == model.Values.end() ? 0 : found->second);
                    continue;
                }
                // Steps start at 1 and never repeat, so a stored value cannot be mistaken for the
                // 0 of an absent key, and a removed value identifies its put.
                arc.PutCache(key, step);
                model.Put(key, step);
                ASSERT_EQ(arc.T1(), model.Of(model.T1)) << "step " << step;
                ASSERT_EQ(arc.T2(), model.Of(model.T2)) << "step " << step;
                ASSERT_EQ(arc.B1(), model.Of(model.B1)) << "step " << step;
                ASSERT_EQ(arc.B2(), model.Of(model.B2)) << "step " << step;
                ASSERT_EQ(arc.P(), model.P) << "step " << step;
                ASSERT_EQ(removed, model.Removed) << "step " << step;
                arc.ExpectInvariants();
                // The invariant checks and list walks only record failures, so the run has to be
                // stopped here before later steps pile up more.
                if (HasFailure())
                    return;
            }
            Corvel::Testing::ConsoleCapture console;
            arc.PrintCacheIdsFromQueue();
            ASSERT_EQ(console.Infos(), std::vector<std::string>{model.Directory()});
        }
    }
}

TEST(ArcCacheTableTest, CapacityBelowOneIsRejected)
{
    for (int capacity : {0, -1}) {
        try {
            QEL::ArcCacheTable<int, int> arc(capacity, nullptr, nullptr);
            ADD_FAILURE() << capacity;
        } catch (const QEL::GameFrameworkException& e) {
            EXPECT_EQ(e.Message(), "Capacity is invalid.");
        }
    }
}

} // namespace
