/*
 * Shows a long list through a small set of cells that are moved from entry to entry. Init lays out
 * the content, works out how many cells are needed and places them from entry 0 upward. After
 * that, scroll events reach TryRest, which steps cells across one entry at a time, and
 * RebindToView re-places them all when the scroll jumped too far. The window m_StartIdx to
 * m_EndIdx has to match the keys of m_CacheDict, so code that changes one must change the other.
 * Spare cells wait, inactive, in m_CacheList.
 */
#include "Extension/UI/LoopScrollSuper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RectTransform.h"

CORVEL_TYPE_FIELDS(::LoopScrollSuper, "LoopScrollSuper", Corvel::ScrollRect)
{
    fields.Add("PaddingTop", &LoopScrollSuper::PaddingTop);
    fields.Add("PaddingLeft", &LoopScrollSuper::PaddingLeft);
    fields.Add("PaddingRight", &LoopScrollSuper::PaddingRight);
    fields.Add("PaddingDown", &LoopScrollSuper::PaddingDown);
    fields.Add("Spacing", &LoopScrollSuper::Spacing);
    fields.Add("Item", &LoopScrollSuper::Item);
    fields.Add("ItemWidth", &LoopScrollSuper::ItemWidth);
    fields.Add("ItemHeigth", &LoopScrollSuper::ItemHeigth);
}

using Corvel::GameObject;
using Corvel::RectTransform;
using Corvel::Vector2;
using Corvel::Vector3;

namespace {

/// floor / ceil of a quotient as an int clamped to [lo, hi]; NaN gives lo.
int ClampedIndex(double value, int lo, int hi)
{
    // Written as a negated test so that NaN, which fails >=, lands here; with both limits checked
    // first, the cast below can't overflow.
    if (!(value >= static_cast<double>(lo)))
        return lo;
    if (value >= static_cast<double>(hi))
        return hi;
    return static_cast<int>(value);
}

} // namespace

// With anchors and pivot in the top-left corner, the anchored position is the offset from the
// content's top-left corner, which is why GetPosByIndex gives negative y values further down.
LoopScrollItem::LoopScrollItem(GameObject* sceneNode) : m_SceneNode(sceneNode)
{
    if (!sceneNode)
        return;
    m_RectTransform = sceneNode->GetComponent<RectTransform>();
    if (RectTransform* rect = m_RectTransform.Get()) {
        rect->SetAnchorMin({0.0f, 1.0f});
        rect->SetAnchorMax({0.0f, 1.0f});
        rect->SetPivot({0.0f, 1.0f});
    }
    if (!sceneNode->activeSelf())
        sceneNode->SetActive(true);
}

void LoopScrollItem::UpdateAnchoredPos(Vector3 pos) const
{
    if (RectTransform* rect = m_RectTransform.Get())
        rect->SetAnchoredPosition3D(pos);
}

void LoopScrollSuper::OnCreate()
{
    ScrollRect::OnCreate();
    m_CacheList.clear();
    m_CacheDict.clear();
    m_PosCacheDict.clear();
    // Leaves exactly one axis scrolling, since the layout handles a single row or column.
    SetVertical(!GetHorizontal());
}

void LoopScrollSuper::OnEnabled() { ScrollRect::OnEnabled(); }

void LoopScrollSuper::OnBegin()
{
    ScrollRect::OnBegin();
    onValueChanged.AddListener(Corvel::Delegate<void(Vector2)>(this, &LoopScrollSuper::OnValueChanged));
}

void LoopScrollSuper::Init(int count, GameObject* item, float itemWidght, float itemHeight)
{
    m_ItemCount = std::max(count, 0);
    Item = item;
    ItemWidth = itemWidght;
    ItemHeigth = itemHeight;
    InitLayout();
}

Vector2 LoopScrollSuper::ContentPos() const
{
    RectTransform* content = GetContent();
    return content ? content->GetAnchoredPosition() : Vector2();
}

// Positions are cached per entry, so a change to padding, spacing or cell size doesn't reach
// entries already looked up until Init runs again. With PaddingTop 20, height 100 and spacing 10,
// entry 3 of a column sits at y = -20 - 110 × 3 = -350.
Vector3 LoopScrollSuper::GetPosByIndex(int index)
{
    if (auto it = m_PosCacheDict.find(index); it != m_PosCacheDict.end())
        return it->second;
    const float i = static_cast<float>(index);
    const Vector3 pos = GetHorizontal() ? Vector3(PaddingLeft + (ItemWidth + Spacing) * i, 0.0f, 0.0f)
                                        : Vector3(0.0f, -PaddingTop - (ItemHeigth + Spacing) * i, 0.0f);
    m_PosCacheDict.emplace(index, pos);
    return pos;
}

