#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Tests/Runtime/GameFramework/UI/UITestSupport.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/RealTimeFrames.h"

namespace UITest {

class SlotWidget : public QEL::UIWidget {};
class PlainWidget : public QEL::UIWidget {};
/// Its template is found by its short name.
class ItemWidget : public QEL::UIWidget {};

/// Builds its widgets when prepared: over its "Slot" (a nested canvas of the template, so already
/// numbered by the window: 2115 at depth 2100), over its "Plain" (no canvas, created hidden) and over a
/// copy of `Prefab` (canvases 203 and -203).
class WidgetWindow : public QEL::UIWindow
{
public:
    static inline Corvel::GameObject* Prefab = nullptr;
    SlotWidget* Slot = nullptr;
    PlainWidget* Plain = nullptr;
    SlotWidget* FromPrefab = nullptr;

    void BindMemberProperty() override
    {
        Slot = CreateWidget<SlotWidget>("Slot");
        Plain = CreateWidget<PlainWidget>("Plain", false);
        FromPrefab = CreateWidgetByPrefab<SlotWidget>(Prefab);
    }
};

class LowerWindow : public QEL::UIWindow {};
class CoverWindow : public QEL::UIWindow {};

} // namespace UITest

CORVEL_TYPE(UITest::WidgetWindow, "UITest.WidgetWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::LowerWindow, "UITest.LowerWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::CoverWindow, "UITest.CoverWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::ItemWidget, "UITest.ItemWidget", QEL::UIWidget)
QEL_WINDOW_ATTRIBUTE(UITest::WidgetWindow, QEL::UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::LowerWindow, QEL::UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::CoverWindow, QEL::UILayer::Tips, true, "Window")

namespace UITest {
namespace {

using Corvel::Canvas;
using Corvel::GameObject;

class UIWidgetTests : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        GameObject* prefab = GameObject::Create("ItemPrefab");
        prefab->AddComponent<Corvel::RectTransform>();
        prefab->AddComponent<Canvas>()->SetSortingOrder(203);
        GameObject* inner = GameObject::Create("Inner", prefab->transform());
        inner->AddComponent<Corvel::RectTransform>();
        inner->AddComponent<Canvas>()->SetSortingOrder(-203);
        WidgetWindow::Prefab = prefab;
    }

    /// Opens the lower window, then the widget window above it in the same layer (depth 2100).
    WidgetWindow& OpenWidgetWindow()
    {
        UI().OpenUIAsync<LowerWindow>()->WaitForAsyncComplete();
        auto op = UI().OpenUIAsync<WidgetWindow>();
        op->WaitForAsyncComplete();
        return static_cast<WidgetWindow&>(*op->Window());
    }
};

int Order(QEL::UIWidget* widget, const char* child = nullptr)
{
    GameObject* node = widget->GetSceneNode();
    if (child)
        node = node->transform()->Find(child)->gameObject();
    return node->GetComponent<Canvas>()->GetSortingOrder();
}

TEST_F(UIWidgetTests, WidgetCanvasesKeepTheirOffsetFromTheWindowThroughDepthChanges)
{
    WidgetWindow& window = OpenWidgetWindow();
    ASSERT_EQ(window.GetDepth(), 2100);
    ASSERT_NE(window.Slot, nullptr);
    ASSERT_NE(window.FromPrefab, nullptr);
    EXPECT_EQ(window.FromPrefab->GetSceneNode()->transform()->GetParent(), window.GetSceneNode()->transform());
    struct Expected
    {
        int Slot, Prefab, Inner;
    };
    const auto expect = [&](Expected e, const char* when) {
        EXPECT_EQ(Order(window.Slot), e.Slot) << when;
        EXPECT_EQ(Order(window.FromPrefab), e.Prefab) << when;
        EXPECT_EQ(Order(window.FromPrefab, "Inner"), e.Inner) << when;
    };
    expect({2115, 2103, 2097}, "created under 2100");

    // The window below closes: the widget window moves to 2000, its widgets with it.
    UI().CloseWindow<LowerWindow>();
    ASSERT_EQ(window.GetDepth(), 2000);
    expect({2015, 2003, 1997}, "after the move to 2000");
    UI().OpenUIAsync<LowerWindow>()->WaitForAsyncComplete();
    UI().OpenUIAsync<WidgetWindow>()->WaitForAsyncComplete(); // reopened above it again
    ASSERT_EQ(window.GetDepth(), 2100);
    expect({2115, 2103, 2097}, "back at 2100");
}

TEST_F(UIWidgetTests, AWidgetCreatedHiddenStaysHiddenWhenItsWindowShows)
{
    WidgetWindow& window = OpenWidgetWindow();
    ASSERT_NE(window.Plain, nullptr);
    EXPECT_FALSE(window.Plain->GetVisible());
    EXPECT_FALSE(window.Plain->GetSceneNode()->activeSelf());
    EXPECT_TRUE(window.Slot->GetVisible());
    EXPECT_EQ(window.Slot->GetSceneNode()->GetLayer(), QEL::UIWindow::WINDOW_SHOW_LAYER);

    // A full-screen window above hides the widget window and its widgets...
    UI().OpenUIAsync<CoverWindow>()->WaitForAsyncComplete();
    EXPECT_FALSE(window.GetVisible());
    EXPECT_EQ(window.Slot->GetSceneNode()->GetLayer(), QEL::UIWindow::WINDOW_HIDE_LAYER);
    // ...and closing it shows them again, but not the one hidden by its own wish.
    UI().CloseWindow<CoverWindow>();
    EXPECT_TRUE(window.GetVisible());
    EXPECT_TRUE(window.Slot->GetVisible());
    EXPECT_FALSE(window.Plain->GetVisible());

    window.Plain->ShowUI();
    EXPECT_TRUE(window.Plain->GetSceneNode()->activeSelf());
    window.Slot->HideUI();
    EXPECT_EQ(window.Slot->GetSceneNode()->GetLayer(), QEL::UIWindow::WINDOW_HIDE_LAYER);
    window.Slot->SetVisible(true); // the wish holds
    EXPECT_FALSE(window.Slot->GetVisible());
}

TEST_F(UIWidgetTests, DestroyLeavesTheParentAndTheScene)
{
    WidgetWindow& window = OpenWidgetWindow();
    EXPECT_EQ(window.Slot->GetOwnerWindow(), &window);
    EXPECT_EQ(window.Slot->GetParent(), &window);
    ASSERT_EQ(window.GetListChild().size(), 3u);
    Corvel::Ref<GameObject> slotNode = window.Slot->GetSceneNode();
    Corvel::Ref<GameObject> prefabNode = window.FromPrefab->GetSceneNode();

    window.Slot->Destroy();
    window.Slot = nullptr;
    EXPECT_EQ(window.GetListChild().size(), 2u);
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(slotNode);

    // A widget without a parent is left alone.
    auto orphan = std::make_shared<PlainWidget>();
    orphan->Destroy();

    // Closing the window destroys the rest with its instance.
    UI().CloseWindow<WidgetWindow>();
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(prefabNode);
}

TEST_F(UIWidgetTests, CreationOverNothingFailsAndTemplateFormsAreAsyncOnly)
{
    WidgetWindow& window = OpenWidgetWindow();
    EXPECT_EQ(window.CreateWidget<PlainWidget>("Nope"), nullptr);
    EXPECT_EQ(window.CreateWidget<PlainWidget>(static_cast<GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(window.CreateWidgetByPrefab<PlainWidget>(nullptr), nullptr);
    EXPECT_EQ(window.GetListChild().size(), 3u);
    QELTest::ExpectThrowMessage<Corvel::Exception>(
        [&] { (void)window.CreateWidgetByPath<PlainWidget>(nullptr, "Item"); }, "统一使用异步方式加载");
    QELTest::ExpectThrowMessage<Corvel::Exception>(
        [&] { (void)window.CreateWidgetByType<PlainWidget>(nullptr); }, "统一使用异步方式加载");
}

TEST_F(UIWidgetTests, TemplateWidgetsLoadThroughTheWindowsReferenceAndGoWithIt)
{
    WidgetWindow& window = OpenWidgetWindow();
    Corvel::Transform* content = window.FindChild("Plain");
    const int windowsOnly = Outstanding();
    auto byPath = window.CreateWidgetByPathAsync<SlotWidget>(content, "Item");
    auto byType = window.CreateWidgetByTypeAsync<ItemWidget>(content);
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return byPath.IsCompleted() && byType.IsCompleted(); }, 10.0));
    SlotWidget* item = byPath.GetResult();
    ItemWidget* typed = byType.GetResult();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetSceneNode()->GetName(), "ItemWidget");
    EXPECT_EQ(item->GetSceneNode()->transform()->GetParent(), content);
    EXPECT_EQ(item->GetAssetReference()->Parent(), window.GetAssetReference());
    // The synchronous form over a template goes through the same reference.
    auto sync = std::make_shared<PlainWidget>();
    ASSERT_TRUE(sync->CreateByPath("Item", &window, content));
    EXPECT_EQ(sync->GetSceneNode()->transform()->GetParent(), content);
    EXPECT_EQ(window.GetListChild().size(), 6u);
    EXPECT_EQ(Outstanding(), windowsOnly + 2); // recorded once each in the window's reference

    // A template canvas of order -203 (its child 7) under the window's 2100, and after a move to 2000.
    EXPECT_EQ(Order(item), 2097);
    EXPECT_EQ(Order(item, "Inner"), 2107);
    UI().CloseWindow<LowerWindow>();
    EXPECT_EQ(Order(item), 1997);
    EXPECT_EQ(Order(item, "Inner"), 2007);

    // Closing the window clears its reference (releasing the widget templates) and destroys the instances.
    Corvel::Ref<GameObject> itemNode = item->GetSceneNode();
    UI().CloseWindow<WidgetWindow>();
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(itemNode);
    EXPECT_EQ(Outstanding(), 0);
}

TEST_F(UIWidgetTests, ATemplateWidgetOfAWindowClosedMeanwhileComesBackNull)
{
    WidgetWindow& window = OpenWidgetWindow();
    auto task = window.CreateWidgetByPathAsync<SlotWidget>(window.FindChild("Plain"), "Item");
    UI().CloseWindow<WidgetWindow>();
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return task.IsCompleted(); }, 10.0));
    EXPECT_EQ(task.GetResult(), nullptr);
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(GameObject::Find("Item"), nullptr);
    UI().CloseWindow<LowerWindow>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(Outstanding(), 0);
}

} // namespace
} // namespace UITest
