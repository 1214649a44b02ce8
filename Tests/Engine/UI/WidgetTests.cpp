/*
 * Drives buttons, toggles, sliders and canvases directly through their methods, without templates
 * or tap routing. Most steps change a value and then compare two things: the widget's state and a
 * local record filled by its listeners. That record separates setters that notify from those that
 * stay silent. Each test reuses one widget throughout, so later expectations build on the values
 * and listeners left by earlier steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Toggle.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

using WidgetTests = EngineFixture;

// A listener target with two methods of the same signature, needed to show that removal tells
// methods of one object apart. It borrows the log, which must outlive each call.
struct Panel
{
    std::vector<std::string>* Log;
    void OnStart() { Log->push_back("start"); }
    void OnSettings() { Log->push_back("settings"); }
};

TEST_F(WidgetTests, ButtonListenersAddRemoveAndInvokeInOrder)
{
    auto* button = GameObject::Create("StarGameBtn")->AddComponent<Button>();
    std::vector<std::string> log;
    Panel panel{&log};
    button->onClick.AddListener(Delegate<void()>(&panel, &Panel::OnStart));
    button->onClick.AddListener(Delegate<void()>(&panel, &Panel::OnSettings));
    // The returned delegate is kept because a lambda, unlike an object and method pair, cannot be
    // written again to match the first one.
    auto lambda = button->onClick.AddListener([&] { log.push_back("lambda"); });
    button->onClick.AddListener(nullptr); // ignored
    // Three and not four: the null listener is dropped when added, so it neither counts nor gets
    // called.
    EXPECT_EQ(button->onClick.GetListenerCount(), 3);

    button->onClick.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "settings", "lambda"}));

    // Removal goes by identity: a fresh delegate of the same object and method removes the first one.
    log.clear();
    button->onClick.RemoveListener(Delegate<void()>(&panel, &Panel::OnStart));
    button->onClick.RemoveListener(lambda);
    button->Press();
    EXPECT_EQ(log, (std::vector<std::string>{"settings"}));

    // Listeners added while invoking run from the next call on.
    log.clear();
    // Adding during the call must not disturb the running pass: the log ends at "adder", with no
    // "late". The new listener is then removed before another invoke could reach it.
    button->onClick.AddListener([&] {
        log.push_back("adder");
        button->onClick.AddListener([&] { log.push_back("late"); });
    });
    button->onClick.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"settings", "adder"}));

    log.clear();
    button->onClick.RemoveAllListeners();
    button->onClick.Invoke();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(button->onClick.GetListenerCount(), 0);
}

TEST_F(WidgetTests, ButtonPressNeedsAnInteractableActiveButton)
{
    GameObject* object = GameObject::Create("SetBtn");
    auto* button = object->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Each of the two presses breaks one condition while the other holds, so the single zero check
    // below proves that either one alone blocks the click.
    button->SetInteractable(false);
    button->Press();
    button->SetInteractable(true);
    object->SetActive(false);
    button->Press();
    EXPECT_EQ(clicks, 0);
    object->SetActive(true);
    button->Press();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTests, ToggleNotifiesChangesAndShowsItsCheckMark)
{
    GameObject* object = GameObject::Create("AgreementToggle");
    GameObject* mark = GameObject::Create("Checkmark", object->transform());
    auto* toggle = object->AddComponent<Toggle>();
    toggle->SetGraphic(mark);
    // Assigning the graphic applies the current state at once: the toggle is off, so the active
    // mark is hidden without any change of value.
    EXPECT_FALSE(mark->activeSelf());

    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    toggle->SetIsOn(true);
    toggle->SetIsOn(true); // no change, no call
    toggle->SetIsOnWithoutNotify(false);
    // One entry for three calls: the repeated true is no change, and the silent setter switches
    // the value and the mark without calling listeners.
    EXPECT_EQ(seen, (std::vector<bool>{true}));
    EXPECT_FALSE(mark->activeSelf());

    PointerEventData left;
    toggle->OnPointerClick(left);
    EXPECT_TRUE(toggle->GetIsOn());
    EXPECT_TRUE(mark->activeSelf());
    PointerEventData right;
    right.button = InputButton::Right;
    toggle->OnPointerClick(right);
    EXPECT_TRUE(toggle->GetIsOn());
    // The second entry comes from the left click, which notifies like a normal set. The right
    // click adds nothing and leaves the toggle on.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(WidgetTests, SliderClampsAndNotifiesChanges)
{
    auto* slider = GameObject::Create("DownloadSlider")->AddComponent<Slider>();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    struct Case
    {
        float Set;
        float Expected;
    };
    // Assumes the starting range of 0 to 1. Values outside it go to the nearer end, infinity
    // included, while NaN, which has no nearer end, becomes the minimum.
    const Case cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        slider->SetValue(c.Set);
        EXPECT_EQ(slider->GetValue(), c.Expected) << c.Set;
    }
    // Changes only: 0.25, 1, 0, (NaN gives 0 again: nothing), 1.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1.0f, 0.0f, 1.0f}));

    slider->SetMinValue(2.0f);
    slider->SetMaxValue(10.0f);
    slider->SetWholeNumbers(true);
    slider->SetValue(4.6f);
    // With whole numbers on, 4.6 rounds to 5. The normalized value is then (5 - 2) / (10 - 2) =
    // 3/8.
    EXPECT_EQ(slider->GetValue(), 5.0f);
    EXPECT_FLOAT_EQ(slider->GetNormalizedValue(), 3.0f / 8.0f);
    slider->SetValueWithoutNotify(7.0f);
    // Looks at the last entry alone: the silent change to 7 must leave the notified 5 in place,
    // whatever the range changes above recorded.
    EXPECT_EQ(seen.back(), 5.0f);

    // The fill spans the value from the left, whichever way the value was set; its heights stay.
    auto* fill = GameObject::Create("Fill", slider->transform())->AddComponent<RectTransform>();
    fill->SetAnchorMin({0.5f, 0.25f});
    fill->SetAnchorMax({0.5f, 0.75f});
    slider->SetFillRect(fill);
    EXPECT_EQ(fill->GetAnchorMin(), Vector2(0.0f, 0.25f));
    // Setting the rect places it immediately from the current value 7: (7 - 2) / (10 - 2) = 5/8.
    // Both x anchors are overwritten, while the y anchors 0.25 and 0.75 are kept.
    EXPECT_EQ(fill->GetAnchorMax(), Vector2(5.0f / 8.0f, 0.75f));
    slider->SetValue(10.0f);
    EXPECT_EQ(fill->GetAnchorMax(), Vector2(1.0f, 0.75f));
    slider->SetValueWithoutNotify(2.0f);
    // The minimum value gives a fill of zero width, and the silent setter still has to move it.
    EXPECT_EQ(fill->GetAnchorMax(), Vector2(0.0f, 0.75f));
}

TEST_F(WidgetTests, CanvasOrderIsSixteenBitAndNestedCanvasesInheritIt)
{
    GameObject* root = GameObject::Create("UICanvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->SetSortingOrder(40000);
    // The setter clamps to the 16-bit range; plain truncation would turn 40000 into -25536 and put
    // the canvas behind others.
    EXPECT_EQ(canvas->GetSortingOrder(), 32767);
    canvas->SetSortingOrder(-40000);
    EXPECT_EQ(canvas->GetSortingOrder(), -32768);
    // The same number is refused when set by field name: that path throws where the setter clamps.
    EXPECT_ANY_THROW(Type::Find("Corvel.Canvas")->SetField(*canvas, "sortingOrder", 40000));
    canvas->SetSortingOrder(2100);

    auto* nested = GameObject::Create("Widget", root->transform())->AddComponent<Canvas>();
    nested->SetSortingOrder(5);
    EXPECT_TRUE(canvas->IsRootCanvas());
    EXPECT_FALSE(nested->IsRootCanvas());
    EXPECT_EQ(nested->GetRootCanvas(), canvas);
    // The nested canvas keeps its own order of 5 but sorts with the root's 2100 until it overrides
    // sorting.
    EXPECT_EQ(nested->GetEffectiveSortingOrder(), 2100);
    nested->SetOverrideSorting(true);
    EXPECT_EQ(nested->GetEffectiveSortingOrder(), 5);
    EXPECT_EQ(nested->GetSortingLayerName(), "Default");
}

} // namespace
} // namespace CorvelTest
