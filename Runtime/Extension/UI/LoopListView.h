#pragma once
/// A list of any length that keeps only the items near its viewport alive. It sits on an object with a
/// `Corvel::ScrollRect`; the game code hands out filled items through `OnGetItemByIndex` (normally from
/// `AllocOrNewListViewItem`), the view places them end to end along one axis, creates the item about to
/// enter the viewport, recycles the one that has left it far enough, and keeps the container's size
/// equal to the content. Items can snap onto a line in the viewport after a drag.
///
/// Positions: the container and the items are placed by their anchored positions; the view aligns the
/// viewport's pivot and the container's and templates' anchors and pivots to the arrangement, so that
/// 0 along the axis is the list's start edge. Frame times: the measured scroll speed uses the unscaled
/// frame time (as the scroll view does), the snap glide the scaled one.

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/PointerEventData.h"
#include "Extension/UI/ClickEventListener.h"
#include "Extension/UI/ItemPool.h"
#include "Extension/UI/ItemPosMgr.h"
#include "Extension/UI/LoopListViewItem.h"

namespace Corvel {
class GameObject;
class RectTransform;
class ScrollRect;
} // namespace Corvel

namespace QEL {

class LoopListView;

/// Returns a filled item for the index, or null when there is none.
using OnGetItemByIndex = std::function<LoopListViewItem*(LoopListView& view, int index)>;

/// One template of the component's list.
struct ItemPrefabConfData
{
    Corvel::Ref<Corvel::GameObject> mItemPrefab;
    /// Items created in advance.
    int mInitCreateCount = 0;
    /// Cross-axis offset of this template's items.
    float mStartPosOffset = 0.0f;
};

/// Optional tuning of `InitListView`.
struct LoopListViewInitParam
{
    float mDistanceForRecycle0 = 300.0f;
    float mDistanceForNew0 = 200.0f;
    float mDistanceForRecycle1 = 300.0f;
    float mDistanceForNew1 = 200.0f;
    float mSmoothDumpRate = 0.3f;
    float mSnapFinishThreshold = 0.01f;
    float mSnapVecThreshold = 145.0f;
    float mItemDefaultWithPaddingSize = 20.0f;

    [[nodiscard]] static LoopListViewInitParam CopyDefaultInitParam() { return {}; }
};

enum class SnapStatus
{
    NoTargetSet = 0,
    TargetHasSet = 1,
    SnapMoving = 2,
    SnapMoveFinish = 3,
};

class LoopListView : public Corvel::Component,
                     public Corvel::IBeginDragHandler,
                     public Corvel::IDragHandler,
                     public Corvel::IEndDragHandler
{
    CORVEL_REFLECT(LoopListView)

public:
    /// The current snap: `TargetSnapVal` is the distance the content has to travel, `CurSnapVal` the
    /// distance travelled so far.
    struct SnapData
    {
        SnapStatus mSnapStatus = SnapStatus::NoTargetSet;
        int mSnapTargetIndex = 0;
        float mTargetSnapVal = 0.0f;
        float mCurSnapVal = 0.0f;
        bool mIsForceSnapTo = false;
        void Clear() noexcept
        {
            mSnapStatus = SnapStatus::NoTargetSet;
            mIsForceSnapTo = false;
        }
    };

    using ItemAction = std::function<void(LoopListViewItem*, const std::any&)>;
    using ItemCallback = std::function<void(LoopListView&, LoopListViewItem*)>;

    // Set up and content.
    void InitListView(int itemTotalCount, OnGetItemByIndex onGetItemByIndex,
                      const LoopListViewInitParam* initParam = nullptr);
    void SetListItemCount(int itemCount, bool resetPos = true);
    /// An item from the pool of that template (created on first use); null for an empty name or a
    /// template that is null or cannot be loaded.
    LoopListViewItem* AllocOrNewListViewItem(const std::string& itemPrefabName);
    LoopListViewItem* AllocOrNewListViewItem(Corvel::GameObject* prefabGo);
    void RefreshItemByItemIndex(int itemIndex);
    void RefreshAllShownItem();
    void RefreshAllShownItemWithFirstIndex(int firstItemIndex);
    void RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Corvel::Vector3 pos);
    void OnItemSizeChanged(int itemIndex);
    void OnItemPrefabChanged(const std::string& prefabName);
    [[nodiscard]] ItemPrefabConfData* GetItemPrefabConfData(const std::string& prefabName);
    void ResetListView();
    void ResetListView(Corvel::Vector3 pos);
    void MovePanelToItemIndex(int itemIndex, float offset = 0.0f);

