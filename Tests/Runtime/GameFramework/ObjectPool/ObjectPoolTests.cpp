/*
 * Checks a single pool's rules for spawning, returning, refusing and releasing pooled objects, and
 * the time and capacity limits behind them. Tests build pools through the manager, register
 * wrappers whose last use lies a chosen number of seconds in the past, and read the outcome from
 * return values, error texts and the log of hook calls. The wall clock is frozen, so timestamps
 * can be compared exactly and objects age only when SetAge moves it. Registering hands a wrapper
 * over to the pool, but a refused wrapper stays with the test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/ObjectPool/IObjectPoolManager.h"
#include "Tests/Runtime/GameFramework/ObjectPool/PoolTestObjects.h"
#include "Tests/Support/Expect.h"

// These names are the text that pool full names and error messages print, such as object pool
// 'QELTest.ThingObject' with a target of type 'QELTest.Thing'.
CORVEL_TYPE(QELTest::Thing, "QELTest.Thing", Corvel::Object)
CORVEL_TYPE(QELTest::ThingObject, "QELTest.ThingObject", QEL::ObjectBase)

namespace QELTest {
namespace {

using Log = std::vector<std::string>;
using Pool = QEL::IObjectPool<ThingObject>;

class ObjectPoolTest : public PoolFixture
{
protected:
    static std::vector<QEL::ObjectInfo> Infos(Pool* pool)
    {
        return dynamic_cast<QEL::ObjectPoolBase*>(pool)->GetAllObjectInfos();
    }

};

struct Idle
{
    std::string Label;
    double Age;
    int Priority;
};

struct FilterCase
{
    // Doubles as the pool's name, so it has to differ between cases: their pools stay registered
    // side by side.
    const char* What;
    // FLT_MAX means that no object expires, which leaves capacity and count to decide.
    float ExpireTime;
    std::vector<Idle> Objects; // registered in this order, all idle
    int Capacity;              // set after registration (a new value releases at once), or -1
    int ReleaseCount;          // then Release(n) unless it is INT_MIN
    Log Released;
};

TEST_F(ObjectPoolTest, DefaultFilterReleasesExpiredFirstThenLowestPriorityThenLeastRecentlyUsed)
{
    // INT_MIN marks no call because 0 and negative counts are inputs under test.
    constexpr int none = INT_MIN;
    // The fifth case shows the full order: capacity 1 with four objects asks for 3. At 20 s and 12
    // s, a and b are past the 10 s limit and go first, b before a; one more is due, and d with
    // priority 1 goes before c with priority 5. In the sixth, capacity 3 asks for only 1, but a, c
    // and d are expired and all go. The count limits only unexpired objects, which is why 0 and -5
    // still release expired ones.
    const std::vector<FilterCase> cases = {
        {"over capacity, equal priorities: the oldest", FLT_MAX, {{"a", 3, 0}, {"b", 5, 0}, {"c", 1, 0}}, 2, none,
         {"release b"}},
        {"over capacity, priorities 5 1 3: the lowest", FLT_MAX, {{"a", 1, 5}, {"b", 1, 1}, {"c", 1, 3}}, 2, none,
         {"release b"}},
        {"full tie: the earlier position", FLT_MAX, {{"a", 1, 0}, {"b", 1, 0}}, 1, none, {"release a"}},
        {"expire 10 s: 11 s goes, 9 s stays", 10.0f, {{"old", 11, 0}, {"young", 9, 0}}, -1, 0, {"release old"}},
        {"expired (last to first), then the lowest priority of the rest", 10.0f,
         {{"a", 20, 0}, {"b", 12, 0}, {"c", 1, 5}, {"d", 2, 1}}, 1, none, {"release b", "release a", "release d"}},
        {"more expired than the count: only the expired", 10.0f, {{"a", 30, 0}, {"b", 1, 0}, {"c", 20, 0}, {"d", 15, 0}},
         3, none, {"release d", "release c", "release a"}},
        {"negative count: nothing but the expired", 10.0f, {{"a", 30, 0}, {"b", 1, 0}}, -1, -5, {"release a"}},
        {"count beyond the candidates", FLT_MAX, {{"a", 1, 2}, {"b", 2, 1}}, -1, 9, {"release b", "release a"}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.What);
        Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(c.What, INT_MAX, c.ExpireTime);
        for (const Idle& idle : c.Objects)
            pool->Register(NewObject(idle.Label, idle.Age, idle.Priority), false);
        PoolLog().clear();
        // The capacity comes after registration because a lower one would already release while
        // objects are being added, before the filter has all candidates to choose from.
        if (c.Capacity >= 0)
            pool->SetCapacity(c.Capacity);
        if (c.ReleaseCount != none)
            pool->Release(c.ReleaseCount);
        EXPECT_EQ(PoolLog(), c.Released);
        EXPECT_EQ(pool->Count(), static_cast<int>(c.Objects.size() - c.Released.size()));
    }
}

TEST_F(ObjectPoolTest, SingleSpawnHandsOutIdleObjectsInOrderMultiSpawnSharesTheFirst)
{
    Pool* single = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("single");
    ThingObject* first = NewObject("s1", 0, 0, "n");
    ThingObject* second = NewObject("s2", 0, 0, "n");
    single->Register(first, false);
    single->Register(second, false);
    EXPECT_EQ(single->Spawn("n"), first);
    EXPECT_EQ(single->Spawn("n"), second);
    EXPECT_FALSE(single->CanSpawn("n"));
    EXPECT_EQ(single->Spawn("n"), nullptr);
    EXPECT_EQ(single->Spawn(), nullptr); // other name
    single->Unspawn(second);
    EXPECT_EQ(single->Spawn("n"), second);

    Pool* multi = m_Manager->CreateMultiSpawnObjectPool<ThingObject>("multi");
    ThingObject* shared = NewObject("m1");
    multi->Register(shared, true); // OnSpawn once
    multi->Register(NewObject("m2"), false);
    EXPECT_EQ(multi->Spawn(), shared);
    EXPECT_EQ(multi->Spawn(), shared);
    EXPECT_EQ(Infos(multi)[0].SpawnCount(), 3);
    EXPECT_EQ(Infos(multi)[1].SpawnCount(), 0);
    for (int i = 0; i < 3; ++i) {
        // Refused while the spawn count is 3, 2 and 1; after the third return it is 0 and the
        // release below goes through.
        EXPECT_FALSE(multi->ReleaseObject(shared));
        multi->Unspawn(shared->Target());
    }
    EXPECT_TRUE(multi->ReleaseObject(shared));
    EXPECT_EQ(PoolLog(), (Log{"spawn s1", "spawn s2", "unspawn s2", "spawn s2", "spawn m1", "spawn m1", "spawn m1",
                              "unspawn m1", "unspawn m1", "unspawn m1", "release m1"}));
}

TEST_F(ObjectPoolTest, SpawnAndUnspawnStampTheLastUseTimeAndUnspawnTooOftenIsAnError)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(INT_MAX, 10.0f);
    ThingObject* obj = NewObject("a", 30);
    pool->Register(obj, false);
    SetAge(-5); // 5 s after Now()
    ASSERT_EQ(pool->Spawn(), obj);
    EXPECT_EQ(obj->LastUseTime(), Corvel::Clock::UtcNow());
    SetAge(-8);
    pool->Unspawn(obj);
    EXPECT_EQ(obj->LastUseTime(), Corvel::Clock::UtcNow());
    // Without the stamps the object would be 38 s old here, 30 before Now() plus 8 after, and the
    // 10 s limit would release it.
    pool->Release();
    EXPECT_EQ(pool->Count(), 1); // used 0 s ago

    EXPECT_EQ(FrameworkError([&] { pool->Unspawn(obj); }), "Object '' spawn count is less than 0.");
    // The count has already dropped to -1 when the error is raised. A negative count is not in
    // use, so the object still counts as releasable.
    const QEL::ObjectInfo info = Infos(pool).at(0);
    EXPECT_EQ(info.SpawnCount(), -1);
    EXPECT_FALSE(info.IsInUse());
    EXPECT_EQ(pool->CanReleaseCount(), 1);
}

TEST_F(ObjectPoolTest, ReleaseObjectRefusesSpawnedLockedUnreleasableAndUnknownObjects)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>();
    ThingObject* spawned = NewObject("spawned");
    ThingObject* locked = NewObject("locked");
    ThingObject* keep = NewObject("keep");
    pool->Register(spawned, true);
    pool->Register(locked, false);
    pool->Register(keep, false);
    pool->SetLocked(locked, true);
    // Three separate conditions guard an object: spawned, locked, and the wrapper's own veto
    // through CustomCanReleaseFlag. One of them is enough to refuse both a direct release and
    // ReleaseAllUnused.
    keep->ReleaseFlag = false;
    Thing stranger("stranger");
    PoolLog().clear();

    EXPECT_FALSE(pool->ReleaseObject(spawned));
    EXPECT_FALSE(pool->ReleaseObject(locked->Target()));
    EXPECT_FALSE(pool->ReleaseObject(keep));
    // An unknown target is a plain false here, while Unspawn, SetPriority and SetLocked treat it
    // as an error.
    EXPECT_FALSE(pool->ReleaseObject(&stranger));
    EXPECT_EQ(pool->CanReleaseCount(), 0);
    pool->ReleaseAllUnused();
    EXPECT_EQ(pool->Count(), 3);
    EXPECT_TRUE(PoolLog().empty());

    EXPECT_EQ(FrameworkError([&] { pool->Unspawn(&stranger); }),
              "Can not find target in object pool 'QELTest.ThingObject', target type is 'QELTest.Thing', target value "
              "is 'thing stranger'.");
    EXPECT_EQ(FrameworkError([&] { pool->SetPriority(&stranger, 1); }),
              FrameworkError([&] { pool->SetLocked(&stranger, true); }));
    EXPECT_EQ(FrameworkError([&] { pool->Register(nullptr, false); }), "Object is invalid.");
    EXPECT_EQ(FrameworkError([&] { pool->Unspawn(static_cast<ThingObject*>(nullptr)); }), "Object is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)pool->ReleaseObject(static_cast<Corvel::Object*>(nullptr)); }),
              "Target is invalid.");
    EXPECT_EQ(FrameworkError([&] { pool->SetCapacity(-1); }), "Capacity is invalid.");
    EXPECT_EQ(FrameworkError([&] { pool->SetExpireTime(-1.0f); }), "ExpireTime is invalid.");
    EXPECT_EQ(FrameworkError([&] { pool->Release(QEL::ReleaseObjectFilterCallback<ThingObject>()); }),
              "Release object filter callback is invalid.");
}

TEST_F(ObjectPoolTest, ASecondWrapperOfARegisteredTargetIsRefusedBeforeAnythingChanges)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>();
    ThingObject* obj = NewObject("a", 0, 0, "first");
    pool->Register(obj, false);
    // Target() gives a const pointer while Create wants a mutable one. The twin wraps the same
    // Thing under another name. Unspawn and ReleaseObject can look an entry up by its target, so
    // two wrappers of one target would be ambiguous.
    ThingObject* twin = ThingObject::Create("second", const_cast<Thing*>(static_cast<const Thing*>(obj->Target())));
    PoolLog().clear();
    EXPECT_EQ(FrameworkError([&] { pool->Register(twin, true); }),
              "Target is already in object pool 'QELTest.ThingObject', target type is 'QELTest.Thing', target value "
              "is 'thing a'.");
    EXPECT_TRUE(PoolLog().empty()); // no OnSpawn for the refused wrapper
    EXPECT_EQ(pool->Count(), 1);
    ASSERT_EQ(Infos(pool).size(), 1u);
    EXPECT_FALSE(pool->CanSpawn("second"));
    QEL::MemoryPool::Release(twin); // still the caller's
}

TEST_F(ObjectPoolTest, HugeFiniteExpireTimesExpireNothingAndReachableOnesStillWork)
{
    // Far beyond what the clock can subtract: nothing expires (and nothing overflows).
    Pool* huge = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("huge", INT_MAX, 1e11f);
    huge->Register(NewObject("h", 1e6), false);
    Pool* largest = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("largest", INT_MAX, 3.0e38f);
    largest->Register(NewObject("l", 1e6), false);
    // Thirty years is still a real deadline.
    Pool* years = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("years", INT_MAX, 1e9f);
    // The limit of 1e9 s is about 31.7 years and lies between these two ages of roughly 34.9 and
    // 28.5 years.
    years->Register(NewObject("y-old", 1.1e9), false);
    years->Register(NewObject("y-new", 0.9e9), false);
    PoolLog().clear();
    m_Manager->Release();
    EXPECT_EQ(PoolLog(), (Log{"release y-old"}));

    // The expiry moment a filter sees is the earliest timestamp, not a wrapped-around date.
    for (Pool* pool : {huge, largest}) {
        // Starts at the epoch, which differs from min(), so a filter that is never called fails
        // the check below.
        Corvel::Clock::TimePoint seen{};
        pool->Release([&](std::vector<ThingObject*>&, int, Corvel::Clock::TimePoint expireTime) {
            seen = expireTime;
            return std::vector<ThingObject*>{};
        });
        EXPECT_EQ(seen, Corvel::Clock::TimePoint::min());
    }
}

TEST_F(ObjectPoolTest, CapacityAndExpireTimeReleaseOnlyWhenTheyChange)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(3, 10.0f);
    pool->Register(NewObject("expired", 20), false);
    PoolLog().clear();
    // Setting the value already in place starts no release, although the object is 20 s old
    // against a limit of 10 s. The change to 15 s does, and 20 s is still past it.
    pool->SetCapacity(3);
    pool->SetExpireTime(10.0f);
    EXPECT_TRUE(PoolLog().empty());
    pool->SetExpireTime(15.0f);
    EXPECT_EQ(PoolLog(), (Log{"release expired"}));

    // Registering beyond the capacity releases at once; so does giving back a spawn beyond it.
    ThingObject* b = NewObject("b", 2);
    pool->Register(NewObject("a", 3), false);
    pool->Register(b, true);
    pool->Register(NewObject("c", 1), true);
    PoolLog().clear();
    // d makes 4 objects against a capacity of 3, so one must go; b and c are spawned, which leaves
    // only the idle a. OnSpawn for d runs before that release.
    pool->Register(NewObject("d"), true);
    EXPECT_EQ(PoolLog(), (Log{"spawn d", "release a"}));
    PoolLog().clear();
    pool->SetCapacity(2); // everything is spawned: nothing to take
    EXPECT_TRUE(PoolLog().empty());
    // b was used 0 s ago and has not expired, but 3 objects against a capacity of 2 make it
    // surplus as soon as it is idle.
    pool->Unspawn(b);
    EXPECT_EQ(PoolLog(), (Log{"unspawn b", "release b"}));
}

TEST_F(ObjectPoolTest, ACustomFilterChoosesAmongTheCandidates)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(INT_MAX, 5.0f);
    pool->Register(NewObject("a"), false);
    pool->Register(NewObject("b"), true);
    pool->Register(NewObject("c"), false);
    PoolLog().clear();
    std::vector<std::string> seen;
    int seenCount = -1;
    Corvel::Clock::TimePoint seenExpiry;
    // The count arrives as given, 7 for two candidates, so a filter must not assume it fits. b is
    // spawned and is not offered. Returning c alone releases it even though nothing here has
    // expired.
    pool->Release(7, [&](std::vector<ThingObject*>& candidates, int toReleaseCount, Corvel::Clock::TimePoint expiry) {
        for (ThingObject* obj : candidates)
            seen.push_back(static_cast<const Thing*>(obj->Target())->Label());
        seenCount = toReleaseCount;
        seenExpiry = expiry;
        return std::vector<ThingObject*>{candidates.back()};
    });
    EXPECT_EQ(seen, (Log{"a", "c"}));
    EXPECT_EQ(seenCount, 7);
    EXPECT_EQ(seenExpiry, Now() - std::chrono::seconds(5));
    EXPECT_EQ(PoolLog(), (Log{"release c"}));
}

TEST_F(ObjectPoolTest, AThrowingReleaseReachesTheCallerAndTheWrapperStillGoesBack)
{
    Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>();
    ThingObject* obj = NewObject("a");
    // The hook throws inside the wrapper's Release. The caller sees the error, yet the object is
    // gone from the pool, so a retry would not find it.
    obj->OnRelease = [] { throw QEL::GameFrameworkException("release failed"); };
    pool->Register(obj, false);
    EXPECT_EQ(FrameworkError([&] { (void)pool->ReleaseObject(obj); }), "release failed");
    EXPECT_EQ(pool->Count(), 0);
    // The wrapper went back to the memory pool (no leak under the sanitizers) and is handed out again.
    EXPECT_EQ(QEL::MemoryPool::Acquire<ThingObject>(), obj);
    QEL::MemoryPool::Release(obj);
}

} // namespace
} // namespace QELTest
