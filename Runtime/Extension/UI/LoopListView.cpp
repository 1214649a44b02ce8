/*
 * Shows a long scrolling list with only the items near the viewport alive, taking them from pools
 * by prefab name and returning them when they scroll far enough away. InitListView prepares the
 * rects, pools and callback and must come first; after that OnFrame moves any snap in progress,
 * then adds and recycles items, then clears the pools' temporarily recycled items. Layout works on
 * one signed axis, so the four arrangements share the same code, and when shown items are laid out
 * again the container is shifted by the opposite amount to keep the picture still. With scroll bar
 * support, positions come from a size table covering the whole list; without it, the content is
 * just the shown items laid out from 0. Snapping is a small state machine that moves the container
 * by the change of a damped value each frame.
 */
#include "Extension/UI/LoopListView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Console/Console.h"
#include "Engine/Math/SmoothDamp.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RectSpace.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/ScrollRect.h"
#include "Engine/UI/Scrollbar.h"
#include "Engine/UI/UIFields.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"

CORVEL_TYPE_FIELDS(QEL::LoopListView, "QEL.LoopListView", Corvel::Component)
{
    using QEL::LoopListView;
    using namespace Corvel::internal;
    // The list of structs needs its own reader and writer. The reader clears first, so loading
    // again replaces the entries instead of appending to them, and a key missing from an entry
    // keeps the struct's default.
    fields.Add(
        "itemPrefabDataList",
        [](LoopListView& v, const nlohmann::json& j) {
            v.itemPrefabDataList.clear();
            for (const auto& e : j) {
                QEL::ItemPrefabConfData d;
                if (e.contains("mItemPrefab"))
                    d.mItemPrefab = e.at("mItemPrefab").get<Corvel::Ref<Corvel::GameObject>>();
                if (e.contains("mInitCreateCount"))
                    ReadField(e.at("mInitCreateCount"), d.mInitCreateCount);
                if (e.contains("mStartPosOffset"))
                    ReadField(e.at("mStartPosOffset"), d.mStartPosOffset);
                v.itemPrefabDataList.push_back(d);
            }
        },
        [](const LoopListView& v) {
            // Starting from an explicit array makes an empty list come out as [], because a
            // default-constructed json value is null.
            nlohmann::json out = nlohmann::json::array();
            for (const auto& d : v.itemPrefabDataList)
                out.push_back({{"mItemPrefab", d.mItemPrefab},
                               {"mInitCreateCount", d.mInitCreateCount},
                               {"mStartPosOffset", d.mStartPosOffset}});
            return out;
        });
    fields.Add("arrangeType", &LoopListView::arrangeType);
    fields.Add("supportScrollBar", &LoopListView::supportScrollBar);
    fields.Add("itemSnapEnable", &LoopListView::itemSnapEnable);
    fields.Add(
        "viewPortSnapPivot", [](LoopListView& v, const nlohmann::json& j) { v.viewPortSnapPivot = ReadVector2(j); },
        [](const LoopListView& v) { return WriteVector2(v.viewPortSnapPivot); });
    fields.Add(
        "itemSnapPivot", [](LoopListView& v, const nlohmann::json& j) { v.itemSnapPivot = ReadVector2(j); },
        [](const LoopListView& v) { return WriteVector2(v.itemSnapPivot); });
}