    // Queries.
    [[nodiscard]] int ShownItemCount() const noexcept { return static_cast<int>(_itemList.size()); }
    [[nodiscard]] LoopListViewItem* GetShownItemByIndex(int index) const;
    [[nodiscard]] LoopListViewItem* GetShownItemByIndexWithoutCheck(int index) const;
    [[nodiscard]] LoopListViewItem* GetShownItemByItemIndex(int itemIndex) const;
    [[nodiscard]] int GetIndexInShownItemList(const LoopListViewItem* item) const;
    [[nodiscard]] int GetItemStartIndex() const;
    void DoActionForEachShownItem(const ItemAction& action, const std::any& param);
    [[nodiscard]] Corvel::Vector3 GetItemCornerPosInViewPort(LoopListViewItem* item,
                                                             ItemCornerEnum corner = ItemCornerEnum::LeftBottom);
    [[nodiscard]] Corvel::Vector3 GetContainerTrans() const;
    [[nodiscard]] Corvel::RectTransform* ContainerTrans() const noexcept { return _containerTrans.Get(); }
    [[nodiscard]] float ViewPortSize() const;
    [[nodiscard]] float ViewPortWidth() const;
    [[nodiscard]] float ViewPortHeight() const;
    [[nodiscard]] int ItemTotalCount() const noexcept { return _itemTotalCount; }
    [[nodiscard]] bool IsVertList() const noexcept { return _isVertList; }
    [[nodiscard]] bool IsDraging() const noexcept { return _isDraging; }
    [[nodiscard]] ListItemArrangeType GetArrangeType() const noexcept { return arrangeType; }
    void SetArrangeType(ListItemArrangeType type) noexcept { arrangeType = type; }
    [[nodiscard]] bool GetSupportScrollBar() const noexcept { return supportScrollBar; }
    void SetSupportScrollBar(bool value) noexcept { supportScrollBar = value; }
    [[nodiscard]] bool GetItemSnapEnable() const noexcept { return itemSnapEnable; }
    void SetItemSnapEnable(bool value) noexcept { itemSnapEnable = value; }
    [[nodiscard]] std::vector<ItemPrefabConfData>& ItemPrefabDataList() noexcept { return itemPrefabDataList; }
    [[nodiscard]] ItemPosMgr* GetItemPosMgr() noexcept { return _itemPosMgr ? &*_itemPosMgr : nullptr; }
    [[nodiscard]] Corvel::Vector2 GetViewPortSnapPivot() const noexcept { return viewPortSnapPivot; }
    void SetViewPortSnapPivot(Corvel::Vector2 v) noexcept { viewPortSnapPivot = v; }
    [[nodiscard]] Corvel::Vector2 GetItemSnapPivot() const noexcept { return itemSnapPivot; }
    void SetItemSnapPivot(Corvel::Vector2 v) noexcept { itemSnapPivot = v; }

    // Snapping.
    void FinishSnapImmediately();
    void ClearSnapData();
    void SetSnapTargetItemIndex(int itemIndex);
    void ForceSnapUpdateCheck();
    void UpdateAllShownItemSnapData();
    [[nodiscard]] int CurSnapNearestItemIndex() const noexcept { return _curSnapNearestItemIndex; }
    [[nodiscard]] const SnapData& CurSnapData() const noexcept { return _curSnapData; }

    // Drag handlers; only the left button counts.
    void OnBeginDrag(Corvel::PointerEventData& eventData) override;
    void OnDrag(Corvel::PointerEventData& eventData) override;
    void OnEndDrag(Corvel::PointerEventData& eventData) override;

    std::function<void()> OnBeginDragAction;
    std::function<void()> OnDragingAction;
    std::function<void()> OnEndDragAction;
    ItemCallback OnSnapItemFinished;
    ItemCallback OnSnapNearestChanged;

    /// The fill-and-recycle driver: runs passes until nothing changes (at most 9,998 in one call).
    void UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                        float distanceForNew1);
    /// One snap step (nothing unless snapping is on).
    void UpdateSnapMove(bool immediate = false);
    void ClearAllTmpRecycledItem();
    void UpdateAllShownItemsPos();
    void UpdateContentSize();

protected:
    void OnFrame() override;

