#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/ScrollRect.h"
#include "Engine/UI/Scrollbar.h"
#include "Extension/UI/LoopListView.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;
using QEL::ListItemArrangeType;
using QEL::LoopListView;
using QEL::LoopListViewInitParam;
using QEL::LoopListViewItem;
using QEL::SnapStatus;

namespace {

constexpr float kViewport = 500.0f;
constexpr float kItem = 100.0f;
constexpr float kCross = 300.0f;

bool IsVertical(ListItemArrangeType a)
{
    return a == ListItemArrangeType::TopToBottom || a == ListItemArrangeType::BottomToTop;
}

/// +1 where the list grows toward larger coordinates.
float Dir(ListItemArrangeType a)
{
    return a == ListItemArrangeType::BottomToTop || a == ListItemArrangeType::LeftToRight ? 1.0f : -1.0f;
}

const char* Name(ListItemArrangeType a)
{
    switch (a) {
    case ListItemArrangeType::TopToBottom: return "TopToBottom";
    case ListItemArrangeType::BottomToTop: return "BottomToTop";
    case ListItemArrangeType::LeftToRight: return "LeftToRight";
    case ListItemArrangeType::RightToLeft: return "RightToLeft";
    }
    return "?";
}

constexpr ListItemArrangeType kAll[] = {ListItemArrangeType::TopToBottom, ListItemArrangeType::BottomToTop,
                                        ListItemArrangeType::LeftToRight, ListItemArrangeType::RightToLeft};

/// A scroll view of 500 along the list's axis (300 across) on a 1000 x 1000 screen, a content, and an
/// item template "Item" of 100 along the axis.
class LoopListViewTests : public CorvelTest::EngineFixture
{
protected:
    void Build(ListItemArrangeType arrange, float itemSize = kItem, float padding = 0.0f)
    {
        m_Arrange = arrange;
        Screen::Internal::SetSize(1000, 1000);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* viewGo = GameObject::Create("List", canvas->transform());
        auto* viewRect = viewGo->AddComponent<RectTransform>();
        const bool vertical = IsVertical(arrange);
        viewRect->SetSizeDelta(vertical ? Vector2(kCross, kViewport) : Vector2(kViewport, kCross));
        m_Scroll = viewGo->AddComponent<ScrollRect>();
        m_Scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
        GameObject* content = GameObject::Create("Content", viewGo->transform());
        m_Content = content->AddComponent<RectTransform>();
        m_Content->SetSizeDelta({kCross, kCross});
        m_Scroll->SetContent(m_Content);
        m_Template = GameObject::Create("Item", canvas->transform());
        m_Template->AddComponent<RectTransform>()->SetSizeDelta(vertical ? Vector2(kCross, itemSize)
                                                                         : Vector2(itemSize, kCross));
        m_Template->AddComponent<LoopListViewItem>()->Padding = padding;
        m_View = viewGo->AddComponent<LoopListView>();
        m_View->SetArrangeType(arrange);
        m_View->ItemPrefabDataList().push_back({m_Template, 0, 0.0f});
    }

    /// Init with items measured as 100 beforehand, so that positions are exact from the start.
    void Init(int count, float defaultSize = kItem)
    {
        LoopListViewInitParam param = LoopListViewInitParam::CopyDefaultInitParam();
        param.mItemDefaultWithPaddingSize = defaultSize;
        InitWith(count, param);
    }

    void InitWith(int count, const LoopListViewInitParam& param)
    {
        m_View->InitListView(count, [this](LoopListView& view, int index) -> LoopListViewItem* {
            m_Requested.push_back(index);
            if (index == m_NullAt)
                return nullptr;
            return view.AllocOrNewListViewItem("Item");
        }, &param);
    }