namespace QEL {

using Corvel::GameObject;
using Corvel::RectTransform;
using Corvel::Vector2;
using Corvel::Vector3;

namespace {
// Bounds the passes of one UpdateListView call, so item sizes or callbacks that never let the fill
// settle end in an error message instead of a hang.
constexpr int kLoopGuard = 9999;
}

// ---------------------------------------------------------------------------------------------------
// Set-up

void LoopListView::InitListView(int itemTotalCount, OnGetItemByIndex onGetItemByIndex,
                                const LoopListViewInitParam* initParam)
{
    // Without parameters the members keep the values they already have.
    if (initParam) {
        _distanceForRecycle0 = initParam->mDistanceForRecycle0;
        _distanceForNew0 = initParam->mDistanceForNew0;
        _distanceForRecycle1 = initParam->mDistanceForRecycle1;
        _distanceForNew1 = initParam->mDistanceForNew1;
        _smoothDumpRate = initParam->mSmoothDumpRate;
        _snapFinishThreshold = initParam->mSnapFinishThreshold;
        _snapVecThreshold = initParam->mSnapVecThreshold;
        _itemDefaultWithPaddingSize = initParam->mItemDefaultWithPaddingSize;
    }
    // Both failing exits leave _listViewInited unset on a first call, so OnFrame keeps doing
    // nothing.
    auto* scrollRect = GetComponent<Corvel::ScrollRect>();
    if (!scrollRect) {
        Corvel::Console::LogError("LoopListView.InitListView failed: the object has no ScrollRect component.");
        return;
    }
    if (!scrollRect->GetContent()) {
        Corvel::Console::LogError("LoopListView.InitListView failed: the ScrollRect has no content.");
        return;
    }
    // The gap between the two distances is what stops flicker. With 300 for recycling and 200 for
    // creating, an item made at the edge has to travel further before it is taken away; with equal
    // or reversed values it could be recycled and created again from frame to frame. The set-up
    // only logs this and continues.
    if (_distanceForRecycle0 <= _distanceForNew0)
        Corvel::Console::LogError("mDistanceForRecycle0 should be bigger than mDistanceForNew0");
    if (_distanceForRecycle1 <= _distanceForNew1)
        Corvel::Console::LogError("mDistanceForRecycle1 should be bigger than mDistanceForNew1");
    _curSnapData.Clear();
    _itemPosMgr.emplace(_itemDefaultWithPaddingSize);
    _scrollRect = scrollRect;
    _scrollRectTransform = scrollRect->GetComponent<RectTransform>();
    _containerTrans = scrollRect->GetContent();
    // A ScrollRect without a viewport is measured by its own rect.
    _viewPortRectTransform = scrollRect->GetViewport() ? scrollRect->GetViewport() : _scrollRectTransform.Get();
    using Visibility = Corvel::ScrollRect::ScrollbarVisibility;
    if (scrollRect->GetHorizontalScrollbar() &&
        scrollRect->GetHorizontalScrollbarVisibility() == Visibility::AutoHideAndExpandViewport)
        Corvel::Console::LogError("LoopListView: the horizontal scroll bar's visibility must not be AutoHideAndExpandViewport.");
    if (scrollRect->GetVerticalScrollbar() &&
        scrollRect->GetVerticalScrollbarVisibility() == Visibility::AutoHideAndExpandViewport)
        Corvel::Console::LogError("LoopListView: the vertical scroll bar's visibility must not be AutoHideAndExpandViewport.");
    _isVertList = arrangeType == ListItemArrangeType::TopToBottom || arrangeType == ListItemArrangeType::BottomToTop;
    scrollRect->SetHorizontal(!_isVertList);
    scrollRect->SetVertical(_isVertList);
    if (Corvel::Scrollbar* bar =
            _isVertList ? scrollRect->GetVerticalScrollbar() : scrollRect->GetHorizontalScrollbar()) {
        // Pressing the bar drops the current snap and releasing it asks for a new snap check; the
        // listener is also kept because CanSnap refuses to snap while the bar is pressed.
        ClickEventListener* listener = ClickEventListener::Get(bar->gameObject());
        listener->SetPointerDownHandler(ClickEventListener::Handler(this, &LoopListView::OnPointerDownInScrollBar));
        listener->SetPointerUpHandler(ClickEventListener::Handler(this, &LoopListView::OnPointerUpInScrollBar));
        _scrollBarClickEventListener = listener;
    }
    // These pivots and anchors are what the later arithmetic stands on: the viewport's start edge
    // lies at local coordinate 0, and the container's anchored position along the list is its
    // scroll offset. They have to be in place before the viewport corners are read and before an
    // item is placed.
    AdjustPivot(_viewPortRectTransform.Get());
    AdjustAnchor(_containerTrans.Get());
    AdjustContainerPivot(_containerTrans.Get());
    InitItemPool();
    // The callback has to be stored before SetListItemCount below, which already asks it for
    // items.
    _onGetItemByIndex = std::move(onGetItemByIndex);
    if (_listViewInited)
        Corvel::Console::LogError("LoopListView.InitListView method can be called only once.");
    // Set before SetListItemCount, which otherwise only records the count and returns without
    // filling the list.
    _listViewInited = true;
    // Caches the viewport corners that the first fill compares items against, so it has to precede
    // SetListItemCount.
    ResetListView();
    SetListItemCount(itemTotalCount, true);
}

// Puts the pivot on the edge where the list starts and leaves the other axis as it was. A
// TopToBottom rect gets pivot.y = 1, so its local y runs from -height at the bottom to 0 at the
// top.
void LoopListView::AdjustPivot(RectTransform* rect)
{
    if (!rect)
        return;
    Vector2 pivot = rect->GetPivot();
    switch (arrangeType) {
    case ListItemArrangeType::TopToBottom: pivot.y = 1.0f; break;
    case ListItemArrangeType::BottomToTop: pivot.y = 0.0f; break;
    case ListItemArrangeType::LeftToRight: pivot.x = 0.0f; break;
    case ListItemArrangeType::RightToLeft: pivot.x = 1.0f; break;
    }
    rect->SetPivot(pivot);
}

void LoopListView::AdjustContainerPivot(RectTransform* rect) { AdjustPivot(rect); }

// Both anchors collapse onto the start edge along the list, so the length there is not stretched
// by the parent and anchored positions count from that edge. Anchors across the list are kept, so
// items may still stretch in that direction.
void LoopListView::AdjustAnchor(RectTransform* rect)
{
    if (!rect)
        return;
    Vector2 lo = rect->GetAnchorMin();
    Vector2 hi = rect->GetAnchorMax();
    switch (arrangeType) {
    case ListItemArrangeType::TopToBottom: lo.y = hi.y = 1.0f; break;
    case ListItemArrangeType::BottomToTop: lo.y = hi.y = 0.0f; break;
    case ListItemArrangeType::LeftToRight: lo.x = hi.x = 0.0f; break;
    case ListItemArrangeType::RightToLeft: lo.x = hi.x = 1.0f; break;
    }
    rect->SetAnchorMin(lo);
    rect->SetAnchorMax(hi);
}

// Builds one pool per configured prefab, keyed by the prefab's name. A null prefab, a repeated
// name or a prefab without a RectTransform is logged and skipped, and the rest still get their
// pools.
void LoopListView::InitItemPool()
{
    for (const ItemPrefabConfData& data : itemPrefabDataList) {
        GameObject* prefab = data.mItemPrefab.Get();
        if (!prefab) {
            Corvel::Console::LogError("A item prefab is null ");
            continue;
        }
        const std::string& name = prefab->GetName();
        if (_itemPoolDict.contains(name)) {
            Corvel::Console::LogError("A item prefab with name " + name + " has existed!");
            continue;
        }
        auto* rect = prefab->GetComponent<RectTransform>();
        if (!rect) {
            Corvel::Console::LogError("RectTransform component is not found in the prefab " + name);
            continue;
        }
        // The prefab itself is changed here, before the pool is initialised with it.
        AdjustAnchor(rect);
        AdjustPivot(rect);
        prefab->GetOrAddComponent<LoopListViewItem>();
        auto pool = std::make_unique<ItemPool>();
        pool->Init(prefab, data.mStartPosOffset, data.mInitCreateCount, _containerTrans.Get());
        // The dictionary only borrows the pointer; _itemPoolList owns the pool. Moving the
        // unique_ptr does not move the pool, so the pointer stays valid when the vector grows.
        _itemPoolDict[name] = pool.get();
        _itemPoolList.push_back(std::move(pool));
    }
}

// Pools made on demand have no entry in itemPrefabDataList, so they start with a cross-axis offset
// of 0 and no items created ahead. Ownership is split as in InitItemPool.
ItemPool* LoopListView::CreatePool(GameObject* prefab, const std::string& name)
{
    auto pool = std::make_unique<ItemPool>();
    pool->Init(prefab, 0.0f, 0, _containerTrans.Get());
    ItemPool* raw = pool.get();
    _itemPoolDict[name] = raw;
    _itemPoolList.push_back(std::move(pool));
    return raw;
}

// Takes an item from the pool and resets what an earlier use may have left on it: parent, scale,
// rotation and position. The zero position is provisional, since the list places the item along
// its axis once the callback has returned it. Null when the pool gives none.
LoopListViewItem* LoopListView::HandOut(ItemPool& pool)
{
    LoopListViewItem* item = pool.GetItem();
    if (!item)
        return nullptr;
    Corvel::Transform* t = item->transform();
    if (RectTransform* container = _containerTrans.Get(); container && t->GetParent() != container->transform())
        t->SetParent(container->transform(), false);
    t->SetLocalScale(Vector3::One());
    t->SetLocalRotation(Corvel::Quaternion::Identity());
    if (RectTransform* rect = item->GetCachedRectTransform())
        rect->SetLocalPosition(Vector3::Zero());
    else
        t->SetLocalPosition(Vector3::Zero());
    item->SetParentListView(this);
    return item;
}

// Meant to be called from the item callback. A name without a pool is loaded as an asset under the
// container, and that object becomes the prefab of a new pool, so later calls with the same name
// skip the load.
LoopListViewItem* LoopListView::AllocOrNewListViewItem(const std::string& itemPrefabName)
{
    if (itemPrefabName.empty())
        return nullptr;
    if (auto it = _itemPoolDict.find(itemPrefabName); it != _itemPoolDict.end())
        return HandOut(*it->second);
    ResourceModule* resource = GameModule::Resource();
    RectTransform* container = _containerTrans.Get();
    if (!resource || !container)
        return nullptr;
    GameObject* go = resource->LoadAsset<GameObject>(itemPrefabName, container->transform());
    if (!go)
        return nullptr;
    // The loaded object serves as the pool's template and must not appear as an item itself.
    go->SetActive(false);
    // Keeps the object's name equal to the pool's key, since items find their way back to a pool
    // by prefab name.
    go->SetName(itemPrefabName);
    return HandOut(*CreatePool(go, itemPrefabName));
}

// Pools are looked up by the object's name, not its identity, so two different prefabs of the same
// name share the pool of whichever came first.
LoopListViewItem* LoopListView::AllocOrNewListViewItem(GameObject* prefabGo)
{
    if (!prefabGo || prefabGo->IsDestroyed())
        return nullptr;
    const std::string name = prefabGo->GetName();
    if (auto it = _itemPoolDict.find(name); it != _itemPoolDict.end())
        return HandOut(*it->second);
    prefabGo->SetActive(false);
    return HandOut(*CreatePool(prefabGo, name));
}

// Finds the pool through the item's prefab name; an item with no name or an unknown one is left as
// it is. The item stays in _itemList, so the caller has to take it out, and
// ClearAllTmpRecycledItem follows once the refill is done.
void LoopListView::RecycleItemTmp(LoopListViewItem* item)
{
    if (!item)
        return;
    const std::string& name = item->GetItemPrefabName();
    if (name.empty())
        return;
    if (auto it = _itemPoolDict.find(name); it != _itemPoolDict.end())
        it->second->RecycleItem(item);
}

void LoopListView::RecycleAllItem()
{
    for (const auto& ref : _itemList)
        RecycleItemTmp(ref.Get());
    _itemList.clear();
}

void LoopListView::ClearAllTmpRecycledItem()
{
    for (const auto& pool : _itemPoolList)
        pool->ClearTmpRecycledItem();
}

// Drops references whose item was destroyed from outside. The loops over _itemList dereference
// without a null check, so the entry points call this before they walk the list.
void LoopListView::PruneShownItems()
{
    std::erase_if(_itemList, [](const Corvel::Ref<LoopListViewItem>& r) { return !r; });
}

// A null result is how the fill learns that the list ends in that direction. With a positive
// count, indices from the count up are refused here; with a negative count there is no upper limit
// and the callback decides. Negative indices reach the callback only without scroll bar support.
LoopListViewItem* LoopListView::GetNewItemByIndex(int index)
{
    if (supportScrollBar && index < 0)
        return nullptr;
    if (_itemTotalCount > 0 && index >= _itemTotalCount)
        return nullptr;
    if (!_onGetItemByIndex)
        return nullptr;
    LoopListViewItem* item = _onGetItemByIndex(*this, index);
    if (!item)
        return nullptr;
    item->SetItemIndex(index);
    // Stamps the item with the running update number, so UpdateForList does not recycle it in the
    // same update that created it.
    item->SetItemCreatedCheckFrameCount(_listUpdateCheckFrameCount);
    return item;
}

void LoopListView::SetItemSize(int itemIndex, float itemSize, float padding)
{
    if (!_itemPosMgr)
        return;
    // The table stores size and padding together, so an item of 100 with padding 10 takes up 110.
    _itemPosMgr->SetItemSize(itemIndex, itemSize + padding);
    // Remembers the padding of the highest index seen so far, which GetContentPanelSize subtracts
    // so that the content ends at the last item's edge rather than after its gap.
    if (itemIndex >= _lastItemIndex) {
        _lastItemIndex = itemIndex;
        _lastItemPadding = padding;
    }
}

// ---------------------------------------------------------------------------------------------------
// Geometry

float LoopListView::Dir() const noexcept
{
    // The sign that turns a coordinate into a distance from the list's start. In TopToBottom, y =
    // -250 gives 250; in BottomToTop, y = 250 gives 250 as well. Multiplying by it again converts
    // back.
    return arrangeType == ListItemArrangeType::BottomToTop || arrangeType == ListItemArrangeType::LeftToRight ? 1.0f
                                                                                                               : -1.0f;
}

// Despite the name of _itemWorldCorners, the corners end up in the viewport's local space. The
// array is shared scratch data that the next call overwrites, and it holds zeros when the item or
// the viewport has no rect.
void LoopListView::GetItemViewCorners(LoopListViewItem* item)
{
    RectTransform* rect = item->GetCachedRectTransform();
    RectTransform* view = _viewPortRectTransform.Get();
    if (!rect || !view) {
        _itemWorldCorners = {};
        return;
    }
    _itemWorldCorners = rect->GetWorldCorners();
    for (Vector3& c : _itemWorldCorners)
        c = Corvel::InverseTransformPoint(*view, c);
}

// Taking the smallest and largest value over the corners makes the result independent of corner
// order and of the sign of Dir(). A TopToBottom item spanning y from -150 to -50 yields leading 50
// and trailing 150.
void LoopListView::ItemViewExtent(LoopListViewItem* item, float& leading, float& trailing)
{
    GetItemViewCorners(item);
    const float d = Dir();
    leading = std::numeric_limits<float>::infinity();
    trailing = -std::numeric_limits<float>::infinity();
    for (Vector3 c : _itemWorldCorners) {
        const float u = d * Axis(c);
        leading = std::min(leading, u);
        trailing = std::max(trailing, u);
    }
}

// Returns the raw signed coordinate in the container, not the distance from the start: an item 250
// down a TopToBottom list gives -250. Callers multiply by Dir() where they need the distance.
float LoopListView::ItemAxisPos(LoopListViewItem* item)
{
    RectTransform* rect = item->GetCachedRectTransform();
    if (!rect)
        return 0.0f;
    Vector3 p = rect->GetAnchoredPosition3D();
    return Axis(p);
}

// The position is the raw signed coordinate, so callers pass Dir() times a distance. The cross
// axis always takes the item's own start offset.
void LoopListView::PlaceItem(LoopListViewItem* item, float axisPos)
{
    if (RectTransform* rect = item->GetCachedRectTransform()) {
        const float cross = item->GetStartPosOffset();
        rect->SetAnchoredPosition3D(_isVertList ? Vector3(cross, axisPos, 0.0f) : Vector3(axisPos, cross, 0.0f));
    }
}

float LoopListView::ContainerSize() const
{
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return 0.0f;
    const Corvel::Rect r = container->GetRect();
    return _isVertList ? r.height : r.width;
}

float LoopListView::ViewPortWidth() const
{
    RectTransform* view = _viewPortRectTransform.Get();
    return view ? view->GetRect().width : 0.0f;
}

float LoopListView::ViewPortHeight() const
{
    RectTransform* view = _viewPortRectTransform.Get();
    return view ? view->GetRect().height : 0.0f;
}

float LoopListView::ViewPortSize() const { return _isVertList ? ViewPortHeight() : ViewPortWidth(); }

Vector3 LoopListView::GetContainerTrans() const
{
    RectTransform* container = _containerTrans.Get();
    return container ? container->GetAnchoredPosition3D() : Vector3();
}

float LoopListView::GetContentPanelSize()
{
    // With the scroll bar the content spans all items, shown or not, as the bar needs the full
    // length.
    if (supportScrollBar) {
        const float total = _itemPosMgr ? _itemPosMgr->TotalSize : 0.0f;
        return total > 0.0f ? total - _lastItemPadding : 0.0f;
    }
    const std::size_t count = _itemList.size();
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return _itemList[0]->ItemSize();
    // Without the scroll bar only shown items count, and the last one's padding is left out: three
    // items of 100 with padding 10 make 110 + 110 + 100 = 320.
    float size = 0.0f;
    for (std::size_t i = 0; i + 1 < count; ++i)
        size += _itemList[i]->ItemSizeWithPadding();
    return size + _itemList[count - 1]->ItemSize();
}

void LoopListView::UpdateContentSize()
{
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return;
    const float size = GetContentPanelSize();
    // The tolerance keeps rounding differences from resizing the container again and again.
    if (std::fabs(ContainerSize() - size) <= 0.001f)
        return;
    container->SetSizeWithCurrentAnchors(_isVertList ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal,
                                         size);
}

// ---------------------------------------------------------------------------------------------------
// Fill and recycle

void LoopListView::UpdateListView(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                                  float distanceForNew1)
{
    // Advancing the number first makes items from earlier updates eligible for recycling, while
    // those created from here on carry the new number and are protected.
    ++_listUpdateCheckFrameCount;
    PruneShownItems();
    int guard = kLoopGuard;
    // One pass adds or recycles at most one item and reports whether it did, so each decision is
    // made with freshly measured edges. The loop ends at the first pass that changes nothing.
    for (;;) {
        // The counter is lowered before the test, so 9998 passes can run before the message
        // appears.
        if (--guard <= 0) {
            Corvel::Console::LogError(_isVertList ? "UpdateListView Vertical while loop " + std::to_string(kLoopGuard) +
                                                        " times! something is wrong!"
                                                  : "UpdateListView  Horizontal while loop " +
                                                        std::to_string(kLoopGuard) + " times! something is wrong!");
            break;
        }
        const bool changed =
            _isVertList ? UpdateForVertList(distanceForRecycle0, distanceForRecycle1, distanceForNew0, distanceForNew1)
                        : UpdateForHorizontalList(distanceForRecycle0, distanceForRecycle1, distanceForNew0,
                                                  distanceForNew1);
        if (!changed)
            break;
    }
}

// Axis() and Dir() already account for the arrangement, so both orientations run the same pass.
bool LoopListView::UpdateForVertList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                                     float distanceForNew1)
{
    return UpdateForList(distanceForRecycle0, distanceForRecycle1, distanceForNew0, distanceForNew1);
}