private:
    // Layout.
    bool UpdateForVertList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                           float distanceForNew1);
    bool UpdateForHorizontalList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                                 float distanceForNew1);
    /// One pass in any arrangement, measured along the list's direction (see the .cpp).
    bool UpdateForList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                       float distanceForNew1);
    /// +1 when the list grows toward larger coordinates (BottomToTop, LeftToRight), -1 otherwise.
    [[nodiscard]] float Dir() const noexcept;
    [[nodiscard]] float& Axis(Corvel::Vector3& v) const noexcept { return _isVertList ? v.y : v.x; }
    /// The item's leading and trailing edges in the viewport's space, along the list's direction.
    void ItemViewExtent(LoopListViewItem* item, float& leading, float& trailing);
    void PruneShownItems();
    void CheckIfNeedUpdateItemPos();
    [[nodiscard]] float GetContentPanelSize();
    LoopListViewItem* GetNewItemByIndex(int index);
    void SetItemSize(int itemIndex, float itemSize, float padding);
    void RecycleItemTmp(LoopListViewItem* item);
    void RecycleAllItem();
    void AdjustPanelPos();
    void AdjustPivot(Corvel::RectTransform* rect);
    void AdjustAnchor(Corvel::RectTransform* rect);
    void AdjustContainerPivot(Corvel::RectTransform* rect);
    void InitItemPool();
    ItemPool* CreatePool(Corvel::GameObject* prefab, const std::string& name);
    LoopListViewItem* HandOut(ItemPool& pool);
    void PlaceItem(LoopListViewItem* item, float axisPos);
    [[nodiscard]] float ItemAxisPos(LoopListViewItem* item);
    /// The item's corners (LB, LT, RT, RB) in the viewport's space.
    void GetItemViewCorners(LoopListViewItem* item);
    [[nodiscard]] float ContainerSize() const;

    // Snapping.
    void UpdateSnapVertical(bool immediate) { UpdateSnap(immediate); }
    void UpdateSnapHorizontal(bool immediate) { UpdateSnap(immediate); }
    void UpdateSnap(bool immediate);
    void UpdateCurSnapData();
    void FindNearestItem();
    [[nodiscard]] float SnapLine() const;
    [[nodiscard]] float SnapPoint(LoopListViewItem* item, float edge);
    [[nodiscard]] float FirstLeadingEdge();
    [[nodiscard]] float AdvanceEdge(float edge, LoopListViewItem* item);
    [[nodiscard]] bool CanSnap() const;
    [[nodiscard]] float ClampToScrollRange(float pos);
    [[nodiscard]] Corvel::Vector2 ScrollVelocity() const;
    /// Scroll-bar hooks: a press clears the snap state (and holds the glide back while it lasts); the
    /// release requests a snap re-check.
    void OnPointerDownInScrollBar(Corvel::GameObject* obj);
    void OnPointerUpInScrollBar(Corvel::GameObject* obj);
    void StopScrollMovement();

    std::unordered_map<std::string, ItemPool*> _itemPoolDict;
    std::vector<std::unique_ptr<ItemPool>> _itemPoolList;
    std::vector<ItemPrefabConfData> itemPrefabDataList;
    ListItemArrangeType arrangeType = ListItemArrangeType::TopToBottom;
    std::vector<Corvel::Ref<LoopListViewItem>> _itemList;
    Corvel::Ref<Corvel::RectTransform> _containerTrans;
    Corvel::Ref<Corvel::ScrollRect> _scrollRect;
    Corvel::Ref<Corvel::RectTransform> _scrollRectTransform;
    Corvel::Ref<Corvel::RectTransform> _viewPortRectTransform;
    float _itemDefaultWithPaddingSize = 20.0f;
    int _itemTotalCount = 0;
    bool _isVertList = false;
    OnGetItemByIndex _onGetItemByIndex;
    std::array<Corvel::Vector3, 4> _itemWorldCorners{};
    std::array<Corvel::Vector3, 4> _viewPortRectLocalCorners{};
    int _curReadyMinItemIndex = 0;
    int _curReadyMaxItemIndex = 0;
    bool _needCheckNextMinItem = true;
    bool _needCheckNextMaxItem = true;
    std::optional<ItemPosMgr> _itemPosMgr;
    float _distanceForRecycle0 = 300.0f;
    float _distanceForNew0 = 200.0f;
    float _distanceForRecycle1 = 300.0f;
    float _distanceForNew1 = 200.0f;
    bool supportScrollBar = true;
    int _lastItemIndex = 0;
    float _lastItemPadding = 0.0f;
    bool _listViewInited = false;
    int _listUpdateCheckFrameCount = 0;

    bool _isDraging = false;
    std::optional<Corvel::PointerEventData> _pointerEventData;
    float _smoothDumpVel = 0.0f;
    float _smoothDumpRate = 0.3f;
    float _snapFinishThreshold = 0.1f;
    float _snapVecThreshold = 145.0f;
    bool itemSnapEnable = false;
    Corvel::Vector3 _lastFrameContainerPos;
    int _curSnapNearestItemIndex = -1;
    Corvel::Vector2 _adjustedVec;
    bool _needAdjustVec = false;
    int _leftSnapUpdateExtraCount = 1;
    Corvel::Vector2 viewPortSnapPivot;
    Corvel::Vector2 itemSnapPivot;
    Corvel::Ref<ClickEventListener> _scrollBarClickEventListener;
    SnapData _curSnapData;
    Corvel::Vector3 lastSnapCheckPos;
};

} // namespace QEL
