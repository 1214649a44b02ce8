/*
 * Checks the loading-screen and splash templates in two stages: first as loaded data, then as a
 * live copy under a canvas. The table of paths drives the structural test, which looks up each
 * widget from the root and checks its component, its own active flag and that its name is unique
 * in the tree. The tap test instantiates the loading screen and sends taps at computed widget
 * centres, switching layers on and off between taps. Its steps share one screen, so each depends
 * on which layers the earlier ones left active.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Slider.h"
#include "Engine/UI/Text.h"
#include "Engine/UI/Toggle.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

using UITemplateTests = EngineFixture;

// Walks the tree depth first and counts the starting object as well as its descendants, so a name
// found once gives 1, not 0. Names must match exactly, and t must not be null because it is
// dereferenced at once.
int CountNamed(const Transform* t, const std::string& name)
{
    int n = t->gameObject()->GetName() == name ? 1 : 0;
    for (int i = 0; i < t->childCount(); ++i)
        n += CountNamed(t->GetChild(i), name);
    return n;
}

/// Paths below the loading screen's root of the objects and widgets its manager uses, with the
/// component each must carry and whether it starts active.
struct Named
{
    const char* Path;
    // Takes the object instead of a component type, so rows asking for different components can
    // share one table.
    std::function<bool(const GameObject*)> Has;
    bool Active;
};

template <class T>
bool Has(const GameObject* o)
{
    return o->GetComponent<T>() != nullptr;
}

// For rows that only need the object to exist, such as plain containers; their active flag is
// still checked.
bool AnyObject(const GameObject*) { return true; }

// Paths start below the root, so the root's own name is left out. The flag is the object's own:
// Tip starts inactive while Tip/TipMsg is listed as active, because a hidden parent does not
// change the child's flag.
const Named kLoadWidgets[] = {
    {"Mask", &Has<Image>, true},
    {"Tip", &AnyObject, false},
    {"Btn", &AnyObject, false},
    {"Agreement", &AnyObject, false},
    {"EnterGameTip", &AnyObject, false},
    {"Btn/AnnouncementBtn/NoticeRedPoint", &AnyObject, false},
    {"Tip/TipMsg", &Has<Text>, true},
    {"DownloadMsg", &Has<Text>, true},
    {"Tip/TipApplyBtn", &Has<Button>, true},
    {"Tip/TipCancelBtn", &Has<Button>, true},
    {"Btn/SetBtn", &Has<Button>, true},
    {"Btn/AnnouncementBtn", &Has<Button>, true},
    {"Agreement/ApplyAgreementBtn", &Has<Button>, true},
    {"Agreement/CancelAgreementBtn", &Has<Button>, true},
    {"Agreement/UserAgreementBtn", &Has<Button>, true},
    {"Agreement/PrivateAgreementBtn", &Has<Button>, true},
    {"Btn/StarGameBtn", &Has<Button>, true},
    {"DownloadSlider", &Has<Slider>, true},
    {"Agreement/AgreementToggle", &Has<Toggle>, true},
};

TEST_F(UITemplateTests, LoadingScreenTemplateHoldsItsNamedWidgetsOnce)
{
    Ref<GameObject> load = Resources::LoadTemplate("Load/UILoad");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->GetName(), "UILoad");
    EXPECT_NE(load->GetComponent<RectTransform>(), nullptr);
    for (const Named& n : kLoadWidgets) {
        Transform* t = load->transform()->Find(n.Path);
        // Stops the test at the first missing path, since the lines below dereference the result.
        ASSERT_NE(t, nullptr) << n.Path;
        EXPECT_TRUE(n.Has(t->gameObject())) << n.Path;
        EXPECT_EQ(t->gameObject()->activeSelf(), n.Active) << n.Path;
        EXPECT_NE(t->gameObject()->GetComponent<RectTransform>(), nullptr) << n.Path;
        const std::string name = t->gameObject()->GetName();
        // Counts over the whole screen, not just the siblings, so a second TipMsg under another
        // parent would give 2 and fail.
        EXPECT_EQ(CountNamed(load->transform(), name), 1) << name;
    }
    const Slider* slider = load->transform()->Find("DownloadSlider")->gameObject()->GetComponent<Slider>();
    EXPECT_EQ(slider->GetMinValue(), 0.0f);
    EXPECT_EQ(slider->GetMaxValue(), 1.0f);
    // The slider must point at the Fill inside this same tree; comparing pointers rules out an
    // equal-looking rect elsewhere.
    EXPECT_EQ(slider->GetFillRect(), load->transform()->Find("DownloadSlider/Fill")->gameObject()->GetComponent<RectTransform>());
}

TEST_F(UITemplateTests, SplashTemplateIsAFullScreenObject)
{
    Ref<GameObject> splash = Resources::LoadTemplate("Splash/UISplash");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->GetName(), "UISplash");
    const auto* rect = splash->GetComponent<RectTransform>();
    ASSERT_NE(rect, nullptr);
    // Anchors from (0, 0) to (1, 1) tie the rect to opposite corners of its parent, so it
    // stretches with the parent's size.
    EXPECT_EQ(rect->GetAnchorMin(), Vector2(0, 0));
    EXPECT_EQ(rect->GetAnchorMax(), Vector2(1, 1));
    EXPECT_NE(splash->GetComponent<Image>(), nullptr);
}

TEST_F(UITemplateTests, InstantiatedLoadingScreenAnswersTapsLayerByLayer)
{
    // Tap points are computed from the layout, so the screen size is fixed before the canvas and
    // its widgets exist.
    Screen::Internal::SetSize(1280, 720);
    GameObject* root = GameObject::Create("UIRoot");
    GameObject* canvas = GameObject::Create("UICanvas", root->transform());
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* screen = Instantiate(Resources::LoadTemplate("Load/UILoad").Get(), canvas->transform());
    ASSERT_NE(screen, nullptr);
    auto find = [&](const char* path) { return screen->transform()->Find(path)->gameObject(); };

    // The tip's buttons sit above everything else once the tip shows.
    int applied = 0;
    find("Tip/TipApplyBtn")->GetComponent<Button>()->onClick.AddListener([&] { ++applied; });
    // Averages two opposite corners: with corners at (100, 50) and (300, 110) the tap lands at
    // (200, 80). It is evaluated on each call, so it follows the current layout.
    auto centre = [&](const char* path) {
        const auto c = find(path)->GetComponent<RectTransform>()->GetWorldCorners();
        return Vector2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
    };
    // Taken once while the tip is hidden and used for both taps, so the tip's active flag is the
    // one thing that differs between them.
    const Vector2 applyAt = centre("Tip/TipApplyBtn");
    EventSystem::Tap(applyAt);
    EXPECT_EQ(applied, 0); // hidden
    find("Tip")->SetActive(true);
    EventSystem::Tap(applyAt);
    EXPECT_EQ(applied, 1);
    // Hides the tip again so that it cannot take the taps meant for the title buttons.
    find("Tip")->SetActive(false);

    // The title buttons stay blocked by the mask until it closes.
    int started = 0;
    find("Btn/StarGameBtn")->GetComponent<Button>()->onClick.AddListener([&] { ++started; });
    find("Btn")->SetActive(true);
    EventSystem::Tap(centre("Btn/StarGameBtn"));
    // The button's own layer is active here, so a count of 0 shows that the mask took the tap.
    EXPECT_EQ(started, 0);
    find("Mask")->SetActive(false);
    EventSystem::Tap(centre("Btn/StarGameBtn"));
    EXPECT_EQ(started, 1);

    // The copy's toggle drives the copy's own check mark.
    find("Agreement")->SetActive(true);
    auto* toggle = find("Agreement/AgreementToggle")->GetComponent<Toggle>();
    // Instantiation must redirect the reference to the copied check mark; one still aimed at the
    // template would leave this screen's mark unchanged.
    EXPECT_EQ(toggle->GetGraphic(), find("Agreement/AgreementToggle/Checkmark"));
    EventSystem::Tap(centre("Agreement/AgreementToggle"));
    EXPECT_TRUE(toggle->GetIsOn());
    EXPECT_TRUE(find("Agreement/AgreementToggle/Checkmark")->activeSelf());
}

} // namespace
} // namespace CorvelTest
