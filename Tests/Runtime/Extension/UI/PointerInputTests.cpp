/*
 * Plays touches and mouse presses against UI objects and compares the events their components
 * report, in order and partly by frame. Most tests queue input in a scripted source, one step per
 * frame, and then run frames of a fixed length, so hold and click timers give repeatable results.
 * Others call the event system directly, with no input frames in between. Listeners append to
 * local lists, which are compared with the expected sequence once the input has been played.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Input/Input.h"
#include "Engine/Input/ScriptedInputSource.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/ClickEventListener.h"
#include "Extension/UI/DragHandler.h"
#include "Extension/UI/EventTriggerListener.h"
#include "Extension/UI/PointerLongPress.h"
#include "Extension/UI/UIButtonSuper.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

/// A binary-exact frame time, so that timers add up without rounding.
constexpr float Dt = 1.0f / 32.0f;
// Inside the 100 x 100 square that MakeTarget covers.
const Vector2 OnIt{50, 50};
// On the 800 x 600 screen but outside the targets, for a finger that must not hit them.
const Vector2 OffIt{500, 500};

class PointerInputTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Screen::Internal::SetSize(800, 600);
        m_Canvas = GameObject::Create("Canvas");
        m_Canvas->AddComponent<RectTransform>();
        m_Canvas->AddComponent<Canvas>();
        m_Script = std::make_shared<ScriptedInputSource>();
        // The fixture keeps its own reference to the source, so tests can go on queueing frames
        // after it is installed.
        Input::SetSource(m_Script);
    }

    /// A raycast image covering (0, 0)-(100, 100).
    GameObject* MakeTarget(const char* name)
    {
        GameObject* go = GameObject::Create(name, m_Canvas->transform());
        auto* rect = go->AddComponent<RectTransform>();
        // Anchors and pivot at the lower left corner make the rectangle start at the screen
        // origin, so pointer positions can be read as offsets into it. Two targets made this way
        // overlap completely.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({100, 100});
        go->AddComponent<Image>();
        return go;
    }

    GameObject* m_Canvas = nullptr;
    std::shared_ptr<ScriptedInputSource> m_Script;
};

/// Logs a button's events as "frame:event", frames counted from `start`.
struct ButtonLog
{
    // The listeners capture this object by address, so a log must stay where it is and outlive the
    // last event after Attach.
    std::vector<std::string> Events;
    std::int64_t Start = 0;

    void Attach(UIButtonSuper* button)
    {
        // The next frame to run becomes frame 0, so call Attach directly before playing the input;
        // frames run in between would shift the logged numbers.
        Start = Time::GetFrameCount() + 1;
        auto add = [this](const char* what) {
            return [this, what] { Events.push_back(std::to_string(Time::GetFrameCount() - Start) + ":" + what); };
        };
        button->onClick.AddListener(add("click"));
        button->onDoubleClick.AddListener(add("double"));
        button->onPress.AddListener(add("press"));
    }
};

TEST_F(PointerInputTests, ButtonTimeline)
{
    using Script = std::function<void(ScriptedInputSource&)>;
    // A tap takes two frames, so its release falls in frame 1 and that of a second tap in frame 3.
    const Script tap = [](ScriptedInputSource& s) {
        s.Frame().TouchDown(0, OnIt);
        s.Frame().TouchUp(0, OnIt);
    };
    const Script twoTaps = [&](ScriptedInputSource& s) {
        tap(s);
        tap(s);
    };
    // Held from frame 0 to the release in frame 35; 33 frames of 1/32 s pass 1 s in frame 32.
    const Script hold = [](ScriptedInputSource& s) {
        s.Frame().TouchDown(0, OnIt);
        s.Idle(34);
        s.Frame().TouchUp(0, OnIt);
    };
    // With double click or long press on, a click waits for the interval of 0.1 s. Counting from
    // the release, three frames make 0.09375 s and the fourth 0.125 s: a release in frame 1 clicks
    // in frame 4. In the double tap, frame 2 does not count, so frames 1, 3, 4 and 5 lead to the
    // event in frame 5.
    struct Case
    {
        const char* Name;
        bool DoubleClick;
        bool LongPress;
        bool Once;
        Script Input;
        std::vector<std::string> Expected;
    };
    const Case cases[] = {
        {"default tap: click in the frame of the release", false, false, false, tap, {"1:click"}},
        {"two taps without double click: two clicks", false, false, false, twoTaps, {"1:click", "3:click"}},
        // While a finger is down the interval does not run (frame 2).
        {"two taps within 0.1 s: one double click", true, false, false, twoTaps, {"5:double"}},
        {"one tap with double click: click once 0.1 s passed", true, false, false, tap, {"4:click"}},
        {"one tap with long press: the same wait", false, true, false, tap, {"4:click"}},
        {"hold with long press: every frame past 1 s, release swallowed", false, true, false, hold,
         {"32:press", "33:press", "34:press"}},
        {"hold with long press once", false, true, true, hold, {"32:press"}},
        {"hold without long press: a click at the release", false, false, false, hold, {"35:click"}},
        {"right mouse button: ignored",
         false, false, false,
         [](ScriptedInputSource& s) {
             s.Frame().MouseDown(1, OnIt);
             s.Frame().MouseUp(1, OnIt);
         },
         {}},
        // Its click still counts, and waits out the interval while the hold goes on.
        {"second finger: its press leaves the first one's hold", false, true, true,
         [](ScriptedInputSource& s) {
             s.Frame().TouchDown(0, OnIt);
             s.Frame().TouchDown(1, OnIt);
             s.Frame().TouchUp(1, OnIt); // a click of its own
             s.Idle(30);                 // finger 0 still holds: 1 s passes in frame 32
             s.Frame().TouchUp(0, OnIt);
         },
         {"5:click", "32:press"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* button = MakeTarget("btnS-Ok")->AddComponent<UIButtonSuper>();
        button->m_CanDoubleClick = c.DoubleClick;
        button->m_CanLongPress = c.LongPress;
        button->m_ResponseOnceByPress = c.Once;
        ButtonLog log;
        log.Attach(button);
        c.Input(*m_Script);
        // 45 frames outlast the longest script, 36 frames, and leave room for a late click, so no
        // queued input spills into the next case.
        Application::RunFrames(45, Dt);
        EXPECT_EQ(log.Events, c.Expected);
        EXPECT_FALSE(button->IsDown());
        EXPECT_FALSE(button->IsDraging());
        // The right mouse case is the one that expects no events, and there the flag is not
        // checked.
        EXPECT_TRUE(button->IsDownExit() || c.Expected.empty());
        // The next case puts its button on the same rectangle, so this one must be gone before
        // more input is played.
        DestroyImmediate(button->gameObject());
    }
}

TEST_F(PointerInputTests, ButtonDeactivatedWhileHeldStartsOverWhenBack)
{
    GameObject* go = MakeTarget("btnS-Hold");
    auto* button = go->AddComponent<UIButtonSuper>();
    button->m_CanLongPress = true;
    ButtonLog log;
    log.Attach(button);
    m_Script->Frame().TouchDown(0, OnIt);
    Application::RunFrames(2, Dt);
    EXPECT_EQ(button->FingerId(), 0);

    // Its panel closes while the finger is down and the finger lifts meanwhile: the button hears no
    // release, but forgets the hold.
    go->SetActive(false);
    m_Script->Frame().TouchUp(0, OnIt);
    Application::RunFrames(2, Dt);
    go->SetActive(true);
    EXPECT_EQ(button->FingerId(), UIButtonSuper::NoFinger);
    EXPECT_FALSE(button->IsDown());
    // 40 frames are 1.25 s, longer than the hold of 1 s, so a hold that survived the deactivation
    // would show up as a press event.
    Application::RunFrames(40, Dt);
    EXPECT_EQ(log.Events, std::vector<std::string>{});

    // And takes the next press.
    m_Script->Frame().TouchDown(3, OnIt);
    // A finger with another id shows that the button is not still waiting for finger 0.
    Application::RunFrames(1, Dt);
    EXPECT_EQ(button->FingerId(), 3);
}

TEST_F(PointerInputTests, LongPressValuesAccelerateToTheCap)
{
    GameObject* go = MakeTarget("btnAdd");
    auto* press = QEL::PointerLongPress::Get(go);
    // Get returns the component already on the object instead of adding a second one.
    EXPECT_EQ(QEL::PointerLongPress::Get(go), press);
    std::vector<int> values;
    int clicks = 0;
    press->onLongPress().AddListener([&](int v) { values.push_back(v); });
    press->onClick().AddListener([&] { ++clicks; });

    // Frames of 0.25 s: the hold triggers in the fourth frame, then t = 0.25, 0.5, ... gives
    // floor(t (3 + t)) up to 25, which then stays.
    m_Script->Frame().TouchDown(0, OnIt);
    m_Script->Idle(19);
    m_Script->Frame().TouchUp(0, OnIt);
    Application::RunFrames(22, 0.25f);
    // The hold triggers in frame 3 and the values come from frames 4 to 19, sixteen in all. At t =
    // 0.25 the product is 0.8125, giving 0; at t = 1 it is 4; at t = 3.75 it is 25.3, which the
    // cap holds at 25.
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 10, 11, 13, 15, 18, 20, 22, 25, 25}));
    EXPECT_EQ(clicks, 0); // the release after a long press is no click

    // A short hold is a click; with no call interval a hold fires 0 once.
    values.clear();
    // Two frames of 0.25 s end well before the hold time, so this release counts as a click.
    m_Script->Frame().TouchDown(0, OnIt);
    m_Script->Frame().TouchUp(0, OnIt);
    Application::RunFrames(2, 0.25f);
    EXPECT_EQ(clicks, 1);
    press->SetLongPressParam(0.5f, 3.0f, 25.0f, 2.0f, 0.0f);
    // The third argument arrives as the cap and the fourth as the acceleration.
    EXPECT_EQ(press->maxValue, 25.0f);
    EXPECT_EQ(press->addSpeed, 2.0f);
    m_Script->Frame().TouchDown(0, OnIt);
    m_Script->Idle(8);
    m_Script->Frame().TouchUp(0, OnIt);
    Application::RunFrames(10, 0.25f);
    EXPECT_EQ(values, std::vector<int>{0});
    // Still the one click from the short tap: the second hold swallows its release as well.
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerInputTests, ForwardersReportTheirObject)
{
    GameObject* go = MakeTarget("Item");
    auto* listener = QEL::EventTriggerListener::Get(go, 0.2f, false, 2.0f);
    EXPECT_EQ(QEL::EventTriggerListener::Get(go), listener);
    std::vector<std::string> seen;
    listener->OnClick = QEL::EventTriggerListener::VoidDelegate([&](GameObject* o) { seen.push_back("click:" + o->GetName()); });
    listener->OnDown = QEL::EventTriggerListener::EventDelegate(
        [&](GameObject* o, PointerEventData& e) { seen.push_back("down:" + o->GetName() + ":" + std::to_string(e.pointerId)); });
    listener->OnSelectEvent = QEL::EventTriggerListener::VoidDelegate([&](GameObject*) { seen.push_back("select"); });

    // A tap while another finger is on the screen clicks nothing.
    m_Script->Frame().TouchDown(1, OffIt);
    m_Script->Frame().TouchDown(0, OnIt);
    m_Script->Frame().TouchUp(0, OnIt);
    m_Script->Frame().TouchUp(1, OffIt);
    m_Script->Frame().TouchDown(0, OnIt);
    m_Script->Frame().TouchUp(0, OnIt);
    Application::RunFrames(6);
    // Finger 1 still rests elsewhere during the first tap, so that tap yields select and down but
    // no click. The second tap has the screen to itself and clicks. Select comes before down, and
    // only once, as the object is still selected at the second press.
    EXPECT_EQ(seen, (std::vector<std::string>{"select", "down:Item:0", "down:Item:0", "click:Item"}));

    // Clicks by count: 2 is a double click; the pressed state follows down and up.
    using Handler = QEL::ClickEventListener::Handler;
    auto* clicks = QEL::ClickEventListener::Get(MakeTarget("Bar"));
    std::vector<std::string> got;
    clicks->SetClickEventHandler(Handler([&](GameObject*) { got.push_back("click"); }));
    clicks->SetDoubleClickEventHandler(Handler([&](GameObject*) { got.push_back("double"); }));
    // Reading the pressed state inside the handlers checks that it has changed before they run; a
    // "?" in the list marks a state that lags behind.
    clicks->SetPointerDownHandler(Handler([&](GameObject*) { got.push_back(clicks->IsPressed() ? "down" : "?"); }));
    clicks->SetPointerUpHandler(Handler([&](GameObject*) { got.push_back(clicks->IsPressed() ? "?" : "up"); }));
    EventSystem::DoubleTap(clicks->gameObject());
    // The second tap reports a double click in place of a second click, not in addition to it.
    EXPECT_EQ(got, (std::vector<std::string>{"down", "up", "click", "down", "up", "double"}));
}

TEST_F(PointerInputTests, DragHandlerForwardsLeftDragsAsPointsInTheParentPlane)
{
    GameObject* parent = MakeTarget("Map");
    parent->GetComponent<RectTransform>()->SetAnchoredPosition3D({0, 0, 40}); // the depth is dropped
    GameObject* knob = MakeTarget("Knob");
    // Passing false keeps the local placement, so the knob lies on the lower left corner of its
    // parent and takes the pointer there.
    knob->transform()->SetParent(parent->transform(), false);
    auto* drag = QEL::DragHandler::Get(knob);
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return [&seen, what](Vector3 p, PointerEventData&) {
            seen.push_back(std::string(what) + "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," +
                           std::to_string(int(p.z)) + ")");
        };
    };
    drag->onBeginDrag().AddListener(record("begin"));
    drag->onDrag().AddListener(record("drag"));
    drag->onEndDrag().AddListener(record("end"));
    // Without this frame the handler would not yet have the rectangle it needs to convert points.
    Application::RunFrames(1); // OnBegin takes the parent's rectangle

    PointerEventData lone;
    drag->OnEndDrag(lone); // no drag began
    EXPECT_TRUE(seen.empty());

    EventSystem::PointerDown(Vector2(10, 10), 0);
    EventSystem::PointerMove(Vector2(30, 10), 0);
    EventSystem::PointerUp(Vector2(40, 20), 0);
    EventSystem::PointerDown(Vector2(10, 10), PointerId::MouseRight);
    EventSystem::PointerMove(Vector2(30, 10), PointerId::MouseRight);
    EventSystem::PointerUp(Vector2(30, 10), PointerId::MouseRight);
    // The drag begins at the first move, so begin carries (30,10) and not the press point (10,10).
    // Releasing at a new position first reports a drag to it and then the end. The z of 0 shows
    // that the parent's depth of 40 is left out, and the right button adds nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin(30,10,0)", "drag(30,10,0)", "drag(40,20,0)", "end(40,20,0)"}));
}

} // namespace
