/*
 * Runs SafeTop on a simulated 1080x2400 screen and checks how far it lowers a panel and which bar
 * it puts into the gap. The fixture builds a canvas root, Panel hangs a stretched panel below it,
 * and ExpectBar measures the outcome. The safe area belongs to the screen, not to a panel, so each
 * test sets it before adding the component that reads it.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/SafeTop.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using QEL::SafeTop;

namespace {

constexpr int Width = 1080;
constexpr int Height = 2400;

class SafeTopTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Screen::Internal::SetSize(Width, Height);
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<Canvas>();
        m_Root = root->AddComponent<RectTransform>();
    }

    /// A full-screen panel with one child of its own.
    RectTransform* Panel(const char* name)
    {
        GameObject* go = GameObject::Create(name, m_Root->transform());
        auto* rect = go->AddComponent<RectTransform>();
        // Stretched anchors with no size delta make the top offset start at 0, so ExpectBar can
        // read the inset straight from it.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        // With a child already present, the checks can tell that the bar goes in front of it as
        // the first sibling.
        GameObject::Create("Content", go->transform())->AddComponent<RectTransform>();
        return rect;
    }

    RectTransform* m_Root = nullptr;
};

/// Checks the bar and the inset of a panel that was full screen: a black "Mask" first child spanning
/// the panel's width from its lowered top edge up to the screen's top.
void ExpectBar(RectTransform* panel, float height, const char* what)
{
    // The offset counts from the parent's top edge and is negative downwards: an inset of 132
    // reads as -132.
    EXPECT_FLOAT_EQ(panel->GetOffsetMax().y, -height) << what;
    // The ASSERT lines guard the child access and pointers below. They leave only this helper; the
    // calling test goes on.
    ASSERT_EQ(panel->transform()->childCount(), 2) << what;
    Transform* first = panel->transform()->GetChild(0);
    EXPECT_EQ(first->GetName(), "Mask") << what;
    auto* image = first->gameObject()->GetComponent<Image>();
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(image->GetColor(), Color::Black()) << what;
    auto* bar = first->gameObject()->GetComponent<RectTransform>();
    ASSERT_NE(bar, nullptr) << what;
    // A bottom pivot on the panel's top edge makes the bar grow upwards, out of the panel.
    EXPECT_EQ(bar->GetPivot(), Vector2(0.5f, 0.0f)) << what;
    EXPECT_EQ(bar->GetAnchorMin(), Vector2(0.0f, 1.0f)) << what;
    EXPECT_EQ(bar->GetAnchorMax(), Vector2(1.0f, 1.0f)) << what;
    EXPECT_EQ(bar->GetSizeDelta(), Vector2(0.0f, height)) << what;
    EXPECT_EQ(first->GetLocalScale(), Vector3::One()) << what;
    const auto corners = bar->GetWorldCorners(); // LB, LT, RT, RB
    EXPECT_FLOAT_EQ(corners[0].x, 0.0f) << what;
    EXPECT_FLOAT_EQ(corners[0].y, Height - height) << what;
    EXPECT_FLOAT_EQ(corners[2].x, static_cast<float>(Width)) << what;
    EXPECT_FLOAT_EQ(corners[2].y, static_cast<float>(Height)) << what;
}

} // namespace

TEST_F(SafeTopTests, BarAndInsetAreTheTopInsetAtLeast100)
{
    struct Case
    {
        const char* Name;
        bool SetArea;
        Rect SafeArea;
        float Expected;
    };
    // Expected is the larger of 100 and the screen height minus the safe area's top edge. A bottom
    // inset of 132 gives 2400 - (132 + 2268) = 0, hence 100.
    const Case cases[] = {
        {"no notch", false, {}, 100.0f},
        {"notch of 132", true, {0, 0, Width, Height - 132}, 132.0f},
        {"notch of 132 and a bottom inset", true, {0, 60, Width, Height - 60 - 132}, 132.0f},
        {"bottom inset only is no notch", true, {0, 132, Width, Height - 132}, 100.0f},
        {"small notch", true, {0, 0, Width, Height - 40}, 100.0f},
        {"safe area above the screen", true, {0, 0, Width, Height + 50}, 100.0f},
    };
    for (const Case& c : cases) {
        // The row without an area has to come first, because an area set by one row stays for the
        // next.
        if (c.SetArea)
            Screen::Internal::SetSafeArea(c.SafeArea);
        RectTransform* panel = Panel(c.Name);
        panel->gameObject()->AddComponent<SafeTop>();
        Application::RunFrames(1);
        ExpectBar(panel, c.Expected, c.Name);
        DestroyImmediate(panel->gameObject());
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SafeTopTests, SetTopValueUsesItsOwnValueForBarAndInset)
{
    Screen::Internal::SetSafeArea({0, 0, Width, Height - 132});
    // The explicit 60 must win over both this shared 132 and the minimum of 100.
    SafeTop::CheckNotch(); // 132 now shared by every instance
    RectTransform* panel = Panel("Panel");
    GameObject* holder = GameObject::Create("Holder");
    // The holder is not the panel, so the bar must land on the rectangle passed in, and without a
    // frame being run.
    holder->AddComponent<SafeTop>()->SetTopValue(panel, 60.0f);
    ExpectBar(panel, 60.0f, "explicit 60");
}

TEST_F(SafeTopTests, WithoutRectangleNothingIsAdded)
{
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<SafeTop>();
    Application::RunFrames(1);
    EXPECT_EQ(plain->transform()->childCount(), 0);
    EXPECT_TRUE(Errors().empty());
    // A missing rectangle on the component's own object is passed over quietly, but an explicit
    // null target throws.
    EXPECT_THROW(plain->GetComponent<SafeTop>()->SetTopValue(nullptr, 10.0f), ArgumentNullException);
}