    /// Scrolled `p` past the list's start.
    void ScrollTo(float p)
    {
        Vector3 c = m_Content->GetAnchoredPosition3D();
        (IsVertical(m_Arrange) ? c.y : c.x) = -Dir(m_Arrange) * p;
        m_Content->SetAnchoredPosition3D(c);
    }
    [[nodiscard]] float Scrolled() const
    {
        const Vector3 c = m_Content->GetAnchoredPosition3D();
        return -Dir(m_Arrange) * (IsVertical(m_Arrange) ? c.y : c.x);
    }
    [[nodiscard]] float AxisPos(LoopListViewItem* item) const
    {
        const Vector3 p = item->GetCachedRectTransform()->GetAnchoredPosition3D();
        return IsVertical(m_Arrange) ? p.y : p.x;
    }
    [[nodiscard]] int FirstShown() const { return m_View->GetShownItemByIndex(0)->GetItemIndex(); }
    [[nodiscard]] int LastShown() const
    {
        return m_View->GetShownItemByIndex(m_View->ShownItemCount() - 1)->GetItemIndex();
    }
    [[nodiscard]] float ContentSize() const
    {
        const Rect r = m_Content->GetRect();
        return IsVertical(m_Arrange) ? r.height : r.width;
    }

    ListItemArrangeType m_Arrange = ListItemArrangeType::TopToBottom;
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
    GameObject* m_Template = nullptr;
    LoopListView* m_View = nullptr;
    std::vector<int> m_Requested;
    int m_NullAt = -1000;
};

} // namespace

TEST_F(LoopListViewTests, ShownItemsFollowTheContentInEveryArrangement)
{
    // 100 items of 100 in a viewport of 500. The jump that starts the list shows 0..9 (it fills 500
    // past the end); then the content moves to p and one frame runs. New items come while the last
    // one ends less than 200 past the viewport's end (and the first begins less than 200 before its
    // start); the first goes once it ends more than 300 before the start, so 399 keeps item 0 (299
    // above) and 401 recycles it (301 above); the last goes once it begins more than 300 past the end.
    struct Case
    {
        float P;
        int First;
        int Last;
    };
    const Case cases[] = {{0, 0, 8}, {399, 0, 10}, {401, 1, 11}, {2000, 18, 26}, {9500, 93, 99}};
    for (ListItemArrangeType arrange : kAll) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(arrange)) + " p=" + std::to_string(c.P));
            Application::Internal::Reset();
            Build(arrange);
            Init(100);
            ScrollTo(c.P);
            Application::RunFrames(1);
            ASSERT_GT(m_View->ShownItemCount(), 0);
            EXPECT_EQ(FirstShown(), c.First);
            EXPECT_EQ(LastShown(), c.Last);
            EXPECT_EQ(m_View->ShownItemCount(), c.Last - c.First + 1);
            EXPECT_FLOAT_EQ(AxisPos(m_View->GetShownItemByIndex(0)), Dir(arrange) * kItem * c.First);
            EXPECT_FLOAT_EQ(ContentSize(), 10000.0f);
            EXPECT_FLOAT_EQ(Scrolled(), c.P);
            EXPECT_TRUE(Errors().empty());
        }
    }
}

TEST_F(LoopListViewTests, UnmeasuredItemsCountAsTheDefaultSizeUntilShown)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(100, 20.0f);
    // Items 0..6 are measured at 100; the other 93 still count 20 each.
    // The jump that starts the list fills a viewport past its end: items 0..9 are measured at 100,
    // the other 90 still count 20 each.
    EXPECT_EQ(LastShown(), 9);
    EXPECT_FLOAT_EQ(ContentSize(), 10 * 100.0f + 90 * 20.0f);
    EXPECT_FLOAT_EQ(m_View->GetItemPosMgr()->GetItemPos(12), 1000.0f + 2 * 20.0f);
}

