#pragma once
/// Exact sizes and start positions of every item of a list, kept in groups of 100 consecutive items:
/// a size change recomputes only the groups from the changed one on, and a position turns into an item
/// index by two binary searches.

#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace QEL {

class ItemSizeGroup
{
public:
    static constexpr int ItemMaxCount = 100;

    /// A full group of items of `itemDefaultSize` (sizes left 0 and positions clean for 0).
    ItemSizeGroup(int index, float itemDefaultSize);

    /// Sets the number of items; the group size becomes the sum of the first `count` sizes when it
    /// changed. `count` is clamped to [0, 100].
    void SetItemCount(int count);
    /// Sets a slot's size; returns the change, 0 when it is below 0.001 or the slot is out of range.
    float SetItemSize(int index, float size);
    /// Recomputes the start positions from the first stale slot.
    void UpdateAllItemStartPos();
    /// The slot whose [start, start + size) holds `pos` (relative to the group); the last slot also
    /// holds everything beyond it.
    [[nodiscard]] int GetItemIndexByPos(float pos) const;
    [[nodiscard]] float GetItemStartPos(int index) const;

    std::array<float, ItemMaxCount> ItemSizeArray{};
    std::array<float, ItemMaxCount> ItemStartPosArray{};
    int ItemCount = ItemMaxCount;
    float GroupSize = 0.0f;
    float GroupStartPos = 0.0f;
    float GroupEndPos = 0.0f;
    int GroupIndex = 0;
    float ItemDefaultSize = 0.0f;

private:
    int _dirtyBeginIndex = ItemMaxCount;
};

class ItemPosMgr
{
public:
    static constexpr int ItemMaxCountPerGroup = ItemSizeGroup::ItemMaxCount;

    explicit ItemPosMgr(float itemDefaultSize) : ItemDefaultSize(itemDefaultSize) {}

    /// ⌈n / 100⌉ groups, the last holding the remainder (a negative `n` counts as 0).
    void SetItemMaxCount(int maxCount);
    /// Records an item's size; changes below 0.001 and indices outside the groups are ignored.
    void SetItemSize(int itemIndex, float size);
    /// Recomputes positions from the first stale group on: all of them, or at most two.
    void Update(bool updateAll);
    /// The item's start position (after updating all groups); 0 outside the groups.
    [[nodiscard]] float GetItemPos(int itemIndex);
    /// The item whose extent holds `pos` and its start position; (0, 0) when none does. A position
    /// exactly on the boundary of two items gives the later one; the end of the last item gives it.
    [[nodiscard]] std::pair<int, float> GetItemIndexAndPosAtGivenPos(float pos);

    [[nodiscard]] int GroupCount() const noexcept { return static_cast<int>(_itemSizeGroupList.size()); }
    [[nodiscard]] const ItemSizeGroup& GetGroup(int index) const { return *_itemSizeGroupList.at(static_cast<std::size_t>(index)); }

    float TotalSize = 0.0f;
    float ItemDefaultSize = 0.0f;

private:
    std::vector<std::unique_ptr<ItemSizeGroup>> _itemSizeGroupList;
    int _dirtyBeginIndex = std::numeric_limits<int>::max();
};

} // namespace QEL