void LoopScrollSuper::FlushItem(const LoopScrollItem& item, int index)
{
    item.UpdateAnchoredPos(GetPosByIndex(index));
}

void LoopScrollSuper::InitContentSize()
{
    RectTransform* content = GetContent();
    if (!content)
        return;
    const float n = static_cast<float>(m_ItemCount);
    if (GetHorizontal())
        content->SetSizeDelta({PaddingLeft + (ItemWidth + Spacing) * n + PaddingRight - 2.0f * Spacing,
                               PaddingTop + ItemHeigth + PaddingDown});
    else
        content->SetSizeDelta({PaddingLeft + ItemWidth + PaddingRight,
                               PaddingTop + (ItemHeigth + Spacing) * n + PaddingDown - 2.0f * Spacing});
}

void LoopScrollSuper::ComputeShowCount()
{
    RectTransform* view = GetViewRect();
    const Corvel::Rect r = view ? view->GetRect() : Corvel::Rect();
    const double extent = GetHorizontal() ? r.width : r.height;
    const double step = GetHorizontal() ? ItemWidth + Spacing : ItemHeigth + Spacing;
    // A cell of no extent (or a quotient beyond int) puts every entry in view: one cell each.
    const int most = std::numeric_limits<int>::max() - 2;
    // A 450-high view with a step of 110 fits floor(4.09) = 4, giving 6 cells: the two extra cover
    // entries cut off at the ends. The limit of int max less 2 keeps that addition from
    // overflowing.
    const int fit = step > 0.0 ? ClampedIndex(std::floor(extent / step), 0, most) : most;
    m_ShowCount = fit + 2;
}

bool LoopScrollSuper::IsInView(int index)
{
    if (index < 0 || index >= m_ItemCount)
        return false;
    RectTransform* view = GetViewRect();
    const Corvel::Rect r = view ? view->GetRect() : Corvel::Rect();
    const Vector3 p = GetPosByIndex(index);
    const Vector2 c = ContentPos();
    if (GetHorizontal()) {
        const float x = p.x + c.x;
        return -ItemWidth <= x && x <= r.width;
    }
    const float y = p.y + c.y;
    // Both limits are inclusive. With height 100 and a 450-high view, a cell counts as in view
    // from y = 100, where it has just passed the top, down to y = -450, where it touches the
    // bottom.
    return -r.height <= y && y <= ItemHeigth;
}

// Only moves the cells over; InitLayout deactivates them afterwards, and CreateItem wakes those it
// takes.
void LoopScrollSuper::ClearCache()
{
    for (auto& [index, item] : m_CacheDict)
        m_CacheList.push_back(item);
    m_CacheDict.clear();
}

void LoopScrollSuper::InitLayout()
{
    RectTransform* content = GetContent();
    if (content) {
        content->SetAnchorMin({0.0f, 1.0f});
        content->SetAnchorMax({0.0f, 1.0f});
        content->SetPivot({0.0f, 1.0f});
        content->SetAnchoredPosition({0.0f, 0.0f});
    }
    m_PosCacheDict.clear();
    ClearCache();
    InitContentSize();
    ComputeShowCount();
    // The spares are switched off before CreateItem switches on the ones it needs, so cells left
    // over from a longer list stay hidden.
    for (const LoopScrollItem& spare : m_CacheList)
        if (GameObject* go = spare.GetSceneNode())
            go->SetActive(false);
    const int cells = std::min(m_ShowCount, m_ItemCount);
    for (int i = 0; i < cells; ++i)
        CreateItem(i);
    m_StartIdx = 0;
    m_EndIdx = cells - 1;
    m_LastDragPos = ContentPos();
}

