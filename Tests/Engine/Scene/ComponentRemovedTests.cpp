#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/Recorder.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using namespace SceneTestsNs;
using ::testing::ElementsAre;

namespace {

const std::string kDir = std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/";

class ComponentRemovedTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
    }
    static void Frame() { Application::RunFrames(1, 0.25f); }
    static Recorder* Make(const std::string& name, Transform* parent = nullptr)
    {
        return GameObject::Create(name, parent)->AddComponent<Recorder>();
    }
    /// Subscribes a handler that writes "<label>:Removed" into the shared log, checking that the component
    /// still reads live, then runs `then`.
    static void Watch(Component* c, const std::string& label, std::function<void(Component*)> then = {})
    {
        Ref<Component> self(c);
        ASSERT_TRUE(c->AddRemovedHandler(Component::RemovedHandler([=](Component* removed) {
            EXPECT_EQ(removed, self.Get()) << label << " read destroyed inside its removal event";
            Log().push_back(label + ":Removed");
            if (then)
                then(removed);
        })));
    }
};

} // namespace

TEST_F(ComponentRemovedTests, RaisedOnceAfterTeardownOnEveryRemovalPath)
{
    struct Case
    {
        const char* name;
        std::function<void(Recorder* watched)> remove; // returns with the removal done
    };
    const Case cases[] = {
        {"Destroy(component)", [](Recorder* r) { Destroy(r); Frame(); }},
        {"DestroyImmediate(component)", [](Recorder* r) { DestroyImmediate(r); }},
        {"Destroy(object)", [](Recorder* r) { Destroy(r->gameObject()); Frame(); }},
        {"DestroyImmediate(object)", [](Recorder* r) { DestroyImmediate(r->gameObject()); }},
        {"ancestor removed", [](Recorder* r) { DestroyImmediate(r->transform()->GetRoot()->gameObject()); }},
        {"scene unload",
         [](Recorder*) {
             SceneManager::SetBuildScenes({kDir + "First.scene.json"});
             ASSERT_TRUE(SceneManager::LoadScene(0));
             Frame();
         }},
        {"engine reset", [](Recorder*) { Application::Internal::Reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application::Internal::Reset();
        Log().clear();
        Recorder* parent = Make("Parent");
        Recorder* watched = Make("Watched", parent->transform());
        Watch(watched, "Watched");
        Ref<Recorder> ref(watched);
        c.remove(watched);
        EXPECT_FALSE(ref);
        // The component's own teardown comes first, and the event is raised exactly once.
        std::vector<std::string> mine;
        for (const std::string& line : Log())
            if (line.rfind("Watched:", 0) == 0 && line != "Watched:OnFrame" && line != "Watched:OnLateFrame" &&
                line != "Watched:OnDrawOverlay" && line != "Watched:OnBegin" && line != "Watched:OnFixedStep")
                mine.push_back(line);
        EXPECT_THAT(mine, ElementsAre("Watched:OnCreate", "Watched:OnEnabled", "Watched:OnDisabled",
                                      "Watched:OnTeardown", "Watched:Removed"));
        Frame();
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "Watched:Removed"), 1);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ComponentRemovedTests, ObjectWithSeveralSubscribedComponentsRaisesEachInOrder)
{
    GameObject* go = GameObject::Create("Go");
    Recorder* a = go->AddComponent<Recorder>();
    Plain* b = go->AddComponent<Plain>();
    Recorder* child = Make("Child", go->transform());
    Watch(go->transform(), "Transform");
    Watch(a, "A");
    Watch(b, "B1");
    Watch(b, "B2");
    Watch(child, "Child");
    Log().clear();
    DestroyImmediate(go);
    // Every teardown of the tree before any event, then the events in scene order.
    EXPECT_THAT(Log(), ElementsAre("Go:OnDisabled", "Child:OnDisabled", "Go:OnTeardown", "Child:OnTeardown",
                                   "Transform:Removed", "A:Removed", "B1:Removed", "B2:Removed", "Child:Removed"));
}

TEST_F(ComponentRemovedTests, HandlersThatDestroyThingsAreSafe)
{
    // A handler of the dying object removes: a component of its own object, an unrelated object with its
    // own subscriber, and the object's own parent (which takes the dying tree with it).
    Recorder* grand = Make("Grand");
    Recorder* go = Make("Go", grand->transform());
    Plain* sibling = go->gameObject()->AddComponent<Plain>();
    Recorder* other = Make("Other");
    Recorder* otherChild = Make("OtherChild", other->transform());
    Watch(sibling, "Sibling");
    Watch(otherChild, "OtherChild");
    Watch(grand, "Grand");
    Watch(go, "Go", [=](Component*) {
        DestroyImmediate(sibling);
        DestroyImmediate(other->gameObject());
        DestroyImmediate(grand->gameObject());
        Destroy(other); // already gone: nothing
    });
    Ref<Recorder> refs[] = {grand, go, other, otherChild};
    Log().clear();
    DestroyImmediate(go->gameObject());
    for (auto& r : refs)
        EXPECT_FALSE(r);
    for (const char* label : {"Go:Removed", "Sibling:Removed", "OtherChild:Removed", "Grand:Removed"})
        EXPECT_EQ(std::count(Log().begin(), Log().end(), label), 1) << label;
    Frame();
    Frame();
    EXPECT_TRUE(internal::World::Roots().empty());

    // A component removed on its own whose handler removes its object (and tries to remove it again).
    Recorder* lone = Make("Lone");
    Plain* plain = lone->gameObject()->AddComponent<Plain>();
    Watch(plain, "Plain");
    Watch(lone, "Lone", [](Component* c) {
        DestroyImmediate(c->gameObject());
        DestroyImmediate(c);
    });
    Log().clear();
    Destroy(lone);
    Frame();
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Lone:Removed"), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Plain:Removed"), 1);
    EXPECT_TRUE(internal::World::Roots().empty());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ComponentRemovedTests, SubscriptionRules)
{
    Recorder* r = Make("R");
    int calls = 0;
    const Component::RemovedHandler counted(&calls, 1, [&calls](Component*) { ++calls; });
    const Component::RemovedHandler thrower(&calls, 2, [](Component*) { throw Exception("handler failed"); });
    Component::RemovedHandler late(&calls, 3, [&calls](Component*) { calls += 100; });

    EXPECT_FALSE(r->AddRemovedHandler(nullptr));
    EXPECT_TRUE(r->AddRemovedHandler(thrower));
    EXPECT_TRUE(r->AddRemovedHandler(counted));
    EXPECT_TRUE(r->AddRemovedHandler(counted));
    EXPECT_TRUE(r->AddRemovedHandler(late));
    EXPECT_TRUE(r->RemoveRemovedHandler(counted)); // the first of the two
    EXPECT_EQ(r->RemovedHandlerCount(), 3u);
    // A handler removing a later one while the event runs, and one trying to subscribe during it.
    r->AddRemovedHandler(Component::RemovedHandler([&](Component* c) {
        EXPECT_TRUE(c->RemoveRemovedHandler(late));
        EXPECT_FALSE(c->AddRemovedHandler(counted));
    }));
    r->AddRemovedHandler(late);
    EXPECT_FALSE(r->RemoveRemovedHandler(Component::RemovedHandler(&calls, 9, [](Component*) {})));

    DestroyImmediate(r);
    // The thrower is logged and the rest still run; `late` ran once (the entry before the remover), the
    // entry after it was unsubscribed.
    EXPECT_EQ(calls, 101);
    EXPECT_THAT(Errors(), ElementsAre(::testing::HasSubstr("handler failed")));
    EXPECT_FALSE(r->AddRemovedHandler(counted)); // destroyed: would never run
}