TEST_F(LoopListViewTests, AnItemHandedOutInThisPassIsNeverRecycledInIt)
{
    // Recycling at 50 while new items come within 200: a new first item ends 100 before the start,
    // so it would be recycled and asked for again without end if the pass that made it could drop it.
    Build(ListItemArrangeType::TopToBottom);
    LoopListViewInitParam param;
    param.mItemDefaultWithPaddingSize = kItem;
    param.mDistanceForRecycle0 = 50.0f;
    InitWith(100, param);
    EXPECT_EQ(Errors(), std::vector<std::string>{"mDistanceForRecycle0 should be bigger than mDistanceForNew0"});
    ScrollTo(1000.0f);
    Application::RunFrames(1);
    EXPECT_EQ(FirstShown(), 8);
    LoopListViewItem* first = m_View->GetShownItemByIndex(0);
    const int firstId = first->GetItemId();
    // Next frame item 8 is recycled and asked for again in the same pass: the same object comes back,
    // still active, with a new id.
    Application::RunFrames(1);
    EXPECT_EQ(FirstShown(), 8);
    EXPECT_EQ(m_View->GetShownItemByIndex(0), first);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_GT(first->GetItemId(), firstId);
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(LoopListViewTests, ANullItemEndsTheListAtThatEndForGood)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(100);
    m_NullAt = 10;
    ScrollTo(600.0f);
    Application::RunFrames(1);
    EXPECT_EQ(LastShown(), 9);
    EXPECT_TRUE(Errors().empty());
    // The provider has items again, but the list does not ask past 9 at that end any more.
    m_NullAt = -1000;
    m_Requested.clear();
    ScrollTo(900.0f);
    Application::RunFrames(3);
    EXPECT_EQ(LastShown(), 9);
    EXPECT_EQ(std::count(m_Requested.begin(), m_Requested.end(), 10), 0);
    // A new count asks again.
    m_View->SetListItemCount(101, false);
    Application::RunFrames(1);
    EXPECT_GT(LastShown(), 9);
}

TEST_F(LoopListViewTests, ANegativeCountIsUnboundedBothWays)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(-1);
    EXPECT_FALSE(m_View->GetSupportScrollBar());
    // The jump to 0 fills a viewport before item 0 as well: items -5..-1, then 0..9.
    EXPECT_EQ(FirstShown(), -5);
    EXPECT_EQ(LastShown(), 9);
    EXPECT_NE(std::find(m_Requested.begin(), m_Requested.end(), -5), m_Requested.end());
    // A count of the same value changes nothing, and the switch stays off for good.
    m_View->SetListItemCount(-1, true);
    m_View->SetListItemCount(100, true);
    EXPECT_FALSE(m_View->GetSupportScrollBar());
}

TEST_F(LoopListViewTests, TheLoopGuardStopsAPassThatNeverSettles)
{
    // Items of size 0: every pass adds one more, long before the 100,000 are there.
    const std::pair<ListItemArrangeType, std::string> cases[] = {
        {ListItemArrangeType::TopToBottom, "UpdateListView Vertical while loop 9999 times! something is wrong!"},
        {ListItemArrangeType::LeftToRight, "UpdateListView  Horizontal while loop 9999 times! something is wrong!"}};
    for (const auto& [arrange, text] : cases) {
        SCOPED_TRACE(Name(arrange));
        Application::Internal::Reset();
        m_Log.clear();
        Build(arrange, 0.0f);
        Init(100000, 0.0f);
        EXPECT_EQ(Errors(), std::vector<std::string>{text});
        EXPECT_EQ(m_View->ShownItemCount(), 9999); // the first item and 9,998 passes
    }
}

TEST_F(LoopListViewTests, PaddingSpacesItemsInTheContentAndTheSnapLine)
{
    Build(ListItemArrangeType::TopToBottom, kItem, 10.0f);
    // Without exact positions the content is the shown items with the padding between them.
    Init(-1);
    const int n = m_View->ShownItemCount();
    EXPECT_FLOAT_EQ(ContentSize(), n * 100.0f + (n - 1) * 10.0f);
    EXPECT_FLOAT_EQ(AxisPos(m_View->GetShownItemByIndex(1)) - AxisPos(m_View->GetShownItemByIndex(0)), -110.0f);

    // Snapping measures with the padding too: item k's top lies at 110 k.
    Application::Internal::Reset();
    Build(ListItemArrangeType::TopToBottom, kItem, 10.0f);
    m_View->SetViewPortSnapPivot({0.5f, 0.5f});
    m_View->SetItemSnapPivot({0.5f, 0.5f});
    Init(100, 110.0f);
    EXPECT_FLOAT_EQ(ContentSize(), 100 * 110.0f - 10.0f);
    ScrollTo(1000.0f);
    Application::RunFrames(1);
    m_View->SetItemSnapEnable(true);
    m_View->UpdateAllShownItemSnapData();
    // Item 11 is centred at 1210 + 50 - 1000 = 260 below the top: 10 from the line at 250.
    LoopListViewItem* item = m_View->GetShownItemByItemIndex(11);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->GetDistanceWithViewPortSnapCenter(), 10.0f, 1e-3f);
    m_View->FinishSnapImmediately();
    EXPECT_EQ(m_View->CurSnapNearestItemIndex(), 11);
    EXPECT_NEAR(Scrolled(), 1010.0f, 1e-3f);
}