bool LoopListView::UpdateForHorizontalList(float distanceForRecycle0, float distanceForRecycle1,
                                           float distanceForNew0, float distanceForNew1)
{
    return UpdateForList(distanceForRecycle0, distanceForRecycle1, distanceForNew0, distanceForNew1);
}

// Every arrangement is measured along the list's direction: u = Dir() * coordinate grows from the
// first item toward the last. An item's leading edge is its smallest u, its trailing edge its largest;
// the viewport's start edge is its smallest u and its end edge its largest. In these terms the four
// arrangements are one pass:
//   recycle first   viewport start - first trailing > distanceForRecycle0
//   recycle last    last leading - viewport end     > distanceForRecycle1
//   add after last  last trailing - viewport end    < distanceForNew1
//   add before      viewport start - first leading  < distanceForNew0
bool LoopListView::UpdateForList(float distanceForRecycle0, float distanceForRecycle1, float distanceForNew0,
                                 float distanceForNew1)
{
    if (_itemTotalCount == 0) {
        if (!_itemList.empty())
            RecycleAllItem();
        return false;
    }
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return false;
    const float d = Dir();
    // Starts an empty list from the current scroll offset; the maximum discards an offset pulled
    // past the start. Without the scroll bar item 0 goes right at that offset. With it the size
    // table picks the item: in a TopToBottom list with the container at y = 250 and items of 100,
    // index 2 is placed at y = -200.
    if (_itemList.empty()) {
        Vector3 c = container->GetAnchoredPosition3D();
        const float p = std::max(-d * Axis(c), 0.0f);
        int index = 0;
        float pos = p;
        if (supportScrollBar) {
            const auto found = _itemPosMgr->GetItemIndexAndPosAtGivenPos(p);
            index = found.first;
            pos = found.second;
        }
        LoopListViewItem* item = GetNewItemByIndex(index);
        if (!item)
            return false;
        // The real size replaces the default in the table before the content size is worked out.
        if (supportScrollBar)
            SetItemSize(index, item->ItemSize(), item->Padding);
        _itemList.emplace_back(item);
        PlaceItem(item, d * pos);
        UpdateContentSize();
        return true;
    }

    // Viewport edges along the list's direction. A TopToBottom viewport 500 high has corners at y
    // = -500 and y = 0, which gives start 0 and end 500.
    float viewStart = std::numeric_limits<float>::infinity();
    float viewEnd = -std::numeric_limits<float>::infinity();
    for (Vector3 c : _viewPortRectLocalCorners) {
        viewStart = std::min(viewStart, d * Axis(c));
        viewEnd = std::max(viewEnd, d * Axis(c));
    }

    LoopListViewItem* first = _itemList.front().Get();
    float firstLeading = 0, firstTrailing = 0;
    ItemViewExtent(first, firstLeading, firstTrailing);
    // Compares the trailing edge, so the item must be wholly out of view by more than the
    // distance. With a limit of 300 and the view starting at 0, an item ending at -320 goes and
    // one ending at -280 stays. Nothing is recycled during a drag.
    if (!_isDraging && first->GetItemCreatedCheckFrameCount() != _listUpdateCheckFrameCount &&
        viewStart - firstTrailing > distanceForRecycle0) {
        // Taken off the list before it goes back to its pool, so a later RecycleAllItem cannot
        // return it twice.
        _itemList.erase(_itemList.begin());
        RecycleItemTmp(first);
        // Without the scroll bar the content is the sum of the shown items, so losing one changes
        // its size and the origin of the rest. With it, positions are absolute and the others stay
        // valid.
        if (!supportScrollBar) {
            UpdateContentSize();
            CheckIfNeedUpdateItemPos();
        }
        return true;
    }

    LoopListViewItem* last = _itemList.back().Get();
    float lastLeading = 0, lastTrailing = 0;
    ItemViewExtent(last, lastLeading, lastTrailing);
    // The mirror case, on the leading edge: with the view ending at 500 and a limit of 300, an
    // item starting at 820 is recycled. If this was the only item, the next pass starts the list
    // anew.
    if (!_isDraging && last->GetItemCreatedCheckFrameCount() != _listUpdateCheckFrameCount &&
        lastLeading - viewEnd > distanceForRecycle1) {
        _itemList.pop_back();
        RecycleItemTmp(last);
        if (!supportScrollBar) {
            UpdateContentSize();
            CheckIfNeedUpdateItemPos();
        }
        return true;
    }

    const bool bottomToTop = arrangeType == ListItemArrangeType::BottomToTop;
    if (lastTrailing - viewEnd < distanceForNew1) {
        // _curReadyMaxItemIndex is the highest index known to exist. Going beyond it reopens the
        // question of whether another item follows.
        if (last->GetItemIndex() > _curReadyMaxItemIndex) {
            _curReadyMaxItemIndex = last->GetItemIndex();
            _needCheckNextMaxItem = true;
        }
        const int next = last->GetItemIndex() + 1;
        // Asks the callback when the next item is known to exist or the end has not been found
        // yet. Without the flag, a list scrolled to its end would ask for the missing item again
        // on every update.
        if (next <= _curReadyMaxItemIndex || _needCheckNextMaxItem) {
            LoopListViewItem* item = GetNewItemByIndex(next);
            // The end was reached: the flag stays down until the count changes or a higher index
            // is shown, and the layout is checked because the last item's end must now meet the
            // end of the content.
            if (!item) {
                _needCheckNextMaxItem = false;
                if (!bottomToTop)
                    _curReadyMaxItemIndex = last->GetItemIndex();
                CheckIfNeedUpdateItemPos();
            } else {
                if (supportScrollBar)
                    SetItemSize(next, item->ItemSize(), item->Padding);
                _itemList.emplace_back(item);
                // The new item starts where the last one and its padding end. In TopToBottom, a
                // last item at -200 of size 100 and padding 10 puts it at -200 - 110 = -310.
                PlaceItem(item, ItemAxisPos(last) + d * (last->ItemSize() + last->Padding));
                UpdateContentSize();
                CheckIfNeedUpdateItemPos();
                if (next > _curReadyMaxItemIndex)
                    _curReadyMaxItemIndex = next;
                return true;
            }
        }
    }

    // Measured again because the branch above may have laid out the items anew after finding the
    // end.
    first = _itemList.front().Get();
    ItemViewExtent(first, firstLeading, firstTrailing);
    if (viewStart - firstLeading < distanceForNew0) {
        // The same bookkeeping as at the far end, for the lowest index known to exist.
        if (first->GetItemIndex() < _curReadyMinItemIndex) {
            _curReadyMinItemIndex = first->GetItemIndex();
            _needCheckNextMinItem = true;
        }
        const int prev = first->GetItemIndex() - 1;
        if (prev >= _curReadyMinItemIndex || _needCheckNextMinItem) {
            LoopListViewItem* item = GetNewItemByIndex(prev);
            if (!item) {
                _needCheckNextMinItem = false;
                if (!bottomToTop)
                    _curReadyMinItemIndex = first->GetItemIndex();
                return false;
            }
            if (supportScrollBar)
                SetItemSize(prev, item->ItemSize(), item->Padding);
            _itemList.insert(_itemList.begin(), Corvel::Ref<LoopListViewItem>(item));
            // The distance back uses the new item's own size and padding, not those of the item it
            // precedes. Without the scroll bar this may land before the content's start: in front
            // of a TopToBottom item at 0, an item of 100 with padding 10 goes to y = 110.
            // CheckIfNeedUpdateItemPos then lays the items out from 0 and moves the container by
            // 110 to match.
            PlaceItem(item, ItemAxisPos(first) - d * (item->ItemSize() + item->Padding));
            UpdateContentSize();
            CheckIfNeedUpdateItemPos();
            if (prev < _curReadyMinItemIndex)
                _curReadyMinItemIndex = prev;
            return true;
        }
    }
    return false;
}

