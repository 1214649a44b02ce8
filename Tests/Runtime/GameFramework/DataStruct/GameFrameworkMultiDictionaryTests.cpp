/*
 * Drives a keyed multi-value container and the ordered map behind its kind of enumeration,
 * checking both by the order in which entries come out. The helpers turn ranges and maps into
 * plain vectors, so one comparison shows values, order and leftovers together. The
 * multi-dictionary tests look at one linked list shared by all keys, where a key's values sit side
 * by side and end in a sentinel node. The ordered-map tests look at slot reuse, first by hand,
 * then against a simple model under random changes. Both groups end with enumerators that must
 * throw once the map has changed under them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/DataStruct/GameFrameworkMultiDictionary.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"

namespace {

using Multi = QEL::GameFrameworkMultiDictionary<std::string, int>;

/// The whole shared list, walked from the first node reachable from `range`.
std::vector<int> SharedList(const Multi::Range& range)
{
    // The range must be valid, because its first node is dereferenced at once. Going back to the
    // node without a predecessor makes the result the same whichever key's range is passed in.
    const Multi::Node* n = range.First();
    while (n->Previous())
        n = n->Previous();
    std::vector<int> values;
    // Sentinels are not skipped here: each shows up as 0, the default int, so the tests use
    // non-zero values to keep the two apart.
    for (; n; n = n->Next())
        values.push_back(n->Value());
    return values;
}

std::vector<int> RangeValues(const Multi::Range& range)
{
    std::vector<int> values;
    // Unlike the walk over nodes, the enumerator stays inside one key's run and never yields its
    // sentinel.
    Multi::Range::Enumerator e = range.GetEnumerator();
    while (e.MoveNext())
        values.push_back(e.Current());
    return values;
}

std::vector<std::string> Keys(const Multi& multi)
{
    std::vector<std::string> keys;
    for (const auto& [key, range] : multi)
        keys.push_back(key);
    return keys;
}

TEST(GameFrameworkMultiDictionaryTest, KeysOwnContiguousRunsWithSentinels)
{
    Multi m;
    m.Add("k", 1);
    m.Add("j", 3);
    m.Add("k", 2); // joins k's run before its sentinel
    EXPECT_EQ(m.Count(), 2);
    // Read as k's 1 and 2, k's sentinel, j's 3, j's sentinel. The late value 2 lands in front of
    // k's sentinel, not at the end of the list after j's run.
    EXPECT_EQ(SharedList(m["k"]), (std::vector<int>{1, 2, 0, 3, 0}));
    EXPECT_EQ(RangeValues(m["k"]), (std::vector<int>{1, 2}));
    // The terminal is the sentinel itself, and the link after it leads straight into the next
    // key's run.
    EXPECT_EQ(m["k"].Terminal()->Next(), m["j"].First());
    EXPECT_TRUE(m.Contains("k", 2));
    // The value 3 does exist further along the same list, so the search has to stop at k's
    // terminal.
    EXPECT_FALSE(m.Contains("k", 3));
    EXPECT_FALSE(m.Contains("x", 0));
    Multi::Range range;
    EXPECT_TRUE(m.TryGetValue("j", range));
    EXPECT_EQ(range.Count(), 1);
    EXPECT_FALSE(m.TryGetValue("x", range));
}

TEST(GameFrameworkMultiDictionaryTest, RemovingValuesShrinksTheRunAndDropsEmptyKeys)
{
    Multi m;
    m.Add("k", 1);
    m.Add("k", 2);
    m.Add("j", 3);
    // A copy of the range from before any removal, used to tell which of its two ends moves.
    const Multi::Range before = m["k"];

    EXPECT_FALSE(m.Remove("k", 3)); // in j's run, not k's
    EXPECT_FALSE(m.Remove("x", 1));
    EXPECT_EQ(m["k"], before);
    EXPECT_EQ(SharedList(m["j"]), (std::vector<int>{1, 2, 0, 3, 0}));

    // The removed value was the run's first node, so the range must now start at the following
    // node, while the sentinel stays the same node.
    EXPECT_TRUE(m.Remove("k", 1));
    EXPECT_EQ(m["k"].First()->Value(), 2);
    EXPECT_EQ(m["k"].Terminal(), before.Terminal());
    // This was k's last value, so the key goes and its sentinel leaves the list too; otherwise a
    // stray 0 would stand before 3.
    EXPECT_TRUE(m.Remove("k", 2));
    EXPECT_FALSE(m.Contains("k"));
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(SharedList(m["j"]), (std::vector<int>{3, 0}));

    // The absent key's range is invalid.
    const Multi::Range absent = m["k"];
    EXPECT_FALSE(absent.IsValid());
    EXPECT_EQ(absent.Count(), 0);
    EXPECT_THROW((void)absent.GetEnumerator(), Corvel::Exception);
}

TEST(GameFrameworkMultiDictionaryTest, RemovingAValueInsideTheRunKeepsItsFirst)
{
    Multi m;
    for (int v : {1, 2, 3})
        m.Add("k", v);
    // Neither end of the run is touched here, so only the neighbours' links change.
    EXPECT_TRUE(m.Remove("k", 2));
    EXPECT_EQ(RangeValues(m["k"]), (std::vector<int>{1, 3}));
    EXPECT_EQ(SharedList(m["k"]), (std::vector<int>{1, 3, 0}));
}

TEST(GameFrameworkMultiDictionaryTest, RemoveAllTakesTheRunAndItsSentinel)
{
    Multi m;
    m.Add("k", 1);
    m.Add("k", 2);
    m.Add("j", 3);
    EXPECT_FALSE(m.RemoveAll("x"));
    EXPECT_TRUE(m.RemoveAll("k"));
    EXPECT_FALSE(m.Contains("k"));
    EXPECT_EQ(SharedList(m["j"]), (std::vector<int>{3, 0}));
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_FALSE(m.Contains("j"));
    // Adding after a clear shows that no old nodes or sentinels stay linked: the list holds just
    // the new value and its sentinel.
    m.Add("j", 4);
    EXPECT_EQ(SharedList(m["j"]), (std::vector<int>{4, 0}));
}

TEST(GameFrameworkMultiDictionaryTest, KeysEnumerateInSlotOrderAndChangesInterruptIt)
{
    Multi m;
    for (const char* key : {"a", "b", "c"})
        m.Add(key, 1);
    m.RemoveAll("b");
    m.Add("d", 1); // takes b's freed slot
    EXPECT_EQ(Keys(m), (std::vector<std::string>{"a", "d", "c"}));

    Multi::Enumerator e = m.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().first, "a");
    m.Add("a", 2); // a new value of a present key leaves the map as it is
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current().first, "d");
    // A new key does change the map, so the enumerator fails on its next step although "c" is
    // still to come.
    m.Add("e", 1);
    EXPECT_THROW(e.MoveNext(), Corvel::InvalidOperationException);

    // The first pass through the loop removes a key while others remain, so stepping on to the
    // next key must throw.
    EXPECT_THROW(
        {
            for (const auto& [key, range] : m)
                m.RemoveAll(key);
        },
        Corvel::InvalidOperationException);

    try {
        Multi::Enumerator bad(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const Corvel::Exception& error) {
        EXPECT_STREQ(error.what(), "Dictionary is invalid.");
    }
}

// ---------------------------------------------------------------------------------------------------

/// Sends every key to one of three chains, so removals unlink chain heads, middles and tails.
struct Collide
{
    // Works for non-negative keys, which is what the random test draws: 4, 7 and 10 all hash to 1.
    std::size_t operator()(int key) const noexcept { return static_cast<std::size_t>(key % 3); }
};

TEST(OrderedDictionaryTest, FreedSlotsAreReusedMostRecentFirst)
{
    // Slots start as a0 b1 c2 d3. Freeing 1 and then 2 makes 2 the first to be reused, so x gets
    // 2, y gets 1, and z opens slot 4.
    QEL::OrderedDictionary<std::string, int> d;
    for (const char* key : {"a", "b", "c", "d"})
        d.Add(key, 0);
    d.Remove("b");
    d.Remove("c");
    d.Add("x", 1); // c's slot
    d.Add("y", 2); // b's slot
    d.Add("z", 3); // a new slot
    std::vector<std::string> keys;
    for (const auto& [key, value] : d)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "y", "x", "d", "z"}));

    d.Set("x", 7); // in place
    EXPECT_EQ(d.begin()->first, "a");
    EXPECT_EQ(*d.Find("x"), 7);
    EXPECT_EQ(d.Count(), 5);

    try {
        d.Add("x", 8);
        ADD_FAILURE() << "no exception";
    } catch (const Corvel::ArgumentException& error) {
        EXPECT_STREQ(error.what(), "An item with the same key has already been added. Key: x");
    }
    // Add reports a duplicate by throwing and TryAdd by returning false; after both, the stored
    // value is still 7.
    EXPECT_FALSE(d.TryAdd("x", 8));
    EXPECT_EQ(*d.Find("x"), 7);
}

TEST(OrderedDictionaryTest, MatchesASlotModelUnderRandomChanges)
{
    QEL::OrderedDictionary<int, int, Collide> d;
    // An empty optional marks a freed slot, which keeps the later entries at their positions.
    std::vector<std::optional<std::pair<int, int>>> slots; // the model: slots in order
    std::vector<std::size_t> freed;                        // freed slots, most recent last
    // The fixed seed gives the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(12345);
    for (int step = 0; step < 4000; ++step) {
        const int key = static_cast<int>(random() % 64);
        auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s && s->first == key; });
        // About a third of the steps remove. The key is often absent, and Remove's result must say
        // so.
        if (random() % 3 == 0) {
            EXPECT_EQ(d.Remove(key), it != slots.end());
            if (it != slots.end()) {
                it->reset();
                freed.push_back(static_cast<std::size_t>(it - slots.begin()));
            }
        } else if (it != slots.end()) {
            d.Set(key, step);
            (*it)->second = step;
        } else {
            d.Add(key, step);
            // The newest freed slot is filled first, and the model grows only when none is free.
            if (!freed.empty()) {
                slots[freed.back()].emplace(key, step);
                freed.pop_back();
            } else {
                slots.emplace_back(std::in_place, key, step);
            }
        }
        // Clearing must also forget the freed slots, so later adds fill from slot 0 again. It
        // happens before the comparison, so the empty map is checked too.
        if (step % 97 == 0) {
            d.Clear();
            slots.clear();
            freed.clear();
        }
        std::vector<std::pair<int, int>> expected;
        for (const auto& s : slots)
            if (s)
                expected.push_back(*s);
        std::vector<std::pair<int, int>> actual;
        for (const auto& [k, v] : d)
            actual.emplace_back(k, v);
        // Comparing sequences instead of sets catches a wrong slot as well as a wrong value.
        ASSERT_EQ(actual, expected) << "step " << step;
        ASSERT_EQ(d.Count(), static_cast<int>(expected.size()));
        // Looks up the whole key range, so a chain broken by a removal shows even for keys this
        // step did not touch.
        for (int k = 0; k < 64; ++k) {
            const bool present = std::any_of(expected.begin(), expected.end(), [&](const auto& p) { return p.first == k; });
            ASSERT_EQ(d.ContainsKey(k), present) << "step " << step << " key " << k;
        }
    }
}

TEST(OrderedDictionaryTest, ChangesDuringEnumerationThrow)
{
    QEL::OrderedDictionary<int, int> d;
    d.Add(1, 1);
    d.Add(2, 2);
    // Overwriting an existing value with Set counts as a change too, in contrast to the
    // multi-dictionary, where a further value for a present key leaves enumerators usable.
    const std::function<void(QEL::OrderedDictionary<int, int>&)> changes[] = {
        [](auto& m) { m.Add(3, 3); }, [](auto& m) { m.Remove(2); }, [](auto& m) { m.Set(1, 5); },
        [](auto& m) { m.Clear(); }};
    for (const auto& change : changes) {
        // Each change gets a fresh map and enumerator, so one failure cannot stem from an earlier
        // change.
        QEL::OrderedDictionary<int, int> copy;
        copy.Add(1, 1);
        copy.Add(2, 2);
        auto e = copy.GetEnumerator();
        ASSERT_TRUE(e.MoveNext());
        change(copy);
        EXPECT_THROW(e.MoveNext(), Corvel::InvalidOperationException);
    }
    EXPECT_FALSE(d.Remove(9));
    int out = 0;
    EXPECT_TRUE(d.TryGetValue(2, out));
    EXPECT_EQ(out, 2);
    EXPECT_FALSE(d.TryGetValue(9, out));
}

} // namespace
