#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Input/Input.h"
#include "Engine/Input/ScriptedInputSource.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/EventTrigger.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

/// Records the clicks it receives (count, pointer id, button).
class ClickRecorder final : public Component, public IPointerClickHandler
{
public:
    struct Click
    {
        int Count;
        int PointerId;
        InputButton Button;
    };
    std::vector<Click> Clicks;
    void OnPointerClick(PointerEventData& e) override { Clicks.push_back({e.clickCount, e.pointerId, e.button}); }
};

/// Records the button state seen by the frame hook, and the clicks so far at that moment.
class FrameProbe final : public Component
{
public:
    std::vector<bool> PrimaryDown;
    const std::vector<ClickRecorder::Click>* Clicks = nullptr;
    std::vector<std::size_t> ClicksAtFrame;

protected:
    void OnFrame() override
    {
        PrimaryDown.push_back(Input::GetMouseButtonDown(0));
        ClicksAtFrame.push_back(Clicks ? Clicks->size() : 0);
    }
};

class EventSystemTests : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Screen::Internal::SetSize(800, 600);
        m_Canvas = MakeCanvas("UICanvas", 0);
    }

    GameObject* MakeCanvas(const char* name, int order)
    {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<RectTransform>();
        object->AddComponent<Canvas>()->SetSortingOrder(order);
        return object;
    }

    /// A raycast image with its lower-left corner at `at` (pixels) under `parent`.
    GameObject* MakeImage(const char* name, GameObject* parent, Vector2 at, Vector2 size)
    {
        GameObject* object = GameObject::Create(name, parent->transform());
        auto* r = object->AddComponent<RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetPivot({0, 0});
        r->SetAnchoredPosition(at);
        r->SetSizeDelta(size);
        object->AddComponent<Image>();
        return object;
    }

    /// An event trigger on `object` that logs "Name:kind" for every event it hears.
    void Watch(GameObject* object)
    {
        static const std::pair<EventTriggerType, const char*> kinds[] = {
            {EventTriggerType::PointerEnter, "enter"}, {EventTriggerType::PointerExit, "exit"},
            {EventTriggerType::PointerDown, "down"},   {EventTriggerType::PointerUp, "up"},
            {EventTriggerType::PointerClick, "click"}, {EventTriggerType::InitializePotentialDrag, "init"},
            {EventTriggerType::BeginDrag, "begin"},    {EventTriggerType::Drag, "drag"},
            {EventTriggerType::EndDrag, "end"},        {EventTriggerType::Drop, "drop"},
            {EventTriggerType::Select, "select"},      {EventTriggerType::Deselect, "deselect"},
            {EventTriggerType::UpdateSelected, "update"}};
        auto* trigger = object->AddComponent<EventTrigger>();
        for (const auto& [id, kind] : kinds) {
            EventTrigger::Entry entry;
            entry.eventID = id;
            entry.callback.AddListener([this, name = object->GetName(), kind = std::string(kind)](BaseEventData&) {
                m_Events.push_back(name + ":" + kind);
            });
            trigger->GetTriggers().push_back(std::move(entry));
        }
    }

    /// The events logged since the last call.
    std::vector<std::string> TakeEvents() { return std::exchange(m_Events, {}); }

    GameObject* m_Canvas = nullptr;
    std::vector<std::string> m_Events;
};

using Events = std::vector<std::string>;

