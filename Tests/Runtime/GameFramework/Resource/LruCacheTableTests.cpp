/*
 * Tests a least-recently-used cache table through short text scripts. A subclass logs each add and
 * remove callback and can read back the linked recency list, so a case compares two strings: what
 * was called, in order, and which keys remain, oldest first. Further tests cover a larger
 * capacity, values that cannot be compared, callbacks that throw and invalid capacities.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/LruCache/LruCacheTable.h"

namespace {

using Table = QEL::LruCacheTable<std::string, std::string>;

/// A table whose callbacks write "+value" (add) and "-value" (remove) into a log, and whose recency
/// list can be read back.
class LoggedTable : public Table
{
public:
    // The callbacks capture this while Log is not yet constructed, which relies on the base
    // constructor storing them without calling them. A copy of the table would keep logging into
    // the original.
    explicit LoggedTable(int capacity)
        : Table(
              capacity, [this](const std::string& v) { Record('+', v); },
              [this](const std::string& v) { Record('-', v); })
    {
    }

    /// Keys from least to most recently used, checking the links both ways.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> keys;
        // The walk starts at the Head sentinel, so an empty table is checked too: the loop does
        // not run and Tail must point back to Head.
        const DoubleLinkedListNode* previous = &Head;
        for (const DoubleLinkedListNode* n = Head.Next; n != &Tail; previous = n, n = n->Next) {
            EXPECT_EQ(n->Previous, previous);
            keys.push_back(n->Key);
        }
        EXPECT_EQ(Tail.Previous, previous);
        // A node dropped from the list but left in the map, or the other way round, makes these
        // counts differ.
        EXPECT_EQ(static_cast<int>(keys.size()), LinkedListNodesMap.Count());
        return keys;
    }

    void Record(char kind, const std::string& value)
    {
        // Logged before the possible throw, so a failing callback still leaves its entry.
        Log.push_back(std::string(1, kind) + value);
        if (value == ThrowOn && kind == ThrowKind)
            throw std::runtime_error("callback failed");
    }

    std::vector<std::string> Log;
    std::string ThrowOn;
    char ThrowKind = '-';
};

/// Runs "P key value", "G key" (logs "=value"), "R key" and "C", separated by commas.
void RunScript(LoggedTable& table, const std::string& script)
{
    std::stringstream ops(script);
    std::string op;
    while (std::getline(ops, op, ',')) {
        std::stringstream words(op);
        std::string command, key, value;
        // Extraction skips the blank after each comma and leaves missing words empty, so "C" and
        // "G key" need no special parsing.
        words >> command >> key >> value;
        if (command == "P")
            table.Put(key, value);
        else if (command == "G")
            table.Log.push_back("=" + table.Get(key));
        else if (command == "R")
            table.Remove(key);
        else if (command == "C")
            table.Clear();
        else
            FAIL() << "bad op " << op;
    }
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += (text.empty() ? "" : " ") + item;
    return text;
}

TEST(LruCacheTableTest, SequencesAndTheirCallbacks)
{
    struct Case
    {
        const char* Name;
        int Capacity;
        const char* Script;
        const char* Log;
        const char* Order;
    };
    // In the second case, replacing a1 by a2 moves a behind b, giving the order b a. With c the
    // table is full at b a c, so d evicts b and leaves a c d. In the last case the hit on a gives
    // b c a, which is the order in which clear reports the values; the second clear finds nothing
    // to report.
    const Case cases[] = {
        {"capacity 1 evicts the previous entry first", 1, "P a a1, P b b1", "+a1 -a1 +b1", "b"},
        {"existing key: old value out, no eviction, most recent", 3, "P a a1, P b b1, P a a2, P c c1, P d d1",
         "+a1 +b1 -a1 +a2 +c1 -b1 +d1", "a c d"},
        {"same value: no removal, still stored", 2, "P a a1, P b b1, P a a1, G a, P c c1",
         "+a1 +b1 +a1 =a1 -b1 +c1", "a c"},
        {"a hit protects from the next eviction", 2, "P a a1, P b b1, G a, P c c1", "+a1 +b1 =a1 -b1 +c1", "a c"},
        {"a miss returns empty and changes nothing", 2, "P a a1, P b b1, G x, P c c1", "+a1 +b1 = -a1 +c1", "b c"},
        {"removing an absent key calls nothing", 2, "P a a1, R x, R a, R a, G a", "+a1 -a1 =", ""},
        {"clear goes least recently used first, then the table works", 3,
         "P a a1, P b b1, P c c1, G a, C, C, P d d1, P e e1, P f f1, P g g1",
         "+a1 +b1 +c1 =a1 -b1 -c1 -a1 +d1 +e1 +f1 -d1 +g1", "e f g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoggedTable table(c.Capacity);
        RunScript(table, c.Script);
        EXPECT_EQ(Joined(table.Log), c.Log);
        EXPECT_EQ(Joined(table.Order()), c.Order);
    }
}

// The 48 puts fill the table exactly, with k0 the oldest. Reading k0 or storing it again makes k1
// the oldest, so the next put reports v1 instead of v0.
TEST(LruCacheTableTest, FortyNinthKeyEvictsTheLeastRecentlyUsed)
{
    struct Case
    {
        const char* Name;
        const char* Touch; // done to key 0 after the 48 puts
        const char* Evicted;
    };
    const Case cases[] = {
        {"untouched", "", "v0"},
        {"read again", "G k0", "v1"},
        {"put again", "P k0 v0", "v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoggedTable table(48);
        for (int i = 0; i < 48; ++i)
            table.Put("k" + std::to_string(i), "v" + std::to_string(i));
        RunScript(table, c.Touch);
        // Drops the entries of the filling and the touch, so that only the callbacks of the last
        // put are compared.
        table.Log.clear();
        table.Put("k48", "v48");
        EXPECT_EQ(Joined(table.Log), std::string("-") + c.Evicted + " +v48");
        EXPECT_EQ(table.Order().size(), 48u);
    }
}

TEST(LruCacheTableTest, SameValueTestNeedsEquality)
{
    // Values without == are always reported when replaced.
    struct Handle
    {
        int Id = 0;
    };
    // Declared before the table because the remove callback writes to it by reference.
    std::vector<int> removed;
    QEL::LruCacheTable<int, Handle> table(2, nullptr, [&](const Handle& h) { removed.push_back(h.Id); });
    table.Put(1, Handle{7});
    // An equal std::string would be stored with no remove callback. Handle has no ==, so the table
    // cannot tell that the value is the same and reports the old 7 once. The missing add callback
    // is simply not called.
    table.Put(1, Handle{7});
    EXPECT_EQ(removed, std::vector<int>{7});
    EXPECT_EQ(table.Get(1).Id, 7);
}

TEST(LruCacheTableTest, ThrowingCallbackLeavesTheTableWhole)
{
    struct Case
    {
        const char* Name;
        char ThrowKind;
        const char* ThrowOn;
        const char* Failing; // the operation whose callback throws
        const char* Order;   // right after it
        const char* After;   // what the table holds once later operations ran
    };
    // The cases fix how far an operation gets before the exception. Eviction comes before storing:
    // when reporting a1 throws, a is already out and c not yet in, leaving b. The add callback
    // comes after storing: when it throws on c1, c is in the table, leaving b c.
    const Case cases[] = {
        {"replacing a value keeps the old one, now most recent", '-', "a1", "P a a2", "b a", "=a1 =b1"},
        {"an evicted entry is gone, the new key is not stored", '-', "a1", "P c c1", "b", "= =b1"},
        {"a new entry whose add callback throws stays", '+', "c1", "P c c1", "b c", "= =b1"},
        {"a removed entry is gone", '-', "a1", "R a", "b", "= =b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoggedTable table(2);
        RunScript(table, "P a a1, P b b1");
        table.ThrowKind = c.ThrowKind;
        table.ThrowOn = c.ThrowOn;
        EXPECT_THROW(RunScript(table, c.Failing), std::runtime_error);
        EXPECT_EQ(Joined(table.Order()), c.Order);
        // Disarms the callback so that the operations below can show whether the table still
        // works.
        table.ThrowOn.clear();
        table.Log.clear();
        RunScript(table, "G a, G b");
        EXPECT_EQ(Joined(table.Log), c.After);
        // Order checks the links and the node count again, so damage left by the exception would
        // show up after these further puts and removals.
        RunScript(table, "P d d1, P e e1, R d, C");
        EXPECT_TRUE(table.Order().empty());
    }
}

TEST(LruCacheTableTest, CapacityBelowOneIsRejected)
{
    for (int capacity : {0, -1}) {
        try {
            Table table(capacity, nullptr, nullptr);
            // Reached only if the constructor accepts the capacity.
            ADD_FAILURE() << capacity;
        } catch (const QEL::GameFrameworkException& e) {
            EXPECT_EQ(e.Message(), "Capacity is invalid.");
        }
    }
}

} // namespace
