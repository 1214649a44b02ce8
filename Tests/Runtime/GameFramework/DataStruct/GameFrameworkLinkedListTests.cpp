/*
 * Checks the linked list that keeps its removed nodes for reuse, and the range type that views a
 * stretch of it. Removal moves a node to a cache, and later inserts take nodes from there, oldest
 * first, so node pointers can come back with new values. A cached node must let go of its old
 * value, or the cache would keep objects alive. Enumerators notice structural changes and throw.
 * Ranges run from a first node up to, but not including, a terminal node.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "GameFramework/DataStruct/GameFrameworkLinkedList.h"
#include "GameFramework/DataStruct/GameFrameworkLinkedListRange.h"
#include "Tests/Support/Expect.h"

namespace {

using IntList = QEL::GameFrameworkLinkedList<int>;
using IntRange = QEL::GameFrameworkLinkedListRange<int>;

// Copies the values by enumeration, so the order compared in the tests is the one a caller would
// see.
std::vector<int> Values(const IntList& list)
{
    std::vector<int> values;
    for (const int v : list)
        values.push_back(v);
    return values;
}

using QELTest::ExpectThrowMessage;

TEST(GameFrameworkLinkedListTest, RemovedNodesAreCachedAndReusedFirstInFirstOut)
{
    IntList list;
    IntList::Node* a = list.AddLast(1);
    IntList::Node* b = list.AddLast(2);
    list.AddLast(3);
    EXPECT_EQ(list.CachedNodeCount(), 0);
    list.Remove(a);
    EXPECT_EQ(list.CachedNodeCount(), 1);
    // The same address comes back: the insert took the cached node and created no new one.
    EXPECT_EQ(list.AddLast(4), a);
    EXPECT_EQ(list.CachedNodeCount(), 0);
    EXPECT_EQ(list.Count(), 3);

    // Removes by value and caches b. The RemoveFirst that follows caches the node holding 3, which
    // leaves only 4 in the list.
    EXPECT_TRUE(list.Remove(2));
    list.RemoveFirst();
    EXPECT_EQ(list.CachedNodeCount(), 2);
    EXPECT_EQ(list.AddFirst(5), b); // the earlier removed node comes back first
    EXPECT_EQ(Values(list), (std::vector<int>{5, 4}));
    list.ClearCachedNodes();
    EXPECT_EQ(list.CachedNodeCount(), 0);
}

TEST(GameFrameworkLinkedListTest, CachedNodesReleaseTheirValues)
{
    QEL::GameFrameworkLinkedList<std::shared_ptr<int>> list;
    // Weak pointers watch the values without keeping them alive.
    std::vector<std::weak_ptr<int>> watched;
    for (int i = 0; i < 4; ++i) {
        auto value = std::make_shared<int>(i);
        watched.push_back(value);
        // Moving the pointer in leaves the list as the only owner, so expiry depends on the list
        // alone.
        list.AddLast(std::move(value));
    }
    list.RemoveLast();
    // The node is now in the cache, yet its value has already been released.
    EXPECT_TRUE(watched[3].expired());
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // The three nodes from Clear join the one cached by RemoveLast.
    EXPECT_EQ(list.CachedNodeCount(), 4);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    for (const auto& w : watched)
        EXPECT_TRUE(w.expired());
}

TEST(GameFrameworkLinkedListTest, InsertsFindsAndCopiesInOrder)
{
    IntList list;
    IntList::Node* two = list.AddLast(2);
    list.AddFirst(1);
    list.AddAfter(two, 4);
    // The list is 1, 2, 4 at this point, so 3 lands between 2 and 4.
    list.AddBefore(list.Last(), 3);
    list.AddLast(2);
    // A node made by the caller. The insert takes over ownership, which leaves this pointer null
    // while the returned plain pointer stays usable.
    auto own = std::make_unique<IntList::Node>(9);
    IntList::Node* nine = list.AddBefore(two, std::move(own));
    EXPECT_EQ(own, nullptr);
    EXPECT_EQ(nine->List(), &list);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 9, 2, 3, 4, 2}));
    EXPECT_EQ(list.First()->Next(), nine);
    EXPECT_EQ(list.First()->Previous(), nullptr);
    EXPECT_EQ(list.Last()->Next(), nullptr);

    // Find searches from the front and FindLast from the back, so the two 2s are told apart.
    EXPECT_EQ(list.Find(2), two);
    EXPECT_EQ(list.FindLast(2), list.Last());
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_TRUE(list.Contains(3));
    EXPECT_FALSE(list.Remove(7));
    EXPECT_TRUE(list.Remove(2)); // the first 2 only
    EXPECT_EQ(Values(list), (std::vector<int>{1, 9, 3, 4, 2}));

    // A caller's node goes to the cache like any other when removed.
    list.Remove(nine);
    // A cached node belongs to no list, although the list object still owns its memory.
    EXPECT_EQ(nine->List(), nullptr);
    EXPECT_EQ(list.CachedNodeCount(), 2);
    EXPECT_EQ(list.AddLast(6), two); // cached before nine
    EXPECT_EQ(list.CachedNodeCount(), 1);

    std::array<int, 8> out{};
    list.CopyTo(out, 2);
    // The five values fill slots 2 to 6; the slots around them keep their zeros.
    EXPECT_EQ(out, (std::array<int, 8>{0, 0, 1, 3, 4, 2, 6, 0}));
}

TEST(GameFrameworkLinkedListTest, ErrorsLeaveTheListUnchanged)
{
    IntList list;
    IntList other;
    list.AddLast(1);
    IntList::Node* foreign = other.AddLast(2);
    std::array<int, 2> small{};
    // An empty owner, used to pass a null node to the overloads that take ownership.
    std::unique_ptr<IntList::Node> none;

    ExpectThrowMessage<Corvel::Exception>([&] { IntList().RemoveFirst(); }, "First is invalid.");
    ExpectThrowMessage<Corvel::Exception>([&] { IntList().RemoveLast(); }, "Last is invalid.");
    ExpectThrowMessage<Corvel::ArgumentNullException>([&] { list.AddAfter(nullptr, 5); },
                                                      "Value cannot be null. (Parameter 'node')");
    ExpectThrowMessage<Corvel::ArgumentNullException>([&] { list.AddLast(std::move(none)); },
                                                      "Value cannot be null. (Parameter 'node')");
    ExpectThrowMessage<Corvel::ArgumentNullException>([&] { list.AddBefore(list.First(), std::move(none)); },
                                                      "Value cannot be null. (Parameter 'newNode')");
    // Expected when a node of another list is passed, which would otherwise mix the links of the
    // two lists.
    const std::string notOurs = "The LinkedList node does not belong to current LinkedList.";
    ExpectThrowMessage<Corvel::InvalidOperationException>([&] { list.AddBefore(foreign, 5); }, notOurs);
    ExpectThrowMessage<Corvel::InvalidOperationException>([&] { list.AddAfter(foreign, 5); }, notOurs);
    ExpectThrowMessage<Corvel::InvalidOperationException>([&] { list.Remove(foreign); }, notOurs);
    ExpectThrowMessage<Corvel::ArgumentOutOfRangeException>([&] { list.CopyTo(small, -1); },
                                                            "Non-negative number required. (Parameter 'index')");
    // Index 3 is past the size of 2 and is out of range. An index within the size that leaves too
    // little room is a different error, tested next.
    ExpectThrowMessage<Corvel::ArgumentOutOfRangeException>(
        [&] { list.CopyTo(small, 3); }, "Must be less than or equal to the size of the collection. (Parameter 'index')");
    list.AddLast(3);
    // Two values from index 1 would need three slots, and the array has two.
    ExpectThrowMessage<Corvel::ArgumentException>(
        [&] { list.CopyTo(small, 1); }, "Insufficient space in the target location to copy the information.");

    // The failed calls changed neither list. The 3 was added on purpose for the space check.
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.CachedNodeCount(), 0);
    EXPECT_EQ(Values(other), (std::vector<int>{2}));
}

TEST(GameFrameworkLinkedListTest, ChangingTheListDuringEnumerationThrows)
{
    IntList list;
    for (int i = 0; i < 3; ++i)
        list.AddLast(i);

    IntList::Enumerator e = list.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 0);
    list.AddLast(3);
    // The enumerator was started before the add, so its next step notices the change.
    EXPECT_THROW(e.MoveNext(), Corvel::InvalidOperationException);
    // Accepts the list as it is now and starts over, which makes the sum 0 + 1 + 2 + 3 = 6.
    e.Reset();
    int sum = 0;
    while (e.MoveNext())
        sum += e.Current();
    EXPECT_EQ(sum, 6);

    // Writing a node's value is no change of the list.
    for (int& v : list)
        v *= 10;
    EXPECT_EQ(Values(list), (std::vector<int>{0, 10, 20, 30}));
    // The removal itself succeeds; the exception comes from the loop's next step.
    EXPECT_THROW(
        {
            for (const int v : list)
                if (v == 10)
                    list.Remove(v);
        },
        Corvel::InvalidOperationException);

    ExpectThrowMessage<Corvel::Exception>([] { IntList::Enumerator bad(nullptr); }, "Linked list is invalid.");
}

TEST(GameFrameworkLinkedListRangeTest, InvalidRanges)
{
    IntList list;
    IntList::Node* a = list.AddLast(1);
    IntList::Node* b = list.AddLast(2);
    // Either end being null is invalid, and so is a range whose ends are the same node, which
    // would be empty.
    const std::pair<IntList::Node*, IntList::Node*> bad[] = {{nullptr, b}, {a, nullptr}, {a, a}, {nullptr, nullptr}};
    for (const auto& ends : bad)
        ExpectThrowMessage<Corvel::Exception>([&] { IntRange r(ends.first, ends.second); }, "Range is invalid.");

    // A default range can be created and counts as empty, but enumerating it throws.
    const IntRange invalid;
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.Count(), 0);
    EXPECT_FALSE(invalid.Contains(0));
    ExpectThrowMessage<Corvel::Exception>([&] { (void)invalid.GetEnumerator(); }, "Range is invalid.");
    ExpectThrowMessage<Corvel::Exception>([&] { (void)invalid.begin(); }, "Range is invalid.");
}

TEST(GameFrameworkLinkedListRangeTest, RunsUpToTerminalOrTheEnd)
{
    IntList list;
    std::vector<IntList::Node*> n;
    for (int i = 1; i <= 5; ++i)
        n.push_back(list.AddLast(i));

    // Runs from the node with 2 up to the node with 5, which is left out: 2, 3, 4.
    const IntRange middle(n[1], n[4]);
    EXPECT_EQ(middle.Count(), 3);
    EXPECT_TRUE(middle.Contains(4));
    EXPECT_FALSE(middle.Contains(5));
    std::vector<int> seen;
    for (const int v : middle)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));

    // Terminal before first: never met, the run reaches the list's end.
    const IntRange open(n[2], n[0]);
    EXPECT_EQ(open.Count(), 3);
    EXPECT_TRUE(open.Contains(5));
    IntRange::Enumerator e = open.GetEnumerator();
    // Before the first MoveNext there is no current node, and the default value is returned.
    EXPECT_EQ(e.Current(), 0);
    seen.clear();
    while (e.MoveNext())
        seen.push_back(e.Current());
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5}));
    // Once at the end, further steps keep returning false until Reset.
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 3);
}

} // namespace