// Repositions the items only when the layout has come loose from the content: an item lies before
// its start or past its end, or the lowest or highest known item does not sit exactly at its edge.
// The list must hold live items, as the ends are used without a null check.
void LoopListView::CheckIfNeedUpdateItemPos()
{
    if (_itemList.empty())
        return;
    // Edges in the container's space along the list's direction: an item's anchored position is its
    // leading edge.
    const float d = Dir();
    LoopListViewItem* first = _itemList.front().Get();
    LoopListViewItem* last = _itemList.back().Get();
    const float firstLeading = d * ItemAxisPos(first);
    const float lastTrailing = d * ItemAxisPos(last) + last->ItemSize();
    const float content = GetContentPanelSize();
    if (firstLeading < 0.0f || (first->GetItemIndex() == _curReadyMinItemIndex && firstLeading != 0.0f)) {
        UpdateAllShownItemsPos();
        return;
    }
    if (lastTrailing > content ||
        (last->GetItemIndex() == _curReadyMaxItemIndex && std::fabs(lastTrailing - content) > 0.001f))
        UpdateAllShownItemsPos();
}

// Lays the shown items end to end, starting at 0 or, with the scroll bar, at the table's position
// for the first item. The container then takes the opposite of the first item's shift, so what the
// user sees does not jump.
void LoopListView::UpdateAllShownItemsPos()
{
    if (_itemList.empty())
        return;
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return;
    Vector3 containerPos = container->GetAnchoredPosition3D();
    // The speed the content had since the last frame; none over a frame of no time.
    const float dt = Corvel::Time::GetUnscaledDeltaTime();
    // Measured before the container is shifted below, so the correction is not mistaken for
    // scrolling.
    if (dt > 0.0f) {
        const Vector3 moved = (containerPos - _lastFrameContainerPos) * (1.0f / dt);
        _adjustedVec = {moved.x, moved.y};
    } else {
        _adjustedVec = {};
    }
    const float d = Dir();
    LoopListViewItem* first = _itemList.front().Get();
    const float oldFirst = ItemAxisPos(first);
    float u = 0.0f;
    if (supportScrollBar)
        u = _itemPosMgr->GetItemPos(first->GetItemIndex());
    for (const auto& ref : _itemList) {
        LoopListViewItem* item = ref.Get();
        PlaceItem(item, d * u);
        u += item->ItemSize() + item->Padding;
    }
    // Only the first item's shift counts as the reference. If it goes from y = 110 to 0 the shift
    // is -110, and the container's y rises by 110, leaving the item where it was on screen.
    const float moved = ItemAxisPos(first) - oldFirst;
    if (moved != 0.0f) {
        Axis(containerPos) -= moved;
        container->SetAnchoredPosition3D(containerPos);
    }
    // The container has been moved in the middle of a drag, so the drag is begun again with the
    // latest pointer event and the content's speed is put back. The flag lets OnFrame apply that
    // speed once more.
    if (_isDraging && _pointerEventData) {
        if (Corvel::ScrollRect* scrollRect = _scrollRect.Get()) {
            scrollRect->OnBeginDrag(*_pointerEventData);
            scrollRect->Rebuild();
            scrollRect->SetVelocity(_adjustedVec);
        }
        _needAdjustVec = true;
    }
}

