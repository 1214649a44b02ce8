// The splash: where its object comes from, and the double-tap skip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Input/Input.h"
#include "Engine/Input/ScriptedInputSource.h"
#include "Engine/Render/Camera.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Video/VideoPlayer.h"
#include "GameScripts/Main/UISplashMgr.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"

namespace {

/// 1/16 s: frame times add up exactly.
constexpr float Dt = 0.0625f;

class UISplashMgrTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        Corvel::Resources::SetRoot(std::string(CORVEL_CONTENT_DIR) + "/Resources");
        m_Camera = Corvel::GameObject::Create("UICamera")->AddComponent<Corvel::Camera>();
        m_Manager = Corvel::GameObject::Create("Splash")->AddComponent<UISplashMgr>();
    }
    void TearDown() override
    {
        Corvel::Input::SetSource(nullptr);
        FrameworkFixture::TearDown();
    }

    /// A splash object already in the scene, playing a clip of `seconds`.
    Corvel::VideoPlayer* ExistingSplash(double seconds)
    {
        auto* player = Corvel::GameObject::Create("UISplash")->AddComponent<Corvel::VideoPlayer>();
        auto clip = std::make_shared<Corvel::VideoClip>();
        Corvel::TypeOf<Corvel::VideoClip>()->SetField(*clip, "length", nlohmann::json(seconds));
        player->SetClip(clip);
        return player;
    }

    Corvel::Camera* m_Camera = nullptr;
    UISplashMgr* m_Manager = nullptr;
};

TEST_F(UISplashMgrTests, DoubleTapStopsTheVideoOnlyWhenStrictlyCloserThanTheThreshold)
{
    struct Case
    {
        const char* Name;
        float Threshold;
        /// Frames (from the start of the splash) in which the primary button goes down.
        std::vector<int> Taps;
        bool Stops;
    };
    const Case cases[] = {
        {"0.1875 s apart", 0.3f, {20, 23}, true},
        {"0.3125 s apart", 0.3f, {20, 25}, false},
        {"exactly the threshold apart", 0.25f, {20, 24}, false},
        // The last tap time starts at 0: one early tap is a double tap.
        {"one tap at 0.25 s", 0.3f, {3}, true},
        {"one tap at 1.25 s", 0.3f, {19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        m_Manager->DoubleClickThreshold = c.Threshold;
        const Corvel::Ref<Corvel::VideoPlayer> player = ExistingSplash(100.0);
        auto script = std::make_shared<Corvel::ScriptedInputSource>();
        for (int frame = 1, tap = 0; tap < static_cast<int>(c.Taps.size()); ++frame) {
            script->Frame();
            if (frame == c.Taps[tap]) {
                script->MouseDown(0, {10, 10}).Frame().MouseUp(0, {10, 10});
                ++frame;
                ++tap;
            }
        }
        Corvel::Input::SetSource(script);
        Corvel::Task<> splash = m_Manager->ShowSplash();
        Corvel::Application::RunFrames(40, Dt);
        // A stop ends the splash at its next poll and removes the object (and its player).
        EXPECT_EQ(splash.IsCompleted(), c.Stops);
        EXPECT_EQ(Corvel::GameObject::Find("UISplash") == nullptr, c.Stops);
        EXPECT_EQ(player.Get() == nullptr, c.Stops);
        if (!c.Stops) {
            EXPECT_TRUE(player.Get()->IsPlaying());
        }
    }
}

TEST_F(UISplashMgrTests, ExistingSplashObjectIsPlayedOnTheUICameraAndRemoved)
{
    // No template to fall back on: only the scene's object can play.
    Corvel::Testing::TempDir empty;
    Corvel::Resources::SetRoot(empty.Path());
    Corvel::VideoPlayer* player = ExistingSplash(0.5);
    Corvel::Task<> splash = m_Manager->ShowSplash();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->GetTargetCamera(), m_Camera);
    Corvel::Application::RunUntil([&] { return splash.IsCompleted(); }, 100, Dt);
    EXPECT_TRUE(splash.IsCompleted());
    // Ended by the clip, polled every 100 ms: within one poll of 0.5 s.
    EXPECT_LE(Corvel::Time::GetTime(), 0.5 + 0.1 + 2 * Dt);
    EXPECT_EQ(Corvel::GameObject::Find("UISplash"), nullptr);
}

TEST_F(UISplashMgrTests, TemplateSplashGoesUnderTheCanvasAsItsLastChild)
{
    auto* root = Corvel::GameObject::Create("UIRoot");
    auto* canvas = Corvel::GameObject::Create("UICanvas", root->transform());
    (void)Corvel::GameObject::Create("Other", canvas->transform());
    Corvel::Task<> splash = m_Manager->ShowSplash();
    Corvel::GameObject* shown = m_Manager->UISplash.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->transform()->GetParent(), canvas->transform());
    EXPECT_EQ(canvas->transform()->GetChild(1), shown->transform());
    EXPECT_TRUE(m_Manager->VideoPlayer.Get()->IsPlaying());
    Corvel::Application::RunUntil([&] { return splash.IsCompleted(); }, 200, Dt);
    EXPECT_TRUE(splash.IsCompleted());
    EXPECT_EQ(m_Manager->UISplash.Get(), nullptr);

    // Without a canvas there is no splash.
    Corvel::DestroyImmediate(root);
    Corvel::Task<> none = m_Manager->ShowSplash();
    EXPECT_TRUE(none.IsCompleted());
}

TEST_F(UISplashMgrTests, SplashWithoutVideoPlayerFails)
{
    (void)Corvel::GameObject::Create("UISplash");
    Corvel::Task<> splash = m_Manager->ShowSplash();
    ASSERT_TRUE(splash.IsCompleted());
    EXPECT_THROW(splash.GetResult(), Corvel::MissingComponentException);
}

} // namespace