void LoopScrollSuper::CreateItem(int idx)
{
    // Spares are used before a new cell is made, and one whose object is gone is dropped. The copy
    // is taken before the erase, which shifts the vector's elements.
    while (!m_CacheList.empty()) {
        LoopScrollItem spare = m_CacheList.front();
        m_CacheList.erase(m_CacheList.begin());
        if (GameObject* go = spare.GetSceneNode()) {
            go->SetActive(true);
            auto [it, added] = m_CacheDict.insert_or_assign(idx, spare);
            FlushItem(it->second, idx);
            return;
        }
    }
    RectTransform* content = GetContent();
    GameObject* go = Corvel::Instantiate(Item.Get(), content ? content->transform() : nullptr);
    if (!go)
        return;
    auto [it, added] = m_CacheDict.insert_or_assign(idx, LoopScrollItem(go));
    FlushItem(it->second, idx);
}

void LoopScrollSuper::RecycleItem(const LoopScrollItem& item)
{
    m_CacheList.push_back(item);
    if (GameObject* go = item.GetSceneNode())
        go->SetActive(false);
}

void LoopScrollSuper::ReUse(const LoopScrollItem& item, int oldIdx, int newIdx)
{
    // Copied first because item may refer into m_CacheDict, where the erase would destroy it.
    const LoopScrollItem cell = item;
    if (oldIdx != newIdx) {
        m_CacheDict.erase(oldIdx);
        m_CacheDict.insert_or_assign(newIdx, cell);
    }
    FlushItem(cell, newIdx);
}

void LoopScrollSuper::UpdateItem(int index)
{
    if (auto it = m_CacheDict.find(index); it != m_CacheDict.end())
        FlushItem(it->second, index);
}

GameObject* LoopScrollSuper::GetCellObject(int index) const
{
    auto it = m_CacheDict.find(index);
    return it != m_CacheDict.end() ? it->second.GetSceneNode() : nullptr;
}

void LoopScrollSuper::OnValueChanged(Vector2 value)
{
    (void)value;
    TryRest();
}

void LoopScrollSuper::TryRest()
{
    if (m_CacheDict.empty())
        return;
    const Vector2 pos = ContentPos();
    const Vector2 last = m_LastDragPos;
    m_LastDragPos = pos;
    bool advance = false;
    if (GetHorizontal()) {
        // Content moving left, or up in a column, brings later entries into view. An unchanged
        // position counts as going back.
        advance = pos.x < last.x;
        dragDir = advance ? DragDir::RightToLeft : DragDir::LeftToRight;
    } else {
        advance = pos.y > last.y;
        dragDir = advance ? DragDir::DownToTop : DragDir::TopToDown;
    }
    if (advance) {
        // With the window at 0 to 5 and entry 6 in view, the cell of entry 0 goes to entry 6 and
        // the window becomes 1 to 6. IsInView rejects indices past the list's end, which stops the
        // loop there.
        while (IsInView(m_EndIdx + 1)) {
            auto it = m_CacheDict.find(m_StartIdx);
            if (it == m_CacheDict.end())
                break;
            const LoopScrollItem cell = it->second;
            ++m_StartIdx;
            ++m_EndIdx;
            ReUse(cell, m_StartIdx - 1, m_EndIdx);
        }
    } else {
        while (IsInView(m_StartIdx - 1)) {
            auto it = m_CacheDict.find(m_EndIdx);
            if (it == m_CacheDict.end())
                break;
            const LoopScrollItem cell = it->second;
            --m_StartIdx;
            --m_EndIdx;
            // The window has already moved, so m_EndIdx + 1 is the entry the cell leaves.
            ReUse(cell, m_EndIdx + 1, m_StartIdx);
        }
    }
    RebindToView(advance);
}

