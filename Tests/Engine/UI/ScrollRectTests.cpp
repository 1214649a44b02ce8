/*
 * Drives a vertical scroll view through its drag handlers, its setters and the frame loop, and
 * checks where the content ends up. The handlers are called directly rather than through the event
 * system, so no drag threshold or raycast plays a part. Dragging and scrollbar changes move the
 * content at once, while inertia, spring back, speed measurement and scrollbar visibility are
 * checked after frames have run. Tests therefore mix handler calls with RunFrames, and the order
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/ScrollRect.h"
#include "Engine/UI/Scrollbar.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

/// A 400 x 400 scroll view in the middle of a 1000 x 1000 screen with a content of 400 x 1400 pinned
/// to its top (so content y 0 shows the top, 1000 the bottom).
class ScrollRectTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        Screen::Internal::SetSize(1000, 1000);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* go = GameObject::Create("Scroll", canvas->transform());
        // Scroll and canvas are both centred, so the view's centre lies at screen point (500,
        // 500), where the drags start.
        go->AddComponent<RectTransform>()->SetSizeDelta({400.0f, 400.0f});
        m_Scroll = go->AddComponent<ScrollRect>();
        m_Content = GameObject::Create("Content", go->transform())->AddComponent<RectTransform>();
        m_Content->SetAnchorMin({0.0f, 1.0f});
        m_Content->SetAnchorMax({1.0f, 1.0f});
        // Anchors and pivot all sit on the top edge, so anchored y is the distance scrolled down.
        // The range is 1400 - 400 = 1000.
        m_Content->SetPivot({0.5f, 1.0f});
        m_Content->SetSizeDelta({0.0f, 1400.0f});
        m_Scroll->SetContent(m_Content);
        m_Scroll->SetHorizontal(false);
        m_Scroll->onValueChanged.AddListener([this](Vector2 v) { m_Values.push_back(v); });
        // One frame settles the initial layout, and the values it may have reported are dropped so
        // that tests see only their own changes.
        Application::RunFrames(1);
        m_Values.clear();
    }

    /// A left-button drag from the centre by `dy` screen pixels, one frame a step of `steps`.
    void Drag(float dy, int steps, float dt = 0.1f)
    {
        PointerEventData e;
        e.position = {500.0f, 500.0f};
        m_Scroll->OnInitializePotentialDrag(e);
        m_Scroll->OnBeginDrag(e);
        for (int i = 1; i <= steps; ++i) {
            // Positions are measured from the start, not added up, so the last step lands exactly
            // on `dy`: 300 in 3 steps gives 600, 700 and 800.
            e.position = {500.0f, 500.0f + dy * static_cast<float>(i) / static_cast<float>(steps)};
            m_Scroll->OnDrag(e);
            // The frame between moves gives the scroll view time over which to measure its speed.
            Application::RunFrames(1, dt);
        }
        m_Scroll->OnEndDrag(e);
    }

    [[nodiscard]] float Y() const { return m_Content->GetAnchoredPosition().y; }

    // Raw pointers into the scene built by SetUp; the fixture never deletes them.
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
    std::vector<Vector2> m_Values;
};

} // namespace

TEST_F(ScrollRectTests, ADragMovesTheContentWithThePointerOnTheEnabledAxis)
{
    m_Scroll->SetInertia(false);
    Drag(300.0f, 3);
    EXPECT_FLOAT_EQ(Y(), 300.0f);
    EXPECT_FLOAT_EQ(m_Content->GetAnchoredPosition().x, 0.0f);
    EXPECT_FALSE(m_Scroll->IsDragging());
    ASSERT_FALSE(m_Values.empty());
    // The reported value is 1 at the top and 0 at the bottom, so 300 of 1000 scrolled reads 0.7.
    EXPECT_FLOAT_EQ(m_Values.back().y, 1.0f - 300.0f / 1000.0f);
    // Other buttons do not drag.
    PointerEventData right;
    right.button = InputButton::Right;
    m_Scroll->OnBeginDrag(right);
    EXPECT_FALSE(m_Scroll->IsDragging());
}

TEST_F(ScrollRectTests, InertiaDeceleratesAtTheRatePerSecond)
{
    m_Scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
    m_Scroll->SetVelocity({0.0f, 200.0f});
    Application::RunFrames(1, 1.0f / 3.0f);
    // v = 200 * 0.135^(1/3), moved by v/3.
    const float v = 200.0f * std::pow(0.135f, 1.0f / 3.0f);
    // The speed decays before it is applied: 200 falls to about 102.6, and the content moves about
    // 34.2 rather than 66.7. The rate 0.135 is the component's default, as the test sets none.
    EXPECT_NEAR(m_Scroll->GetVelocity().y, v, 1e-3f);
    EXPECT_NEAR(Y(), v / 3.0f, 1e-3f);
    m_Scroll->StopMovement();
    Application::RunFrames(1);
    EXPECT_NEAR(Y(), v / 3.0f, 1e-3f);
    // A frame of no time moves nothing and measures no speed.
    m_Scroll->SetVelocity({0.0f, 50.0f});
    Application::RunFrames(1, 0.0f);
    // Neither decay nor measurement may touch the speed when no time has passed.
    EXPECT_EQ(m_Scroll->GetVelocity(), Vector2(0.0f, 50.0f));
}

TEST_F(ScrollRectTests, ADragMeasuresTheSpeedItLeavesBehind)
{
    Drag(100.0f, 2, 0.05f); // 50 a frame of 0.05 s: 1000 per second, eased in over two frames
    const float v = m_Scroll->GetVelocity().y;
    // Each frame closes half the gap to the measured 1000: first 0 to 500, then 500 to 750.
    EXPECT_NEAR(v, 1000.0f * 0.5f + (1000.0f - 500.0f) * 0.5f, 1e-2f);
    // Nothing is dragging any more, so movement beyond 100 can only come from inertia.
    Application::RunFrames(1, 0.05f);
    EXPECT_GT(Y(), 100.0f);
}

TEST_F(ScrollRectTests, MovementTypesAtTheEdges)
{
    // Clamped stops at the bounds; Elastic shows less than the overshoot and springs back.
    m_Scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    m_Scroll->SetInertia(false);
    // Starts at the top, so pulling down by 200 has nowhere to go; the next drag asks for 1500 and
    // stops at 1000.
    Drag(-200.0f, 1);
    EXPECT_FLOAT_EQ(Y(), 0.0f);
    Drag(1500.0f, 1);
    EXPECT_FLOAT_EQ(Y(), 1000.0f);

    // The clamped drag left the content at the bottom, so it goes back to the top before testing
    // the upper edge.
    m_Content->SetAnchoredPosition({0.0f, 0.0f});
    m_Scroll->SetMovementType(ScrollRect::MovementType::Elastic);
    PointerEventData e;
    e.position = {500.0f, 500.0f};
    // Handlers are called without the Drag helper because its frames come between move and
    // release; here the overshoot is read before any frame runs.
    m_Scroll->OnBeginDrag(e);
    e.position = {500.0f, 300.0f};
    m_Scroll->OnDrag(e);
    EXPECT_LT(Y(), 0.0f);
    EXPECT_GT(Y(), -200.0f);
    m_Scroll->OnEndDrag(e);
    Application::RunFrames(120);
    // The spring works although inertia is off. It only approaches the edge, hence the tolerance
    // of half a unit.
    EXPECT_NEAR(Y(), 0.0f, 0.5f);
}

TEST_F(ScrollRectTests, ScrollBarsFollowAndMoveTheContent)
{
    GameObject* barGo = GameObject::Create("Bar", m_Scroll->transform());
    auto* bar = barGo->AddComponent<Scrollbar>();
    m_Scroll->SetVerticalScrollbar(bar);
    m_Scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
    m_Content->SetAnchoredPosition({0.0f, 250.0f});
    Application::RunFrames(1);
    // The bar runs from 1 at the top to 0 at the bottom: 1 - 250 / 1000 = 0.75. Its size is the
    // visible share of the content.
    EXPECT_FLOAT_EQ(bar->GetValue(), 0.75f);
    EXPECT_FLOAT_EQ(bar->GetSize(), 400.0f / 1400.0f);
    bar->SetValue(0.0f);
    // Setting the bar moves the content immediately, without waiting for a frame.
    EXPECT_FLOAT_EQ(Y(), 1000.0f);
    // Auto-hide: a content that fits hides the bar.
    m_Content->SetSizeDelta({0.0f, 300.0f});
    Application::RunFrames(1);
    EXPECT_FALSE(barGo->activeSelf());
    m_Content->SetSizeDelta({0.0f, 1400.0f});
    Application::RunFrames(1);
    // The scroll view stays active while the bar is hidden, so it can bring the bar back once the
    // content overflows again.
    EXPECT_TRUE(barGo->activeSelf());
}

TEST_F(ScrollRectTests, AnExpandingViewportTakesTheHiddenBarsBreadth)
{
    GameObject* viewportGo = GameObject::Create("Viewport", m_Scroll->transform());
    auto* viewport = viewportGo->AddComponent<RectTransform>();
    viewport->SetAnchorMin({0.0f, 0.0f});
    viewport->SetAnchorMax({1.0f, 1.0f});
    viewport->SetPivot({0.0f, 1.0f});
    viewport->SetSizeDelta({0.0f, 0.0f});
    // Passing false keeps the content's local layout values, so it stays pinned to the top of its
    // new parent.
    m_Content->transform()->SetParent(viewport->transform(), false);
    m_Scroll->SetViewport(viewport);
    GameObject* barGo = GameObject::Create("Bar", m_Scroll->transform());
    barGo->AddComponent<RectTransform>()->SetSizeDelta({20.0f, 400.0f});
    m_Scroll->SetVerticalScrollbar(barGo->AddComponent<Scrollbar>());
    m_Scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    Application::RunFrames(1);
    EXPECT_TRUE(barGo->activeSelf());
    // The visible bar takes its 20 from the stretched viewport: 400 - 20 = 380. Once it hides, the
    // full 400 returns.
    EXPECT_FLOAT_EQ(viewport->GetRect().width, 380.0f);
    m_Content->SetSizeDelta({0.0f, 300.0f});
    Application::RunFrames(1);
    EXPECT_FALSE(barGo->activeSelf());
    EXPECT_FLOAT_EQ(viewport->GetRect().width, 400.0f);
}