TEST_F(LoopListViewTests, JumpsClampTheIndexAndTheOffsetAndLeaveNoGap)
{
    struct Case
    {
        int Index;
        float Offset;
        float Scrolled; // where the content comes to rest
        int Shown;      // an item that must be shown
    };
    const Case cases[] = {
        {500, 0.0f, 9500.0f, 99},  // past the end: the last item, flush with the viewport's end
        {99, 0.0f, 9500.0f, 99},   // the same
        {50, -10.0f, 5000.0f, 50}, // a negative offset counts as 0
        {50, 200.0f, 4800.0f, 50}, // item 50 begins 200 into the viewport
        {50, 900.0f, 4500.0f, 50}, // at most the viewport's size
        {0, 0.0f, 0.0f, 0},
    };
    for (ListItemArrangeType arrange : kAll) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(arrange)) + " index=" + std::to_string(c.Index) +
                         " offset=" + std::to_string(c.Offset));
            Application::Internal::Reset();
            Build(arrange);
            Init(100);
            ScrollTo(3000.0f);
            m_View->MovePanelToItemIndex(c.Index, c.Offset);
            EXPECT_FLOAT_EQ(Scrolled(), c.Scrolled);
            ASSERT_NE(m_View->GetShownItemByItemIndex(c.Shown), nullptr);
            if (c.Index >= 99) {
                // The last item ends at the viewport's end edge.
                LoopListViewItem* last = m_View->GetShownItemByItemIndex(99);
                EXPECT_EQ(LastShown(), 99);
                EXPECT_FLOAT_EQ(Dir(arrange) * AxisPos(last) + kItem - Scrolled(), kViewport);
            }
        }
    }
}

TEST_F(LoopListViewTests, AListShorterThanTheViewportSitsAtItsStart)
{
    Build(ListItemArrangeType::BottomToTop);
    Init(3);
    ScrollTo(250.0f);
    m_View->MovePanelToItemIndex(2, 100.0f);
    EXPECT_FLOAT_EQ(Scrolled(), 0.0f);
    EXPECT_EQ(FirstShown(), 0);
    EXPECT_EQ(m_View->ShownItemCount(), 3);
    EXPECT_FLOAT_EQ(ContentSize(), 300.0f);
}

namespace {

/// A TopToBottom list with centre pivots: item k is centred at 100 k + 50, the line at 250.
class LoopListViewSnapTests : public LoopListViewTests
{
protected:
    void SetUp() override
    {
        LoopListViewTests::SetUp();
        Build(ListItemArrangeType::TopToBottom);
        m_Bar = GameObject::Create("Bar", m_Scroll->transform())->AddComponent<Scrollbar>();
        m_Scroll->SetVerticalScrollbar(m_Bar);
        m_View->SetItemSnapEnable(true);
        m_View->SetViewPortSnapPivot({0.5f, 0.5f});
        m_View->SetItemSnapPivot({0.5f, 0.5f});
        m_View->OnSnapItemFinished = [this](LoopListView&, LoopListViewItem* item) {
            m_Finished.push_back(item->GetItemIndex());
        };
        Init(100);
        Application::RunFrames(1);
        m_Finished.clear();
    }
    /// Moves the content to p and lets one frame fill the list there without snapping.
    void SettleAt(float p)
    {
        m_View->SetItemSnapEnable(false);
        ScrollTo(p);
        Application::RunFrames(1);
        m_View->SetItemSnapEnable(true);
    }
    std::vector<int> m_Finished;
    Scrollbar* m_Bar = nullptr;
};

} // namespace