TEST_F(EventSystemTests, TapOnAButtonClicksItAndOnlyThere)
{
    GameObject* object = MakeImage("StarGameBtn", m_Canvas, {100, 100}, {200, 80});
    auto* button = object->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    EventSystem::Tap(Vector2(200, 140));
    EXPECT_EQ(clicks, 1);
    EventSystem::Tap(Vector2(99, 140));  // left of it
    EventSystem::Tap(Vector2(200, 181)); // above it
    EXPECT_EQ(clicks, 1);
    EventSystem::Tap(object);
    EXPECT_EQ(clicks, 2);

    // Pressed on the button, released elsewhere: no click; the other way round neither.
    EventSystem::PointerDown(Vector2(200, 140));
    EventSystem::PointerUp(Vector2(500, 500));
    EventSystem::PointerDown(Vector2(500, 500));
    EventSystem::PointerUp(Vector2(200, 140));
    EXPECT_EQ(clicks, 2);

    // Right button taps reach click handlers but buttons ignore them.
    EventSystem::Tap(Vector2(200, 140), PointerId::MouseRight);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTests, TopmostTargetTakesThePointerAndBlocksWhatIsBelow)
{
    GameObject* below = MakeImage("Below", m_Canvas, {0, 0}, {400, 400});
    auto* recorder = below->AddComponent<ClickRecorder>();
    GameObject* mask = MakeImage("Mask", m_Canvas, {0, 0}, {200, 200}); // later sibling: drawn above

    EventSystem::Tap(Vector2(100, 100));
    EXPECT_TRUE(recorder->Clicks.empty());
    EXPECT_EQ(EventSystem::Raycast({100, 100}), mask);

    mask->GetComponent<Image>()->SetRaycastTarget(false);
    EventSystem::Tap(Vector2(100, 100));
    mask->GetComponent<Image>()->SetRaycastTarget(true);
    mask->SetActive(false);
    EventSystem::Tap(Vector2(100, 100));
    EXPECT_EQ(recorder->Clicks.size(), 2u);
    mask->SetActive(true);

    // A second root canvas sorted below does not block; sorted above it does, whatever the scene order.
    GameObject* other = MakeCanvas("Other", -1);
    MakeImage("Cover", other, {0, 0}, {800, 600});
    EventSystem::Tap(Vector2(300, 300));
    EXPECT_EQ(recorder->Clicks.size(), 3u);
    other->GetComponent<Canvas>()->SetSortingOrder(1);
    EventSystem::Tap(Vector2(300, 300));
    EXPECT_EQ(recorder->Clicks.size(), 3u);
    // Its input receiver switched off, the canvas above lets the pointer through; a canvas under it as well.
    auto* receiver = other->AddComponent<GraphicRaycaster>();
    GameObject* nested = MakeCanvas("Nested", 2);
    nested->transform()->SetParent(other->transform(), false);
    MakeImage("NestedCover", nested, {0, 0}, {800, 600});
    EXPECT_EQ(EventSystem::Raycast({600, 450})->GetName(), "NestedCover"); // from the centre up
    receiver->SetEnabled(false);
    EXPECT_EQ(EventSystem::Raycast({600, 450}), nullptr);
    EventSystem::Tap(Vector2(300, 300));
    EXPECT_EQ(recorder->Clicks.size(), 4u);
    receiver->SetEnabled(true);
    EXPECT_EQ(EventSystem::Raycast({600, 450})->GetName(), "NestedCover");
    recorder->Clicks.pop_back();

    // A click on a child without a handler goes to the nearest parent that has one.
    other->SetActive(false);
    GameObject* label = MakeImage("Label", below, {300, 300}, {50, 50});
    EventSystem::Tap(Vector2(320, 320));
    ASSERT_EQ(recorder->Clicks.size(), 4u);
    EXPECT_EQ(EventSystem::GetPointerData(-1)->pointerPress.Get(), nullptr);
    EXPECT_EQ(EventSystem::GetPointerData(-1)->lastPress.Get(), below);
    EXPECT_EQ(EventSystem::Raycast({320, 320}), label);
}

TEST_F(EventSystemTests, ClickCountsWithinTheIntervalOnTheSameTarget)
{
    GameObject* a = MakeImage("A", m_Canvas, {0, 0}, {100, 100});
    GameObject* b = MakeImage("B", m_Canvas, {200, 0}, {100, 100});
    auto* ra = a->AddComponent<ClickRecorder>();
    auto* rb = b->AddComponent<ClickRecorder>();
    auto counts = [](const ClickRecorder* r) {
        std::vector<int> out;
        for (const auto& c : r->Clicks)
            out.push_back(c.Count);
        return out;
    };

    EventSystem::DoubleTap(a);
    EXPECT_EQ(counts(ra), (std::vector<int>{1, 2}));
    EventSystem::Tap(a); // still inside the interval: a third click
    EXPECT_EQ(counts(ra).back(), 3);

    // Gaps of exact binary fractions: 0.25 s continues the count, 0.375 s starts again.
    Application::RunFrames(1, 0.375f);
    EventSystem::Tap(Vector2(50, 50));
    Application::RunFrames(1, 0.25f);
    EventSystem::Tap(Vector2(50, 50));
    Application::RunFrames(1, 0.375f);
    EventSystem::Tap(Vector2(50, 50));
    EXPECT_EQ(counts(ra), (std::vector<int>{1, 2, 3, 1, 2, 1}));

    // Another target, or another pointer, starts its own count.
    EventSystem::Tap(b);
    EventSystem::Tap(a, 0);
    EventSystem::Tap(a, 0);
    EXPECT_EQ(counts(rb), (std::vector<int>{1}));
    EXPECT_EQ(counts(ra), (std::vector<int>{1, 2, 3, 1, 2, 1, 1, 2}));
    EXPECT_EQ(ra->Clicks.back().PointerId, 0);
}

