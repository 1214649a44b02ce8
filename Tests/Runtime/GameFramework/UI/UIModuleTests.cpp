/*
 * Exercises QEL::UIModule from opening a window to destroying the module: stack order and depths,
 * canvas numbering, hiding below full-screen windows, failed or interrupted loads, and reopening.
 * Small window classes are registered with a type name and, for most, a layer and template
 * location, so that tests can open them by class or by name. Apply runs open and close steps,
 * while Find and NestedOrders read the resulting stack and canvases. The fixture supplies the
 * module, the UI root and the recorded events. Since TakeEvents empties that record, each event
 * check covers only what happened since the previous one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Tests/Runtime/GameFramework/UI/UITestSupport.h"
#include "Tests/Support/Expect.h"

namespace UITest {

/// Counts its binding hook.
class CountingWindow : public QEL::UIWindow
{
public:
    // Shows how far preparation got: 0 means the hook was never reached, and 1 after a reopen
    // means it was not run a second time.
    int Binds = 0;
    void BindMemberProperty() override { ++Binds; }
};

// Each window needs a class of its own, because the module is asked for windows by type and
// opening a type again reuses its window.
class WindowA : public CountingWindow {};
class WindowB : public CountingWindow {};
class WindowC : public CountingWindow {};
class WindowD : public CountingWindow {};
class WindowTop : public CountingWindow {};
class WindowX : public CountingWindow {};
class WindowY : public CountingWindow {};
class WindowZ : public CountingWindow {};
/// Its template is found by its short name.
class Window : public CountingWindow {};
class ShownWindow : public CountingWindow {};
class NoCanvasWindow : public CountingWindow {};
class MissingWindow : public CountingWindow {};
// Registered as a window type but given no window attribute below, so opening it gets past the
// type and stops at the attribute lookup.
class NoAttributeWindow : public CountingWindow {};
// The reverse case: it has a window attribute but is no UIWindow, so the attribute cannot be the
// reason its opening fails.
class NotAWindow : public Corvel::Object {};

} // namespace UITest

using QEL::UILayer;

// The registered text must be "UITest." plus the short name: Class() builds that string for its
// lookup, and Find() compares it with the window's name.
CORVEL_TYPE(UITest::WindowA, "UITest.WindowA", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowB, "UITest.WindowB", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowC, "UITest.WindowC", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowD, "UITest.WindowD", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowTop, "UITest.WindowTop", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowX, "UITest.WindowX", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowY, "UITest.WindowY", QEL::UIWindow)
CORVEL_TYPE(UITest::WindowZ, "UITest.WindowZ", QEL::UIWindow)
CORVEL_TYPE(UITest::Window, "UITest.Window", QEL::UIWindow)
CORVEL_TYPE(UITest::ShownWindow, "UITest.ShownWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::NoCanvasWindow, "UITest.NoCanvasWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::MissingWindow, "UITest.MissingWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::NoAttributeWindow, "UITest.NoAttributeWindow", QEL::UIWindow)
CORVEL_TYPE(UITest::NotAWindow, "UITest.NotAWindow")
QEL_WINDOW_ATTRIBUTE(UITest::WindowA, UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowB, UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowC, UILayer::Bottom, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowD, 1, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowTop, UILayer::Top, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowX, UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::WindowY, UILayer::UI, true, "FullScreen")
QEL_WINDOW_ATTRIBUTE(UITest::WindowZ, UILayer::UI, false, "Window")
QEL_WINDOW_ATTRIBUTE(UITest::Window, UILayer::UI)
QEL_WINDOW_ATTRIBUTE(UITest::ShownWindow, UILayer::UI, false, "Shown")
QEL_WINDOW_ATTRIBUTE(UITest::NoCanvasWindow, UILayer::UI, false, "NoCanvas")
QEL_WINDOW_ATTRIBUTE(UITest::MissingWindow, UILayer::UI, true, "Missing")
QEL_WINDOW_ATTRIBUTE(UITest::NotAWindow, UILayer::UI)

namespace UITest {
namespace {

using Corvel::Canvas;
using Corvel::OperationStatus;
using Corvel::TypeOf;

using UIModuleTests = UIFixture;

// Maps a short name to its registered type, so "WindowA" looks up "UITest.WindowA". Apply checks
// the result for null before using it.
const Corvel::Type* Class(const std::string& shortName) { return Corvel::Type::Find("UITest." + shortName); }

// Returns a borrowed pointer; the stack's shared pointers hold the window, so do not keep the
// result past a close of that window. A window that is still loading or failed to load is found
// too, as long as it is in the stack.
QEL::UIWindow* Find(const QEL::UIModule& ui, const std::string& shortName)
{
    for (const auto& window : ui.GetStack())
        if (window->GetWindowName() == "UITest." + shortName)
            return window.get();
    return nullptr;
}

/// Every canvas of the window's instance but the root, in hierarchy order.
std::vector<int> NestedOrders(const QEL::UIWindow& window)
{
    std::vector<int> orders;
    // A std::function, captured by reference, lets the lambda call itself.
    std::function<void(const Corvel::Transform*)> walk = [&](const Corvel::Transform* t) {
        for (int i = 0; i < t->childCount(); ++i) {
            if (const Canvas* c = t->GetChild(i)->gameObject()->GetComponent<Canvas>())
                orders.push_back(c->GetSortingOrder());
            // Descends whether or not the child has a canvas: "Top" has none, yet "Nested1" below
            // it must be counted. Recording a child before its descendants gives the order
            // Top/Nested1, Inactive, Slot.
            walk(t->GetChild(i));
        }
    };
    walk(window.GetSceneNode()->transform());
    return orders;
}

/// "+A" opens A and finishes its load; "-A" closes it.
void Apply(QEL::UIModule& ui, const std::vector<std::string>& steps)
{
    for (const std::string& step : steps) {
        const Corvel::Type* type = Class(step.substr(1));
        // A fatal assertion returns only from Apply; the calling test carries on with the steps
        // done so far.
        ASSERT_NE(type, nullptr) << step;
        // The wait makes each opening finish before the next step. Tests that need a window in
        // mid-load therefore call OpenUIAsync themselves.
        if (step[0] == '+')
            ui.OpenUIAsync(type)->WaitForAsyncComplete();
        else
            ui.CloseWindow(type);
    }
}

TEST_F(UIModuleTests, StackOrdersByLayerAndNumbersDepthsPerLayer)
{
    struct Case
    {
        const char* Name;
        std::vector<std::string> Steps;
        std::vector<std::pair<std::string, int>> Expected; // bottom first: window and depth
    };
    // A depth is the layer's base plus 100 for each window below it in the same layer. With C on
    // Bottom and A and B on UI, that gives 0, 2000 and 2000 + 100 = 2100. WindowD's plain layer
    // number 1 shares the UI layer, so it follows A at 2100 once B is closed.
    const Case cases[] = {
        {"push by layer", {"+WindowA", "+WindowB", "+WindowC"}, {{"WindowC", 0}, {"WindowA", 2000}, {"WindowB", 2100}}},
        {"reopen moves to the top of its layer",
         {"+WindowA", "+WindowB", "+WindowC", "+WindowA"},
         {{"WindowC", 0}, {"WindowB", 2000}, {"WindowA", 2100}}},
        {"close in the middle renumbers the layer",
         {"+WindowA", "+WindowB", "+WindowD", "-WindowB"},
         {{"WindowA", 2000}, {"WindowD", 2100}}},
        {"a higher layer stays above later windows",
         {"+WindowTop", "+WindowA", "+WindowC", "+WindowB"},
         {{"WindowC", 0}, {"WindowA", 2000}, {"WindowB", 2100}, {"WindowTop", 8000}}},
        {"closing what is not open does nothing", {"+WindowA", "-WindowB"}, {{"WindowA", 2000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Apply(UI(), c.Steps);
        // Must be fatal, since the loop below indexes the stack by the expected size.
        ASSERT_EQ(UI().GetStack().size(), c.Expected.size());
        for (std::size_t i = 0; i < c.Expected.size(); ++i) {
            const QEL::UIWindow& window = *UI().GetStack()[i];
            EXPECT_EQ(window.GetWindowName(), "UITest." + c.Expected[i].first);
            EXPECT_EQ(window.GetDepth(), c.Expected[i].second) << window.GetWindowName();
        }
        // The cases share one module, so each must leave the stack empty or its windows would
        // shift the next case's depths.
        for (const auto& [name, depth] : c.Expected)
            UI().CloseWindow(Class(name));
        EXPECT_TRUE(UI().GetStack().empty());
    }
}

TEST_F(UIModuleTests, NestedCanvasesFollowTheDepthEvenAtZero)
{
    // The first Bottom window gets depth 0, the order its root canvas already has after loading: its
    // nested canvases (Top/Nested1, Inactive, Slot) still step by 5.
    Apply(UI(), {"+WindowC", "+WindowA", "+WindowB"});
    QEL::UIWindow* c = Find(UI(), "WindowC");
    QEL::UIWindow* b = Find(UI(), "WindowB");
    EXPECT_EQ(NestedOrders(*c), (std::vector<int>{5, 10, 15}));
    // A takes 2000 and B 2100, so B's nested canvases get 2105, 2110 and 2115. The inactive one is
    // numbered as well.
    EXPECT_EQ(NestedOrders(*b), (std::vector<int>{2105, 2110, 2115}));
    EXPECT_EQ(b->GetSceneNode()->GetComponent<Canvas>()->GetOverrideSorting(), true);
    EXPECT_EQ(b->GetSceneNode()->GetComponent<Canvas>()->GetSortingLayerName(), "Default");

    // Setting the depth it has touches nothing; a new one renumbers.
    Canvas* nested = b->GetSceneNode()->transform()->Find("Top/Nested1")->gameObject()->GetComponent<Canvas>();
    // 999 is a marker that numbering by fives would not produce here: it survives only if SetDepth
    // leaves the canvases alone when the depth is unchanged.
    nested->SetSortingOrder(999);
    b->SetDepth(2100);
    EXPECT_EQ(nested->GetSortingOrder(), 999);
    // With A gone, B drops from 2100 to 2000. This real change overwrites the marker with 2005.
    UI().CloseWindow<WindowA>();
    EXPECT_EQ(b->GetDepth(), 2000);
    EXPECT_EQ(NestedOrders(*b), (std::vector<int>{2005, 2010, 2015}));
}

TEST_F(UIModuleTests, PreparedFullScreenWindowHidesWhatLiesBelowIt)
{
    using V = std::vector<UIEvent>;
    Apply(UI(), {"+WindowX"});
    EXPECT_EQ(TakeEvents(), (V{{-1, "UITest.WindowX"}}));

    // Y is full screen but still loading: it hides nothing; Z above it shows.
    auto loading = UI().OpenUIAsync<WindowY>();
    // Z shares a bundle with X, which is already loaded, while Y's bundle is its own. Z can thus
    // finish while Y is still loading.
    Apply(UI(), {"+WindowZ"});
    EXPECT_TRUE(UI().IsAnyLoading());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"UITest.WindowX", "UITest.WindowY", "UITest.WindowZ"}));
    EXPECT_EQ(TakeEvents(), (V{{-1, "UITest.WindowZ"}}));
    EXPECT_TRUE(Find(UI(), "WindowX")->GetVisible());

    // Once Y is prepared, X below it is hidden; Y and Z show. Each change is one event.
    Finish(*loading);
    EXPECT_EQ(loading->Status(), OperationStatus::Succeed);
    EXPECT_FALSE(UI().IsAnyLoading());
    // The comparison is ordered: Y's shown event comes before X's hidden one. Z was already
    // visible and sends none.
    EXPECT_EQ(TakeEvents(), (V{{-1, "UITest.WindowY"}, {-2, "UITest.WindowX"}}));
    EXPECT_FALSE(Find(UI(), "WindowX")->GetVisible());
    // Hiding moves the instance's root to another render layer; the instance itself stays in the
    // scene.
    EXPECT_EQ(Find(UI(), "WindowX")->GetSceneNode()->GetLayer(), QEL::UIModule::WINDOW_HIDE_LAYER);
    EXPECT_TRUE(Find(UI(), "WindowZ")->GetVisible());
    // X has 2000 and Y 2100: the slot Y took when it was opened, before its template had loaded.
    EXPECT_EQ(Find(UI(), "WindowY")->GetDepth(), 2100);

    // A pass that changes nothing sends nothing.
    Apply(UI(), {"+WindowZ"});
    EXPECT_TRUE(TakeEvents().empty());

    // Closing Y sends no hidden event for it; X shows again.
    UI().CloseWindow<WindowY>();
    EXPECT_EQ(TakeEvents(), (V{{-1, "UITest.WindowX"}}));
    EXPECT_TRUE(Find(UI(), "WindowX")->GetVisible());
}

TEST_F(UIModuleTests, AuthoredOnTheShownLayerSendsNoShownEventButHidingSendsOne)
{
    using V = std::vector<UIEvent>;
    // This template's root already lies on the shown layer, so becoming visible changes nothing
    // and no event is due.
    Apply(UI(), {"+ShownWindow"});
    EXPECT_TRUE(Find(UI(), "ShownWindow")->GetVisible());
    EXPECT_TRUE(TakeEvents().empty());
    Apply(UI(), {"+WindowY"});
    EXPECT_EQ(TakeEvents(), (V{{-1, "UITest.WindowY"}, {-2, "UITest.ShownWindow"}}));
    // Hidden windows ignore the pointer.
    EXPECT_FALSE(Find(UI(), "ShownWindow")->GetSceneNode()->GetComponent<Corvel::GraphicRaycaster>()->GetEnabled());
}

TEST_F(UIModuleTests, ClassesThatAreNoWindowsFailWithTheirTextsAndLeaveTheStack)
{
    Apply(UI(), {"+WindowA"});
    // Compared after each failure to prove that a rejected class leaves no entry behind and does
    // not disturb WindowA.
    const std::vector<std::string> before = StackNames();
    QELTest::ExpectThrowMessage<Corvel::Exception>([&] { (void)UI().OpenUIAsync<NotAWindow>(); },
                                                "Window UITest.NotAWindow create instance failed.");
    QELTest::ExpectThrowMessage<Corvel::Exception>([&] { (void)UI().OpenUIAsync<NoAttributeWindow>(); },
                                                "Window UITest.NoAttributeWindow not found WindowAttribute attribute.");
    EXPECT_EQ(StackNames(), before);

    // The synchronous form carries the error in its task.
    auto task = UI().OpenUI<NoAttributeWindow>();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_NE(task.GetException(), nullptr);
    EXPECT_EQ(StackNames(), before);
}

TEST_F(UIModuleTests, ClosingWhileTheTemplateLoadsLeavesNoInstance)
{
    Apply(UI(), {"+WindowX"});
    (void)TakeEvents();
    // Taken while only X is open, so an instance of Y created late would show up as an extra
    // child.
    const int rootChildren = m_Root->childCount();

    auto op = UI().OpenUIAsync<WindowY>();
    // The shared pointer keeps the window object alive after the close, so that its state can
    // still be inspected below.
    const std::shared_ptr<QEL::UIWindow> window = op->WindowPtr();
    ASSERT_NE(window->GetHandle(), nullptr);
    // The close must fall between the start and the end of the load; if the template were already
    // there, this path would not be tested.
    ASSERT_FALSE(window->IsLoadDone());
    UI().CloseWindow<WindowY>();
    EXPECT_FALSE(UI().HasWindow<WindowY>());

    Finish(*op);
    // Extra frames give late work a chance to create an instance before its absence is checked.
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(op->Status(), OperationStatus::Failed);
    EXPECT_EQ(window->GetSceneNode(), nullptr);
    EXPECT_FALSE(window->GetIsPrepare());
    EXPECT_EQ(static_cast<CountingWindow&>(*window).Binds, 0);
    EXPECT_EQ(m_Root->childCount(), rootChildren);
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(Find(UI(), "WindowX")->GetVisible());
    EXPECT_EQ(Outstanding(), 1); // X's template only
}

TEST_F(UIModuleTests, FailedTemplatesLeaveTheWindowUnpreparedInItsSlot)
{
    // A template that is not there: the operation fails, the full-screen window hides nothing and keeps
    // its depth slot.
    Apply(UI(), {"+WindowX"});
    auto missing = UI().OpenUIAsync<MissingWindow>();
    Finish(*missing);
    EXPECT_EQ(missing->Status(), OperationStatus::Failed);
    EXPECT_EQ(missing->Error(), "AssetObject is null.");
    Apply(UI(), {"+WindowA"});
    // X has 2000 and the failed window keeps 2100, so A gets 2200.
    EXPECT_EQ(Find(UI(), "WindowA")->GetDepth(), 2200);
    EXPECT_TRUE(Find(UI(), "WindowX")->GetVisible());
    EXPECT_FALSE(Find(UI(), "MissingWindow")->GetIsPrepare());
    EXPECT_FALSE(UI().IsAnyLoading());

    // A template without a canvas: the error reaches the console and the window stays unprepared.
    auto noCanvas = UI().OpenUIAsync<NoCanvasWindow>();
    Finish(*noCanvas);
    EXPECT_FALSE(Find(UI(), "NoCanvasWindow")->GetIsPrepare());
    bool logged = false;
    // Searches for a part of the text, so anything logged around it does not matter.
    for (const std::string& e : Errors())
        logged = logged || e.find("Not found Canvas in panel UITest.NoCanvasWindow") != std::string::npos;
    EXPECT_TRUE(logged);
    // The cast is unchecked and relies on the test windows deriving from CountingWindow.
    EXPECT_EQ(static_cast<CountingWindow*>(Find(UI(), "NoCanvasWindow"))->Binds, 0);
}

TEST_F(UIModuleTests, ReopeningAPreparedWindowRerunsOnlyThePrepareStep)
{
    auto task = UI().OpenUI<Window>(); // the location falls back to the short name "Window"
    ASSERT_TRUE(task.IsCompleted());
    Window* window = task.GetResult();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetAssetName(), "Window");
    EXPECT_TRUE(window->GetIsPrepare());
    EXPECT_EQ(window->GetSceneNode()->transform()->GetParent(), m_Root);
    EXPECT_EQ(window->Binds, 1);
    // Held across the reopening so that the comparison below can tell whether the window kept its
    // handle or loaded a new one.
    const std::shared_ptr<Corvel::AssetHandle> handle = window->GetHandle();

    auto again = UI().OpenUIAsync<Window>();
    EXPECT_EQ(again->Window(), window);
    Corvel::PackageSystem::Update(); // start
    Corvel::PackageSystem::Update(); // first update
    EXPECT_EQ(again->Status(), OperationStatus::Succeed);
    EXPECT_EQ(window->GetHandle(), handle);
    EXPECT_EQ(window->Binds, 1);
    // Still one reference: reopening did not take a second one on the template.
    EXPECT_EQ(Outstanding(), 1);
}

TEST_F(UIModuleTests, TopWindowQueries)
{
    EXPECT_EQ(UI().GetTopWindow(), "");
    // With a layer given, only that layer is searched; a layer without windows yields an empty
    // string, like an empty stack.
    EXPECT_EQ(UI().GetTopWindow(0), "");
    Apply(UI(), {"+WindowC", "+WindowA", "+WindowTop"});
    EXPECT_EQ(UI().GetTopWindow(), "UITest.WindowTop");
    EXPECT_EQ(UI().GetTopWindow(static_cast<int>(UILayer::Bottom)), "UITest.WindowC");
    EXPECT_EQ(UI().GetTopWindow(static_cast<int>(UILayer::Tips)), "");
    EXPECT_TRUE(UI().HasWindow<WindowA>());
    EXPECT_FALSE(UI().HasWindow<WindowB>());
}

TEST_F(UIModuleTests, RemovingTheModuleDestroysEveryWindow)
{
    Apply(UI(), {"+WindowC", "+WindowA"});
    // Copies the stack, so the window objects outlive the module and can be asked for their scene
    // nodes.
    std::vector<std::shared_ptr<QEL::UIWindow>> windows = UI().GetStack();
    // UI() and StackNames() go through m_Module and must not be called after this.
    Corvel::DestroyImmediate(m_Module);
    for (const auto& window : windows)
        EXPECT_EQ(window->GetSceneNode(), nullptr) << window->GetWindowName();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(m_Root->childCount(), 0);
    EXPECT_EQ(Outstanding(), 0);
}

TEST_F(UIModuleTests, FirstFrameKeepsTheUITopAndShowsTheRootOnlyWithARootModule)
{
    // The fixture has already run the first frame with a root module present, so its effects can
    // be checked at once.
    EXPECT_EQ(m_Root->gameObject()->GetLayer(), QEL::UIModule::WINDOW_SHOW_LAYER);
    EXPECT_EQ(m_Root->GetParent()->gameObject()->GetLayer(), 0);
    EXPECT_TRUE(m_Root->gameObject()->IsKeptOnLoad());

    // Without a root module a module touches nothing.
    Corvel::DestroyImmediate(m_Module->GetComponent<QEL::RootModule>());
    Corvel::GameObject* other = Corvel::GameObject::Create("OtherRoot");
    auto* module = Corvel::GameObject::Create("Other Module")->AddComponent<QEL::UIModule>();
    // The root must be set before the frame runs; otherwise the unchanged layer below would prove
    // nothing.
    module->SetUIRoot(other->transform());
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(other->GetLayer(), 0);
    EXPECT_FALSE(other->IsKeptOnLoad());
}

} // namespace
} // namespace UITest