TEST_F(LoopListViewSnapTests, CentrePivotsBringTheNearestItemToTheCentre)
{
    // At 730 item 9 is 30 off the line and item 10 is 70 off: the content glides back to 700.
    SettleAt(730.0f);
    Application::RunFrames(1);
    EXPECT_EQ(m_View->CurSnapNearestItemIndex(), 9);
    EXPECT_EQ(m_View->CurSnapData().mSnapStatus, SnapStatus::SnapMoving);
    EXPECT_LT(Scrolled(), 730.0f);
    EXPECT_GT(Scrolled(), 700.0f);
    Application::RunFrames(120);
    EXPECT_EQ(m_View->CurSnapData().mSnapStatus, SnapStatus::SnapMoveFinish);
    EXPECT_NEAR(Scrolled(), 700.0f, 0.1f);
    EXPECT_EQ(m_Finished, std::vector<int>{9});
}

TEST_F(LoopListViewSnapTests, AnImmediateSnapLandsInOneStep)
{
    SettleAt(730.0f);
    m_View->FinishSnapImmediately();
    EXPECT_FLOAT_EQ(Scrolled(), 700.0f);
    EXPECT_EQ(m_View->CurSnapData().mSnapStatus, SnapStatus::SnapMoveFinish);
    EXPECT_EQ(m_Finished, std::vector<int>{9});
    Application::RunFrames(5);
    EXPECT_EQ(m_Finished, std::vector<int>{9});
}

TEST_F(LoopListViewSnapTests, NoGlideWhileTheScrollIsFast)
{
    const std::pair<float, bool> cases[] = {{144.0f, true}, {-144.0f, true}, {145.0f, false}, {-145.0f, false}};
    for (const auto& [speed, glides] : cases) {
        SCOPED_TRACE(speed);
        SettleAt(730.0f);
        m_View->ClearSnapData();
        m_Scroll->SetVelocity({0.0f, speed});
        Application::RunFrames(1);
        EXPECT_EQ(m_View->CurSnapData().mSnapStatus == SnapStatus::SnapMoving, glides);
        // A glide stops the scroll view's own movement.
        EXPECT_EQ(m_Scroll->GetVelocity().y == 0.0f, glides);
        m_Scroll->StopMovement();
    }
}

TEST_F(LoopListViewSnapTests, NoGlideWhileDraggingOrHoldingTheScrollBar)
{
    PointerEventData right;
    right.button = InputButton::Right;
    m_View->OnBeginDrag(right);
    EXPECT_FALSE(m_View->IsDraging());

    PointerEventData left;
    int begun = 0;
    m_View->OnBeginDragAction = [&] { ++begun; };
    m_View->OnBeginDrag(left);
    EXPECT_TRUE(m_View->IsDraging());
    EXPECT_EQ(begun, 1);
    SettleAt(730.0f);
    Application::RunFrames(3);
    EXPECT_FLOAT_EQ(Scrolled(), 730.0f);
    // Re-layouts during the drag restarted the scroll view's drag; it ends with the list's, and the
    // speed it measured from the jump to 730 is dropped.
    EXPECT_TRUE(m_Scroll->IsDragging());
    m_Scroll->OnEndDrag(left);
    m_View->OnEndDrag(left);
    m_Scroll->StopMovement();
    auto* listener = m_Bar->GetComponent<QEL::ClickEventListener>();
    ASSERT_NE(listener, nullptr);
    listener->OnPointerDown(left);
    Application::RunFrames(3);
    EXPECT_FLOAT_EQ(Scrolled(), 730.0f);
    listener->OnPointerUp(left);
    Application::RunFrames(1);
    EXPECT_LT(Scrolled(), 730.0f);
}