TEST_F(EventSystemTests, FrameLoopDeliversTouchesAndMouseOncePerPointer)
{
    GameObject* object = MakeImage("Target", m_Canvas, {0, 0}, {100, 100});
    auto* recorder = object->AddComponent<ClickRecorder>();
    auto* probe = GameObject::Create("Probe")->AddComponent<FrameProbe>();
    probe->Clicks = &recorder->Clicks;
    auto script = std::make_shared<ScriptedInputSource>();
    script->Frame().TouchDown(0, {10, 10});
    script->Frame().TouchUp(0, {20, 20});     // click, before the frame hooks
    script->Frame().MouseDown(0, {50, 50});   // a real mouse: one click for pointer -1, not two
    script->Frame().MouseUp(0, {50, 50});
    script->Frame().TouchDown(3, {60, 60}).TouchUp(3, {60, 60}); // down and up in one frame
    script->Frame().TouchDown(1, {10, 10});
    script->Frame().TouchMove(1, {300, 300}).TouchUp(1, {300, 300}); // dragged off: no click
    Input::SetSource(script);
    Application::RunFrames(8);

    ASSERT_EQ(recorder->Clicks.size(), 3u);
    EXPECT_EQ(recorder->Clicks[0].PointerId, 0);
    EXPECT_EQ(recorder->Clicks[1].PointerId, PointerId::MouseLeft);
    EXPECT_EQ(recorder->Clicks[2].PointerId, 3);
    EXPECT_EQ(probe->ClicksAtFrame, (std::vector<std::size_t>{0, 1, 1, 2, 3, 3, 3, 3}));
    // The primary button reads down in the frames of each first press (touches included).
    EXPECT_EQ(probe->PrimaryDown, (std::vector<bool>{true, false, true, false, true, true, false, false}));

    // With the event system off, input still reads but no widget hears it.
    EventSystem::SetEnabled(false);
    script->Frame().TouchDown(0, {10, 10});
    script->Frame().TouchUp(0, {10, 10});
    Application::RunFrames(2);
    EXPECT_EQ(recorder->Clicks.size(), 3u);
}