void LoopScrollSuper::RebindToView(bool advancing)
{
    // The cells step one entry at a time while the next entry is in view; a jump of more than one
    // cell leaves that neighbour out of view, so the window is set from the content position instead.
    const double step = GetHorizontal() ? ItemWidth + Spacing : ItemHeigth + Spacing;
    if (!(step > 0.0) || m_ItemCount <= 0)
        return;
    RectTransform* view = GetViewRect();
    const Corvel::Rect r = view ? view->GetRect() : Corvel::Rect();
    const Vector2 c = ContentPos();
    double lo = 0.0, hi = 0.0; // entries whose cell position lies in the in-view range
    if (GetHorizontal()) {
        lo = (-static_cast<double>(ItemWidth) - PaddingLeft - c.x) / step;
        hi = (static_cast<double>(r.width) - PaddingLeft - c.x) / step;
    } else {
        // With step 110, height 100, no padding, a 450-high view and the content jumped to y =
        // 1100, lo is 9.09 and hi is 14.09, so entries 10 to 14 are in view.
        lo = (static_cast<double>(c.y) - PaddingTop - ItemHeigth) / step;
        hi = (static_cast<double>(c.y) - PaddingTop + r.height) / step;
    }
    const int lastEntry = m_ItemCount - 1;
    int first = ClampedIndex(std::ceil(lo), 0, lastEntry);
    int lastInView = ClampedIndex(std::floor(hi), 0, lastEntry);
    // Settle the rounding at the edges with the exact test.
    while (first > 0 && IsInView(first - 1))
        --first;
    while (first <= lastInView && !IsInView(first))
        ++first;
    while (lastInView < lastEntry && IsInView(lastInView + 1))
        ++lastInView;
    while (lastInView >= first && !IsInView(lastInView))
        --lastInView;
    if (first > lastInView)
        return; // nothing in view
    if (first >= m_StartIdx && lastInView <= m_EndIdx)
        return; // every entry in view has its cell
    const int cells = static_cast<int>(m_CacheDict.size());
    const int maxStart = std::max(m_ItemCount - cells, 0);
    // Going forward, the window ends on the last visible entry; going back, it starts on the
    // first. The clamp keeps it inside the list. In the example above, 6 cells give 14 - 6 + 1 =
    // 9, a window of 9 to 14.
    const int start = std::clamp(advancing ? lastInView - cells + 1 : first, 0, maxStart);
    std::vector<LoopScrollItem> moved;
    moved.reserve(m_CacheDict.size());
    // The cells are copied out in entry order before the map is emptied, so they keep their order
    // in the new window.
    for (auto& [index, cell] : m_CacheDict)
        moved.push_back(cell);
    m_CacheDict.clear();
    for (int i = 0; i < cells; ++i) {
        m_CacheDict.insert_or_assign(start + i, moved[static_cast<std::size_t>(i)]);
        FlushItem(moved[static_cast<std::size_t>(i)], start + i);
    }
    m_StartIdx = start;
    m_EndIdx = start + cells - 1;
}

void LoopScrollSuper::Add(int index)
{
    if (index < 0)
        return;
    const int before = m_ItemCount;
    // An index beyond the end stretches the list to hold it: 5 entries and Add(8) give 9.
    m_ItemCount = std::max(before, index) + 1;
    InitContentSize();
    if (before > m_ShowCount) {
        if (index > m_EndIdx)
            return;
        for (int k = std::max(m_StartIdx, index); k <= m_EndIdx; ++k)
            UpdateItem(k);
        return;
    }
    for (int k = index; k <= m_EndIdx; ++k)
        UpdateItem(k);
    // A short list gains cells up to m_ShowCount: with 3 entries, room for 6 and Add(3), entry 3
    // gets a cell.
    while (m_EndIdx + 1 < std::min(m_ItemCount, m_ShowCount)) {
        CreateItem(m_EndIdx + 1);
        ++m_EndIdx;
    }
}

void LoopScrollSuper::Delete(int index)
{
    if (index < 0 || index >= m_ItemCount)
        return;
    --m_ItemCount;
    InitContentSize();
    if (m_ItemCount < m_ShowCount) {
        for (int k = m_ItemCount; k < m_EndIdx; ++k)
            UpdateItem(k);
        // The last cell is set aside for CreateItem to use again. Going from 6 entries to 5 with
        // m_ShowCount 6 retires the cell of entry 5.
        if (auto it = m_CacheDict.find(m_EndIdx); it != m_CacheDict.end()) {
            RecycleItem(it->second);
            m_CacheDict.erase(it);
        }
        --m_EndIdx;
        return;
    }
    if (index > m_EndIdx)
        return;
    for (int k = std::max(m_StartIdx, index); k <= m_EndIdx;) {
        if (k < m_ItemCount) {
            UpdateItem(k);
            ++k;
            continue;
        }
        auto it = m_CacheDict.find(k);
        if (it == m_CacheDict.end() || m_StartIdx == 0)
            break;
        // The cell's entry no longer exists, so it moves to the front of the window. With 20
        // entries, a window of 14 to 19 and Delete(19), it goes to entry 13 and the window becomes
        // 13 to 18; k stays put while m_EndIdx drops below it, which ends the loop.
        const LoopScrollItem cell = it->second;
        ReUse(cell, k, m_StartIdx - 1);
        --m_StartIdx;
        --m_EndIdx;
    }
}
