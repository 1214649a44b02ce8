/*
 * Drives KinetraController with two tweens in frames of fixed length and reads their progress from
 * the values they write into the fixture. PlayAnim with a callback joins the animations into one
 * sequence, reports playing until it ends and then calls back once. PlayAnim without one restarts
 * the animations separately and never reports playing. The remaining tests cover restarts,
 * unusable animations, a throwing callback, destruction during play and copying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tween/Sequence.h"
#include "Engine/Tween/TweenAnimation.h"
#include "Extension/UI/KinetraController.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using QEL::KinetraController;

namespace {

constexpr float Step = 0.25f; // exact in binary: frame ends fall on tween ends

class KinetraControllerTests : public CorvelTest::EngineFixture
{
protected:
    /// A controller with two animations: "Slow" 0 to 1 in 1 s, and "Late" 0 to 1 in 0.5 s after a
    /// delay of 0.25 s. The joined sequence lasts 1 s, four frames.
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Object = GameObject::Create("View");
        m_Slow = m_Object->AddComponent<TweenAnimation>();
        m_Slow->Set<float>(0.0f, 1.0f, 1.0f, [this](const float& v) { m_SlowValue = v; });
        m_Late = m_Object->AddComponent<TweenAnimation>();
        m_Late->Set<float>(0.0f, 1.0f, 0.5f, [this](const float& v) { m_LateValue = v; });
        m_Late->SetDelay(0.25f);
        m_Controller = m_Object->AddComponent<KinetraController>();
        m_Controller->SetKinetraAnimations({m_Slow, m_Late});
    }

    static void Frames(int n) { Application::RunFrames(n, Step); }

    GameObject* m_Object = nullptr;
    TweenAnimation* m_Slow = nullptr;
    TweenAnimation* m_Late = nullptr;
    KinetraController* m_Controller = nullptr;
    // NaN equals nothing, so a check fails if the tween has never written its value.
    float m_SlowValue = NAN;
    float m_LateValue = NAN;
};

} // namespace

TEST_F(KinetraControllerTests, PlaysTheAnimationsTogetherAndCallsBackAtTheEnd)
{
    int calls = 0;
    m_Controller->PlayAnim([&] { ++calls; });
    EXPECT_TRUE(m_Controller->GetPlaying());
    // After 0.5 s Slow is halfway. Late has waited 0.25 s and run for 0.25 of its 0.5 s, so it is
    // halfway too.
    Frames(2);
    EXPECT_FLOAT_EQ(m_SlowValue, 0.5f);
    EXPECT_FLOAT_EQ(m_LateValue, 0.5f);
    EXPECT_EQ(calls, 0);
    Frames(2);
    EXPECT_FLOAT_EQ(m_SlowValue, 1.0f);
    EXPECT_FLOAT_EQ(m_LateValue, 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_Controller->GetPlaying());
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KinetraControllerTests, ACallWhilePlayingRestartsAndKeepsTheFirstCallback)
{
    int first = 0, second = 0;
    m_Controller->PlayAnim([&] { ++first; });
    Frames(3);
    // The second callback is dropped, not queued: the running play keeps the one it started with.
    m_Controller->PlayAnim([&] { ++second; });
    EXPECT_FLOAT_EQ(m_SlowValue, 0.0f); // back to the start at once
    EXPECT_FLOAT_EQ(m_LateValue, 0.0f);
    Frames(3);
    EXPECT_EQ(first, 0); // would have ended a frame ago without the restart
    Frames(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(m_Controller->GetPlaying());
}

TEST_F(KinetraControllerTests, EachPlayAfterTheEndIsAFreshSequence)
{
    std::vector<int> calls;
    // Holding the old sequence keeps it alive, so a new one cannot be given the same address and
    // the comparison of pointers stays meaningful.
    std::shared_ptr<Sequence> previous;
    for (int round = 0; round < 3; ++round) {
        m_Controller->PlayAnim([&calls, round] { calls.push_back(round); });
        ASSERT_NE(m_Controller->GetTweenSequence(), nullptr);
        EXPECT_NE(m_Controller->GetTweenSequence(), previous) << round;
        previous = m_Controller->GetTweenSequence();
        Frames(1);
        EXPECT_FLOAT_EQ(m_SlowValue, 0.25f) << round; // played again from the start
        Frames(3);
    }
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KinetraControllerTests, WithoutAnimationsNothingPlaysOrCalls)
{
    int calls = 0;
    auto* empty = GameObject::Create("Empty")->AddComponent<KinetraController>();
    empty->PlayAnim([&] { ++calls; });
    empty->PlayAnim();
    EXPECT_EQ(empty->GetTweenSequence(), nullptr);

    GameObject* other = GameObject::Create("Other");
    auto* gone = other->AddComponent<TweenAnimation>();
    auto* unset = other->AddComponent<TweenAnimation>(); // nothing set up on it
    auto* stale = other->AddComponent<KinetraController>();
    // None of the three can play: one is destroyed before the call, one was never set up and one
    // is null. With nothing to join, the callback is not run at all, not even at once.
    stale->SetKinetraAnimations({gone, unset, nullptr});
    DestroyImmediate(gone);
    stale->PlayAnim([&] { ++calls; });
    stale->PlayAnim();
    EXPECT_FALSE(stale->GetPlaying());
    Frames(4);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KinetraControllerTests, PlayAnimRestartsEachAnimationOnItsOwn)
{
    m_Controller->PlayAnim();
    Frames(3);
    // After 0.75 s Slow is at 0.75, and Late has finished: 0.25 s of delay plus 0.5 s of running.
    // One frame after the restart, Late has only used up its delay and is back at 0.
    EXPECT_FLOAT_EQ(m_SlowValue, 0.75f);
    EXPECT_FLOAT_EQ(m_LateValue, 1.0f);
    m_Controller->PlayAnim();
    Frames(1);
    EXPECT_FLOAT_EQ(m_SlowValue, 0.25f);
    EXPECT_FLOAT_EQ(m_LateValue, 0.0f); // waits its delay again
    EXPECT_FALSE(m_Controller->GetPlaying());
}

TEST_F(KinetraControllerTests, ACallbackThatThrowsStillEndsThePlay)
{
    int calls = 0;
    m_Controller->PlayAnim([&] {
        ++calls;
        throw std::runtime_error("view gone");
    });
    Frames(4);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(m_Controller->GetPlaying());
    // The exception is caught and reported as one error instead of leaving the frame loop. The
    // playing state must be cleared all the same, or the next PlayAnim would count as a restart
    // and keep the throwing callback.
    EXPECT_EQ(Errors().size(), 1u);
    m_Controller->PlayAnim([&] { ++calls; });
    Frames(4);
    EXPECT_EQ(calls, 2);
}

TEST_F(KinetraControllerTests, DestroyingTheControllerWhilePlayingCallsNothing)
{
    int calls = 0;
    m_Controller->PlayAnim([&] { ++calls; });
    Frames(1);
    // Only the controller goes; the object and its animations stay. One frame before and four
    // after exceed the four frames of the sequence, so a callback still pending would have shown.
    DestroyImmediate(m_Controller);
    Frames(4);
    EXPECT_EQ(calls, 0);

    // The same when the whole view goes, animations included, at the end of a frame.
    auto* again = GameObject::Create("Again")->AddComponent<KinetraController>();
    auto* pop = again->gameObject()->AddComponent<TweenAnimation>();
    pop->SetApply(1.0f, [](float) {});
    again->SetKinetraAnimations({pop});
    again->PlayAnim([&] { ++calls; });
    Frames(1);
    // Unlike DestroyImmediate this waits, so the sequence and the objects it drives are still
    // there when the next frame begins.
    Destroy(again->gameObject());
    Frames(4);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(KinetraControllerTests, ACopyRefersToItsOwnAnimations)
{
    GameObject* copy = Instantiate(m_Object);
    const auto* copied = copy->GetComponent<KinetraController>();
    ASSERT_NE(copied, nullptr);
    const auto animations = copy->GetComponents<TweenAnimation>();
    ASSERT_EQ(copied->GetKinetraAnimations().size(), 2u);
    // The references must point at the components on the copy, in the same order. If they still
    // pointed at m_Object's, playing the copy would move the original.
    EXPECT_EQ(copied->GetKinetraAnimations()[0].Get(), animations.at(0));
    EXPECT_EQ(copied->GetKinetraAnimations()[1].Get(), animations.at(1));
}
