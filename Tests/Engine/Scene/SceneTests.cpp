/*
 * Runs small scenes frame by frame and compares the exact order of component hooks with the
 * expected one. Recorder adds "Name:Hook" entries to the shared Log(), and its slots let a test
 * destroy, create or throw from within a hook. Most sequences follow one pattern: build objects,
 * clear the log, run a frame, compare, so a forgotten clear would mix the entries of two phases.
 * The remaining tests cover Ref handles, activation through the hierarchy, lookups by path and
 * type, and transform arithmetic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Tests/Engine/Scene/Recorder.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using namespace SceneTestsNs;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

#include "Tests/Engine/Scene/RecorderTypes.inl"

namespace {

// Has no tie to Component, so a lookup by this type can succeed only by examining the actual class
// of each component.
struct IGreeter
{
    virtual ~IGreeter() = default;
    virtual int Greet() = 0;
};

// IGreeter is the second base, so its part of the object normally lies at another address than the
// Component part. A lookup has to convert the pointer properly and not just reinterpret it.
class Greeter : public Component, public IGreeter
{
public:
    int Greet() override { return 7; }
};

class SceneTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Log().clear();
        Time::SetFixedDeltaTime(0.25f); // one fixed step per frame of 0.25 s: exact in binary
    }
    static void Frame() { Application::RunFrames(1, 0.25f); }
    // Under an active parent, or none, OnCreate and OnEnabled have already run when this returns.
    // Slots assigned to the result can therefore catch only later hooks.
    static Recorder* Make(const std::string& name, Transform* parent = nullptr)
    {
        return GameObject::Create(name, parent)->AddComponent<Recorder>();
    }
};

} // namespace

TEST_F(SceneTests, HookOrderAcrossFrames)
{
    Recorder* a = Make("A");
    Recorder* b = Make("B");
    EXPECT_THAT(Log(), ElementsAre("A:OnCreate", "A:OnEnabled", "B:OnCreate", "B:OnEnabled"));
    Log().clear();

    // OnBegin waits for the first frame. Within a frame the hooks go phase by phase over the
    // components in creation order, not component by component.
    Frame();
    EXPECT_THAT(Log(), ElementsAre("A:OnBegin", "B:OnBegin", "A:OnFixedStep", "B:OnFixedStep", "A:OnFrame",
                                   "B:OnFrame", "A:OnLateFrame", "B:OnLateFrame", "A:OnDrawOverlay",
                                   "B:OnDrawOverlay"));
    Log().clear();

    a->onFrame = [](Recorder& self) { Destroy(self.gameObject()); };
    // The raw pointer a must not be used after the next frame; the Ref is what can still be asked
    // whether the component exists.
    Ref<Recorder> ra = a;
    Frame();
    // Destroy takes effect at the end of the frame: the late hooks still run, then the teardown.
    EXPECT_THAT(Log(), ElementsAre("A:OnFixedStep", "B:OnFixedStep", "A:OnFrame", "B:OnFrame", "A:OnLateFrame",
                                   "B:OnLateFrame", "A:OnDrawOverlay", "B:OnDrawOverlay", "A:OnDisabled",
                                   "A:OnTeardown"));
    EXPECT_EQ(ra, nullptr);
    Log().clear();

    Frame();
    EXPECT_THAT(Log(), ElementsAre("B:OnFixedStep", "B:OnFrame", "B:OnLateFrame", "B:OnDrawOverlay"));
    Log().clear();
    // A reset tears down the objects still alive and runs their closing hooks, without needing
    // another frame.
    Application::Internal::Reset();
    EXPECT_THAT(Log(), ElementsAre("B:OnDisabled", "B:OnTeardown"));
    (void)b;
}

TEST_F(SceneTests, ObjectCreatedAndDestroyedInTheSameFrame)
{
    Recorder* host = Make("Host");
    Ref<Recorder> made;
    host->onFrame = [&made](Recorder& self) {
        // The frame count reads 1 during the first frame, so Temp is made once.
        if (Time::GetFrameCount() != 1)
            return;
        made = Make("Temp");
        Destroy(made->gameObject());
        self.m_Count++;
    };
    Log().clear();
    Frame();
    // Temp appears in the middle of the frame pass, so it gets no OnBegin, OnFrame or late hook
    // before it goes. It was enabled, however, so OnDisabled and OnTeardown still run as the
    // counterparts.
    EXPECT_THAT(Log(), ElementsAre("Host:OnBegin", "Host:OnFixedStep", "Host:OnFrame", "Temp:OnCreate",
                                   "Temp:OnEnabled", "Host:OnLateFrame", "Host:OnDrawOverlay", "Temp:OnDisabled",
                                   "Temp:OnTeardown"));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(GameObject::Find("Temp"), nullptr);
}

TEST_F(SceneTests, ComponentsCreatedDuringAPassBeginOnTheNextPass)
{
    Recorder* host = Make("Host");
    host->onFrame = [](Recorder& self) {
        // The counter lets the first frame alone add a component. The tag is set after
        // AddComponent has run OnCreate and OnEnabled, so those entries cannot carry "Late"; the
        // clear after the first frame drops them anyway.
        if (self.m_Count++ == 0)
            self.gameObject()->AddComponent<Recorder>()->m_Tag = "Late";
    };
    Frame();
    Log().clear();
    Frame();
    // Late was added during the previous OnFrame pass and begins here, ahead of the fixed step, so
    // it has begun before any of its other per-frame hooks run.
    EXPECT_THAT(Log(), ElementsAre("Late:OnBegin", "Host:OnFixedStep", "Late:OnFixedStep", "Host:OnFrame",
                                   "Late:OnFrame", "Host:OnLateFrame", "Late:OnLateFrame", "Host:OnDrawOverlay",
                                   "Late:OnDrawOverlay"));
}

TEST_F(SceneTests, RefReadsNullAfterDestroyAndDestroyImmediate)
{
    GameObject* go = GameObject::Create("Obj");
    Ref<GameObject> obj = go;
    Ref<Recorder> comp = go->AddComponent<Recorder>();
    Ref<Plain> plain = go->AddComponent<Plain>();
    Ref<Recorder> copy = comp;
    EXPECT_TRUE(comp == copy);
    EXPECT_FALSE(comp == nullptr);

    // Destroying a component leaves its object alone: after the frame plain is null, while obj and
    // the other component live on.
    Destroy(plain.Get());
    EXPECT_NE(plain, nullptr); // until the end of the frame
    Frame();
    EXPECT_EQ(plain, nullptr);
    EXPECT_EQ(go->GetComponent<Plain>(), nullptr);
    EXPECT_NE(obj, nullptr);

    DestroyImmediate(go);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(comp, nullptr);
    EXPECT_TRUE(comp == plain); // destroyed handles compare equal, like null
    // Copies need no notice of the removal: copy was made before it and was never touched, yet it
    // reads null too.
    EXPECT_FALSE(static_cast<bool>(copy));
    // Access through a dead Ref throws instead of reading the removed component.
    EXPECT_THROW((void)comp->m_Count, InvalidOperationException);
    EXPECT_EQ(GameObject::Find("Obj"), nullptr);

    // A slot reused by a new object does not revive old handles.
    Ref<GameObject> fresh = GameObject::Create("Fresh");
    EXPECT_EQ(obj, nullptr);
    EXPECT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh == obj);
}

TEST_F(SceneTests, DestroyFromInsideOwnHooksIsSafe)
{
    // Each destroys itself (or its object) in a hook and then keeps using its own members.
    Recorder* a = Make("A");
    // DestroyImmediate runs OnDisabled and OnTeardown before it returns, but the memory stays
    // until the end of the frame. The assignment of 100 values would otherwise write into a freed
    // vector.
    a->onBegin = [](Recorder& self) {
        DestroyImmediate(&self);
        self.m_Count = 1;
        self.m_Values.assign(100, 1);
    };
    Recorder* b = Make("B");
    b->onFrame = [](Recorder& self) {
        DestroyImmediate(self.gameObject());
        self.m_Count = 2;
        self.m_Tag += "!";
    };
    Recorder* c = Make("C");
    Ref<Recorder> d = Make("D");
    // D comes after C in the pass and so must be skipped when its turn comes. In the second frame
    // d is already null, so this hook throws at the arrow; C still gets its later hooks.
    c->onFrame = [&d](Recorder&) { DestroyImmediate(d->gameObject()); }; // a later one, mid-pass
    Recorder* e = Make("E");
    // Asks for the destruction of an object that is already being torn down. The request must have
    // no effect: E:OnTeardown appears once in the log.
    e->onTeardown = [](Recorder& self) { Destroy(self.gameObject()); };
    e->onLateFrame = [](Recorder& self) { DestroyImmediate(self.gameObject()); };
    Log().clear();
    Frame();
    Frame();
    // Each component drops out where it was destroyed: A before its first fixed step, D before its
    // own OnFrame, B and E right after the hook that removed them. The last four entries are the
    // second frame, in which only C is left.
    EXPECT_THAT(Log(), ElementsAre("A:OnBegin", "A:OnDisabled", "A:OnTeardown", "B:OnBegin", "C:OnBegin", "D:OnBegin",
                                   "E:OnBegin", "B:OnFixedStep", "C:OnFixedStep", "D:OnFixedStep", "E:OnFixedStep",
                                   "B:OnFrame", "B:OnDisabled", "B:OnTeardown", "C:OnFrame", "D:OnDisabled",
                                   "D:OnTeardown", "E:OnFrame", "C:OnLateFrame", "E:OnLateFrame", "E:OnDisabled",
                                   "E:OnTeardown", "C:OnDrawOverlay", "C:OnFixedStep", "C:OnFrame", "C:OnLateFrame",
                                   "C:OnDrawOverlay"));
    EXPECT_EQ(d, nullptr);
}

TEST_F(SceneTests, ExceptionInOneHookDoesNotStopTheOthers)
{
    Recorder* a = Make("A");
    Make("B");
    a->onFrame = [](Recorder&) { throw InvalidOperationException("boom in A"); };
    Log().clear();
    Frame();
    // B comes after A in the pass, so its entry proves that the pass went on. The late hook of A
    // shows that a component which threw keeps taking part.
    EXPECT_THAT(Log(), ::testing::Contains("B:OnFrame"));
    EXPECT_THAT(Log(), ::testing::Contains("A:OnLateFrame"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_THAT(Errors()[0], HasSubstr("boom in A"));
}

TEST_F(SceneTests, ActivationFollowsTheHierarchy)
{
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    Recorder* child = Make("Child", parent->transform());
    EXPECT_FALSE(child->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Log().empty()); // OnCreate waits for activation
    Frame();
    EXPECT_TRUE(Log().empty());

    parent->SetActive(true);
    EXPECT_THAT(Log(), ElementsAre("Child:OnCreate", "Child:OnEnabled"));
    Log().clear();
    // Switching the component off and on repeats OnDisabled and OnEnabled but not OnCreate, which
    // runs once in a component's life.
    child->SetEnabled(false);
    child->SetEnabled(true);
    parent->SetActive(false);
    EXPECT_THAT(Log(), ElementsAre("Child:OnDisabled", "Child:OnEnabled", "Child:OnDisabled"));
    Log().clear();
    DestroyImmediate(parent);
    // The child was already disabled through its parent, so the removal adds no second OnDisabled.
    EXPECT_THAT(Log(), ElementsAre("Child:OnTeardown"));
}

TEST_F(SceneTests, FindByNameAndPath)
{
    GameObject* root = GameObject::Create("UIRoot");
    GameObject* canvas = GameObject::Create("UICanvas", root->transform());
    GameObject* hidden = GameObject::Create("Hidden", canvas->transform());
    GameObject* leaf = GameObject::Create("Leaf", hidden->transform());
    hidden->SetActive(false);
    // An active object whose name begins with "Leaf": since Find("Leaf") must return null below,
    // names have to match as a whole.
    GameObject::Create("Leaf2", canvas->transform());

    struct Case
    {
        const char* path;
        GameObject* expected;
    };
    // A search from a transform is relative to it and includes inactive objects. The first segment
    // must name a direct child, so "Hidden" alone fails, and so does a path with an empty segment.
    const Case byTransform[] = {{"UICanvas", canvas},      {"UICanvas/Hidden", hidden}, {"UICanvas/Hidden/Leaf", leaf},
                                {"UICanvas/Missing", nullptr}, {"Hidden", nullptr},      {"", nullptr},
                                {"UICanvas//Hidden", nullptr}};
    for (const Case& c : byTransform) {
        Transform* t = root->transform()->Find(c.path);
        EXPECT_EQ(t ? t->gameObject() : nullptr, c.expected) << c.path;
    }
    // The scene-wide search finds a bare name at any depth and accepts a leading slash, but skips
    // inactive objects. Leaf is active itself and still not found, because Hidden above it is off.
    const Case byName[] = {{"UICanvas", canvas},         {"UIRoot/UICanvas", canvas}, {"/UIRoot/UICanvas", canvas},
                           {"Hidden", nullptr},          {"UIRoot/UICanvas/Hidden", nullptr},
                           {"Leaf", nullptr},            {"UIRoot", root},            {"Nope", nullptr}};
    for (const Case& c : byName)
        EXPECT_EQ(GameObject::Find(c.path), c.expected) << c.path;
}

TEST_F(SceneTests, ComponentLookups)
{
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root->transform());
    GameObject* deep = GameObject::Create("Deep", mid->transform());
    auto* greeter = deep->AddComponent<Greeter>();
    auto* plain = mid->AddComponent<Plain>();

    EXPECT_EQ(deep->GetComponent<IGreeter>(), greeter);
    EXPECT_EQ(deep->GetComponent<Transform>(), deep->transform());
    EXPECT_EQ(root->GetComponentInChildren<IGreeter>(), greeter);
    EXPECT_EQ(deep->GetComponentInParent<Plain>(), plain);
    // The search goes upwards only, so the Plain on Mid, below Root, does not count.
    EXPECT_EQ(root->GetComponentInParent<Plain>(), nullptr);
    // Deep stays active itself but is hidden by its inactive parent; the extra argument true
    // brings such objects back into the search.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<IGreeter>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<IGreeter>(true), greeter);

    Component* byName = root->AddComponent("Tests.Plain");
    EXPECT_NE(dynamic_cast<Plain*>(byName), nullptr);
    EXPECT_EQ(root->GetComponents<Component>().size(), 2u); // transform and Plain
    EXPECT_EQ(root->GetComponent(TypeOf<Plain>()), byName);
    // Three different refusals: a name that is not known, a known type that is not a component,
    // and a second transform on one object.
    EXPECT_THROW(root->AddComponent("Tests.Nope"), ArgumentException);
    EXPECT_THROW(root->AddComponent("Corvel.GameObject"), ArgumentException);
    EXPECT_THROW(root->AddComponent<Transform>(), ArgumentException);
}

TEST_F(SceneTests, TransformsAndSiblingOrder)
{
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetLocalPosition({1, 0, 0});
    parent->transform()->SetLocalRotation({0, 0.70710678f, 0, 0.70710678f}); // 90 degrees about y
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("C", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), the quarter turn about y
    // makes it (0,0,-2), and the parent's position moves it to (1,0,-2).
    const Vector3 world = child->transform()->GetPosition();
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.z, -2.0f, 1e-5f);

    GameObject* other = GameObject::Create("O");
    child->transform()->SetParent(other->transform()); // keeps the world position
    const Vector3 kept = child->transform()->GetPosition();
    EXPECT_NEAR(kept.x, 1.0f, 1e-5f);
    EXPECT_NEAR(kept.z, -2.0f, 1e-5f);
    EXPECT_EQ(parent->transform()->childCount(), 0);
    // C is a child of O by now, so this move would close a loop. O has that one child only, which
    // puts index 1 out of range.
    EXPECT_THROW(other->transform()->SetParent(child->transform()), ArgumentException);
    EXPECT_THROW((void)other->transform()->GetChild(1), ArgumentOutOfRangeException);

    GameObject* a = GameObject::Create("a", other->transform());
    GameObject* b = GameObject::Create("b", other->transform());
    // New children are appended, giving C, a, b; this call makes it b, C, a.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(other->transform()->GetChild(0)->gameObject(), b);
    EXPECT_EQ(other->transform()->GetChild(1)->gameObject(), child);
    EXPECT_EQ(other->transform()->GetChild(2)->gameObject(), a);
    // An index past the end is clamped: with three children, 5 becomes 2.
    b->transform()->SetSiblingIndex(5);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 2);
}

TEST_F(SceneTests, InactiveParentDeactivatesReparentedChild)
{
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    Recorder* r = Make("Moved");
    Log().clear();
    // Moving an active object under an inactive one counts as deactivation at once, with no frame
    // in between.
    r->transform()->SetParent(off->transform());
    EXPECT_FALSE(r->gameObject()->activeInHierarchy());
    EXPECT_THAT(Log(), ElementsAre("Moved:OnDisabled"));
}

TEST_F(SceneTests, PauseFocusAndQuitHooks)
{
    Make("A");
    Log().clear();
    Application::Internal::SetPaused(true);
    // Repeats the current state, so no second OnPause may be logged.
    Application::Internal::SetPaused(true);
    Application::Internal::SetFocused(false);
    EXPECT_THAT(Log(), ElementsAre("A:OnPause(true)", "A:OnFocus(false)"));
}
