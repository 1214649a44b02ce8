/*
 * These tests pin down how events are sent by integer id or by name, and which listeners a send
 * reaches, in what order and how often. Most of them register delegates on an id, send, and
 * compare a log of the calls with the expected one. Much of the file covers listeners that change
 * their own id's list while it is being dispatched, where changes wait until a send of that id
 * ends. The dispatcher and the name table are shared by the whole process, so the fixture resets
 * both around each test. Replaced global allocation functions let two tests show that a send
 * allocates nothing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFramework/GameEvent/GameEvent.h"
#include "GameFramework/GameEvent/QELEventDefine.h"

// Counts allocations made by this thread while `t_CountAllocations` is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // the replacements below pair malloc and free
#endif
namespace {
// Thread-local, so allocations on other threads cannot disturb a count. Tests lower the flag
// before their expectations, because gtest may allocate as well.
thread_local bool t_CountAllocations = false;
// Nothing here resets the counter by itself: a test zeroes it before it raises the flag.
thread_local int t_Allocations = 0;
} // namespace

// This replacement holds for the whole test program, not just this file. The standard library's
// default array form calls it, so arrays are counted too; the overloads for over-aligned types do
// not pass through here.
void* operator new(std::size_t size)
{
    if (t_CountAllocations)
        ++t_Allocations;
    // malloc(0) may return null, which would look like running out of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms have to release with free, since the memory came from malloc. The sized form is
// needed because the compiler may call it instead of the plain one.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using QEL::Action;
using QEL::AnyDelegate;
using QEL::EventDispatcher;
using QEL::GameEvent;
using QEL::StringId;

// Resets the shared state before and after each test. The reset before keeps ids, names and
// pending changes of earlier tests out; the reset after drops listeners that hold pointers to this
// fixture or to a test's locals before those pointers dangle.
class GameEventTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        EventDispatcher::Internal::Reset();
        StringId::Internal::Reset();
    }
    void TearDown() override
    {
        EventDispatcher::Internal::Reset();
        StringId::Internal::Reset();
    }

    /// A listener named `name` that logs its name and then runs `body`. Listeners made with the same
    /// name are the same listener.
    Action<> Listener(const std::string& name, std::function<void()> body = {})
    {
        // The pair of `this` and the name's hash is the identity; the lambda takes no part in
        // comparing. That is why a fresh Listener("a") with no body can remove one that was added
        // with a body. The name is logged before the body runs, so nested sends show up after
        // their caller.
        return Action<>(this, std::hash<std::string>{}(name), [this, name, body] {
            log.push_back(name);
            if (body)
                body();
        });
    }

    // Gives 0 both for an id without an entry and for an entry whose list is empty. Additions and
    // removals still waiting for a dispatch to end are not reflected in the number.
    [[nodiscard]] static std::size_t ListenerCount(int id)
    {
        const QEL::EventDelegateData* data = EventDispatcher::Find(id);
        return data ? data->Listeners().size() : 0;
    }

    // Names in the order of the calls. Tests clear it between sends to look at one send at a time.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(GameEventTest, SendReachesOnlyListenersOfItsArgumentTypes)
{
    Log calls;
    // The second argument differs for each listener here, so none of them is refused as a
    // duplicate of another on the same target.
    GameEvent::AddEventListener(7, Action<>(this, 0, [&] { calls.push_back("()"); }));
    GameEvent::AddEventListener(7, Action<int>(this, 1, [&](int v) { calls.push_back("(int " + std::to_string(v) + ")"); }));
    GameEvent::AddEventListener(7, Action<long>(this, 2, [&](long v) { calls.push_back("(long " + std::to_string(v) + ")"); }));
    GameEvent::AddEventListener(7, Action<int, int>(this, 3, [&](int a, int b) {
        calls.push_back("(int,int " + std::to_string(a + b) + ")");
    }));
    GameEvent::AddEventListener(7, Action<const std::string&>(this, 4, [&](const std::string& s) {
        calls.push_back("(string " + s + ")");
    }));
    // This delegate takes an int but returns a value. A send of one int does not call it, as the
    // expected "(int 5)" alone shows.
    GameEvent::AddEventListener(7, Corvel::Delegate<int(int)>(this, 5, [&](int) {
        calls.push_back("func");
        return 0;
    }));

    // Each case sends once and lists the calls it should cause. The types are matched exactly,
    // without conversion: 5 reaches the int listener, 5u reaches nobody, and Send<long>(7, 5)
    // converts the 5 first and so reaches the long listener. A temporary std::string does reach
    // the listener taking a const reference.
    struct Case
    {
        std::function<void()> send;
        Log expected;
    };
    const std::vector<Case> cases = {
        {[] { GameEvent::Send(7); }, {"()"}},
        {[] { GameEvent::Send(7, 5); }, {"(int 5)"}},
        {[] { GameEvent::Send<int>(7, 5); }, {"(int 5)"}},
        {[] { GameEvent::Send<long>(7, 5); }, {"(long 5)"}},
        {[] { GameEvent::Send(7, 5u); }, {}},
        {[] { GameEvent::Send(7, 2, 3); }, {"(int,int 5)"}},
        {[] { GameEvent::Send(7, std::string("x")); }, {"(string x)"}},
        {[] { GameEvent::Send(7, 1, 2, 3); }, {}},
        {[] { GameEvent::Send(8, 5); }, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        calls.clear();
        cases[i].send();
        EXPECT_EQ(calls, cases[i].expected) << "case " << i;
    }
}

TEST_F(GameEventTest, ListenersRunInRegistrationOrderAndOncePerRegistration)
{
    const Action<> a = Listener("a");
    EXPECT_TRUE(GameEvent::AddEventListener(1, a));
    EXPECT_TRUE(GameEvent::AddEventListener(1, Listener("b")));
    // An equal listener is already in the list, so the addition is refused and "a" runs once per
    // send.
    EXPECT_FALSE(GameEvent::AddEventListener(1, Listener("a")));
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"a", "b"}));

    log.clear();
    GameEvent::RemoveEventListener(1, Listener("a"));
    // Removing a listener that was not added changes nothing: "b" is still called below.
    GameEvent::RemoveEventListener(1, Listener("never added"));
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"b"}));
}

TEST_F(GameEventTest, SendAndRemoveOnUnknownIdsMakeNoEntry)
{
    // Looking up an id to send or remove must not create an entry for it. Adding a listener is
    // what creates one, and removing the last listener leaves the entry in place with an empty
    // list.
    GameEvent::Send(42);
    GameEvent::Send(42, 1);
    GameEvent::RemoveEventListener(42, Listener("a"));
    EXPECT_EQ(EventDispatcher::Internal::EntryCount(), 0u);

    GameEvent::AddEventListener(42, Listener("a"));
    GameEvent::RemoveEventListener(42, Listener("a"));
    GameEvent::Send(42);
    EXPECT_EQ(EventDispatcher::Internal::EntryCount(), 1u); // entries stay once made
    EXPECT_TRUE(log.empty());
}

TEST_F(GameEventTest, MemberAndFunctionDelegatesCompareByTarget)
{
    struct Panel
    {
        int calls = 0;
        void OnEvent() { ++calls; }
    };
    Panel one, two;
    // Object and method together form the identity. The same method on `two` is therefore a
    // separate listener, while a second delegate for `one` is refused, and a newly built one is
    // enough to remove it.
    EXPECT_TRUE(GameEvent::AddEventListener(3, Action<>(&one, &Panel::OnEvent)));
    EXPECT_TRUE(GameEvent::AddEventListener(3, Action<>(&two, &Panel::OnEvent)));
    EXPECT_FALSE(GameEvent::AddEventListener(3, Action<>(&one, &Panel::OnEvent)));
    GameEvent::RemoveEventListener(3, Action<>(&one, &Panel::OnEvent));
    GameEvent::Send(3);
    EXPECT_EQ(one.calls, 0);
    EXPECT_EQ(two.calls, 1);

    // An identity-less functor equals only its copies.
    int hits = 0;
    const Action<> lambda([&] { ++hits; });
    GameEvent::AddEventListener(4, lambda);
    EXPECT_FALSE(GameEvent::AddEventListener(4, Action<>(lambda)));
    // The text of this lambda matches the first one, but it is not a copy of `lambda`, so it is
    // accepted. Once `lambda` is removed this one remains, which gives the single hit.
    EXPECT_TRUE(GameEvent::AddEventListener(4, Action<>([&] { ++hits; })));
    GameEvent::RemoveEventListener(4, lambda);
    GameEvent::Send(4);
    EXPECT_EQ(hits, 1);
}

// Changes made by listeners while their id is dispatched.
TEST_F(GameEventTest, ChangesDuringADispatchAreDeferred)
{
    // `setUp` registers listeners on id 1, some of which change that id's list when called.
    // `firstSend` is the log of the send in which the changes are made, `secondSend` the log of
    // the next send, after they have taken effect.
    struct Case
    {
        const char* name;
        std::function<void(GameEventTest&)> setUp;
        Log firstSend;
        Log secondSend;
    };
    const std::vector<Case> cases = {
        {"remove self",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a", [&t] {
                 GameEvent::RemoveEventListener(1, t.Listener("a"));
                 // The count is still 2 right after the removal, because the list is left alone
                 // until the dispatch ends.
                 t.log.push_back("still registered: " + std::to_string(ListenerCount(1)));
             }));
             GameEvent::AddEventListener(1, t.Listener("b"));
         },
         {"a", "still registered: 2", "b"},
         {"b"}},
        {"remove a later listener: still called",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a", [&t] { GameEvent::RemoveEventListener(1, t.Listener("b")); }));
             GameEvent::AddEventListener(1, t.Listener("b"));
         },
         {"a", "b"},
         {"a"}},
        {"add new",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a", [&t] {
                 // Limits the addition to the first send: by the second send the list holds two
                 // listeners and the condition fails.
                 if (ListenerCount(1) == 1) {
                     EXPECT_TRUE(GameEvent::AddEventListener(1, t.Listener("new")));
                 }
             }));
         },
         {"a"},
         {"a", "new"}},
        {"add the same new listener twice",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a", [&t] {
                 if (ListenerCount(1) == 1) {
                     EXPECT_TRUE(GameEvent::AddEventListener(1, t.Listener("new")));
                     // Accepted again, because the duplicate check looks at the current list and
                     // "new" is not in it yet. Both additions are then applied, so the second send
                     // calls it twice.
                     EXPECT_TRUE(GameEvent::AddEventListener(1, t.Listener("new")));
                 }
             }));
         },
         {"a"},
         {"a", "new", "new"}},
        {"remove then re-add",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a"));
             GameEvent::AddEventListener(1, t.Listener("b", [&t] {
                 if (ListenerCount(1) == 2) {
                     // The removal waits, so the addition below still finds "a" and is refused.
                     // The removal is then carried out and "a" is gone, although the listener
                     // asked for it to be added back last.
                     GameEvent::RemoveEventListener(1, t.Listener("a"));
                     EXPECT_FALSE(GameEvent::AddEventListener(1, t.Listener("a"))); // "a" is still registered
                 }
             }));
         },
         {"a", "b"},
         {"b"}},
        {"remove an unregistered listener",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(1, t.Listener("a", [&t] { GameEvent::RemoveEventListener(1, t.Listener("x")); }));
         },
         {"a"},
         {"a"}},
        {"remove self and send again (the inner send erases the running listener)",
         [](GameEventTest& t) {
             // Shared ownership is needed because setUp returns before the sends run, so a
             // captured reference to a local would dangle. Copies of the listener also see the
             // same flag.
             auto nested = std::make_shared<bool>(false);
             const std::string resumed = std::string(40, '.') + "resumed"; // heap text owned by the listener
             GameEvent::AddEventListener(1, t.Listener("a", [&t, nested, resumed] {
                 // The inner send calls this listener a second time; without the flag it would
                 // send again without end.
                 if (*nested)
                     return;
                 *nested = true;
                 GameEvent::RemoveEventListener(1, t.Listener("a"));
                 // The inner send runs "a" and "b", then removes "a" as it ends. The list is now
                 // just "b", so the outer loop, going on at index 1, finds nothing more. The text
                 // is read after the listener has left the list, which works only if its captures
                 // are kept alive.
                 GameEvent::Send(1);
                 t.log.push_back(resumed.substr(40));
             }));
             GameEvent::AddEventListener(1, t.Listener("b"));
         },
         {"a", "a", "b", "resumed"}, // the outer loop resumes past the shortened list
         {"b"}},
        {"send again, then remove self (at once: the inner send ended the dispatch state)",
         [](GameEventTest& t) {
             auto nested = std::make_shared<bool>(false);
             const std::string resumed = std::string(40, '.') + "resumed";
             GameEvent::AddEventListener(1, t.Listener("a", [&t, nested, resumed] {
                 if (*nested)
                     return;
                 *nested = true;
                 GameEvent::Send(1);
                 // The id no longer counts as dispatching here, so this removal takes effect at
                 // once and the count logged next is 1, not 2.
                 GameEvent::RemoveEventListener(1, t.Listener("a"));
                 t.log.push_back(resumed.substr(40) + " " + std::to_string(ListenerCount(1)));
             }));
             GameEvent::AddEventListener(1, t.Listener("b"));
         },
         {"a", "a", "b", "resumed 1"}, // "b" moved to index 0: the outer loop has passed it
         {"b"}},
        {"send another id",
         [](GameEventTest& t) {
             GameEvent::AddEventListener(2, t.Listener("other"));
             GameEvent::AddEventListener(1, t.Listener("a", [] { GameEvent::Send(2); }));
         },
         {"a", "other"},
         {"a", "other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share id 1, so listeners left by one case must be gone before the next is set
        // up.
        EventDispatcher::Internal::Reset();
        c.setUp(*this);
        log.clear();
        GameEvent::Send(1);
        EXPECT_EQ(log, c.firstSend);
        log.clear();
        GameEvent::Send(1);
        EXPECT_EQ(log, c.secondSend);
    }
}

// The dispatch state is a flag, not a depth: the inner send of the same id applies the deferred
// changes while the outer loop still runs, which then goes on by index over the changed list.
TEST_F(GameEventTest, NestedSendOfTheSameIdAppliesChangesEarly)
{
    bool nested = false;
    GameEvent::AddEventListener(1, Listener("a"));
    // Capturing `nested` by reference is fine here, since both the sends and the variable live
    // within this test body.
    GameEvent::AddEventListener(1, Listener("b", [&] {
        if (nested)
            return;
        nested = true;
        GameEvent::RemoveEventListener(1, Listener("a"));   // deferred: the id is dispatching
        EXPECT_TRUE(GameEvent::AddEventListener(1, Listener("e"))); // deferred as well
        GameEvent::Send(1);                                 // ends by removing "a" and adding "e"
    }));
    GameEvent::AddEventListener(1, Listener("c"));
    GameEvent::AddEventListener(1, Listener("d", [&] {
        // Keeps the inner send from adding "f". In the inner call of "d" the log holds exactly 6
        // names, its own included, so the test for more than 6 fails. In the outer call it holds 7
        // and the list is b, c, d, e, which meets both conditions.
        if (log.size() > 6 && ListenerCount(1) == 4)
            GameEvent::AddEventListener(1, Listener("f")); // outer loop after the merge: at once
    }));

    GameEvent::Send(1);
    // Outer: a, b; inner: a, b, c, d (list becomes b c d e); outer resumes at index 2: d ("c" is
    // skipped), then e (a deferred addition) and f (added at once).
    EXPECT_EQ(log, (Log{"a", "b", "a", "b", "c", "d", "d", "e", "f"}));
    ASSERT_NE(EventDispatcher::Find(1), nullptr);
    EXPECT_FALSE(EventDispatcher::Find(1)->IsExecuting());
    // The five are b, c, d, e and f.
    EXPECT_EQ(ListenerCount(1), 5u);
}

// A listener whose nested send erases it and moves the list keeps its state until it returns.
TEST_F(GameEventTest, AListenerErasedWhileItRunsStaysAlive)
{
    bool nested = false;
    auto token = std::make_shared<std::string>(64, 's');
    // Observes the captured string without owning it. The token is moved into the listener, so the
    // pointer expires when the last copy of the listener is destroyed.
    const std::weak_ptr<std::string> alive = token;
    GameEvent::AddEventListener(1, Action<>(this, 99, [this, &nested, token = std::move(token)] {
        if (nested)
            return;
        nested = true;
        // Target and number 99 identify the listener, so an empty functor is enough to remove it.
        GameEvent::RemoveEventListener(1, Action<>(this, 99, [] {}));
        for (int i = 0; i < 64; ++i) // the inner send's end grows the list past its capacity
            GameEvent::AddEventListener(1, Listener("x" + std::to_string(i)));
        // The inner call returns at once and logs nothing. As the inner send ends, the erased
        // listener gives way to x0 to x63.
        GameEvent::Send(1);
        log.push_back(*token); // the captured state outlived the removal
    }));

    GameEvent::Send(1);
    // The outer loop resumes at index 1 of the merged list: "x0" took the erased listener's place.
    ASSERT_EQ(log.size(), 64u);
    EXPECT_EQ(log[0], std::string(64, 's'));
    EXPECT_EQ(log[1], "x1");
    EXPECT_EQ(ListenerCount(1), 64u);
    EXPECT_TRUE(alive.expired()); // released once the dispatch ended
}

TEST_F(GameEventTest, AThrowingListenerLeavesItsIdDeferringChanges)
{
    bool fail = true;
    GameEvent::AddEventListener(1, Listener("thrower", [&] {
        if (fail)
            throw std::runtime_error("boom");
    }));
    GameEvent::AddEventListener(1, Listener("after"));

    // The exception reaches the sender, "after" is not called, and the id stays marked as
    // dispatching because the end of the send was not reached.
    EXPECT_THROW(GameEvent::Send(1), std::runtime_error);
    EXPECT_EQ(log, (Log{"thrower"}));

    fail = false;
    log.clear();
    EXPECT_TRUE(GameEvent::AddEventListener(1, Listener("late"))); // deferred: the id is still dispatching
    EXPECT_EQ(ListenerCount(1), 2u);
    // This send completes, so it clears the mark and applies the waiting addition. "late" joins
    // after the loop has ended and is first called by the next send.
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"thrower", "after"}));
    log.clear();
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"thrower", "after", "late"}));
}

TEST_F(GameEventTest, NullListenersAreStoredAndSkipped)
{
    // A null delegate takes a place in the list like any other, so it counts towards the size and
    // can be removed by passing null. The send steps over it and still reaches "a".
    EXPECT_TRUE(GameEvent::AddEventListener(5, AnyDelegate()));
    EXPECT_FALSE(GameEvent::AddEventListener(5, Action<int>())); // a null delegate of any type is null
    GameEvent::AddEventListener(5, Listener("a"));
    GameEvent::Send(5);
    EXPECT_EQ(ListenerCount(5), 2u);
    GameEvent::RemoveEventListener(5, nullptr);
    EXPECT_EQ(ListenerCount(5), 1u);
    EXPECT_EQ(log, (Log{"a"}));
}

TEST_F(GameEventTest, SendingADelegatePassesItAsTheArgument)
{
    int delegateCalls = 0;
    const AnyDelegate payload(Action<>([&] { ++delegateCalls; }));
    std::vector<AnyDelegate> received;
    GameEvent::AddEventListener(9, Action<const AnyDelegate&>(this, 0, [&](const AnyDelegate& d) { received.push_back(d); }));
    GameEvent::AddEventListener(9, Listener("plain"));

    // The payload is an argument and is not invoked, so delegateCalls stays 0. "plain" takes no
    // parameters and does not match a send with one argument.
    GameEvent::Send(9, payload);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0] == payload);
    EXPECT_EQ(delegateCalls, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(GameEventTest, NamesAreInternedFromOne)
{
    // Numbers are given out in order of first use, and a repeated name gets its earlier number
    // back. The exact values depend on the reset in SetUp.
    EXPECT_EQ(StringId::StringToHash("A"), 1);
    EXPECT_EQ(StringId::StringToHash("B"), 2);
    EXPECT_EQ(StringId::StringToHash("A"), 1);
    EXPECT_EQ(StringId::HashToString(1), "A");
    EXPECT_EQ(StringId::HashToString(2), "B");
    EXPECT_EQ(StringId::HashToString(3), "");

    // Names and literal ids share one space.
    GameEvent::AddEventListener(1, Listener("by id"));
    GameEvent::AddEventListener("B", Action<int>(this, 0, [&](int v) { log.push_back("B " + std::to_string(v)); }));
    // "A" is number 1, so this reaches the listener that was added by the literal id 1. In the
    // same way Send(2, 4) reaches the one added under "B", and removing through "A" leaves the
    // last Send(1) without a listener.
    GameEvent::Send("A");
    GameEvent::Send(2, 4);
    GameEvent::RemoveEventListener("A", Listener("by id"));
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"by id", "B 4"}));
}

TEST_F(GameEventTest, ListenersMayAddManyIdsDuringADispatch)
{
    // New entries rehash the table while the sending entry is in use.
    GameEvent::AddEventListener(1, Listener("grow", [this] {
        // Adds 1000 ids, 100 to 1099, which together with id 1 gives the 1001 entries expected
        // below. The send must still find "after" in its own entry afterwards.
        for (int id = 100; id < 1100; ++id)
            GameEvent::AddEventListener(id, Listener("x"));
    }));
    GameEvent::AddEventListener(1, Listener("after"));
    GameEvent::Send(1);
    EXPECT_EQ(log, (Log{"grow", "after"}));
    EXPECT_EQ(EventDispatcher::Internal::EntryCount(), 1001u);
}

TEST_F(GameEventTest, SendAllocatesNothing)
{
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        GameEvent::AddEventListener(1, Action<>(this, i, [&] { ++sum; }));
        // Starting at 10 keeps these identities apart from the 0 to 2 used above, all of them
        // being on the same target and id.
        GameEvent::AddEventListener(1, Action<int, float, const std::string&>(this, 10 + i,
            [&](int a, float, const std::string& s) { sum += a + static_cast<int>(s.size()); }));
    }
    // Built before counting starts, because the string's own heap buffer would otherwise be
    // counted.
    const std::string text(100, 'x'); // beyond the short-string buffer
    t_Allocations = 0;
    t_CountAllocations = true;
    GameEvent::Send(1);
    GameEvent::Send(1, 2, 0.5f, text);
    GameEvent::Send(QEL::QELEventDefine::OnUIShow, 3);
    t_CountAllocations = false;
    EXPECT_EQ(t_Allocations, 0);
    // The three listeners without parameters add 1 each. The other three add 2 plus the text
    // length of 100, so 102 each, for a total of 309.
    EXPECT_EQ(sum, 3 + 3 * 102);
}

// A send calls the listeners of every parameter form of its signature, each with the send's values.
TEST_F(GameEventTest, EveryParameterFormOfTheSignatureIsCalled)
{
    Log calls;
    // The label tells which form was called, and the values show that each form received the
    // arguments intact.
    const auto record = [&calls](const char* form, int a, const std::string& b) {
        calls.push_back(std::string(form) + " " + std::to_string(a) + " " + b);
    };
    GameEvent::AddEventListener(6, Action<int, std::string>(this, 0, [&](int a, std::string b) { record("values", a, b); }));
    GameEvent::AddEventListener(6, Action<int, const std::string&>(this, 1, [&](int a, const std::string& b) {
        record("mixed", a, b);
    }));
    GameEvent::AddEventListener(6, Action<const int&, const std::string&>(this, 2, [&](const int& a, const std::string& b) {
        record("references", a, b);
    }));
    GameEvent::AddEventListener(6, Action<const int&, std::string>(this, 3, [&](const int& a, std::string b) {
        record("other", a, b);
    }));
    // Has the right parameters but returns a value, so the send below passes it over.
    GameEvent::AddEventListener(6, Corvel::Delegate<int(int, std::string)>(this, 4, [&](int, std::string) {
        calls.push_back("function");
        return 0;
    }));
    GameEvent::AddEventListener(6, Action<int>(this, 5, [&](int) { calls.push_back("int only"); }));

    const std::string text(40, 'z');
    // One send reaches all four forms in registration order, mixing by-value and const-reference
    // parameters. The listener with a single int stays silent until the send with one argument.
    GameEvent::Send(6, 9, text);
    const std::string z(40, 'z');
    EXPECT_EQ(calls, (Log{"values 9 " + z, "mixed 9 " + z, "references 9 " + z, "other 9 " + z}));
    calls.clear();
    GameEvent::Send(6, 4);
    EXPECT_EQ(calls, (Log{"int only"}));
}

// Ids below and above the flat range go to the hash; every id reaches its own listeners only, also
// while the hash grows.
TEST_F(GameEventTest, AnyIdReachesItsOwnListeners)
{
    std::vector<int> ids = {INT_MIN, -1000, -65, -64, -2, -1, 0, 1, 255, 256, 4096, 65470, 65471, 65472, 65473,
                            500000, 500004, INT_MAX - 1, INT_MAX};
    // Steps of 65536 leave the low 16 bits unchanged, so these 40 ids collide in any table that
    // picks its slot from those bits alone. The largest is 3555904, far from overflowing.
    for (int i = 0; i < 40; ++i)
        ids.push_back(1000000 + i * 65536); // the same low bits
    std::vector<int> received;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        // Each listener checks the value against its own id, so a send delivered to the wrong
        // entry fails here and not just in the final comparison.
        EXPECT_TRUE(GameEvent::AddEventListener(id, Action<int>(this, i, [&received, id](int v) {
            EXPECT_EQ(v, id);
            received.push_back(id);
        })));
    }
    EXPECT_EQ(EventDispatcher::Internal::EntryCount(), ids.size());
    for (const int id : ids)
        GameEvent::Send(id, id);
    // Ids were sent in list order, so equal vectors mean that each listener ran once, for its own
    // send.
    EXPECT_EQ(received, ids);
    // Unregistered neighbours of registered ids. Sending to them must neither reach a nearby
    // listener nor leave an entry behind.
    for (const int id : {-3, 2, 65474, 499999, 1000001, INT_MAX - 2}) {
        GameEvent::Send(id, id);
        EXPECT_EQ(EventDispatcher::Find(id), nullptr) << id;
    }
    EXPECT_EQ(received.size(), ids.size());
    EXPECT_EQ(EventDispatcher::Internal::EntryCount(), ids.size());
}

TEST_F(GameEventTest, SendOfASignatureNoListenerHasAllocatesNothing)
{
    int calls = 0;
    GameEvent::AddEventListener(1, Action<int>(this, 0, [&](int) { ++calls; }));
    // Local to this test, so no listener for it can have been registered anywhere. The first send
    // of a new signature is the one that might allocate.
    struct Unheard
    {
        long long a, b;
    };
    t_Allocations = 0;
    t_CountAllocations = true;
    GameEvent::Send(1, Unheard{1, 2});
    GameEvent::Send(1, 2.5, 'c');
    t_CountAllocations = false;
    EXPECT_EQ(t_Allocations, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(EventDispatcher::Find(1)->IsExecuting());
}

TEST_F(GameEventTest, InterfaceWrappers)
{
    struct IWrap
    {
        virtual ~IWrap() = default;
    };
    struct Wrap : IWrap
    {
    };
    EXPECT_EQ(GameEvent::Get<std::shared_ptr<IWrap>>(), nullptr);
    EXPECT_EQ(GameEvent::Get<IWrap*>(), nullptr);

    QEL::EventMgr mgr;
    auto wrap = std::make_shared<Wrap>();
    // The type is given explicitly because it serves as the key: the object is a shared_ptr<Wrap>
    // but is filed under shared_ptr<IWrap>. A lookup by IWrap* does not find it, and a second
    // registration under the same key throws.
    mgr.RegWrapInterface<std::shared_ptr<IWrap>>(wrap);
    EXPECT_EQ(mgr.GetInterface<std::shared_ptr<IWrap>>(), wrap);
    EXPECT_EQ(mgr.GetInterface<IWrap*>(), nullptr);
    EXPECT_THROW(mgr.RegWrapInterface<std::shared_ptr<IWrap>>(wrap), Corvel::ArgumentException);
    // `mgr` is a separate instance, so what it registers does not show up through GameEvent.
    EXPECT_EQ(GameEvent::Get<std::shared_ptr<IWrap>>(), nullptr);
}

} // namespace

namespace {
// A type of this translation unit only; LocalTypeTests.cpp has another of the same name.
struct LocalPayload
{
    // A string here and an int in the other unit's type: confusing the two would make a listener
    // read the wrong layout.
    std::string Text;
};
} // namespace

namespace GameEventTestsUnit {
// Has external linkage so that the other unit can trigger a send of this unit's type without being
// able to name it.
void SendLocalPayload(int id)
{
    GameEvent::Send(id, LocalPayload{std::string(40, 'x')});
}
} // namespace GameEventTestsUnit