TEST_F(LoopListViewTests, ASnapNearTheStartSettlesOnTheEdge)
{
    // Items of 300: at 20 the nearest to the centre line is item 0, whose centre would need the content
    // at -100, beyond the start. The glide stops at the edge instead of short of it.
    Build(ListItemArrangeType::TopToBottom, 300.0f);
    m_View->SetItemSnapEnable(true);
    m_View->SetViewPortSnapPivot({0.5f, 0.5f});
    m_View->SetItemSnapPivot({0.5f, 0.5f});
    Init(100, 300.0f);
    ScrollTo(20.0f);
    Application::RunFrames(120);
    EXPECT_EQ(m_View->CurSnapNearestItemIndex(), 0);
    EXPECT_EQ(m_View->CurSnapData().mSnapStatus, SnapStatus::SnapMoveFinish);
    EXPECT_FLOAT_EQ(Scrolled(), 0.0f);
}

TEST_F(LoopListViewTests, ARelayoutWhileDraggingOverAFrameOfNoTimeKeepsTheSpeedFinite)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(100);
    PointerEventData drag;
    m_View->OnBeginDrag(drag);
    m_Scroll->OnBeginDrag(drag);
    Application::RunFrames(1, 0.0f);
    ScrollTo(40.0f);
    m_View->OnItemSizeChanged(0);
    EXPECT_EQ(m_Scroll->GetVelocity(), Vector2());
    Application::RunFrames(1, 0.0f);
    EXPECT_TRUE(std::isfinite(m_Scroll->GetVelocity().y));
}

TEST_F(LoopListViewTests, PoolsAreMadeOncePerNameAndUnknownNamesGiveNull)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(100);
    EXPECT_EQ(m_View->AllocOrNewListViewItem(""), nullptr);
    EXPECT_EQ(m_View->AllocOrNewListViewItem("Missing"), nullptr);
    EXPECT_EQ(m_View->AllocOrNewListViewItem(static_cast<GameObject*>(nullptr)), nullptr);
    // A template handed in by object names its pool; asking by that name again uses the same pool.
    GameObject* other = GameObject::Create("Other", m_Content->transform());
    other->AddComponent<RectTransform>();
    LoopListViewItem* a = m_View->AllocOrNewListViewItem(other);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(other->activeSelf());
    EXPECT_EQ(a->GetItemPrefabName(), "Other");
    EXPECT_EQ(a->GetParentListView(), m_View);
    LoopListViewItem* b = m_View->AllocOrNewListViewItem("Other");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetItemPrefabName(), "Other");
}

TEST_F(LoopListViewTests, InitialisationReportsEachProblemAndGoesOn)
{
    // No scroll view: nothing else happens.
    GameObject* bare = GameObject::Create("Bare");
    bare->AddComponent<RectTransform>();
    auto* lonely = bare->AddComponent<LoopListView>();
    lonely->InitListView(10, nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"LoopListView.InitListView failed: the object has no ScrollRect component."});
    EXPECT_EQ(lonely->ItemTotalCount(), 0);
    m_Log.clear();

    Build(ListItemArrangeType::TopToBottom);
    GameObject* noRect = GameObject::Create("NoRect");
    GameObject* dup = GameObject::Create("Item");
    dup->AddComponent<RectTransform>();
    m_View->ItemPrefabDataList().push_back({nullptr, 0, 0.0f});
    m_View->ItemPrefabDataList().push_back({dup, 0, 0.0f});
    m_View->ItemPrefabDataList().push_back({noRect, 0, 0.0f});
    GameObject* bar = GameObject::Create("Bar", m_Scroll->transform());
    m_Scroll->SetHorizontalScrollbar(bar->AddComponent<Scrollbar>());
    m_Scroll->SetHorizontalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    LoopListViewInitParam param;
    param.mDistanceForRecycle1 = 200.0f;
    param.mItemDefaultWithPaddingSize = kItem;
    InitWith(100, param);
    InitWith(100, param);
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "mDistanceForRecycle1 should be bigger than mDistanceForNew1",
                            "LoopListView: the horizontal scroll bar's visibility must not be AutoHideAndExpandViewport.",
                            "A item prefab is null ",
                            "A item prefab with name Item has existed!",
                            "RectTransform component is not found in the prefab NoRect",
                            // A second call runs again, so its own template now exists too.
                            "mDistanceForRecycle1 should be bigger than mDistanceForNew1",
                            "LoopListView: the horizontal scroll bar's visibility must not be AutoHideAndExpandViewport.",
                            "A item prefab with name Item has existed!",
                            "A item prefab is null ",
                            "A item prefab with name Item has existed!",
                            "RectTransform component is not found in the prefab NoRect",
                            "LoopListView.InitListView method can be called only once.",
                        }));
    // The valid template still serves, aligned to the arrangement.
    EXPECT_EQ(LastShown(), 9);
    EXPECT_EQ(m_Template->GetComponent<RectTransform>()->GetPivot().y, 1.0f);
    EXPECT_EQ(m_Template->GetComponent<RectTransform>()->GetAnchorMin().y, 1.0f);
    EXPECT_FALSE(m_Scroll->GetHorizontal());
    EXPECT_TRUE(m_Scroll->GetVertical());
}

