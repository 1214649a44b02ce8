/*
 * Checks tweens, sequences and the tween component by playing them on a fixed-step clock and
 * comparing what their setters and completion callbacks saw. Running frames advances the active
 * tweens, which write interpolated values into probes or local variables and report when they end.
 * With steps of a quarter second, expected values can be worked out by counting frames. The
 * sequence tests reuse the single-tween fixture and add an event log for callback order. Setters
 * hold pointers or references into the test body, so a tween must be finished or killed before
 * those variables go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tween/Sequence.h"
#include "Engine/Tween/Tween.h"
#include "Engine/Tween/TweenAnimation.h"
#include "Engine/Tween/TweenSystem.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

constexpr float Step = 0.25f; // exact in binary, so positions add up without rounding

/// What a tween's setter saw.
struct Probe
{
    // NaN marks a value that has not been set, which is distinct from a setter that wrote 0.
    float Value = NAN;
    int Sets = 0;
    int Completions = 0;
    // The returned setter holds a pointer to this probe, so the probe must stay in place for as
    // long as the tween can run.
    std::function<void(const float&)> Setter()
    {
        return [this](const float& v) {
            Value = v;
            ++Sets;
        };
    }
};

// Builds a tween that reports to the probe but does not play it, so callers can still set delay,
// loops or clock. The completion callback refers to the probe as well.
std::shared_ptr<Tween> Linear(Probe& p, float from, float to, float duration, EngineObject* target = nullptr)
{
    auto t = Tween::To<float>(target, from, to, duration, p.Setter());
    t->OnComplete([&p] { ++p.Completions; });
    return t;
}

class TweenTest : public EngineFixture
{
protected:
    // Each frame is one step, so four frames make one second.
    static void Frames(int n) { Application::RunFrames(n, Step); }
};

TEST_F(TweenTest, TimingOnAFixedStepClock)
{
    struct Case
    {
        const char* Name;
        float Delay, Duration;
        int Loops, Frames;
        float Value; // NaN: never set
        bool Playing;
        int Completions;
    };
    // Position is frames × 0.25 minus the delay, then taken within the current loop. "Last loop":
    // 11 frames are 2.75 s, which is 0.75 into the third. "Delay once": 1.75 − 0.5 = 1.25, so 0.25
    // into the second. In "loops shorter than a frame" both loops, 0.2 s together, fit in a single
    // frame and still give one completion.
    const Case cases[] = {
        {"first frame", 0, 1, 1, 1, 0.25f, true, 0},
        {"middle", 0, 1, 1, 2, 0.5f, true, 0},
        {"end", 0, 1, 1, 4, 1.0f, false, 1},
        {"past the end", 0, 1, 1, 9, 1.0f, false, 1},
        {"in the delay nothing is set", 0.5f, 1, 1, 1, NAN, true, 0},
        {"delay over: the start value", 0.5f, 1, 1, 2, 0.0f, true, 0},
        {"after the delay", 0.5f, 1, 1, 3, 0.25f, true, 0},
        {"delay and duration", 0.5f, 1, 1, 6, 1.0f, false, 1},
        {"second loop", 0, 1, 3, 5, 0.25f, true, 0},
        {"last loop", 0, 1, 3, 11, 0.75f, true, 0},
        {"all loops", 0, 1, 3, 12, 1.0f, false, 1},
        {"delay once before the loops", 0.5f, 1, 2, 7, 0.25f, true, 0},
        {"endless loops", 0, 1, -1, 41, 0.25f, true, 0},
        {"zero duration", 0, 0, 1, 1, 1.0f, false, 1},
        {"loops shorter than a frame", 0, 0.1f, 2, 1, 1.0f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Probe p;
        auto t = Linear(p, 0, 1, c.Duration);
        t->SetDelay(c.Delay);
        t->SetLoops(c.Loops);
        t->Play();
        Frames(c.Frames);
        // NaN compares unequal to everything, itself included, so this case is checked through the
        // number of sets.
        if (std::isnan(c.Value))
            EXPECT_EQ(p.Sets, 0);
        else
            EXPECT_FLOAT_EQ(p.Value, c.Value);
        EXPECT_EQ(t->IsPlaying(), c.Playing);
        EXPECT_EQ(t->IsComplete(), !c.Playing);
        EXPECT_EQ(p.Completions, c.Completions);
        // An endless or unfinished tween must stop here, before the probe it writes to goes out of
        // scope.
        t->Kill();
    }
}

TEST_F(TweenTest, RestartRewindsAndRunsTheDelayUnlessSkipped)
{
    struct Case
    {
        bool IncludeDelay;
        int FramesBeforeRestart, FramesAfter;
        float Value;
        int Completions;
    };
    // The value rises by 2.5 per frame after a delay of two frames, so a full run takes 6. Eight
    // frames therefore mean one completion before the restart, while three leave the tween midway
    // at 12.5 with none.
    const Case cases[] = {
        {true, 8, 0, 10.0f, 1},  // rewound at once
        {true, 8, 2, 10.0f, 1},  // still in the delay
        {true, 8, 3, 12.5f, 1},
        {false, 8, 1, 12.5f, 1}, // delay skipped
        {true, 3, 8, 20.0f, 1},  // restarted midway: one completion, at the new end
        {false, 8, 4, 20.0f, 2}, // completes again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.IncludeDelay << " " << c.FramesBeforeRestart << " " << c.FramesAfter);
        Probe p;
        auto t = Linear(p, 10, 20, 1);
        t->SetDelay(0.5f);
        t->Play();
        Frames(c.FramesBeforeRestart);
        t->Restart(c.IncludeDelay);
        EXPECT_TRUE(t->IsPlaying());
        Frames(c.FramesAfter);
        EXPECT_FLOAT_EQ(p.Value, c.Value);
        EXPECT_EQ(p.Completions, c.Completions);
        t->Kill();
    }
}

TEST_F(TweenTest, ScaledTimeByDefaultUnscaledOnRequest)
{
    Probe scaled, unscaled;
    auto a = Linear(scaled, 0, 1, 1);
    auto b = Linear(unscaled, 0, 1, 1);
    b->SetUnscaledTime(true);
    a->Play();
    b->Play();
    // At half scale one step is 0.125 s of scaled time, while the unscaled tween still gets 0.25.
    // With the scale at 0 the first stands still and the second goes on to 0.5.
    Time::SetTimeScale(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(scaled.Value, 0.125f);
    EXPECT_FLOAT_EQ(unscaled.Value, 0.25f);
    Time::SetTimeScale(0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(scaled.Value, 0.125f);
    EXPECT_FLOAT_EQ(unscaled.Value, 0.5f);
}

TEST_F(TweenTest, EasesAndValueTypes)
{
    for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                   Ease::InOutCubic}) {
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Input outside 0 to 1 is clamped, so an ease does not overshoot when a step goes past the
        // end.
        EXPECT_EQ(Evaluate(e, -1.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f);
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    // The first half of this curve is 4t³: 4 × 0.015625 = 0.0625. The second half mirrors it, so
    // 0.75 gives 1 − 0.0625.
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.75f), 0.9375f);

    Vector3 position;
    Vector4 colour;
    auto move = Tween::To<Vector3>(nullptr, {0, 0, 0}, {4, 8, -4}, 1, [&](const Vector3& v) { position = v; });
    auto fade = Tween::To<Vector4>(nullptr, {1, 1, 1, 0}, {0, 0, 0, 1}, 1, [&](const Vector4& v) { colour = v; });
    fade->SetEase(Ease::InQuad);
    move->Play();
    fade->Play();
    // Two frames are half the duration. The linear move is halfway; the quadratic fade has an
    // eased position of 0.25, so components going from 1 to 0 stand at 0.75 and the one going from
    // 0 to 1 at 0.25.
    Frames(2);
    EXPECT_EQ(position, Vector3(2, 4, -2));
    EXPECT_EQ(colour, Vector4(0.75f, 0.75f, 0.75f, 0.25f));
}

TEST_F(TweenTest, PauseCompleteAndKill)
{
    Probe p;
    auto t = Linear(p, 0, 1, 1);
    t->Play();
    Frames(1);
    t->Pause();
    // Paused frames do not count towards the position, so one more frame after resuming gives 0.5
    // and not a later value.
    Frames(3);
    EXPECT_FLOAT_EQ(p.Value, 0.25f);
    EXPECT_FALSE(t->IsPlaying());
    t->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(p.Value, 0.5f);

    t->Complete();
    EXPECT_FLOAT_EQ(p.Value, 1.0f);
    EXPECT_EQ(p.Completions, 1);
    // Neither call may report completion a second time; only a restart makes a completed tween run
    // again.
    t->Complete();
    t->Play(); // a completed tween stays at its end
    Frames(2);
    EXPECT_EQ(p.Completions, 1);
    EXPECT_FALSE(t->IsPlaying());

    t->Restart();
    Frames(1);
    // Taken after the restarted tween has run for a frame, so any setter call after the kill would
    // show as a difference. Killing is final: play, restart and complete have no effect
    // afterwards.
    const int sets = p.Sets;
    t->Kill();
    t->Play();
    t->Restart();
    t->Complete();
    Frames(8);
    EXPECT_EQ(p.Sets, sets);
    EXPECT_EQ(p.Completions, 1);
    EXPECT_TRUE(t->IsKilled());
    EXPECT_EQ(TweenSystem::GetActiveCount(), 0u);
}

TEST_F(TweenTest, ArgumentsAreChecked)
{
    Probe p;
    EXPECT_THROW(Linear(p, 0, 1, -1), ArgumentException);
    EXPECT_THROW(Linear(p, 0, 1, NAN), ArgumentException);
    EXPECT_THROW((void)Tween::To<float>(nullptr, 0, 1, 1, nullptr), ArgumentNullException);
    auto t = Linear(p, 0, 1, 1);
    EXPECT_THROW(t->SetDelay(-0.1f), ArgumentException);
    EXPECT_THROW(t->SetDelay(INFINITY), ArgumentException);
    // A loop count is either at least 1 or exactly −1 for endless, so 0 and anything below −1 are
    // refused.
    EXPECT_THROW(t->SetLoops(0), ArgumentException);
    EXPECT_THROW(t->SetLoops(-2), ArgumentException);
}

// ---- Sequences --------------------------------------------------------------------------------

class SequenceTest : public TweenTest
{
protected:
    std::vector<std::string> m_Events;

    // Makes a sequence item that writes to the caller's variable and adds its name to the event
    // log when it ends, so the log shows completion order.
    std::shared_ptr<Tween> Item(const char* name, float duration, float* value)
    {
        auto t = Tween::To<float>(nullptr, 0, 1, duration, [value](const float& v) { *value = v; });
        t->OnComplete([this, name] { m_Events.push_back(name); });
        return t;
    }
};

TEST_F(SequenceTest, AppendRunsInTurnJoinInParallel)
{
    float a = NAN, b = NAN, c = NAN;
    auto s = Sequence::Create();
    // Join places an item at the start of the one appended before it, and Append places it after
    // what is there. So a runs from 0 to 1, b from 0 to 0.5 and c from 1 to 1.5, and the duration
    // is 1.5, not the sum 2.0.
    s->Append(Item("a", 1, &a));
    s->Join(Item("b", 0.5f, &b));
    s->Append(Item("c", 0.5f, &c));
    s->OnComplete([this] { m_Events.push_back("sequence"); });
    EXPECT_FLOAT_EQ(s->GetDuration(), 1.5f);
    s->Play();

    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_TRUE(std::isnan(c));
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_EQ(m_Events, std::vector<std::string>{"b"});
    // Five frames are 1.25 s, which puts c 0.25 into its 0.5 s.
    Frames(3);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_TRUE(s->IsPlaying());
    Frames(5);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsComplete());
    EXPECT_EQ(m_Events, (std::vector<std::string>{"b", "a", "c", "sequence"}));
}

TEST_F(SequenceTest, ItemDelaysAndLoopsAreOnTheTimeline)
{
    float a = NAN, b = NAN;
    auto first = Item("a", 0.5f, &a);
    first->SetLoops(2);
    auto second = Item("b", 0.5f, &b);
    second->SetDelay(0.25f);
    auto s = Sequence::Create();
    s->Append(first);
    s->Append(second);
    // Two loops of 0.5 make 1.0, then a delay of 0.25 and a run of 0.5. The second item thus
    // starts moving at 1.25 and is halfway at 1.5, after six frames.
    EXPECT_FLOAT_EQ(s->GetDuration(), 1.75f);
    s->Play();
    Frames(4);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_EQ(m_Events, std::vector<std::string>{"a"});
    EXPECT_TRUE(std::isnan(b)); // in its delay
    Frames(2);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frames(1);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s->IsComplete());
}

TEST_F(SequenceTest, ReplayRewindsAndCallsBackOncePerCompletion)
{
    float a = NAN, b = NAN;
    auto s = Sequence::Create();
    s->Append(Item("a", 0.5f, &a));
    s->Append(Item("b", 0.5f, &b));
    s->SetDelay(0.5f);
    int done = 0;
    s->OnComplete([&] { ++done; });
    s->Play();
    // Two frames of delay and two for each item make exactly one full run.
    Frames(6);
    EXPECT_EQ(done, 1);

    s->Restart(true); // values back to the start, last item first
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    Frames(2); // the sequence's delay
    EXPECT_FLOAT_EQ(a, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    Frames(3);
    EXPECT_EQ(done, 2);

    s->Restart(false);
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.5f);
    // Restarting while playing (as a widget shown twice does) keeps the one callback.
    s->Restart(true);
    Frames(6);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));

    s->SetLoops(2);
    s->Restart(false);
    // The delay is skipped, so two loops of 1.0 s take 8 frames. The sequence reports once after
    // the last loop, while its items report in each loop: 6 earlier events plus 4.
    Frames(7);
    EXPECT_EQ(done, 3);
    Frames(1);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(m_Events.size(), 10u);
}

TEST_F(SequenceTest, NestedSequencesAndComplete)
{
    float a = NAN, b = NAN, c = NAN;
    auto inner = Sequence::Create();
    inner->Append(Item("a", 0.5f, &a));
    inner->Append(Item("b", 0.5f, &b));
    inner->OnComplete([this] { m_Events.push_back("inner"); });
    auto outer = Sequence::Create();
    outer->Append(inner);
    outer->Append(Item("c", 1, &c));
    outer->OnComplete([this] { m_Events.push_back("outer"); });
    // A sequence that is already an item of another accepts no more items, since its length is
    // already part of the outer timeline. Adding the outer one would also create a cycle.
    EXPECT_THROW(inner->Append(Item("x", 1, &c)), InvalidOperationException);
    EXPECT_THROW(inner->Append(outer), InvalidOperationException);
    outer->Play();
    // At 0.75 s the first inner item is done, the second is halfway and c has not begun, so
    // completing has to deal with a finished, a running and an untouched item.
    Frames(3);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_TRUE(std::isnan(c));
    outer->Complete(); // everything to its end, callbacks in timeline order
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"a", "b", "inner", "c", "outer"}));
    EXPECT_FALSE(outer->IsPlaying());
}

TEST_F(SequenceTest, TakesItemsOnlyUntilItPlays)
{
    float v = 0;
    auto played = Sequence::Create();
    played->Append(Item("a", 0.25f, &v));
    played->Play();
    Frames(2);
    ASSERT_TRUE(played->IsComplete());
    EXPECT_THROW(played->Join(Item("b", 1, &v)), InvalidOperationException);

    auto s = Sequence::Create();
    auto nested = Item("c", 1, &v);
    s->Append(nested);
    // Once a tween is an item, the sequence alone drives it. It cannot be played, restarted,
    // delayed or added to a second sequence on its own.
    EXPECT_THROW(nested->Restart(), InvalidOperationException);
    EXPECT_THROW(nested->Play(), InvalidOperationException);
    EXPECT_THROW(nested->SetDelay(1), InvalidOperationException);
    EXPECT_THROW(Sequence::Create()->Append(nested), InvalidOperationException);
    EXPECT_THROW(s->Append(nullptr), ArgumentNullException);
    EXPECT_THROW(s->Append(s), InvalidOperationException);
    auto endless = Item("d", 1, &v);
    // An endless item has no end time, so nothing could be placed after it and the sequence could
    // have no duration.
    endless->SetLoops(-1);
    EXPECT_THROW(s->Append(endless), ArgumentException);
    auto killed = Item("e", 1, &v);
    killed->Kill();
    EXPECT_THROW(s->Append(killed), InvalidOperationException);

    // A tween that was playing on its own is taken over by the sequence.
    float w = NAN;
    auto running = Item("f", 1, &w);
    running->Play();
    Frames(1);
    auto t = Sequence::Create();
    // Appending rewinds the tween from 0.25 to its start and takes it off its own clock, so the
    // next frame leaves it at 0 until the sequence plays.
    t->Append(running);
    EXPECT_FLOAT_EQ(w, 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(w, 0.0f);
    t->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(w, 0.25f);
}

// ---- Lifetime and callbacks -------------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetStopsWithoutCallingBack)
{
    GameObject* go = GameObject::Create("panel");
    Probe p;
    // The tween is tied to the object and has to end with it, leaving the one value set before the
    // destruction.
    auto t = Linear(p, 0, 1, 1, go);
    t->Play();
    Frames(1);
    DestroyImmediate(go);
    Frames(8);
    EXPECT_EQ(p.Sets, 1);
    EXPECT_EQ(p.Completions, 0);
    EXPECT_TRUE(t->IsKilled());
    EXPECT_EQ(TweenSystem::GetActiveCount(), 0u);

    // A sequence whose target goes calls no completion; an item whose target goes drops out.
    GameObject* owner = GameObject::Create("owner");
    GameObject* item = GameObject::Create("item");
    Probe q, r;
    auto s = Sequence::Create(owner);
    s->Append(Linear(q, 0, 1, 1, item));
    s->Append(Linear(r, 0, 1, 1));
    int done = 0;
    s->OnComplete([&] { ++done; });
    s->Play();
    Frames(1);
    DestroyImmediate(item);
    // With the frame before it this makes 2.0 s, enough for both one-second items. The lost item
    // must not keep the sequence from finishing.
    Frames(7);
    EXPECT_EQ(q.Sets, 1);
    EXPECT_FLOAT_EQ(r.Value, 1.0f);
    EXPECT_EQ(done, 1);
    s->Restart();
    Frames(1);
    DestroyImmediate(owner);
    Frames(8);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(s->IsKilled());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TweenTest, CallbacksMayThrowKillRestartOrDestroy)
{
    // A throwing callback is logged and the next tween still completes.
    Probe p, q;
    auto thrower = Linear(p, 0, 1, 0.5f);
    // Replaces the callback set by Linear, since a tween keeps a single completion callback. This
    // one is played before the tween that must still complete, so its error would come first.
    thrower->OnComplete([] { throw std::runtime_error("boom"); });
    auto other = Linear(q, 0, 1, 0.5f);
    auto throwingSetter = Tween::Create(0.5f, [](float) { throw std::runtime_error("setter"); });
    throwingSetter->Play();
    thrower->Play();
    other->Play();
    Frames(2);
    EXPECT_EQ(q.Completions, 1);
    EXPECT_TRUE(throwingSetter->IsComplete());
    EXPECT_EQ(Errors().size(), 3u); // two frames of the setter, one completion

    // A tween that restarts itself from its callback completes once per run.
    Probe again;
    auto looping = Linear(again, 0, 1, 0.5f);
    // The tween is captured by reference, so its callback does not own it and no ownership cycle
    // arises. A run takes 2 frames, so three runs end after 6, and the rest show that no fourth
    // begins.
    looping->OnComplete([&] {
        if (++again.Completions < 3)
            looping->Restart();
    });
    looping->Play();
    Frames(10);
    EXPECT_EQ(again.Completions, 3);

    // An item that kills its sequence: the rest stop and the sequence calls nothing.
    Probe first, second;
    auto s = Sequence::Create();
    auto killer = Linear(first, 0, 1, 0.5f);
    // The killer comes first in the sequence, so in the second frame it ends and kills the
    // sequence before the joined item is updated. That item keeps its value of 0.25 from the first
    // frame.
    s->Append(killer);
    s->Join(Linear(second, 0, 1, 1));
    killer->OnComplete([&] { s->Kill(); });
    int done = 0;
    s->OnComplete([&] { ++done; });
    s->Play();
    Frames(6);
    EXPECT_TRUE(s->IsKilled());
    EXPECT_FLOAT_EQ(second.Value, 0.25f); // killed before its turn in that frame
    EXPECT_EQ(done, 0);

    // A completion that destroys the target object and the tween's owner at once.
    GameObject* go = GameObject::Create("view");
    Probe view;
    auto t = Linear(view, 0, 1, 0.25f, go);
    auto* anim = go->AddComponent<TweenAnimation>();
    anim->Set<float>(0, 1, 0.25f, view.Setter());
    // The callback destroys the object that owns the component whose tween is calling it, and
    // which is also the target of the other tween. Both must come off the active list while the
    // frame's update is still going on.
    anim->OnComplete([go] { DestroyImmediate(go); });
    anim->Play();
    t->Play();
    Frames(3);
    EXPECT_EQ(t->IsKilled(), true);
    EXPECT_EQ(TweenSystem::GetActiveCount(), 0u);
}

TEST_F(TweenTest, AnimationComponentReplaysAndFeedsSequences)
{
    GameObject* go = GameObject::Create("view");
    auto* anim = go->AddComponent<TweenAnimation>();
    Probe p;
    anim->Set<float>(0, 1, 1, p.Setter());
    anim->SetDelay(0.25f);
    int done = 0;
    anim->OnComplete([&] { ++done; });
    EXPECT_FALSE(anim->IsPlaying());
    anim->Restart();
    // A delay of 0.25 and a duration of 1 take exactly five frames.
    Frames(5);
    EXPECT_EQ(done, 1);
    anim->Restart();
    EXPECT_FLOAT_EQ(p.Value, 0.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(p.Value, 0.5f);

    // Its tween for a sequence is a separate one: the component can still restart its own.
    auto s = Sequence::Create(anim);
    // The component's own tween goes on being usable on its own, which would not be possible if it
    // were made an item itself.
    s->Join(anim->CreateTween());
    int sequenceDone = 0;
    s->OnComplete([&] { ++sequenceDone; });
    s->Play();
    // Killing the component's tween leaves the sequence's copy running. Unlike a killed tween, the
    // component can restart afterwards.
    anim->Kill();
    anim->Restart();
    Frames(5);
    EXPECT_EQ(sequenceDone, 1);
    // One from the first run and one from the restart just above. The tween inside the sequence
    // does not call the component's completion callback, or this would be 3.
    EXPECT_EQ(done, 2);
    // A finished sequence takes no more tweens: callers make a new one.
    EXPECT_THROW(s->Join(anim->CreateTween()), InvalidOperationException);

    anim->Restart();
    Frames(2);
    Destroy(go); // at the end of the next frame
    Frames(1);
    // Read after the frame in which the deferred destruction takes effect, because the tween may
    // still set a value during that frame.
    const int sets = p.Sets;
    Frames(8);
    EXPECT_EQ(p.Sets, sets);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(TweenSystem::GetActiveCount(), 0u);
    // A default-constructed component has neither values set nor a GameObject, so it cannot make a
    // tween.
    EXPECT_THROW((void)TweenAnimation().CreateTween(), InvalidOperationException);
}

} // namespace
} // namespace CorvelTest
