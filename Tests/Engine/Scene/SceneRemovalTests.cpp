/*
 * Removes scene trees, components and handle slots under awkward conditions and checks what is
 * left. Recorder components write their hook calls to the shared Log(), and their assignable slots
 * let a test act from inside a hook while a tree is dying. Refused actions show up either in
 * Errors(), when a hook made the call, or as an exception, when the test made it directly. The
 * tests then run frames by hand, because removed objects keep their memory until a frame ends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

#include "Engine/Core/Exception.h"

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/Recorder.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using namespace SceneTestsNs;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SceneRemovalTests : public CorvelTest::EngineFixture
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
    static std::vector<std::string> RootNames()
    {
        std::vector<std::string> names;
        // A destroyed object that is still listed appears under a marker, so an exact comparison
        // of names also proves that no such object is left.
        for (GameObject* g : internal::World::Roots())
            names.push_back(g->IsDestroyed() ? "(destroyed)" : g->GetName());
        return names;
    }
};

} // namespace

TEST_F(SceneRemovalTests, NothingAttachesToOrLeavesATreeBeingRemoved)
{
    // Each action runs in a hook of the dying tree Root > Child while the removal is under way.
    struct Case
    {
        const char* name;
        bool inTeardownOfRoot; // else in OnDisabled of Child
        std::function<void(Recorder& self, Transform* child, GameObject* other)> action;
        const char* error;
    };
    const Case cases[] = {
        {"create under the dying child", false,
         [](Recorder&, Transform* child, GameObject*) { Make("Late", child); }, "is being destroyed"},
        {"create under a descendant not yet torn down", true,
         [](Recorder&, Transform* child, GameObject*) { Make("Late", child); }, "is being destroyed"},
        {"copy under the dying tree", true,
         [](Recorder&, Transform* child, GameObject* other) { Instantiate(other, child); }, "is being destroyed"},
        {"move a live object in", false,
         [](Recorder&, Transform* child, GameObject* other) { other->transform()->SetParent(child); },
         "is being destroyed"},
        {"move the dying child out", false,
         [](Recorder&, Transform* child, GameObject*) { child->SetParent(nullptr); }, "is being destroyed"},
        {"move the dying child to a live parent", true,
         [](Recorder&, Transform* child, GameObject* other) { child->SetParent(other->transform()); },
         "is being destroyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole table, so each case needs an empty world and empty
        // logs: the checks below count exactly one error, one root and one component slot.
        Application::Internal::Reset();
        Log().clear();
        m_Log.clear();
        Recorder* root = Make("Root");
        Recorder* child = Make("Child", root->transform());
        Recorder* other = Make("Other");
        // Unlike the raw pointer, the Ref reads null if Other is destroyed by mistake, so the
        // check after the removal does not depend on freed memory.
        Ref<Recorder> otherRef = other;
        Transform* childTransform = child->transform();
        Recorder& host = c.inTeardownOfRoot ? *root : *child;
        // Root's teardown runs while Child is still waiting for its own; OnDisabled of Child runs
        // when Child itself is being taken down. The two slots thus reach different stages of the
        // same removal.
        auto& slot = c.inTeardownOfRoot ? host.onTeardown : host.onDisabled;
        slot = [&c, childTransform, other](Recorder& self) { c.action(self, childTransform, other->gameObject()); };

        DestroyImmediate(root->gameObject());
        // The refusal is thrown inside the hook and ends up as a logged error, so DestroyImmediate
        // returns normally and finishes the removal.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_THAT(Errors()[0], HasSubstr(c.error));
        EXPECT_THAT(Log(), ::testing::Not(Contains("Late:OnCreate")));
        // The unrelated object stays where it was, alive; the scene holds no destroyed object.
        EXPECT_THAT(RootNames(), ElementsAre("Other"));
        ASSERT_NE(otherRef, nullptr);
        EXPECT_EQ(otherRef->transform()->childCount(), 0);
        Log().clear();
        Frame(); // reads every listed component: no freed one may be left
        Frame();
        // The one slot left is the Recorder of Other. Its two OnFrame entries, one for each frame,
        // show that it was neither dropped nor listed twice.
        EXPECT_EQ(internal::World::ComponentSlots(), 1u);
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "Other:OnFrame"), 2);
    }
}

TEST_F(SceneRemovalTests, ChildOfARemovedTreeCannotBeMovedBackIntoTheScene)
{
    // Removed at once; its memory lives until the end of the frame, and a stale pointer may still be used.
    Recorder* root = Make("Root");
    Transform* child = Make("Child", root->transform())->transform();
    DestroyImmediate(root->gameObject());
    // This call comes from outside a hook, so the exception reaches the caller. It has to come
    // before Frame(), after which the child pointer may no longer be used.
    EXPECT_THROW(child->SetParent(nullptr), InvalidOperationException);
    EXPECT_THAT(RootNames(), ::testing::IsEmpty());
    Frame();
    EXPECT_THAT(RootNames(), ::testing::IsEmpty());
}

TEST_F(SceneRemovalTests, DestroyingAComponentThatWasNeverAttachedIsIgnored)
{
    // The smart pointer stays the owner. If either destroy call freed the component, the later
    // IsDestroyed() and the release at the end of the scope would touch freed memory.
    auto made = TypeOf<Recorder>()->CreateInstance();
    auto* loose = dynamic_cast<Component*>(made.get());
    ASSERT_NE(loose, nullptr);
    DestroyImmediate(loose);
    Destroy(loose);
    Frame();
    EXPECT_FALSE(loose->IsDestroyed());
    ASSERT_EQ(Errors().size(), 2u);
    EXPECT_THAT(Errors()[0], HasSubstr("not attached"));
    EXPECT_TRUE(Log().empty()); // no hook ran
}

TEST_F(SceneRemovalTests, ASlotWhoseGenerationIsUsedUpIsNeverReused)
{
    // A handle of generation 0 (the slot's first life) must not read as the object of a later life.
    GameObject* first = GameObject::Create("First");
    const std::uint32_t slot = first->HandleSlot();
    const nlohmann::json firstLife = {{"object", slot}, {"generation", 0u}};
    DestroyImmediate(first);
    // Completes the removal of First before Last is created; the test only makes sense if Last
    // gets the same slot, which the ASSERT_EQ below confirms.
    Frame();
    // Pretend the slot has been used 2^32 - 1 times: its next user gets the last generation.
    internal::Handles::s_Slots[slot].Generation = std::numeric_limits<std::uint32_t>::max();
    GameObject* last = GameObject::Create("Last");
    ASSERT_EQ(last->HandleSlot(), slot);
    Ref<GameObject> lastRef = last;
    DestroyImmediate(last);
    EXPECT_EQ(lastRef, nullptr);
    // One more life would wrap the generation from 4294967295 to 0, the value in firstLife, and
    // the old JSON would resolve to a stranger. Several objects are created in case the slot is
    // merely handed out later.
    for (int i = 0; i < 4; ++i) {
        GameObject* next = GameObject::Create("Next");
        EXPECT_NE(next->HandleSlot(), slot);
        EXPECT_EQ(internal::ResolveReference(firstLife), nullptr);
        EXPECT_EQ(lastRef, nullptr);
    }
}