TEST_F(EventSystemTests, HoverEntersAndExitsTheObjectAndItsParents)
{
    GameObject* panel = MakeImage("Panel", m_Canvas, {0, 0}, {400, 200});
    GameObject* item = MakeImage("Item", panel, {0, 0}, {100, 100});
    GameObject* other = MakeImage("Other", panel, {200, 0}, {100, 100});
    Watch(panel);
    Watch(item);
    Watch(other);
    auto script = std::make_shared<ScriptedInputSource>();
    Input::SetSource(script);

    // Until the mouse moves it hovers nothing, although it sits at (0, 0) over the item.
    Application::RunFrames(1);
    EXPECT_EQ(TakeEvents(), Events{});
    script->Frame().MouseMove({50, 50});
    script->Frame().MouseMove({250, 50}); // to a sibling: the panel stays entered
    script->Frame().MouseMove({350, 50}); // the panel alone
    script->Frame().MouseMove({500, 500});
    Application::RunFrames(4);
    EXPECT_EQ(TakeEvents(), (Events{"Item:enter", "Panel:enter", "Item:exit", "Other:enter", "Other:exit",
                                    "Panel:exit"}));

    // A touch is over its object from press to release; the press selects the object, which then hears
    // a selection update every frame until a press elsewhere deselects it.
    script->Frame().TouchDown(0, {50, 50});
    script->Frame();
    script->Frame().TouchUp(0, {50, 50});
    script->Frame().TouchDown(1, {700, 500}).TouchUp(1, {700, 500});
    Application::RunFrames(4);
    EXPECT_EQ(TakeEvents(), (Events{"Item:enter", "Panel:enter", "Item:select", "Item:down", "Item:init",
                                    "Item:update", "Item:update", "Item:up", "Item:click", "Item:exit",
                                    "Panel:exit", "Item:update", "Item:deselect"}));
    EXPECT_EQ(EventSystem::GetCurrentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTests, DragBeginsPastTheThresholdAndCancelsThePressOfAnotherObject)
{
    GameObject* list = MakeImage("List", m_Canvas, {0, 0}, {400, 400});
    GameObject* item = MakeImage("Item", list, {0, 0}, {100, 100});
    GameObject* bin = MakeImage("Bin", m_Canvas, {500, 0}, {100, 100});
    Watch(list);
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Watch(bin);

    // Within the threshold a press stays a press, and the release clicks.
    EventSystem::PointerDown(Vector2(50, 50), 0);
    EventSystem::PointerMove(Vector2(57, 57), 0); // 9.9 px
    EXPECT_EQ(TakeEvents(), (Events{"List:enter", "List:select", "List:init"}));
    EventSystem::PointerUp(Vector2(57, 57), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TakeEvents(), Events{"List:exit"});

    // Past it the list drags: the item hears its release at once and no click follows.
    EventSystem::PointerDown(Vector2(50, 50), 0);
    EXPECT_TRUE(button->IsPointerDown());
    EventSystem::PointerMove(Vector2(50, 61), 0);
    EXPECT_FALSE(button->IsPointerDown());
    EventSystem::PointerMove(Vector2(50, 61), 0); // not moving: no drag event
    EventSystem::PointerMove(Vector2(80, 90), 0);
    const PointerEventData* data = EventSystem::GetPointerData(0);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->dragging);
    EXPECT_EQ(data->pointerDrag.Get(), list);
    EXPECT_EQ(data->pointerPress.Get(), nullptr);
    EventSystem::PointerUp(Vector2(80, 90), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TakeEvents(), (Events{"List:enter", "List:init", "List:begin", "List:drag", "List:drag", "List:drop",
                                    "List:end", "List:exit"}));

    // Released over a drop handler: it hears the drop before the drag ends. The release moves there
    // first, which drags once more.
    EventSystem::PointerDown(Vector2(50, 50), 0);
    EventSystem::PointerMove(Vector2(100, 50), 0);
    TakeEvents();
    EventSystem::PointerUp(Vector2(550, 50), 0);
    EXPECT_EQ(TakeEvents(), (Events{"List:exit", "Bin:enter", "List:drag", "Bin:drop", "List:end", "Bin:exit"}));

    // Driven by the frame loop, a mouse drag begins, goes on and ends the same way.
    auto script = std::make_shared<ScriptedInputSource>();
    script->Frame().MouseDown(0, {50, 50});
    script->Frame().MouseMove({50, 80});
    script->Frame().MouseMove({60, 90}).MouseUp(0, {60, 90});
    Input::SetSource(script);
    Application::RunFrames(3);
    EXPECT_EQ(TakeEvents(), (Events{"List:enter", "List:init", "List:update", "List:begin", "List:drag",
                                    "List:update", "List:drag", "List:drop", "List:end", "List:update"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTests, AThrowingHandlerIsLoggedAndTheOthersStillRun)
{
    GameObject* object = MakeImage("Btn", m_Canvas, {0, 0}, {100, 100});
    auto* button = object->AddComponent<Button>();
    button->onClick.AddListener([] { throw std::runtime_error("listener failed"); });
    auto* recorder = object->AddComponent<ClickRecorder>();
    EventSystem::Tap(object);
    EXPECT_EQ(recorder->Clicks.size(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("listener failed"), std::string::npos);
}

} // namespace
} // namespace CorvelTest
