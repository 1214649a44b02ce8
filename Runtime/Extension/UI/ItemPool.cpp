/*
 * Supplies list items by reusing objects before cloning the template. An item goes out through
 * `GetItem`, comes back through `RecycleItem` into a temporary list, and moves to the inactive
 * spares when `ClearTmpRecycledItem` ends the pass. Both lists hold references that can go null if
 * an object is destroyed elsewhere, so each reader checks them.
 */
#include "Extension/UI/ItemPool.h"

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/LoopListViewItem.h"

namespace QEL {

using Corvel::GameObject;

int ItemPool::_curItemIdCount = 0;

void ItemPool::Init(GameObject* prefabObj, float startPosOffset, int createCount, Corvel::RectTransform* parent)
{
    _prefabObj = prefabObj;
    _prefabName = prefabObj ? prefabObj->GetName() : std::string();
    _initCreateCount = createCount;
    _startPosOffset = startPosOffset;
    _itemParent = parent;
    if (prefabObj)
        prefabObj->SetActive(false);
    // A missing template makes `CreateItem` answer null, and then no spares are added.
    for (int i = 0; i < createCount; ++i)
        if (LoopListViewItem* item = CreateItem())
            RecycleItemReal(item);
}

LoopListViewItem* ItemPool::CreateItem()
{
    GameObject* prefab = _prefabObj.Get();
    if (!prefab)
        return nullptr;
    Corvel::RectTransform* parent = _itemParent.Get();
    GameObject* go = Corvel::Instantiate(prefab, Corvel::Vector3::Zero(), Corvel::Quaternion::Identity(),
                                         parent ? parent->transform() : nullptr);
    // The template was deactivated in `Init`, so the clone is switched on explicitly.
    go->SetActive(true);
    Corvel::Transform* t = go->transform();
    t->SetLocalScale(Corvel::Vector3::One());
    t->SetLocalRotation(Corvel::Quaternion::Identity());
    if (auto* rect = go->GetComponent<Corvel::RectTransform>())
        rect->SetLocalPosition(Corvel::Vector3::Zero());
    else
        t->SetLocalPosition(Corvel::Vector3::Zero());
    auto* item = go->GetOrAddComponent<LoopListViewItem>();
    item->SetItemPrefabName(_prefabName);
    item->SetStartPosOffset(_startPosOffset);
    // The object id is set once per clone, while the item id changes on every `GetItem`.
    item->SetGoId(go->GetInstanceID());
    return item;
}

void ItemPool::RecycleItemReal(LoopListViewItem* item)
{
    item->gameObject()->SetActive(false);
    _pooledItemList.emplace_back(item);
}

LoopListViewItem* ItemPool::PopLive(std::vector<Corvel::Ref<LoopListViewItem>>& list)
{
    // Dead references are discarded on the way, so the list may shrink by more than one entry, or
    // to nothing, in one call.
    while (!list.empty()) {
        LoopListViewItem* item = list.back().Get();
        list.pop_back();
        if (item)
            return item;
    }
    return nullptr;
}

LoopListViewItem* ItemPool::GetItem()
{
    // Counted before an item is found, so a failed call still uses up an id and ids may have gaps.
    ++_curItemIdCount;
    LoopListViewItem* item = PopLive(_tmpPooledItemList);
    if (!item)
        item = PopLive(_pooledItemList);
    if (!item)
        item = CreateItem();
    if (!item)
        return nullptr;
    item->gameObject()->SetActive(true);
    item->SetItemId(_curItemIdCount);
    return item;
}

void ItemPool::RecycleItem(LoopListViewItem* item)
{
    if (item)
        _tmpPooledItemList.emplace_back(item);
}

void ItemPool::ClearTmpRecycledItem()
{
    if (_tmpPooledItemList.empty())
        return;
    // Appending in order keeps the item recycled last at the back, where `PopLive` takes it first.
    for (const auto& ref : _tmpPooledItemList)
        if (LoopListViewItem* item = ref.Get())
            RecycleItemReal(item);
    _tmpPooledItemList.clear();
}

void ItemPool::DestroyAllItem()
{
    // Moves the temporary items over first, so the one loop below destroys both kinds. Items
    // handed out and not yet recycled are not touched.
    ClearTmpRecycledItem();
    for (const auto& ref : _pooledItemList)
        if (LoopListViewItem* item = ref.Get())
            Corvel::DestroyImmediate(item->gameObject());
    _pooledItemList.clear();
}

} // namespace QEL
