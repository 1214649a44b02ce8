/*
 * Maps item indices to positions along a list of variably sized items, and positions back to
 * items. Items are split into groups of fixed capacity, with item starts stored relative to their
 * group, so a resize recalculates starts in one group and then only shifts the later groups as
 * wholes. Setters adjust the sizes at once but merely mark the lowest stale slot and group;
 * `Update` rebuilds the starts from those marks. Both lookups run a full `Update` first.
 */
#include "Extension/UI/ItemPosMgr.h"

#include <algorithm>
#include <cmath>

namespace QEL {

ItemSizeGroup::ItemSizeGroup(int index, float itemDefaultSize) : GroupIndex(index), ItemDefaultSize(itemDefaultSize)
{
    if (itemDefaultSize != 0.0f) {
        ItemSizeArray.fill(itemDefaultSize);
        _dirtyBeginIndex = 0;
    }
    // The size of a full group; `SetItemCount` sums it afresh when the count changes.
    GroupSize = itemDefaultSize * static_cast<float>(ItemMaxCount);
}

void ItemSizeGroup::SetItemCount(int count)
{
    count = std::clamp(count, 0, ItemMaxCount);
    if (count == ItemCount)
        return;
    ItemCount = count;
    float sum = 0.0f;
    // Slots beyond the count keep their sizes, so a group that shrinks and grows again gets its
    // earlier sizes back.
    for (int i = 0; i < count; ++i)
        sum += ItemSizeArray[static_cast<std::size_t>(i)];
    GroupSize = sum;
    _dirtyBeginIndex = 0;
}

float ItemSizeGroup::SetItemSize(int index, float size)
{
    if (index < 0 || index >= ItemMaxCount)
        return 0.0f;
    float& slot = ItemSizeArray[static_cast<std::size_t>(index)];
    const float delta = size - slot;
    // Written as a negation so that a NaN size is refused too. The slot keeps its old value on a
    // refusal, so several tiny changes still register once they add up to 0.001.
    if (!(std::fabs(delta) >= 0.001f))
        return 0.0f;
    slot = size;
    // The lowest changed slot wins, since the starts after it depend on its size.
    _dirtyBeginIndex = std::min(_dirtyBeginIndex, index);
    GroupSize += delta;
    return delta;
}

void ItemSizeGroup::UpdateAllItemStartPos()
{
    if (_dirtyBeginIndex >= ItemCount)
        return;
    int start = _dirtyBeginIndex;
    if (start == 0) {
        ItemStartPosArray[0] = 0.0f;
        start = 1;
    }
    for (int i = start; i < ItemCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Needs a valid start in the slot before, which holds because everything below the dirty
        // index is current.
        ItemStartPosArray[k] = ItemStartPosArray[k - 1] + ItemSizeArray[k - 1];
    }
    _dirtyBeginIndex = ItemCount;
}

int ItemSizeGroup::GetItemIndexByPos(float pos) const
{
    // The last slot whose start is not beyond pos.
    const auto begin = ItemStartPosArray.begin();
    // The binary search needs ascending starts, hence sizes that are not negative. With starts 0,
    // 10, 30 and pos 12 it stops at index 2, which gives slot 1.
    const auto it = std::upper_bound(begin, begin + ItemCount, pos);
    return std::max(static_cast<int>(it - begin) - 1, 0);
}

float ItemSizeGroup::GetItemStartPos(int index) const
{
    return index >= 0 && index < ItemCount ? ItemStartPosArray[static_cast<std::size_t>(index)] : 0.0f;
}

void ItemPosMgr::SetItemMaxCount(int maxCount)
{
    maxCount = std::max(maxCount, 0);
    const int groups = maxCount / ItemMaxCountPerGroup + (maxCount % ItemMaxCountPerGroup > 0 ? 1 : 0);
    // With 100 items to a group, 250 items make 3 groups and leave 50 for the last; 200 make 2 and
    // leave a full 100. With no items the value is not used.
    const int last = maxCount - ItemMaxCountPerGroup * (groups - 1);
    if (static_cast<int>(_itemSizeGroupList.size()) > groups)
        _itemSizeGroupList.resize(static_cast<std::size_t>(groups));
    while (static_cast<int>(_itemSizeGroupList.size()) < groups)
        _itemSizeGroupList.push_back(
            std::make_unique<ItemSizeGroup>(static_cast<int>(_itemSizeGroupList.size()), ItemDefaultSize));
    // Summed again from the groups, since both the number of groups and their counts may have
    // changed.
    TotalSize = 0.0f;
    for (int i = 0; i < groups; ++i) {
        ItemSizeGroup& g = *_itemSizeGroupList[static_cast<std::size_t>(i)];
        g.SetItemCount(i == groups - 1 ? last : ItemMaxCountPerGroup);
        TotalSize += g.GroupSize;
    }
    _dirtyBeginIndex = 0;
}

void ItemPosMgr::SetItemSize(int itemIndex, float size)
{
    if (itemIndex < 0)
        return;
    const int groupIndex = itemIndex / ItemMaxCountPerGroup;
    if (groupIndex >= static_cast<int>(_itemSizeGroupList.size()))
        return;
    const float delta =
        _itemSizeGroupList[static_cast<std::size_t>(groupIndex)]->SetItemSize(itemIndex % ItemMaxCountPerGroup, size);
    // Zero means the group refused the size or found no real change, so nothing becomes stale.
    if (delta == 0.0f)
        return;
    _dirtyBeginIndex = std::min(_dirtyBeginIndex, groupIndex);
    TotalSize += delta;
}

void ItemPosMgr::Update(bool updateAll)
{
    const int count = static_cast<int>(_itemSizeGroupList.size());
    if (_dirtyBeginIndex >= count) {
        // The largest int marks everything as current, and any group index passed to `std::min`
        // later lowers it.
        _dirtyBeginIndex = std::numeric_limits<int>::max();
        return;
    }
    int done = 0;
    for (int i = _dirtyBeginIndex; i < count; ++i) {
        ItemSizeGroup& g = *_itemSizeGroupList[static_cast<std::size_t>(i)];
        g.UpdateAllItemStartPos();
        // Takes the end of the previous group, so groups must be handled in ascending order.
        g.GroupStartPos = i == 0 ? 0.0f : _itemSizeGroupList[static_cast<std::size_t>(i - 1)]->GroupEndPos;
        g.GroupEndPos = g.GroupStartPos + g.GroupSize;
        ++done;
        // A partial update stops after two groups and remembers where to resume: five stale groups
        // take three calls (0-1, 2-3, 4).
        if (!updateAll && done >= 2 && i + 1 < count) {
            _dirtyBeginIndex = i + 1;
            return;
        }
    }
    _dirtyBeginIndex = std::numeric_limits<int>::max();
}

float ItemPosMgr::GetItemPos(int itemIndex)
{
    Update(true);
    if (itemIndex < 0)
        return 0.0f;
    const int groupIndex = itemIndex / ItemMaxCountPerGroup;
    if (groupIndex >= static_cast<int>(_itemSizeGroupList.size()))
        return 0.0f;
    const ItemSizeGroup& g = *_itemSizeGroupList[static_cast<std::size_t>(groupIndex)];
    // With 100 items to a group, each of size 10, item 250 is slot 50 of group 2: 2000 + 500 =
    // 2500.
    return g.GroupStartPos + g.GetItemStartPos(itemIndex % ItemMaxCountPerGroup);
}

std::pair<int, float> ItemPosMgr::GetItemIndexAndPosAtGivenPos(float pos)
{
    Update(true);
    if (_itemSizeGroupList.empty())
        return {0, 0.0f};
    const ItemSizeGroup& lastGroup = *_itemSizeGroupList.back();
    // The negation also catches NaN. The answer for a position outside the list equals that for
    // the first item, so callers cannot tell them apart by the result.
    if (!(pos >= 0.0f) || pos > lastGroup.GroupEndPos)
        return {0, 0.0f};
    // The last group whose start is not beyond pos: [start, end) except the last group, which holds its
    // end too.
    const auto it = std::upper_bound(_itemSizeGroupList.begin(), _itemSizeGroupList.end(), pos,
                                     [](float p, const auto& g) { return p < g->GroupStartPos; });
    const auto groupIndex = static_cast<std::size_t>(std::max(static_cast<int>(it - _itemSizeGroupList.begin()) - 1, 0));
    const ItemSizeGroup& g = *_itemSizeGroupList[groupIndex];
    const int slot = g.GetItemIndexByPos(pos - g.GroupStartPos);
    // Returns the start of the item found, not `pos` itself: in the same layout 2505 gives {250,
    // 2500}.
    return {static_cast<int>(groupIndex) * ItemMaxCountPerGroup + slot, g.GroupStartPos + g.GetItemStartPos(slot)};
}

} // namespace QEL
