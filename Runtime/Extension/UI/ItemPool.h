#pragma once
/// The items of one template of a `LoopListView`: created in advance or on demand, recycled during the
/// current fill-and-recycle pass (kept active so that they can be handed out again at once) and kept
/// inactive as spares. Reuse is last in, first out: the temporary list first, then the spares.

#include <string>
#include <vector>

#include "Engine/Scene/Ref.h"

namespace Corvel {
class GameObject;
class RectTransform;
} // namespace Corvel

namespace QEL {

class LoopListViewItem;

class ItemPool
{
public:
    /// Keeps the template (deactivating it), its start offset and the parent of new items, then
    /// creates `createCount` inactive spares.
    void Init(Corvel::GameObject* prefabObj, float startPosOffset, int createCount, Corvel::RectTransform* parent);
    /// An active item with a fresh item id: a recycled one of this pass, else a spare, else a new one.
    /// Null when the template is gone.
    [[nodiscard]] LoopListViewItem* GetItem();
    /// Returns an item for this pass: it stays active until `ClearTmpRecycledItem`.
    void RecycleItem(LoopListViewItem* item);
    /// Deactivates this pass's recycled items and makes them spares.
    void ClearTmpRecycledItem();
    /// `ClearTmpRecycledItem`, then destroys every spare at once.
    void DestroyAllItem();
    /// A new active item from the template under the parent, with its pool name, start offset and
    /// object id set. Null when the template is gone.
    [[nodiscard]] LoopListViewItem* CreateItem();

    [[nodiscard]] const std::string& GetPrefabName() const noexcept { return _prefabName; }
    [[nodiscard]] int GetTmpPooledCount() const noexcept { return static_cast<int>(_tmpPooledItemList.size()); }
    [[nodiscard]] int GetPooledCount() const noexcept { return static_cast<int>(_pooledItemList.size()); }

private:
    void RecycleItemReal(LoopListViewItem* item);
    [[nodiscard]] static LoopListViewItem* PopLive(std::vector<Corvel::Ref<LoopListViewItem>>& list);

    Corvel::Ref<Corvel::GameObject> _prefabObj;
    std::string _prefabName;
    int _initCreateCount = 1;
    float _startPosOffset = 0.0f;
    std::vector<Corvel::Ref<LoopListViewItem>> _tmpPooledItemList;
    std::vector<Corvel::Ref<LoopListViewItem>> _pooledItemList;
    Corvel::Ref<Corvel::RectTransform> _itemParent;
    /// Item ids, shared by every pool.
    static int _curItemIdCount;
};

} // namespace QEL
