/*
 * Exercises the object pool manager: creating pools from different argument lists, looking them
 * up, releasing across them and destroying them. Time runs on two separate tracks: Tick feeds the
 * pools' auto-release timers, while SetAge moves the frozen wall clock that object ages are
 * measured against, so a test can advance one without the other. Results are mostly read from the
 * hook log the pooled wrappers append to, so stale entries are cleared between steps. The last
 * tests cover registry changes made from inside a release, and the low-memory signal.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/ObjectPool/ObjectPoolManager.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Timer/TimerModule.h"
#include "GameModule.h"
#include "Tests/Runtime/GameFramework/ObjectPool/PoolTestObjects.h"
#include "Tests/Support/Expect.h"

namespace QELTest {
namespace {

using Log = std::vector<std::string>;
using Pool = QEL::IObjectPool<ThingObject>;

class ObjectPoolManagerTest : public PoolFixture
{
protected:
    // Passes the elapsed time as real time and leaves scaled time at 0. The wall clock does not
    // move, so objects grow no older by ticking.
    static void Tick(float real) { QEL::GameFrameworkModuleSystem::Update(0.0f, real); }

};

// A list without an interval takes the expire time for it, so 30.0f alone gives 30 for both; the
// last list passes 5.0f and keeps it apart from its expire time of 30. Omitted values fall back to
// FLT_MAX, INT_MAX and 0.
TEST_F(ObjectPoolManagerTest, CreationListsFillTheAutoReleaseIntervalFromTheExpireTimeExceptTheLastList)
{
    struct Case
    {
        const char* What;
        std::function<Pool*(QEL::IObjectPoolManager&)> Create;
        float Interval, ExpireTime;
        int Capacity, Priority;
        bool Multi;
    };
    // The type of a bare number picks the overload: 7 is a capacity, 30.0f an expire time. The
    // lambdas take auto&, so the call needs the template keyword to parse its type argument.
    const std::vector<Case> cases = {
        {"()", [](auto& m) { return m.template CreateSingleSpawnObjectPool<ThingObject>(); }, FLT_MAX, FLT_MAX,
         INT_MAX, 0, false},
        {"(capacity)", [](auto& m) { return m.template CreateMultiSpawnObjectPool<ThingObject>(7); }, FLT_MAX,
         FLT_MAX, 7, 0, true},
        {"(expireTime)", [](auto& m) { return m.template CreateSingleSpawnObjectPool<ThingObject>(30.0f); }, 30.0f,
         30.0f, INT_MAX, 0, false},
        {"(capacity, priority)", [](auto& m) { return m.template CreateSingleSpawnObjectPool<ThingObject>(5, 2); },
         FLT_MAX, FLT_MAX, 5, 2, false},
        {"(name, capacity, expireTime, priority)",
         [](auto& m) { return m.template CreateMultiSpawnObjectPool<ThingObject>("n14", 100, 30.0f, 4); }, 30.0f,
         30.0f, 100, 4, true},
        {"(name, interval, capacity, expireTime, priority)",
         [](auto& m) { return m.template CreateSingleSpawnObjectPool<ThingObject>("n15", 5.0f, 100, 30.0f, 0); }, 5.0f,
         30.0f, 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Pool* pool = c.Create(*m_Manager);
        EXPECT_EQ(pool->GetAutoReleaseInterval(), c.Interval);
        EXPECT_EQ(pool->GetExpireTime(), c.ExpireTime);
        EXPECT_EQ(pool->GetCapacity(), c.Capacity);
        EXPECT_EQ(pool->GetPriority(), c.Priority);
        EXPECT_EQ(pool->AllowMultiSpawn(), c.Multi);
        // The first four lists give no name and so share one registry key; without this the second
        // creation would fail as a duplicate.
        m_Manager->DestroyObjectPool(pool);
    }
}

TEST_F(ObjectPoolManagerTest, PoolsAutoReleaseOnRealTimeAtTheirInterval)
{
    Pool* list15 = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("every5", 5.0f, 100, 30.0f, 0);
    Pool* expireOnly = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(30.0f);
    Pool* everyFrame = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("zero", 0.0f, INT_MAX, 10.0f, 0);
    // The first two objects are already 40 s old against an expire time of 30 s, so only the
    // timers hold them back. The third is 5 s old against 10 s and survives the early ticks
    // although its pool has an interval of 0.
    list15->Register(NewObject("five", 40), false);
    expireOnly->Register(NewObject("thirty", 40), false);
    everyFrame->Register(NewObject("frame", 5), false);

    QEL::GameFrameworkModuleSystem::Update(100.0f, 0.0f); // scaled time plays no part
    // The steps stay 0.1 s either side of each deadline: 4.9 then 5.1 for the interval of 5, and
    // 4.9 + 0.2 + 24.8 = 29.9 then 30.1 for the interval of 30.
    Tick(4.9f);
    EXPECT_TRUE(PoolLog().empty());
    Tick(0.2f);
    EXPECT_EQ(PoolLog(), (Log{"release five"}));
    PoolLog().clear();
    Tick(24.8f);
    EXPECT_TRUE(PoolLog().empty());
    Tick(0.2f);
    EXPECT_EQ(PoolLog(), (Log{"release thirty"}));
    PoolLog().clear();
    SetAge(-6.0); // the last object is 11 s old now; an interval of 0 releases in the next frame
    Tick(0.0f);
    EXPECT_EQ(PoolLog(), (Log{"release frame"}));
}

TEST_F(ObjectPoolManagerTest, ReleasesVisitPoolsFromTheLowestPriority)
{
    std::vector<std::pair<Pool*, ThingObject*>> inUse;
    // Creation order differs from priority order, so a sorted listing cannot be confused with
    // registry order.
    for (int priority : {3, -1, 0}) {
        const std::string label = std::to_string(priority);
        Pool* pool = m_Manager->CreateSingleSpawnObjectPool<ThingObject>(label, INT_MAX, 10.0f, priority);
        ThingObject* spawned = NewObject(label + "-in-use", 20);
        // Both objects are 20 s old against an expire time of 10 s, yet Release can take only the
        // idle one.
        pool->Register(NewObject(label, 20), false);
        pool->Register(spawned, true);
        inUse.emplace_back(pool, spawned);
    }
    std::vector<int> priorities;
    for (QEL::ObjectPoolBase* pool : m_Manager->GetAllObjectPools(true))
        priorities.push_back(pool->GetPriority());
    EXPECT_EQ(priorities, (std::vector<int>{-1, 0, 3}));
    EXPECT_EQ(m_Manager->GetAllObjectPools().front()->Name(), "3"); // unsorted: registry order

    PoolLog().clear();
    m_Manager->Release();
    EXPECT_EQ(PoolLog(), (Log{"release -1", "release 0", "release 3"}));
    for (auto& [pool, obj] : inUse)
        pool->Unspawn(obj);
    PoolLog().clear();
    // Unspawn has just stamped these objects as used now, so they are not expired;
    // ReleaseAllUnused takes them anyway because age plays no part in it.
    m_Manager->ReleaseAllUnused();
    EXPECT_EQ(PoolLog(), (Log{"release -1-in-use", "release 0-in-use", "release 3-in-use"}));
}

TEST_F(ObjectPoolManagerTest, RegistryKeysLookupsAndErrors)
{
    Pool* unnamed = m_Manager->CreateSingleSpawnObjectPool<ThingObject>();
    // Single-spawn and multi-spawn pools share one key space: the object type plus the optional
    // name. A second unnamed pool of the type collides even though its spawn mode differs.
    EXPECT_EQ(FrameworkError([&] { m_Manager->CreateMultiSpawnObjectPool<ThingObject>(); }),
              "Already exist object pool 'QELTest.ThingObject'.");
    QEL::ObjectPoolBase* named = m_Manager->CreateMultiSpawnObjectPool(Corvel::TypeOf<ThingObject>(), "x", 4);
    EXPECT_EQ(named->FullName(), "QELTest.ThingObject.x");
    EXPECT_EQ(m_Manager->GetObjectPool<ThingObject>("x"), dynamic_cast<Pool*>(named));
    EXPECT_EQ(m_Manager->GetObjectPool(Corvel::TypeOf<ThingObject>()), dynamic_cast<QEL::ObjectPoolBase*>(unnamed));
    EXPECT_TRUE(m_Manager->HasObjectPool<ThingObject>("x"));
    EXPECT_EQ(m_Manager->Count(), 2);

    EXPECT_EQ(m_Manager->GetObjectPool([](QEL::ObjectPoolBase* p) { return p->GetCapacity() == 4; }), named);
    EXPECT_EQ(m_Manager->GetObjectPool([](QEL::ObjectPoolBase*) { return false; }), nullptr);
    EXPECT_EQ(m_Manager->GetObjectPools([](QEL::ObjectPoolBase* p) { return p->AllowMultiSpawn(); }),
              (std::vector<QEL::ObjectPoolBase*>{named}));
    const QEL::IObjectPoolManager::Condition none;
    EXPECT_EQ(FrameworkError([&] { (void)m_Manager->HasObjectPool(none); }), "Condition is invalid.");
    EXPECT_EQ(FrameworkError([&] { m_Manager->GetAllObjectPools(true, nullptr); }), "Results is invalid.");

    EXPECT_EQ(FrameworkError([&] { (void)m_Manager->HasObjectPool(static_cast<const Corvel::Type*>(nullptr)); }),
              "Object type is invalid.");
    // Thing is a target, not a wrapper derived from ObjectBase, so it cannot be the object type of
    // a pool.
    EXPECT_EQ(FrameworkError([&] { m_Manager->CreateSingleSpawnObjectPool(Corvel::TypeOf<Thing>(), "y"); }),
              "Object type 'QELTest.Thing' is invalid.");
    // The int selects the capacity overload and the float the expire-time one. A refused value
    // registers nothing, so the name is still unknown afterwards.
    EXPECT_EQ(FrameworkError([&] { m_Manager->CreateSingleSpawnObjectPool<ThingObject>("neg", -1); }),
              "Capacity is invalid.");
    EXPECT_EQ(FrameworkError([&] { m_Manager->CreateSingleSpawnObjectPool<ThingObject>("neg", -1.0f); }),
              "ExpireTime is invalid.");
    EXPECT_FALSE(m_Manager->HasObjectPool<ThingObject>("neg"));

    // Destroying shuts the pool down: spawned objects are released too.
    dynamic_cast<Pool*>(named)->Register(NewObject("spawned"), true);
    PoolLog().clear();
    // An unknown name is an ordinary false, while a null pool pointer is an error.
    EXPECT_FALSE(m_Manager->DestroyObjectPool<ThingObject>("missing"));
    EXPECT_TRUE(m_Manager->DestroyObjectPool(named));
    EXPECT_EQ(PoolLog(), (Log{"shutdown spawned"}));
    EXPECT_EQ(FrameworkError([&] { m_Manager->DestroyObjectPool(static_cast<QEL::ObjectPoolBase*>(nullptr)); }),
              "Object pool is invalid.");
    EXPECT_EQ(m_Manager->Count(), 1);
}

TEST_F(ObjectPoolManagerTest, ChangingTheRegistryFromInsideAPoolsTickOrOwnOperationIsAnError)
{
    const std::string modified = "Collection was modified; enumeration operation may not execute.";
    // The wrappers below are 5 s old against an expire time of 1 s, and the interval of 0 releases
    // them on the next tick, so their OnRelease runs while the manager is walking its pools.
    Pool* ticking = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("ticking", 0.0f, INT_MAX, 1.0f, 0);
    m_Manager->CreateSingleSpawnObjectPool<ThingObject>("other");
    ThingObject* creator = NewObject("creator", 5);
    creator->OnRelease = [&] { m_Manager->CreateSingleSpawnObjectPool<ThingObject>("late"); };
    ticking->Register(creator, false);
    ExpectThrowMessage<Corvel::InvalidOperationException>([&] { Tick(0.0f); }, modified);
    EXPECT_FALSE(m_Manager->HasObjectPool<ThingObject>("late"));

    ThingObject* destroyer = NewObject("destroyer", 5);
    destroyer->OnRelease = [&] { m_Manager->DestroyObjectPool<ThingObject>("other"); };
    ticking->Register(destroyer, false);
    ExpectThrowMessage<Corvel::InvalidOperationException>([&] { Tick(0.0f); }, modified);
    EXPECT_TRUE(m_Manager->HasObjectPool<ThingObject>("other"));
    // Both wrappers left the pool even though their release hooks threw.
    EXPECT_EQ(ticking->Count(), 0);

    // Outside the tick a wrapper may change the registry, but not destroy the pool it is released from.
    Pool* self = m_Manager->CreateSingleSpawnObjectPool<ThingObject>("self");
    ThingObject* suicidal = NewObject("suicidal");
    suicidal->OnRelease = [&] { m_Manager->DestroyObjectPool<ThingObject>("self"); };
    self->Register(suicidal, false);
    ThingObject* maker = NewObject("maker");
    maker->OnRelease = [&] { m_Manager->CreateSingleSpawnObjectPool<ThingObject>("made"); };
    self->Register(maker, false);
    // The suicidal wrapper was registered first; its exception ends the pass before the maker is
    // reached, so the maker needs the second call.
    ExpectThrowMessage<Corvel::InvalidOperationException>(
        [&] { self->ReleaseAllUnused(); },
        "Object pool 'QELTest.ThingObject.self' can not be destroyed from inside its own operation.");
    EXPECT_TRUE(m_Manager->HasObjectPool<ThingObject>("self"));
    self->ReleaseAllUnused(); // the maker
    EXPECT_TRUE(m_Manager->HasObjectPool<ThingObject>("made"));
    EXPECT_EQ(self->Count(), 0);
}

TEST_F(ObjectPoolManagerTest, LowMemoryReleasesEveryUnusedPooledObjectAndTheFacadeHoldsBothModules)
{
    auto* go = Corvel::GameObject::Create("Framework");
    go->AddComponent<QEL::RootModule>();
    auto* module = go->AddComponent<QEL::ObjectPoolModule>();
    go->AddComponent<QEL::TimerModule>();
    go->AddComponent<::GameModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::ObjectPool(), module);
    EXPECT_NE(::GameModule::Timer(), nullptr);

    // The pool has no expire time and no capacity limit, so neither age nor surplus can take the
    // idle object; the low-memory signal does. The busy one is spawned and stays, which leaves a
    // count of 1.
    Pool* pool = module->CreateSingleSpawnObjectPool<ThingObject>("kept");
    pool->Register(NewObject("idle"), false);
    pool->Register(NewObject("busy"), true);
    PoolLog().clear();
    Corvel::Application::Internal::RaiseLowMemory();
    EXPECT_EQ(PoolLog(), (Log{"release idle"}));
    EXPECT_EQ(pool->Count(), 1);
}

} // namespace
} // namespace QELTest