// ---------------------------------------------------------------------------------------------------
// Item count, jumps and refreshes

void LoopListView::SetListItemCount(int itemCount, bool resetPos)
{
    // An unchanged count returns at once, even when resetPos asks for a jump to the start.
    if (itemCount == _itemTotalCount)
        return;
    _curSnapData.Clear();
    _itemTotalCount = itemCount;
    // A negative count means an unlimited list. It has no total length for a bar to show, so
    // support is switched off, and this method does not switch it on again for a later positive
    // count.
    if (itemCount < 0)
        supportScrollBar = false;
    if (!_itemPosMgr)
        _itemPosMgr.emplace(_itemDefaultWithPaddingSize);
    // The size table is used only with the scroll bar, so otherwise it is kept empty.
    _itemPosMgr->SetItemMaxCount(supportScrollBar ? itemCount : 0);
    // Before InitListView only the count and the table are recorded.
    if (!_listViewInited)
        return;
    // An empty list forgets the known index range and stops looking for items at either end.
    if (itemCount == 0) {
        _curReadyMaxItemIndex = 0;
        _curReadyMinItemIndex = 0;
        _needCheckNextMaxItem = false;
        _needCheckNextMinItem = false;
        RecycleAllItem();
        ClearAllTmpRecycledItem();
        UpdateContentSize();
        return;
    }
    // Allows one snap check even if the container does not move, since the items under the snap
    // line may have changed.
    _leftSnapUpdateExtraCount = 1;
    // An end found under the old count may no longer be the end, so both directions are asked
    // again.
    _needCheckNextMaxItem = true;
    _needCheckNextMinItem = true;
    PruneShownItems();
    if (resetPos || _itemList.empty()) {
        MovePanelToItemIndex(0, 0.0f);
        return;
    }
    // The shown range reaches past the new end, so the list jumps to the new last item. Showing 40
    // to 49 when the count drops to 45 gives 49 > 44 and a move to item 44.
    if (_itemTotalCount > 0 && _itemList.back()->GetItemIndex() > _itemTotalCount - 1) {
        MovePanelToItemIndex(_itemTotalCount - 1, 0.0f);
        return;
    }
    // The shown items are still valid and stay in place; the next frame's update adds whatever now
    // fits after them.
    UpdateContentSize();
    UpdateAllShownItemsPos();
}

void LoopListView::ResetListView() { ResetListView(Vector3::Zero()); }

void LoopListView::ResetListView(Vector3 pos)
{
    // UpdateForList and AdjustPanelPos compare against these cached corners, so this has to run
    // again after the viewport changes size.
    if (RectTransform* view = _viewPortRectTransform.Get())
        _viewPortRectLocalCorners = view->GetLocalCorners();
    if (RectTransform* container = _containerTrans.Get())
        container->SetAnchoredPosition3D(pos);
    ForceSnapUpdateCheck();
}

// Jumps by rebuilding rather than by scrolling: everything is recycled, the target item is placed
// at the present scroll offset plus the given offset, its neighbours are filled in, and
// AdjustPanelPos corrects the ends. An index past the end becomes the last item; a negative index
// or an empty list only stops the movement and drops the snap.
void LoopListView::MovePanelToItemIndex(int itemIndex, float offset)
{
    StopScrollMovement();
    _curSnapData.Clear();
    if (itemIndex < 0 || _itemTotalCount == 0)
        return;
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return;
    if (_itemTotalCount > 0 && itemIndex >= _itemTotalCount)
        itemIndex = _itemTotalCount - 1;
    const float viewPortSize = ViewPortSize();
    // The target's start stays within the viewport, from its start edge to its end edge.
    offset = std::min(std::max(offset, 0.0f), viewPortSize);
    const float d = Dir();
    Vector3 c = container->GetAnchoredPosition3D();
    // In TopToBottom with the container at y = 300 and an offset of 20, the item goes to y = -(300
    // + 20) = -320, which is 20 below the top of the view.
    const float axisPos = d * (std::max(-d * Axis(c), 0.0f) + offset);
    RecycleAllItem();
    LoopListViewItem* item = GetNewItemByIndex(itemIndex);
    // Nothing could be made for the index, so the list stays empty until a later update starts it
    // again.
    if (!item) {
        ClearAllTmpRecycledItem();
        return;
    }
    PlaceItem(item, axisPos);
    if (supportScrollBar)
        SetItemSize(itemIndex, item->ItemSize(), item->Padding);
    _itemList.emplace_back(item);
    UpdateContentSize();
    // Fills one viewport length beyond each edge instead of the configured distances, with
    // recycling 100 further out to keep the two limits apart. For a viewport of 500, items are
    // added up to 500 outside and removed beyond 600.
    UpdateListView(viewPortSize + 100.0f, viewPortSize + 100.0f, viewPortSize, viewPortSize);
    AdjustPanelPos();
    ClearAllTmpRecycledItem();
}