TEST_F(ComponentRemovedTests, RaisedForComponentsThatNeverRan)
{
    // A component of an inactive object never gets OnCreate, but its subscribers still hear of its removal.
    GameObject* go = GameObject::Create("Sleeping");
    go->SetActive(false);
    Recorder* r = go->AddComponent<Recorder>();
    Watch(r, "R");
    Destroy(go);
    Frame();
    EXPECT_THAT(Log(), ElementsAre("R:Removed"));
}

TEST_F(ComponentRemovedTests, GetOrAddComponent)
{
    GameObject* go = GameObject::Create("Go");
    Recorder* first = go->GetOrAddComponent<Recorder>();
    EXPECT_EQ(go->GetOrAddComponent<Recorder>(), first);
    EXPECT_EQ(go->GetOrAddComponent(TypeOf<Recorder>()), first);
    EXPECT_EQ(go->GetOrAddComponent("Tests.Recorder"), first);
    Component* plain = go->GetOrAddComponent("Tests.Plain");
    EXPECT_NE(dynamic_cast<Plain*>(plain), nullptr);
    EXPECT_EQ(go->GetOrAddComponent(TypeOf<Plain>()), plain);
    EXPECT_EQ(go->ComponentCount(), 3u); // transform, recorder, plain
    // The base class finds the existing component rather than adding one.
    EXPECT_EQ(go->GetOrAddComponent(TypeOf<Component>()), go->transform());

    EXPECT_THROW(go->GetOrAddComponent(static_cast<const Type*>(nullptr)), ArgumentNullException);
    EXPECT_THROW(go->GetOrAddComponent("Tests.Missing"), ArgumentException);
    GameObject* bare = GameObject::Create("Bare");
    EXPECT_THROW(bare->GetOrAddComponent(TypeOf<Corvel::GameObject>()), ArgumentException);
    DestroyImmediate(bare);
    EXPECT_THROW(bare->GetOrAddComponent<Plain>(), InvalidOperationException);
}
