/*
 * Checks when a camera's updater component drives its brain within a frame. A probe created after
 * the updater reads the brain's update count in its own per-frame hook, which reveals whether the
 * update came before or after it. The other tests cover an updater without a brain and setting the
 * update type by field name. Tests that loop over update types reset the application at the start
 * of each pass so that counts and objects do not carry over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Engine/CameraRig/CameraRigBrain.h"
#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "GameScripts/Main/CamrigUpdate.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

using CamrigUpdateTest = CorvelTest::EngineFixture;

/// Records, in its per-frame hook, how often the brain had updated by then.
class Probe : public Component
{
public:
    // Borrowed, and must be set before the first frame because the hook dereferences it unchecked.
    CameraRigBrain* Brain = nullptr;
    std::vector<std::int64_t> Seen;

protected:
    void OnFrame() override { Seen.push_back(Brain->GetUpdateCount()); }
};

} // namespace

TEST_F(CamrigUpdateTest, UpdatesTheBrainOncePerFrameInTheChosenHook)
{
    struct Case
    {
        CamrigUpdateType Type;
        std::vector<std::int64_t> SeenByLaterFrameHook;
    };
    // In the first frame the probe sees 1 if the brain was updated in the per-frame hook, but 0 if
    // the update waits for the late one; the later frames keep that lag of one.
    const Case cases[] = {
        {CamrigUpdateType::Frame, {1, 2, 3}},
        {CamrigUpdateType::LateFrame, {0, 1, 2}}, // after every per-frame hook
    };
    for (const Case& c : cases) {
        // Removes the previous case's objects and restarts the frame count, without which the last
        // update frame would not be 3 in both cases.
        Application::Internal::Reset();
        GameObject* rig = GameObject::Create("Rig");
        rig->transform()->SetPosition({1.0f, 2.0f, 3.0f});
        GameObject* camera = GameObject::Create("Camera");
        auto* brain = camera->AddComponent<CameraRigBrain>();
        brain->SetLiveRig(rig->transform());
        camera->AddComponent<CamrigUpdate>()->SetCamrigUpdateType(c.Type);
        // Created last so that its hook follows the updater's; otherwise both cases could record
        // the same counts.
        auto* probe = GameObject::Create("Probe")->AddComponent<Probe>();
        probe->Brain = brain;

        Application::RunFrames(3);
        EXPECT_EQ(probe->Seen, c.SeenByLaterFrameHook) << static_cast<int>(c.Type);
        EXPECT_EQ(brain->GetUpdateCount(), 3);
        EXPECT_EQ(brain->GetLastUpdateFrame(), 3);
        // The brain carries the camera to its live rig, so the position proves that the updates
        // had an effect beyond the counter.
        EXPECT_EQ(camera->transform()->GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CamrigUpdateTest, WithoutBrainEachUpdateFailsWithAnError)
{
    for (CamrigUpdateType type : {CamrigUpdateType::Frame, CamrigUpdateType::LateFrame}) {
        Application::Internal::Reset();
        // Clears the errors logged by the previous pass, which the exact match below would
        // otherwise count too.
        m_Log.clear();
        GameObject::Create("Camera")->AddComponent<CamrigUpdate>()->SetCamrigUpdateType(type);
        Application::RunFrames(2);
        // Exactly two errors for two frames: a failed update is reported each time and does not
        // stop the component from running in the next frame.
        EXPECT_THAT(Errors(), ::testing::ElementsAre(::testing::HasSubstr("needs a camera-rig brain"),
                                                     ::testing::HasSubstr("needs a camera-rig brain")));
    }
}

TEST_F(CamrigUpdateTest, SceneFieldTakesOnlyTheTwoUpdateTypes)
{
    // Adding by class name yields a general component pointer, hence the casts further down.
    auto* update = GameObject::Create("Camera")->AddComponent("CamrigUpdate");
    const Type* type = Type::Find("CamrigUpdate");
    ASSERT_NE(type, nullptr);
    type->SetField(*update, "CamrigUpdateType", 1);
    EXPECT_EQ(static_cast<CamrigUpdate*>(update)->GetCamrigUpdateType(), CamrigUpdateType::LateFrame);
    EXPECT_THROW(type->SetField(*update, "CamrigUpdateType", 2), FormatException);
    EXPECT_THROW(type->SetField(*update, "CamrigUpdateType", -1), FormatException);
    // The two refused values left the earlier setting in place.
    EXPECT_EQ(static_cast<CamrigUpdate*>(update)->GetCamrigUpdateType(), CamrigUpdateType::LateFrame);
    EXPECT_NE(GameObject::Create("Keep")->AddComponent("DisStripCode"), nullptr);
}