// Removes empty space a jump may leave at an end of the viewport. Content that fits the viewport
// goes to the start; otherwise a gap before the first item is closed first, and only then one
// after the last.
void LoopListView::AdjustPanelPos()
{
    PruneShownItems();
    if (_itemList.empty())
        return;
    RectTransform* container = _containerTrans.Get();
    if (!container)
        return;
    UpdateAllShownItemsPos();
    const float d = Dir();
    float viewStart = std::numeric_limits<float>::infinity();
    float viewEnd = -std::numeric_limits<float>::infinity();
    for (Vector3 c : _viewPortRectLocalCorners) {
        viewStart = std::min(viewStart, d * Axis(c));
        viewEnd = std::max(viewEnd, d * Axis(c));
    }
    // Container and first item both go to 0 before the new layout. With the scroll bar that layout
    // may move the first item to its table position and shift the container to follow.
    auto toStart = [&] {
        Vector3 c = container->GetAnchoredPosition3D();
        Axis(c) = 0.0f;
        container->SetAnchoredPosition3D(c);
        PlaceItem(_itemList.front().Get(), 0.0f);
        UpdateAllShownItemsPos();
    };
    if (GetContentPanelSize() <= ViewPortSize()) {
        toStart();
        return;
    }
    float leading = 0, trailing = 0;
    LoopListViewItem* first = _itemList.front().Get();
    ItemViewExtent(first, leading, trailing);
    if (leading > viewStart + 0.001f) {
        toStart();
        return;
    }
    ItemViewExtent(_itemList.back().Get(), leading, trailing);
    // Pulls the content back by the gap. If the view ends at 500 and the last item at 440, a first
    // item at y = 0 in TopToBottom is put at -60; the new layout returns it to 0 and lowers the
    // container's y by 60, which brings the last item's end to 500.
    const float gap = viewEnd - trailing;
    if (gap > 0.001f) {
        PlaceItem(first, ItemAxisPos(first) + d * gap);
        UpdateAllShownItemsPos();
    }
}

void LoopListView::RefreshAllShownItem()
{
    PruneShownItems();
    if (_itemList.empty())
        return;
    RefreshAllShownItemWithFirstIndex(_itemList.front()->GetItemIndex());
}

// Replaces the shown items with the same number of new ones, counted from the given index. The old
// first position is read before recycling and becomes the reference from which the container's
// shift is measured.
void LoopListView::RefreshAllShownItemWithFirstIndex(int firstItemIndex)
{
    PruneShownItems();
    const int count = static_cast<int>(_itemList.size());
    if (count == 0)
        return;
    const float axisPos = ItemAxisPos(_itemList.front().Get());
    RecycleAllItem();
    for (int i = 0; i < count; ++i) {
        const int index = firstItemIndex + i;
        LoopListViewItem* item = GetNewItemByIndex(index);
        // Stops at the first index without an item, so fewer items may be shown than before.
        if (!item)
            break;
        // Every item gets the same position for now; UpdateAllShownItemsPos spreads them out once
        // all sizes are known.
        PlaceItem(item, axisPos);
        if (supportScrollBar)
            SetItemSize(index, item->ItemSize(), item->Padding);
        _itemList.emplace_back(item);
    }
    UpdateContentSize();
    UpdateAllShownItemsPos();
    ClearAllTmpRecycledItem();
}

// Starts over from a single item at a saved position and lets UpdateListView add as many
// neighbours as the configured distances call for, instead of restoring the earlier number.
void LoopListView::RefreshAllShownItemWithFirstIndexAndPos(int firstItemIndex, Vector3 pos)
{
    RecycleAllItem();
    LoopListViewItem* item = GetNewItemByIndex(firstItemIndex);
    if (!item)
        return;
    if (RectTransform* rect = item->GetCachedRectTransform())
        rect->SetAnchoredPosition3D(pos);
    if (supportScrollBar)
        SetItemSize(firstItemIndex, item->ItemSize(), item->Padding);
    _itemList.emplace_back(item);
    UpdateContentSize();
    UpdateAllShownItemsPos();
    UpdateListView(_distanceForRecycle0, _distanceForRecycle1, _distanceForNew0, _distanceForNew1);
    ClearAllTmpRecycledItem();
}

void LoopListView::RefreshItemByItemIndex(int itemIndex)
{
    PruneShownItems();
    if (_itemList.empty())
        return;
    const int firstIndex = _itemList.front()->GetItemIndex();
    // Shown items carry consecutive indices, so the slot is the distance from the first one; an
    // item that is not shown needs no refresh.
    const int slot = itemIndex - firstIndex;
    if (slot < 0 || slot >= static_cast<int>(_itemList.size()))
        return;
    LoopListViewItem* old = _itemList[static_cast<std::size_t>(slot)].Get();
    const float axisPos = ItemAxisPos(old);
    RecycleItemTmp(old);
    LoopListViewItem* item = GetNewItemByIndex(itemIndex);
    if (!item) {
        // The old item is back in its pool already: take it out of the shown list before the rebuild
        // recycles the shown list, or the pool would hold it twice.
        _itemList.erase(_itemList.begin() + slot);
        if (_itemList.empty()) {
            ClearAllTmpRecycledItem();
            return;
        }
        RefreshAllShownItemWithFirstIndex(firstIndex);
        return;
    }
    // The replacement takes the old slot and position, and OnItemSizeChanged then moves the items
    // after it in case its size differs.
    _itemList[static_cast<std::size_t>(slot)] = item;
    PlaceItem(item, axisPos);
    OnItemSizeChanged(itemIndex);
    ClearAllTmpRecycledItem();
}

// To be called after a shown item has changed its length, so that the size table, the content size
// and the following items catch up. For an item not shown it does nothing, and the table keeps the
// old value.
void LoopListView::OnItemSizeChanged(int itemIndex)
{
    LoopListViewItem* item = GetShownItemByItemIndex(itemIndex);
    if (!item)
        return;
    if (supportScrollBar)
        SetItemSize(itemIndex, item->ItemSize(), item->Padding);
    UpdateContentSize();
    UpdateAllShownItemsPos();
}

// The pointer leads into itemPrefabDataList and is valid only as long as that list is not changed.
ItemPrefabConfData* LoopListView::GetItemPrefabConfData(const std::string& prefabName)
{
    for (ItemPrefabConfData& data : itemPrefabDataList) {
        GameObject* prefab = data.mItemPrefab.Get();
        if (!prefab) {
            Corvel::Console::LogError("A item prefab is null ");
            continue;
        }
        if (prefab->GetName() == prefabName)
            return &data;
    }
    return nullptr;
}

// Rebuilds one prefab's pool after its settings changed. It acts only on a name that has both a
// configuration entry and a pool.
void LoopListView::OnItemPrefabChanged(const std::string& prefabName)
{
    ItemPrefabConfData* data = GetItemPrefabConfData(prefabName);
    if (!data)
        return;
    auto it = _itemPoolDict.find(prefabName);
    if (it == _itemPoolDict.end())
        return;
    PruneShownItems();
    // Index and position of the first item are saved before the items go; -1 means nothing was
    // shown and skips the refill at the end.
    int firstIndex = -1;
    Vector3 pos;
    if (!_itemList.empty()) {
        firstIndex = _itemList.front()->GetItemIndex();
        if (RectTransform* rect = _itemList.front()->GetCachedRectTransform())
            pos = rect->GetAnchoredPosition3D();
    }
    // All shown items go back to their pools, whatever their prefab, and the temporary ones are
    // settled, before this pool destroys its items. Otherwise the list would still hold items that
    // the pool is about to drop.
    RecycleAllItem();
    ClearAllTmpRecycledItem();
    it->second->DestroyAllItem();
    it->second->Init(data->mItemPrefab.Get(), data->mStartPosOffset, data->mInitCreateCount, _containerTrans.Get());
    if (firstIndex >= 0)
        RefreshAllShownItemWithFirstIndexAndPos(firstIndex, pos);
}

