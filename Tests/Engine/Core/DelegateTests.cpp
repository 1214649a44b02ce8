/*
 * Checks a delegate that can hold a free function, an object with a member function, or a functor
 * with or without an owner and key. Calls must reach the bound target with their arguments passed
 * on properly, and equality must follow what was bound. The last test joins both sides: listeners
 * are removed from a list through a newly built equal delegate while a copy of the stored one is
 * running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Core/Exception.h"

namespace {

using Corvel::Delegate;
using IntFn = Delegate<int(int)>;

int Twice(int v) { return v * 2; }
int Thrice(int v) { return v * 3; }

struct Base
{
    virtual ~Base() = default;
    // Makes results depend on the object, so a call on the wrong one gives a wrong number.
    int offset = 0;
    int Add(int v) { return v + offset; }
    int Peek(int v) const { return v - offset; }
    virtual int Virtual(int v) { return v + 100; }
};

struct Derived : Base
{
    int Virtual(int v) override { return v + 200; }
    // noexcept is part of a member function's type, so binding this one is a case of its own.
    int Own(int v) noexcept { return v + 1000; }
};

// Counts through a pointer, so a copy held inside a delegate still adds to the caller's counter.
struct Counter
{
    int* calls;
    int operator()(int v) const
    {
        ++*calls;
        return v;
    }
};

} // namespace

TEST(DelegateTests, InvokesEveryForm)
{
    Derived d;
    d.offset = 5;
    const Derived& cd = d;
    int calls = 0;
    EXPECT_EQ(IntFn(&Twice)(4), 8);
    EXPECT_EQ(IntFn(&d, &Base::Add)(1), 6);
    // A const member binds through a const or a plain pointer, and both give 1 - 5 = -4.
    EXPECT_EQ(IntFn(&cd, &Base::Peek)(1), -4);
    EXPECT_EQ(IntFn(&d, &Base::Peek)(1), -4);
    EXPECT_EQ(IntFn(&d, &Base::Virtual)(1), 201); // virtual dispatch through a base member pointer
    EXPECT_EQ(IntFn(&d, &Derived::Own)(1), 1001);
    EXPECT_EQ(IntFn(&d, 7, Counter{&calls})(9), 9);
    EXPECT_EQ(IntFn([](int v) { return -v; })(3), -3);
    EXPECT_EQ(calls, 1);

    // References pass through without copies.
    std::string text = "a";
    Delegate<void(std::string&)> append([](std::string& s) { s += "b"; });
    append(text);
    EXPECT_EQ(text, "ab");
    // Values reach the target as values: moved when they are objects, also into functors taking them
    // as rvalues.
    Delegate<int(std::unique_ptr<int>)> take([](std::unique_ptr<int> p) { return *p; });
    // A unique_ptr cannot be copied, so this compiles only if the argument is moved all the way to
    // the target.
    EXPECT_EQ(take(std::make_unique<int>(6)), 6);
    EXPECT_EQ(IntFn([](int&& v) { return v + 1; })(2), 3);
    Delegate<std::string(std::string)> keep([](std::string&& s) { return std::move(s); });
    EXPECT_EQ(keep(std::string(40, 'k')), std::string(40, 'k'));

    IntFn null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(static_cast<bool>(null));
    EXPECT_THROW(null(1), Corvel::InvalidOperationException);
    // A null function or object pointer makes the delegate itself null, so IsNull tells before a
    // call that there is no target.
    EXPECT_TRUE(IntFn(static_cast<int (*)(int)>(nullptr)).IsNull());
    EXPECT_TRUE(IntFn(static_cast<Derived*>(nullptr), &Base::Add).IsNull());
}

TEST(DelegateTests, EqualityIsIdentity)
{
    Derived a, b;
    const Derived& ca = a;
    int owner = 0, other = 0, calls = 0;
    auto lambda = [](int v) { return v; };
    const IntFn lambdaDelegate(lambda);
    const IntFn lambdaCopy = lambdaDelegate;

    struct Case
    {
        const char* name;
        IntFn left, right;
        bool equal;
    };
    // With an owner and key, those two decide and the functor is not compared; without them, a
    // functor equals only copies of the same delegate. A member function compares by object and
    // member, whichever pointer type was used to bind it.
    const std::vector<Case> cases = {
        {"same function", IntFn(&Twice), IntFn(&Twice), true},
        {"other function", IntFn(&Twice), IntFn(&Thrice), false},
        {"same object and member", IntFn(&a, &Base::Add), IntFn(&a, &Base::Add), true},
        {"other object", IntFn(&a, &Base::Add), IntFn(&b, &Base::Add), false},
        {"other member", IntFn(&a, &Base::Add), IntFn(&a, &Base::Virtual), false},
        {"const member via const and non-const object", IntFn(&ca, &Base::Peek), IntFn(&a, &Base::Peek), true},
        {"derived pointer and base pointer", IntFn(&a, &Base::Add), IntFn(static_cast<Base*>(&a), &Base::Add), true},
        {"virtual member", IntFn(&a, &Base::Virtual), IntFn(&a, &Base::Virtual), true},
        {"function and member", IntFn(&Twice), IntFn(&a, &Base::Add), false},
        {"owner and key, different functors", IntFn(&owner, 1, lambda), IntFn(&owner, 1, Counter{&calls}), true},
        {"owner, other key", IntFn(&owner, 1, lambda), IntFn(&owner, 2, lambda), false},
        {"other owner, same key", IntFn(&owner, 1, lambda), IntFn(&other, 1, lambda), false},
        {"owned functor and member on the same object", IntFn(&a, 0, lambda), IntFn(&a, &Base::Add), false},
        {"copies of one functor", lambdaDelegate, lambdaCopy, true},
        {"two functors from one lambda", IntFn(lambda), IntFn(lambda), false},
        {"null and null", IntFn(), IntFn(nullptr), true},
        {"null and function", IntFn(), IntFn(&Twice), false},
    };
    // Each pair is compared in both directions, and Identity() has to agree with the operators.
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.name;
        EXPECT_EQ(c.right == c.left, c.equal) << c.name;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.name;
        EXPECT_EQ(c.left.Identity() == c.right.Identity(), c.equal) << c.name;
    }
    EXPECT_TRUE(IntFn() == nullptr);
    EXPECT_EQ(IntFn(&a, &Base::Add).Target(), static_cast<const void*>(&a));
    EXPECT_EQ(IntFn(&owner, 3, lambda).Target(), &owner);
    EXPECT_EQ(IntFn(&Twice).Target(), nullptr);
}

TEST(DelegateTests, ListenerListRemovesByEqualityWhileInvokingCopies)
{
    // The pattern of an event bus: remove by equality, invoke a copy so that the list may change (and
    // drop the listener's own state) while it runs.
    struct Listener
    {
        std::vector<Delegate<void()>>* list;
        std::vector<std::string>* log;
        std::string name;
        void OnEvent()
        {
            log->push_back(name);
            // This erases the stored delegate during its own call, which works because the loop
            // below calls a copy. The new delegate matches by object and member.
            std::erase(*list, Delegate<void()>(this, &Listener::OnEvent));
        }
    };
    std::vector<Delegate<void()>> list;
    std::vector<std::string> log;
    Listener first{&list, &log, "first"};
    int owner = 0;
    list.emplace_back(&first, &Listener::OnEvent);
    list.emplace_back(&owner, 1, [&list, &log, &owner, name = std::string("second, a long enough name for the heap")] {
        // The empty lambda is not the stored functor, but the owner and key match, and that is
        // enough to remove the entry.
        std::erase(list, Delegate<void()>(&owner, 1, [] {}));
        // Asks the vector to give up its spare storage, so the running functor cannot lean on
        // memory the list still holds.
        list.shrink_to_fit();
        log.push_back(name); // still alive: the caller holds a copy
    });
    // Moves on only if the called entry is still at i. When "first" erases itself, the second
    // listener slides to index 0, so i must stay 0 or that one would be skipped. The size is
    // tested first because the list may have become empty.
    for (std::size_t i = 0; i < list.size();) {
        Delegate<void()> call = list[i];
        call();
        if (i < list.size() && list[i] == call)
            ++i;
    }
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second, a long enough name for the heap"}));
    EXPECT_TRUE(list.empty());
}