TEST_F(LoopListViewTests, ACopyKeepsTheSettingsSetInTheScene)
{
    Build(ListItemArrangeType::RightToLeft);
    m_View->SetItemSnapEnable(true);
    m_View->SetSupportScrollBar(false);
    m_View->SetViewPortSnapPivot({0.25f, 0.75f});
    m_View->ItemPrefabDataList()[0].mInitCreateCount = 3;
    GameObject* copy = Instantiate(m_View->gameObject());
    auto* view = copy->GetComponent<LoopListView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetArrangeType(), ListItemArrangeType::RightToLeft);
    EXPECT_TRUE(view->GetItemSnapEnable());
    EXPECT_FALSE(view->GetSupportScrollBar());
    EXPECT_EQ(view->GetViewPortSnapPivot(), Vector2(0.25f, 0.75f));
    ASSERT_EQ(view->ItemPrefabDataList().size(), 1u);
    EXPECT_EQ(view->ItemPrefabDataList()[0].mItemPrefab.Get(), m_Template);
    EXPECT_EQ(view->ItemPrefabDataList()[0].mInitCreateCount, 3);
}

TEST_F(LoopListViewTests, RefreshingAnItemThatIsGoneRebuildsWithoutDoublingThePool)
{
    Build(ListItemArrangeType::TopToBottom);
    Init(100);
    LoopListViewItem* old = m_View->GetShownItemByItemIndex(3);
    m_NullAt = 3;
    m_View->RefreshItemByItemIndex(3);
    // The rebuild from item 0 stops at the missing item.
    EXPECT_EQ(FirstShown(), 0);
    EXPECT_EQ(LastShown(), 2);
    // The item given up is in its pool once: handing out every spare gives distinct items.
    std::vector<LoopListViewItem*> out;
    for (int i = 0; i < 12; ++i)
        out.push_back(m_View->AllocOrNewListViewItem("Item"));
    std::sort(out.begin(), out.end());
    EXPECT_EQ(std::adjacent_find(out.begin(), out.end()), out.end());
    EXPECT_EQ(std::count(out.begin(), out.end(), old), 1);
}

TEST_F(LoopListViewTests, RefreshingAShownItemPutsTheNewOneInItsPlace)
{
    Build(ListItemArrangeType::LeftToRight);
    Init(100);
    m_View->GetShownItemByItemIndex(4)->SetUserIntData1(7);
    m_Requested.clear();
    m_View->RefreshItemByItemIndex(4);
    EXPECT_EQ(m_Requested, std::vector<int>{4});
    LoopListViewItem* item = m_View->GetShownItemByItemIndex(4);
    ASSERT_NE(item, nullptr);
    EXPECT_FLOAT_EQ(AxisPos(item), 400.0f);
    EXPECT_EQ(m_View->GetIndexInShownItemList(item), 4);
    m_Requested.clear();
    m_View->RefreshAllShownItem();
    EXPECT_EQ(m_Requested, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(m_View->ShownItemCount(), 10);
    EXPECT_FLOAT_EQ(AxisPos(m_View->GetShownItemByItemIndex(9)), 900.0f);
}