// ---------------------------------------------------------------------------------------------------
// Queries

LoopListViewItem* LoopListView::GetShownItemByIndex(int index) const
{
    // The index is a slot among the shown items, not an index into the whole list.
    if (index < 0 || index >= static_cast<int>(_itemList.size()))
        return nullptr;
    return _itemList[static_cast<std::size_t>(index)].Get();
}

LoopListViewItem* LoopListView::GetShownItemByIndexWithoutCheck(int index) const
{
    // Skips the null result for a bad slot, but at() still throws std::out_of_range.
    return _itemList.at(static_cast<std::size_t>(index)).Get();
}

// Relies on shown items having consecutive indices: with item 12 first, item 15 is in slot 3.
LoopListViewItem* LoopListView::GetShownItemByItemIndex(int itemIndex) const
{
    if (_itemList.empty())
        return nullptr;
    LoopListViewItem* first = _itemList.front().Get();
    if (!first)
        return nullptr;
    return GetShownItemByIndex(itemIndex - first->GetItemIndex());
}

int LoopListView::GetIndexInShownItemList(const LoopListViewItem* item) const
{
    if (!item || _itemList.empty())
        return -1;
    for (std::size_t i = 0; i < _itemList.size(); ++i)
        if (_itemList[i].Get() == item)
            return static_cast<int>(i);
    return -1;
}

// An empty list also gives 0, so the result alone does not prove that item 0 is shown.
int LoopListView::GetItemStartIndex() const
{
    LoopListViewItem* first = _itemList.empty() ? nullptr : _itemList.front().Get();
    return first ? first->GetItemIndex() : 0;
}

void LoopListView::DoActionForEachShownItem(const ItemAction& action, const std::any& param)
{
    if (!action)
        return;
    // Works on a copy, so the action may refresh or recycle items without breaking the loop.
    // References in the copy are checked one by one, which skips items destroyed by an earlier
    // action.
    const std::vector<Corvel::Ref<LoopListViewItem>> shown = _itemList;
    for (const auto& ref : shown)
        if (LoopListViewItem* item = ref.Get())
            action(item, param);
}

Vector3 LoopListView::GetItemCornerPosInViewPort(LoopListViewItem* item, ItemCornerEnum corner)
{
    if (!item)
        return {};
    GetItemViewCorners(item);
    // The enum value is used directly as the array index, so its order has to match the order of
    // the rect's corners.
    return _itemWorldCorners[static_cast<std::size_t>(corner)];
}

// ---------------------------------------------------------------------------------------------------
// Frame, drag and snapping

void LoopListView::OnFrame()
{
    if (!_listViewInited)
        return;
    Corvel::ScrollRect* scrollRect = _scrollRect.Get();
    // Puts back the speed saved when items were laid out during a drag, but only if the content
    // still moves the same way. A product of zero or less means it has stopped or turned round,
    // and the old speed would push against the user.
    if (_needAdjustVec) {
        _needAdjustVec = false;
        if (scrollRect) {
            const Vector2 v = scrollRect->GetVelocity();
            const float product = _isVertList ? v.y * _adjustedVec.y : v.x * _adjustedVec.x;
            if (product > 0.0f)
                scrollRect->SetVelocity(_adjustedVec);
        }
    }
    // A partial update spreads the recalculation of a long list over several frames.
    if (supportScrollBar && _itemPosMgr)
        _itemPosMgr->Update(false);
    // Snapping moves the container first, so the fill that follows sees the final position of this
    // frame.
    UpdateSnapMove(false);
    UpdateListView(_distanceForRecycle0, _distanceForRecycle1, _distanceForNew0, _distanceForNew1);
    ClearAllTmpRecycledItem();
    // Stored last, so the speed worked out in UpdateAllShownItemsPos leaves out the shifts made
    // during this frame.
    _lastFrameContainerPos = GetContainerTrans();
}

void LoopListView::OnBeginDrag(Corvel::PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    _isDraging = true;
    // Kept up to date through the drag because UpdateAllShownItemsPos needs an event to begin the
    // drag again after moving the container.
    _pointerEventData = eventData;
    // The user takes over, so any snap under way or requested is dropped.
    _curSnapData.Clear();
    if (OnBeginDragAction)
        OnBeginDragAction();
}

void LoopListView::OnDrag(Corvel::PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    _pointerEventData = eventData;
    if (OnDragingAction)
        OnDragingAction();
}

void LoopListView::OnEndDrag(Corvel::PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    // The drag state is cleared before the callback runs, so a handler already finds the list at
    // rest.
    _pointerEventData.reset();
    _isDraging = false;
    if (OnEndDragAction)
        OnEndDragAction();
    ForceSnapUpdateCheck();
}

void LoopListView::OnPointerDownInScrollBar(GameObject*) { ClearSnapData(); }

void LoopListView::OnPointerUpInScrollBar(GameObject*) { ForceSnapUpdateCheck(); }

// Completes the snap in one step, subject to the usual conditions: during a drag, a press on the
// scroll bar or fast scrolling, nothing moves.
void LoopListView::FinishSnapImmediately() { UpdateSnapMove(true); }

void LoopListView::ClearSnapData() { _curSnapData.Clear(); }

// Only records the wish; the movement starts with a later snap update. The force flag keeps the
// snap going although another item is nearer, but a target that is not among the shown items by
// then is dropped.
void LoopListView::SetSnapTargetItemIndex(int itemIndex)
{
    _curSnapData.mSnapTargetIndex = itemIndex;
    _curSnapData.mSnapStatus = SnapStatus::TargetHasSet;
    _curSnapData.mIsForceSnapTo = true;
}

// Guarantees one more search for the nearest item while the container is still; requests already
// pending are not added up.
void LoopListView::ForceSnapUpdateCheck()
{
    if (_leftSnapUpdateExtraCount <= 0)
        _leftSnapUpdateExtraCount = 1;
}

Vector2 LoopListView::ScrollVelocity() const
{
    Corvel::ScrollRect* scrollRect = _scrollRect.Get();
    return scrollRect ? scrollRect->GetVelocity() : Vector2();
}

void LoopListView::StopScrollMovement()
{
    if (Corvel::ScrollRect* scrollRect = _scrollRect.Get())
        scrollRect->StopMovement();
}

// The line items snap to, as a raw coordinate in the viewport's local space. It relies on the
// pivot set by AdjustPivot: TopToBottom with a pivot of 0.5 and a height of 500 gives -250.
float LoopListView::SnapLine() const
{
    switch (arrangeType) {
    case ListItemArrangeType::TopToBottom: return -(1.0f - viewPortSnapPivot.y) * ViewPortHeight();
    case ListItemArrangeType::BottomToTop: return viewPortSnapPivot.y * ViewPortHeight();
    case ListItemArrangeType::LeftToRight: return viewPortSnapPivot.x * ViewPortWidth();
    case ListItemArrangeType::RightToLeft: return -(1.0f - viewPortSnapPivot.x) * ViewPortWidth();
    }
    return 0.0f;
}

// The point of the item that should meet the snap line, counted from its leading edge as a raw
// coordinate. A TopToBottom item at -200 of size 100 with pivot 0.5 gives -250.
float LoopListView::SnapPoint(LoopListViewItem* item, float edge)
{
    const float size = item->ItemSize();
    switch (arrangeType) {
    case ListItemArrangeType::TopToBottom: return edge - size * (1.0f - itemSnapPivot.y);
    case ListItemArrangeType::BottomToTop: return edge + size * itemSnapPivot.y;
    case ListItemArrangeType::LeftToRight: return edge + size * itemSnapPivot.x;
    case ListItemArrangeType::RightToLeft: return edge - size * (1.0f - itemSnapPivot.x);
    }
    return edge;
}

float LoopListView::FirstLeadingEdge()
{
    float leading = 0, trailing = 0;
    ItemViewExtent(_itemList.front().Get(), leading, trailing);
    // Turns the distance along the list back into a raw viewport coordinate. The list must not be
    // empty.
    return Dir() * leading;
}

