/*
 * Measures one item of a scrolling list along the list's arrangement axis. Each edge query reads
 * the anchored position and size afresh and asks the owning list for its arrangement, so results
 * follow the item as it moves or resizes. SetParentListView has to come first, because the edge
 * queries return 0 without a list.
 */
#include "Extension/UI/LoopListViewItem.h"

#include "Engine/UI/RectTransform.h"
#include "Extension/UI/LoopListView.h"

CORVEL_TYPE_FIELDS(QEL::LoopListViewItem, "QEL.LoopListViewItem", Corvel::Component)
{
    fields.Add("Padding", &QEL::LoopListViewItem::Padding);
}

namespace QEL {

LoopListView* LoopListViewItem::GetParentListView() const noexcept { return _parentListView.Get(); }

void LoopListViewItem::SetParentListView(LoopListView* view) noexcept { _parentListView = view; }

// A failed lookup is not remembered: the reference stays null and the next call searches again.
Corvel::RectTransform* LoopListViewItem::GetCachedRectTransform()
{
    if (!_cachedRectTransform)
        _cachedRectTransform = GetComponent<Corvel::RectTransform>();
    return _cachedRectTransform.Get();
}

float LoopListViewItem::ItemSize()
{
    Corvel::RectTransform* rect = GetCachedRectTransform();
    LoopListView* view = _parentListView.Get();
    if (!rect)
        return 0.0f;
    const Corvel::Rect r = rect->GetRect();
    // Without a list the item is measured as in a vertical one, by its height.
    return view && !view->IsVertList() ? r.width : r.height;
}

float LoopListViewItem::TopY()
{
    LoopListView* view = _parentListView.Get();
    Corvel::RectTransform* rect = GetCachedRectTransform();
    if (!view || !rect)
        return 0.0f;
    const Corvel::Vector3 p = rect->GetAnchoredPosition3D();
    // The anchored y is the item's leading edge, so the height is added only when that edge is the
    // bottom. Top to bottom with y = -220 and height 100, the top is -220 and BottomY gives -320;
    // bottom to top with y = 220, the top is 320.
    switch (view->GetArrangeType()) {
    case ListItemArrangeType::TopToBottom: return p.y;
    case ListItemArrangeType::BottomToTop: return p.y + rect->GetRect().height;
    default: return 0.0f;
    }
}

float LoopListViewItem::BottomY()
{
    LoopListView* view = _parentListView.Get();
    Corvel::RectTransform* rect = GetCachedRectTransform();
    if (!view || !rect)
        return 0.0f;
    const Corvel::Vector3 p = rect->GetAnchoredPosition3D();
    switch (view->GetArrangeType()) {
    case ListItemArrangeType::TopToBottom: return p.y - rect->GetRect().height;
    case ListItemArrangeType::BottomToTop: return p.y;
    default: return 0.0f;
    }
}

float LoopListViewItem::LeftX()
{
    LoopListView* view = _parentListView.Get();
    Corvel::RectTransform* rect = GetCachedRectTransform();
    if (!view || !rect)
        return 0.0f;
    const Corvel::Vector3 p = rect->GetAnchoredPosition3D();
    switch (view->GetArrangeType()) {
    case ListItemArrangeType::LeftToRight: return p.x;
    // The anchored x is the right edge here: x = -220 and width 100 put the left edge at -320.
    case ListItemArrangeType::RightToLeft: return p.x - rect->GetRect().width;
    default: return 0.0f;
    }
}

float LoopListViewItem::RightX()
{
    LoopListView* view = _parentListView.Get();
    Corvel::RectTransform* rect = GetCachedRectTransform();
    if (!view || !rect)
        return 0.0f;
    const Corvel::Vector3 p = rect->GetAnchoredPosition3D();
    switch (view->GetArrangeType()) {
    case ListItemArrangeType::LeftToRight: return p.x + rect->GetRect().width;
    case ListItemArrangeType::RightToLeft: return p.x;
    default: return 0.0f;
    }
}

} // namespace QEL
