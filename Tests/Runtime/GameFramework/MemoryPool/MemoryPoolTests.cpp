/*
 * Checks a static object pool that keeps one collection of reusable objects for each type. Most
 * tests acquire, release, add or remove records and compare the six counters of a collection with
 * exact numbers, while a count of live records catches leaks and double deletes. Others cover the
 * queue order, the errors with and without strict checking, constructors that call back into the
 * pool, and use from several threads. The last two tests check how a policy value and the kind of
 * build decide strict checking, first as a plain function and then through a module that applies
 * it on the first frame. Pool state is shared by the whole process, so the fixture clears it
 * around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/MemoryPool/MemoryPoolModule.h"
#include "GameFramework/MemoryPool/MemoryStrictCheckType.h"
#include "Tests/Support/FrameworkFixture.h"

namespace MemoryPoolTestsNs {

// Raised and lowered by Record's constructor and destructor. Atomic because the threaded test
// creates records on several threads at once.
std::atomic<int> s_Live{0};

class Record : public Corvel::Object, public QEL::IMemory
{
public:
    Record() { ++s_Live; }
    ~Record() override { --s_Live; }
    // Resets the payload but raises Clears, which therefore keeps counting over the object's whole
    // life and shows how often it was returned.
    void Clear() override
    {
        Value = 0;
        ++Clears;
    }
    int Value = 0;
    int Clears = 0;
};

class OtherRecord : public Corvel::Object, public QEL::IMemory
{
public:
    void Clear() override { Text.clear(); }
    std::string Text;
};

// Cannot be created because of the pure virtual method. Strict checking refuses it up front;
// without it, the creation itself fails.
class AbstractRecord : public Corvel::Object, public QEL::IMemory
{
public:
    virtual void F() = 0;
};

class NotMemory : public Corvel::Object
{
};

// Reads the pool while it is being made, as a pooled record that reports pool statistics might.
class PoolReader : public Corvel::Object, public QEL::IMemory
{
public:
    // Runs while the pool is creating the object, so it would block or fail if the pool held a
    // lock here that the snapshot also needs.
    PoolReader() { SeenCollections = QEL::MemoryPool::GetAllMemoryPoolInfos().size(); }
    void Clear() override {}
    std::size_t SeenCollections = 0;
};

} // namespace MemoryPoolTestsNs

// Registration makes the types usable through Corvel::Type as well as through templates. NotMemory
// is registered without the interface, which is what the type check must notice.
CORVEL_TYPE(MemoryPoolTestsNs::Record, "Tests.Pool.Record", Corvel::Object, QEL::IMemory)
CORVEL_TYPE(MemoryPoolTestsNs::OtherRecord, "Tests.Pool.OtherRecord", Corvel::Object, QEL::IMemory)
CORVEL_TYPE(MemoryPoolTestsNs::AbstractRecord, "Tests.Pool.AbstractRecord", Corvel::Object, QEL::IMemory)
CORVEL_TYPE(MemoryPoolTestsNs::NotMemory, "Tests.Pool.NotMemory", Corvel::Object)
CORVEL_TYPE(MemoryPoolTestsNs::PoolReader, "Tests.Pool.PoolReader", Corvel::Object, QEL::IMemory)

using namespace MemoryPoolTestsNs;
using QEL::MemoryPool;

namespace {

// The field order is the order of the numbers in the braced expectations: {2, 1, 2, 1, 3, 0} means
// 2 unused, 1 in use, 2 acquired, 1 released, 3 added, 0 removed.
struct Counters
{
    int Unused, Using, Acquire, Release, Add, Remove;
    bool operator==(const Counters&) const = default;
};

// Lets the test library print readable counters when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Counters& c)
{
    return os << "{unused " << c.Unused << ", using " << c.Using << ", acquire " << c.Acquire << ", release "
              << c.Release << ", add " << c.Add << ", remove " << c.Remove << "}";
}

Counters CountersOf(const Corvel::Type* type)
{
    for (const QEL::MemoryPoolInfo& info : MemoryPool::GetAllMemoryPoolInfos())
        if (info.Type() == type)
            return {info.UnusedMemoryCount(), info.UsingMemoryCount(), info.AcquireMemoryCount(),
                    info.ReleaseMemoryCount(),  info.AddMemoryCount(),   info.RemoveMemoryCount()};
    // Reported as a failure because the zeros returned below would otherwise pass for a collection
    // that exists but has not been used.
    ADD_FAILURE() << "no collection for " << type->FullName();
    return {};
}

class MemoryPoolTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MemoryPool::ClearAll();
        MemoryPool::SetEnableStrictCheck(false);
    }
    void TearDown() override
    {
        MemoryPool::ClearAll();
        MemoryPool::SetEnableStrictCheck(false);
        // Clearing the pool deletes the records it holds, so what is left is the tests' own
        // balance: a positive number means a leak, a negative one a double delete. A test must
        // therefore release or delete each record it acquired.
        EXPECT_EQ(s_Live.load(), 0) << "pooled objects leaked or deleted twice";
    }
};

TEST_F(MemoryPoolTests, CountersFollowEachOperation)
{
    struct Case
    {
        const char* Name;
        std::function<void()> Run;
        Counters Expected;
    };
    // Records still out of the pool when a case ends. Clearing the pool does not delete these, so
    // the loop below does.
    std::vector<Record*> held;
    const Case cases[] = {
        {"first acquire", [&] { held.push_back(MemoryPool::Acquire<Record>()); }, {0, 1, 1, 0, 1, 0}},
        {"acquire, release, acquire",
         [&] {
             Record* r = MemoryPool::Acquire<Record>();
             MemoryPool::Release(r);
             // The released record is reused, so there are two acquires but only one add.
             held.push_back(MemoryPool::Acquire<Record>());
         },
         {0, 1, 2, 1, 1, 0}},
        {"add 3, remove 5",
         [] {
             MemoryPool::Add<Record>(3);
             // Only 3 records are there to remove, so the counter rises by 3 and not by the 5
             // asked for.
             MemoryPool::Remove<Record>(5);
         },
         {0, 0, 0, 0, 3, 3}},
        {"add 3, acquire, remove all",
         [&] {
             MemoryPool::Add<Record>(3);
             held.push_back(MemoryPool::Acquire<Record>());
             // Takes the 2 unused records and leaves the one in use alone, hence 3 added but 2
             // removed.
             MemoryPool::RemoveAll<Record>();
         },
         {0, 1, 1, 0, 3, 2}},
        {"negative counts change nothing",
         [] {
             MemoryPool::Add<Record>(2);
             // A negative count is ignored, not treated as a removal: the 2 records added above
             // remain, and the add counter stays at 2.
             MemoryPool::Add<Record>(-4);
             MemoryPool::Remove<Record>(-1);
         },
         {2, 0, 0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from empty collections, so its expected counters do not depend on the
        // cases before it.
        MemoryPool::ClearAll();
        int countBefore = MemoryPool::Count();
        c.Run();
        EXPECT_EQ(MemoryPool::Count(), countBefore + 1);
        EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), c.Expected);
        // Deleted instead of released, because a release would put them back in the pool. This
        // must happen before the list is cleared, which drops the last pointers to them.
        for (Record* r : held)
            delete r;
        held.clear();
    }
}

TEST_F(MemoryPoolTests, ReleasedObjectIsClearedAndHandedOutAgainInOrder)
{
    Record* a = MemoryPool::Acquire<Record>();
    // Taken before the first is returned, so the pool cannot hand out the same object twice and
    // the two pointers differ.
    Record* b = MemoryPool::Acquire<Record>();
    a->Value = 7;
    MemoryPool::Release(a);
    MemoryPool::Release(b);
    // Reading a released record is fine here because the pool keeps the object alive in its queue.
    EXPECT_EQ(a->Value, 0);
    EXPECT_EQ(a->Clears, 1);
    // FIFO: the first released comes back first.
    Record* first = MemoryPool::Acquire<Record>();
    Record* second = MemoryPool::Acquire<Record>();
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);
    MemoryPool::Release(first);
    MemoryPool::Release(second);
}

TEST_F(MemoryPoolTests, QueueKeepsReleaseOrderWhileItGrows)
{
    // The queue's front moves before it grows past its first sizes.
    std::vector<Record*> records;
    for (int i = 0; i < 70; ++i)
        records.push_back(MemoryPool::Acquire<Record>());
    std::vector<Record*> expected;
    for (int i = 0; i < 10; ++i)
        MemoryPool::Release(records[i]);
    // Taking six back moves the front of the queue, leaving records 6 to 9 waiting. The later
    // releases then have to extend a queue that no longer starts at its beginning.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(MemoryPool::Acquire<Record>(), records[i]);
    expected.assign(records.begin() + 6, records.begin() + 10);
    for (int i = 10; i < 70; ++i) {
        MemoryPool::Release(records[i]);
        expected.push_back(records[i]);
    }
    // Records 0 to 5 are in use again since the loop above, so they are returned last and belong
    // at the end of the expected order.
    for (int i = 0; i < 6; ++i) {
        MemoryPool::Release(records[i]);
        expected.push_back(records[i]);
    }
    // 70 first acquires and 6 repeated ones make 76; the releases are 10 + 60 + 6 = 76. Only the
    // first 70 acquires had to create an object.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{70, 0, 76, 76, 70, 0}));
    std::vector<Record*> order;
    for (std::size_t i = 0; i < expected.size(); ++i)
        order.push_back(MemoryPool::Acquire<Record>());
    EXPECT_EQ(order, expected);
    for (Record* r : order)
        MemoryPool::Release(r);
    MemoryPool::Remove<Record>(30);
    // The second full round adds 70 to both counters, 76 + 70 = 146, and removing 30 of the 70
    // unused records leaves 40.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{40, 0, 146, 146, 70, 30}));
}

TEST_F(MemoryPoolTests, ClassFormSharesTheGenericCollection)
{
    QEL::IMemory* m = MemoryPool::Acquire(Corvel::Type::Find("Tests.Pool.Record"));
    ASSERT_NE(dynamic_cast<Record*>(m), nullptr);
    MemoryPool::Release(m);
    // The template form returns the object released through the interface, so both forms must look
    // up the same collection.
    EXPECT_EQ(MemoryPool::Acquire<Record>(), m);
    MemoryPool::Add(Corvel::TypeOf<Record>(), 2);
    // Two acquires and one release leave 1 in use. One record was created by the first acquire and
    // 2 by Add, which makes 3.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{2, 1, 2, 1, 3, 0}));
    EXPECT_EQ(MemoryPool::Count(), 1);
    // Deleting through the interface pointer relies on IMemory having a virtual destructor;
    // Record's destructor must run for the live count to return to zero.
    delete m;
}

TEST_F(MemoryPoolTests, SnapshotKeepsFirstSeenOrderAndClearAllForgetsEverything)
{
    // OtherRecord is used first on purpose: the snapshot must follow first use, not the order of
    // registration.
    MemoryPool::Add<OtherRecord>(1);
    MemoryPool::Add<Record>(2);
    auto infos = MemoryPool::GetAllMemoryPoolInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Type(), Corvel::TypeOf<OtherRecord>());
    EXPECT_EQ(infos[1].Type(), Corvel::TypeOf<Record>());

    MemoryPool::ClearAll();
    EXPECT_EQ(MemoryPool::Count(), 0);
    EXPECT_TRUE(MemoryPool::GetAllMemoryPoolInfos().empty());
    // Clearing also destroyed the two unused records, not just the counters.
    EXPECT_EQ(s_Live.load(), 0);
    // Counters start again from zero.
    MemoryPool::Release(MemoryPool::Acquire<Record>());
    EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{1, 0, 1, 1, 1, 0}));
}

TEST_F(MemoryPoolTests, ObjectsOutlivingClearAllGoBackToTheNewCollection)
{
    Record* held = MemoryPool::Acquire<Record>();
    MemoryPool::Add<OtherRecord>(1);
    MemoryPool::ClearAll();
    MemoryPool::Release(held);
    MemoryPool::Release(new Record());  // made outside the pool: the pool takes it over
    EXPECT_EQ(MemoryPool::Count(), 1);
    // Both releases reach a collection that has seen no acquire, so the in-use count goes down to
    // -2. Nothing was added either, though 2 objects are now waiting.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{2, -2, 0, 2, 0, 0}));
    EXPECT_EQ(MemoryPool::Acquire<Record>(), held);
    // The collection cleared above is made anew, with an add count of 1 and not 2.
    MemoryPool::Add<OtherRecord>(1);
    EXPECT_EQ(CountersOf(Corvel::TypeOf<OtherRecord>()), (Counters{1, 0, 0, 0, 1, 0}));
    MemoryPool::Release(held);
}

TEST_F(MemoryPoolTests, SecondReleaseIsRefusedWithOrWithoutStrictCheck)
{
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        MemoryPool::ClearAll();
        MemoryPool::SetEnableStrictCheck(strict);
        Record* r = MemoryPool::Acquire<Record>();
        MemoryPool::Release(r);
        // Written after the release so that a second Clear() leaves a visible trace: the value
        // must be 0 again further down.
        r->Value = 5;
        if (strict) {
            try {
                MemoryPool::Release(r);
                ADD_FAILURE() << "second release accepted";
            } catch (const Corvel::Exception& e) {
                EXPECT_EQ(e.Message(), "The memory has been released.");
                EXPECT_STREQ(e.TypeName(), "System.Exception");
            }
        } else {
            // Without strict checking the repeated release is dropped silently instead of
            // throwing.
            MemoryPool::Release(r);
        }
        // Clear() ran before the refusal; the object is queued once.
        EXPECT_EQ(r->Value, 0);
        // The refused release changes no counter: one acquire, one release, one waiting object.
        EXPECT_EQ(CountersOf(Corvel::TypeOf<Record>()), (Counters{1, 0, 1, 1, 1, 0}));
        Record* a = MemoryPool::Acquire<Record>();
        Record* b = MemoryPool::Acquire<Record>();
        EXPECT_EQ(a, r);
        // The queue held the record once, so the second acquire finds it empty and creates another
        // object. Had it been queued twice, two users would share one record.
        EXPECT_NE(b, r);
        MemoryPool::Release(a);
        MemoryPool::Release(b);
    }
}

TEST_F(MemoryPoolTests, ErrorsDependOnStrictCheck)
{
    const Corvel::Type* abstractType = Corvel::TypeOf<AbstractRecord>();
    const Corvel::Type* notMemory = Corvel::TypeOf<NotMemory>();
    const Corvel::Type* memoryInterface = Corvel::TypeOf<QEL::IMemory>();
    struct Case
    {
        const char* Name;
        bool Strict;
        std::function<void()> Run;
        // Null types give "Memory type is invalid." under strict checking and "MemoryType is
        // invalid." without it, so the text also shows which check refused the call. A null object
        // gives the same message in both modes.
        std::string Message;
    };
    const Case cases[] = {
        {"acquire null, strict", true, [] { (void)MemoryPool::Acquire(nullptr); }, "Memory type is invalid."},
        {"acquire null", false, [] { (void)MemoryPool::Acquire(nullptr); }, "MemoryType is invalid."},
        {"add null, strict", true, [] { MemoryPool::Add(nullptr, 1); }, "Memory type is invalid."},
        {"remove null", false, [] { MemoryPool::Remove(nullptr, 1); }, "MemoryType is invalid."},
        {"remove all null", false, [] { MemoryPool::RemoveAll(nullptr); }, "MemoryType is invalid."},
        {"abstract, strict", true, [&] { (void)MemoryPool::Acquire(abstractType); },
         "Memory type is not a non-abstract class type."},
        {"interface, strict", true, [&] { (void)MemoryPool::Acquire(memoryInterface); },
         "Memory type is not a non-abstract class type."},
        {"no IMemory, strict", true, [&] { MemoryPool::Add(notMemory, 1); },
         "Memory type 'Tests.Pool.NotMemory' is invalid."},
        {"release null", false, [] { MemoryPool::Release(nullptr); }, "Memory is invalid."},
        {"release null, strict", true, [] { MemoryPool::Release(nullptr); }, "Memory is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MemoryPool::SetEnableStrictCheck(c.Strict);
        try {
            c.Run();
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Corvel::Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_STREQ(e.TypeName(), "System.Exception");
        }
    }
    // Strict type errors are raised before any collection is made.
    EXPECT_EQ(MemoryPool::Count(), 0);
}

TEST_F(MemoryPoolTests, FailedCreationWithoutStrictCheckLeavesCountersTrue)
{
    // Without strict checking the type is not examined first, and the error comes from making the
    // object: an abstract class cannot be created, and NotMemory cannot be cast to the interface.
    EXPECT_THROW((void)MemoryPool::Acquire(Corvel::TypeOf<AbstractRecord>()), Corvel::NotSupportedException);
    EXPECT_THROW((void)MemoryPool::Acquire(Corvel::TypeOf<NotMemory>()), Corvel::InvalidCastException);
    // The failed acquires left collections behind, since the lookup would report a missing one,
    // but they must not count as acquired, added or in use.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<AbstractRecord>()), (Counters{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CountersOf(Corvel::TypeOf<NotMemory>()), (Counters{0, 0, 0, 0, 0, 0}));
}

TEST_F(MemoryPoolTests, ConstructorsRunOutsideTheCollectionLock)
{
    // Add and Acquire create objects whose constructors use the pool again.
    MemoryPool::Add<PoolReader>(2);
    MemoryPool::Add(Corvel::TypeOf<PoolReader>(), 1);
    PoolReader* fresh = MemoryPool::Acquire<PoolReader>();
    // The collection is already listed when its objects are constructed, so the reader sees
    // exactly one.
    EXPECT_EQ(fresh->SeenCollections, 1u);
    // 2 + 1 added and one taken out leaves 2 unused. The acquire reused a waiting object, so the
    // add count stays at 3.
    EXPECT_EQ(CountersOf(Corvel::TypeOf<PoolReader>()), (Counters{2, 1, 1, 0, 3, 0}));
    MemoryPool::Release(fresh);
}

TEST_F(MemoryPoolTests, ThreadedAcquireAndRelease)
{
    constexpr int Threads = 8;
    constexpr int Rounds = 2000;
    // Strict checking makes a record that is returned twice throw.
    MemoryPool::SetEnableStrictCheck(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([t] {
            std::vector<Record*> mine;
            for (int i = 0; i < Rounds; ++i) {
                Record* r = MemoryPool::Acquire<Record>();
                // A value left by another user would show here, as the values written below run
                // from 1 to 8 and are never 0.
                EXPECT_EQ(r->Value, 0);
                r->Value = t + 1;
                mine.push_back(r);
                auto* o = static_cast<OtherRecord*>(MemoryPool::Acquire(Corvel::TypeOf<OtherRecord>()));
                o->Text = "x";
                MemoryPool::Release(o);
                // Holding records over three rounds keeps up to 3 per thread out at once, so
                // threads compete for the queue and do not just get their own record back.
                if (i % 3 == 2) {
                    for (Record* m : mine)
                        MemoryPool::Release(m);
                    mine.clear();
                }
                // The first thread also takes 20 snapshots during the run, to exercise reading the
                // counters while others change them.
                if (t == 0 && i % 100 == 0)
                    (void)MemoryPool::GetAllMemoryPoolInfos();
            }
            // 2000 is not a multiple of 3, so the last two records are still held when the loop
            // ends.
            for (Record* m : mine)
                MemoryPool::Release(m);
        });
    }
    // The counters are exact only once the threads have finished, so they are read after the
    // joins.
    for (auto& th : threads)
        th.join();
    for (const Corvel::Type* type : {Corvel::TypeOf<Record>(), Corvel::TypeOf<OtherRecord>()}) {
        Counters c = CountersOf(type);
        EXPECT_EQ(c.Using, 0);
        EXPECT_EQ(c.Acquire, Threads * Rounds);
        EXPECT_EQ(c.Release, Threads * Rounds);
        // With everything returned and nothing removed, each object ever created must be waiting
        // in the queue.
        EXPECT_EQ(c.Unused, c.Add);
        // At most 8 * 3 = 24 records are out at the same time, and a new one is created only when
        // none is waiting, so more would mean that reuse failed.
        EXPECT_LE(c.Add, Threads * 3);
    }
}

TEST(MemoryStrictCheckTypeTests, PolicyPerBuild)
{
    using T = QEL::MemoryStrictCheckType;
    struct Case
    {
        T Type;
        bool Development, Editor, Expected;
    };
    // The two flags are independent: running in the editor does not count as a development build,
    // nor the reverse. The unknown value 9 leaves the check off even with both flags set.
    const Case cases[] = {
        {T::AlwaysEnable, false, false, true},
        {T::OnlyEnableWhenDevelopment, true, false, true},
        {T::OnlyEnableWhenDevelopment, false, true, false},
        {T::OnlyEnableInEditor, true, false, false},
        {T::OnlyEnableInEditor, false, true, true},
        {T::AlwaysDisable, true, true, false},
        {static_cast<T>(9), true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QEL::IsMemoryStrictCheckEnabled(c.Type, c.Development, c.Editor), c.Expected)
            << static_cast<int>(c.Type) << " dev " << c.Development << " editor " << c.Editor;
}

class MemoryPoolModuleTests : public QELTest::FrameworkFixture
{
};

TEST_F(MemoryPoolModuleTests, FirstFrameAppliesThePolicyOfTheBuild)
{
    using T = QEL::MemoryStrictCheckType;
    struct Case
    {
        T Type;
        bool Editor, Expected;
    };
    const Case cases[] = {
        {T::AlwaysEnable, false, true},
        {T::OnlyEnableInEditor, false, false},
        {T::OnlyEnableInEditor, true, true},
        {T::AlwaysDisable, true, false},
    };
    for (const Case& c : cases) {
        // Each round needs a fresh framework, so that the module of the round before does not take
        // part.
        QELTest::ResetFramework();
        Corvel::Application::Internal::SetEditor(c.Editor);
        // Preset to the opposite of the expected result, so the test passes only if the module
        // really sets the value.
        MemoryPool::SetEnableStrictCheck(!c.Expected);
        auto* module = Corvel::GameObject::Create("Pool")->AddComponent<QEL::MemoryPoolModule>();
        // The private setting is written by its registered field name, as an integer. It has to be
        // in place before the frame runs, because the policy is applied during that frame.
        module->GetType()->SetField(*module, "m_EnableStrictCheck", static_cast<int>(c.Type));
        EXPECT_EQ(module->GetStrictCheckType(), c.Type);
        Corvel::Application::RunFrames(1);
        EXPECT_EQ(MemoryPool::GetEnableStrictCheck(), c.Expected) << static_cast<int>(c.Type);
    }
}

} // namespace