float LoopListView::AdvanceEdge(float edge, LoopListViewItem* item) { return edge + Dir() * item->ItemSizeWithPadding(); }

void LoopListView::UpdateAllShownItemSnapData()
{
    if (!itemSnapEnable)
        return;
    PruneShownItems();
    if (_itemList.empty())
        return;
    const float line = SnapLine();
    float edge = FirstLeadingEdge();
    for (const auto& ref : _itemList) {
        LoopListViewItem* item = ref.Get();
        // The signed way the container has to travel for this item to snap. With the line at -250
        // and the item's point at -300 the result is 50, and raising the container by 50 brings
        // the point onto the line.
        item->SetDistanceWithViewPortSnapCenter(line - SnapPoint(item, edge));
        edge = AdvanceEdge(edge, item);
    }
}

void LoopListView::FindNearestItem()
{
    const float line = SnapLine();
    float edge = FirstLeadingEdge();
    LoopListViewItem* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& ref : _itemList) {
        LoopListViewItem* item = ref.Get();
        const float distance = std::fabs(line - SnapPoint(item, edge));
        // Distances fall and then rise along the list, so the search ends at the first one that is
        // not smaller: 130, 20, 90 stops at the third and keeps the second. Of two equal distances
        // the earlier item wins.
        if (!(distance < best))
            break;
        best = distance;
        nearest = item;
        edge = AdvanceEdge(edge, item);
    }
    if (!nearest) {
        _curSnapNearestItemIndex = -1;
        return;
    }
    const int index = nearest->GetItemIndex();
    if (index == _curSnapNearestItemIndex)
        return;
    // Stored before the callback, so a handler that asks for the nearest index gets the new one.
    _curSnapNearestItemIndex = index;
    if (OnSnapNearestChanged)
        OnSnapNearestChanged(*this, nearest);
}

bool LoopListView::CanSnap() const
{
    if (_isDraging)
        return false;
    if (ClickEventListener* bar = _scrollBarClickEventListener.Get(); bar && bar->IsPressed())
        return false;
    const Vector2 v = ScrollVelocity();
    // Snapping waits until free scrolling has slowed down, so it does not cut a fling short.
    return std::fabs(_isVertList ? v.y : v.x) < _snapVecThreshold;
}

// The container's valid positions run from 0 to the overhang, on the positive side for TopToBottom
// and RightToLeft and on the negative side for the others. Content of 1000 in a viewport of 400
// allows 0 to 600 or -600 to 0; content that fits allows only 0.
float LoopListView::ClampToScrollRange(float pos)
{
    const float extent = std::max(ContainerSize() - ViewPortSize(), 0.0f);
    return Dir() < 0.0f ? std::clamp(pos, 0.0f, extent) : std::clamp(pos, -extent, 0.0f);
}

void LoopListView::UpdateSnapMove(bool immediate)
{
    if (!itemSnapEnable)
        return;
    if (_isVertList)
        UpdateSnapVertical(immediate);
    else
        UpdateSnapHorizontal(immediate);
}

void LoopListView::UpdateSnap(bool immediate)
{
    PruneShownItems();
    RectTransform* container = _containerTrans.Get();
    if (!itemSnapEnable || _itemList.empty() || !container)
        return;
    Vector3 pos = container->GetAnchoredPosition3D();
    Vector3 last = lastSnapCheckPos;
    const bool moved = std::fabs(Axis(pos) - Axis(last)) > 0.001f;
    // The nearest item is searched for only after movement or on request. A requested check is
    // used up only while the container stands still, so one made during scrolling is left over for
    // the moment it stops.
    if (moved || _leftSnapUpdateExtraCount > 0) {
        if (!moved)
            --_leftSnapUpdateExtraCount;
        FindNearestItem();
        lastSnapCheckPos = pos;
    }
    if (!CanSnap())
        return;
    UpdateCurSnapData();
    if (_curSnapData.mSnapStatus != SnapStatus::SnapMoving)
        return;
    // Leftover scroll speed would move the container on top of the snap.
    const Vector2 v = ScrollVelocity();
    if ((_isVertList ? v.y : v.x) != 0.0f)
        StopScrollMovement();
    // The snap value runs from 0 to the target distance and only its change is applied to the
    // container. Going from 0 to 12 and then to 30 moves it by 12 and then 18, so shifts made by a
    // new layout in between are kept.
    const float old = _curSnapData.mCurSnapVal;
    _curSnapData.mCurSnapVal = Corvel::SmoothDamp(_curSnapData.mCurSnapVal, _curSnapData.mTargetSnapVal,
                                                  _smoothDumpVel, _smoothDumpRate,
                                                  std::numeric_limits<float>::infinity(), Corvel::Time::GetDeltaTime());
    float next = Axis(pos);
    LoopListViewItem* finished = nullptr;
    if (immediate || std::fabs(_curSnapData.mTargetSnapVal - _curSnapData.mCurSnapVal) < _snapFinishThreshold) {
        _curSnapData.mSnapStatus = SnapStatus::SnapMoveFinish;
        // The last step covers all that remains, so the steps add up to the full target distance.
        next += _curSnapData.mTargetSnapVal - old;
        finished = GetShownItemByItemIndex(_curSnapNearestItemIndex);
    } else {
        next += _curSnapData.mCurSnapVal - old;
    }
    // A step beyond the scrollable range stops at its edge, so a snap near an end still settles.
    Axis(pos) = ClampToScrollRange(next);
    container->SetAnchoredPosition3D(pos);
    // Reported after the container has reached its place, so a handler sees the final layout.
    if (finished && OnSnapItemFinished)
        OnSnapItemFinished(*this, finished);
}

// Decides which item to snap to and starts the movement. With no target the nearest item is taken;
// a target already set is turned into a distance; a snap that is moving or finished is left alone
// while its target still holds.
void LoopListView::UpdateCurSnapData()
{
    if (_itemList.empty()) {
        _curSnapData.Clear();
        return;
    }
    bool takeNearest = false;
    switch (_curSnapData.mSnapStatus) {
    case SnapStatus::NoTargetSet: takeNearest = true; break;
    case SnapStatus::TargetHasSet: break;
    case SnapStatus::SnapMoving:
        // A forced target carries on even if another item is nearer; otherwise a change of the
        // nearest item starts a new snap.
        if (_curSnapData.mSnapTargetIndex == _curSnapNearestItemIndex || _curSnapData.mIsForceSnapTo)
            return;
        _curSnapData.Clear();
        takeNearest = true;
        break;
    case SnapStatus::SnapMoveFinish:
        // The finished state keeps the list at rest on its target. Once another item is nearest, a
        // snap to that one begins.
        if (_curSnapData.mSnapTargetIndex == _curSnapNearestItemIndex)
            return;
        _curSnapData.Clear();
        takeNearest = true;
        break;
    }
    if (takeNearest) {
        if (!GetShownItemByItemIndex(_curSnapNearestItemIndex))
            return;
        _curSnapData.mIsForceSnapTo = false;
        _curSnapData.mSnapStatus = SnapStatus::TargetHasSet;
        _curSnapData.mSnapTargetIndex = _curSnapNearestItemIndex;
    }
    // The distance can be measured only for an item that is shown, so any other target is given
    // up.
    LoopListViewItem* target = GetShownItemByItemIndex(_curSnapData.mSnapTargetIndex);
    if (!target) {
        _curSnapData.Clear();
        return;
    }
    // The stored distances are refreshed right before use, since the container may have moved
    // since they were last set.
    UpdateAllShownItemSnapData();
    _curSnapData.mTargetSnapVal = target->GetDistanceWithViewPortSnapCenter();
    // Progress counts from the present position, matching the target, which is also a distance
    // from here.
    _curSnapData.mCurSnapVal = 0.0f;
    _curSnapData.mSnapStatus = SnapStatus::SnapMoving;
}

} // namespace QEL
