/*
 * Steps video playback with fixed frame times and checks the playing flag, clock and frame index
 * against the clip's length and frame count. A helper builds a player with a fresh clip, and a
 * small component starts one from inside a frame, where hook order matters. The last test writes a
 * clip and a template to a temporary folder, instantiates the template, and then sets the clip
 * through the reflected field.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Camera.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "Engine/Video/VideoPlayer.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;

namespace {

using VideoPlayerTest = CorvelTest::EngineFixture;

/// Starts a player from its own per-frame hook, which runs before the player's in that frame.
class Starter : public Component
{
public:
    // Must be set before the chosen frame runs, since the hook dereferences it without a check.
    VideoPlayer* Player = nullptr;
    std::int64_t AtFrame = 0;

protected:
    void OnFrame() override
    {
        // Equality, not "at least", so play is requested in a single frame and the player can be
        // seen to end without being restarted.
        if (Time::GetFrameCount() == AtFrame)
            Player->Play();
    }
};

VideoPlayer* NewPlayer(double length, std::uint32_t frames)
{
    auto* player = GameObject::Create("Video")->AddComponent<VideoPlayer>();
    player->SetClip(std::make_shared<VideoClip>(length, frames));
    return player;
}

} // namespace

TEST_F(VideoPlayerTest, PlaysForTheClipLengthOnUnscaledFrameTime)
{
    Time::SetTimeScale(0.0f); // a paused game still finishes its video
    // Created before the player, so that its hook comes first in the shared frame.
    auto* starter = GameObject::Create("Starter")->AddComponent<Starter>();
    VideoPlayer* player = NewPlayer(1.0, 30);
    starter->Player = player;
    starter->AtFrame = 1;

    // Started in frame 1 before the player's own hook: that frame adds no time.
    struct Step
    {
        bool Playing;
        double Time;
        std::int64_t Frame;
    };
    // The frame index is the time multiplied by 30 frames per second, rounded down: 0.25 gives
    // 7.5, so 7, and 0.75 gives 22.5, so 22. At 1.0 the clip's length is reached: playback stops,
    // the time returns to 0 and the frame to -1.
    const Step steps[] = {{true, 0.0, 0}, {true, 0.25, 7}, {true, 0.5, 15}, {true, 0.75, 22}, {false, 0.0, -1}};
    for (const Step& step : steps) {
        // A quarter second is exact in binary, so the summed times can be compared with plain
        // equality.
        Application::RunFrames(1, 0.25f);
        EXPECT_EQ(player->IsPlaying(), step.Playing) << Time::GetFrameCount();
        EXPECT_EQ(player->GetTime(), step.Time) << Time::GetFrameCount();
        EXPECT_EQ(player->GetFrame(), step.Frame) << Time::GetFrameCount();
    }
}

TEST_F(VideoPlayerTest, StopsOnStopDisableOrNewClipAndRefusesToPlayWithoutOne)
{
    VideoPlayer* player = NewPlayer(10.0, 300);
    player->Play();
    Application::RunFrames(4, 0.25f);
    // Play was called between frames here, so all four frames count: 4 * 0.25 = 1.0. A start
    // inside a frame's hook would lose that first step.
    EXPECT_EQ(player->GetTime(), 1.0);
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetTime(), 0.0);

    player->Play();
    player->SetEnabled(false);
    EXPECT_FALSE(player->IsPlaying());
    player->Play(); // disabled: nothing
    EXPECT_FALSE(player->IsPlaying());
    player->SetEnabled(true);

    player->Play();
    // A new clip stops playback even though it is playable itself; Play has to be called again.
    player->SetClip(std::make_shared<VideoClip>(1.0, 1));
    EXPECT_FALSE(player->IsPlaying());

    player->SetClip(nullptr);
    // Without a clip, Play returns quietly and leaves the player stopped.
    player->Play();
    EXPECT_FALSE(player->IsPlaying());

    // A clip of no length ends at the next frame; one without frames shows none.
    player->SetClip(std::make_shared<VideoClip>(0.0, 0));
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    // With no frames there is no valid index, so -1 is reported even while playing.
    EXPECT_EQ(player->GetFrame(), -1);
    Application::RunFrames(1);
    EXPECT_FALSE(player->IsPlaying());

    // A clip's length is checked on construction: negative and NaN are refused, while zero, used
    // above, is allowed.
    EXPECT_THROW(VideoClip(-1.0, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(VideoClip(std::nan(""), 1), ArgumentOutOfRangeException);
}

TEST_F(VideoPlayerTest, TemplateNamesItsClipAndCameraAndTheCopyKeepsThem)
{
    Testing::TempDir dir;
    // The clip is named by its path below the resource root without the ".asset.json" ending,
    // which is how the template refers to it.
    dir.WriteFile("Splash/Intro.asset.json",
                  R"({ "class": "Corvel.VideoClip", "fields": { "length": 2.5, "frameCount": 75 } })");
    dir.WriteFile("Splash/UISplash.template.json", R"({
        "name": "UISplash",
        "components": [ { "class": "Corvel.VideoPlayer",
                          "fields": { "clip": "Splash/Intro", "targetCamera": { "ref": "UISplash/Camera" } } } ],
        "children": [ { "name": "Camera",
                        "components": [ { "class": "Corvel.Camera", "fields": { "cullingMask": 32 } } ] } ]
    })");
    // Has to come before the load, because the template and the clip it names are both looked up
    // under this root.
    Resources::SetRoot(dir.Path());

    GameObject* copy = Instantiate(Resources::LoadTemplate("Splash/UISplash").Get());
    ASSERT_NE(copy, nullptr);
    auto* player = copy->GetComponent<VideoPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetClip(), nullptr);
    EXPECT_EQ(player->GetClip()->GetLength(), 2.5);
    EXPECT_EQ(player->GetClip()->GetFrameCount(), 75u);
    Camera* camera = copy->transform()->Find("Camera")->gameObject()->GetComponent<Camera>();
    EXPECT_EQ(player->GetTargetCamera(), camera); // the copy's camera, not the template's
    EXPECT_EQ(camera->GetCullingMask(), 32);
    // The mask has one bit per layer: 32 is 1 << 5, so layer 5 is drawn and layer 4 is not.
    EXPECT_TRUE(camera->DrawsLayer(5));
    EXPECT_FALSE(camera->DrawsLayer(4));

    Camera* all = GameObject::Create("Main")->AddComponent<Camera>();
    EXPECT_TRUE(all->DrawsLayer(0) && all->DrawsLayer(31));
    // The mask has 32 bits, so layers outside 0 to 31 must answer false; shifting by such an
    // amount would be undefined in C++.
    EXPECT_FALSE(all->DrawsLayer(32) || all->DrawsLayer(-1));

    // The clip inline, and the faults of a clip value.
    const Type* type = TypeOf<VideoPlayer>();
    type->SetField(*player, "clip", {{"length", 4.0}, {"frameCount", 8}});
    EXPECT_EQ(player->GetClip()->GetFrameCount(), 8u);
    // A missing asset and a value of the wrong kind are format errors, whereas a well-formed clip
    // with a bad length fails with the clip constructor's own exception type.
    EXPECT_THROW(type->SetField(*player, "clip", "Splash/Missing"), FormatException);
    EXPECT_THROW(type->SetField(*player, "clip", 3), FormatException);
    EXPECT_THROW(type->SetField(*player, "clip", {{"length", -1.0}}), ArgumentOutOfRangeException);
    type->SetField(*player, "clip", nullptr);
    EXPECT_EQ(player->GetClip(), nullptr);
}
