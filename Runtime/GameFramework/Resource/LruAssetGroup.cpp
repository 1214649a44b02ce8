/*
 * Keeps loaded asset handles in a bounded LRU table and serves load requests from it. A request
 * first looks in the table; a miss starts a load through the `internal` functions and records the
 * new handle with `Reference`, which may push out an older record. Records leave through the
 * table's remove callback, which hands them back to their pool. Awaitable loads check after their
 * wait that the group was not cleared and that the table still has their handle.
 */
#include "GameFramework/Resource/LruAssetGroup.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/MemoryPool/MemoryPool.h"

CORVEL_TYPE(QEL::LruAssetGroup, "QEL.LruAssetGroup", Corvel::Object, QEL::IMemory)

namespace QEL {

bool LruAssetGroup::Table::Holds(const std::string& key, const std::shared_ptr<Corvel::AssetHandle>& handle) const
{
    const std::unique_ptr<DoubleLinkedListNode>* node = LinkedListNodesMap.Find(key);
    // Compares handle identity, so a newer handle recorded under the same address gives false.
    return node != nullptr && (*node)->Value != nullptr && (*node)->Value->Handle() == handle;
}

LruAssetGroup::LruAssetGroup() : _lruCacheTable(DefaultCapacity, &LruAssetGroup::OnAdd, &LruAssetGroup::OnRemove) {}

LruAssetGroup::~LruAssetGroup()
{
    // The table's own destructor reports no values, so without this call the remaining records
    // would never reach `OnRemove`.
    Clear();
}

LruAssetGroup* LruAssetGroup::Alloc()
{
    return MemoryPool::Acquire<LruAssetGroup>();
}

void LruAssetGroup::Release(LruAssetGroup* group)
{
    if (group != nullptr)
        MemoryPool::Release(group);
}

void LruAssetGroup::OnAdd(AssetHandleData* const&) {}

void LruAssetGroup::OnRemove(AssetHandleData* const& record)
{
    AssetHandleData::Release(record);
}

bool LruAssetGroup::Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag)
{
    if (handle == nullptr)
        throw GameFrameworkException("Asset handle is invalid.");
    // Copied out first because the next line moves `handle` away.
    const std::string address = handle->GetAssetInfo().Address;
    _lruCacheTable.Put(address, AssetHandleData::Alloc(std::move(handle), assetTag));
    return true;
}

bool LruAssetGroup::Release(const std::shared_ptr<Corvel::AssetHandle>& handle)
{
    if (handle != nullptr)
        _lruCacheTable.Remove(handle->GetAssetInfo().Address);
    return true;
}

void LruAssetGroup::Clear()
{
    *m_Alive = false;
    // Waits begun before the clear keep the old flag, now false; loads begun afterwards share this
    // fresh one.
    m_Alive = std::make_shared<bool>(true);
    _lruCacheTable.Clear();
}

bool LruAssetGroup::Holds(const std::shared_ptr<Corvel::AssetHandle>& handle) const
{
    return _lruCacheTable.Holds(handle->GetAssetInfo().Address, handle);
}

std::shared_ptr<Corvel::AssetHandle> LruAssetGroup::AcquireSync(const std::string& assetName,
                                                                std::shared_ptr<Corvel::AssetHandle>& loaded)
{
    loaded = nullptr;
    if (assetName.empty())
        return nullptr;
    if (AssetHandleData* hit = _lruCacheTable.Get(assetName))
        return hit->Handle();
    std::shared_ptr<Corvel::AssetHandle> handle = internal::GroupLoadSync(assetName);
    Reference(handle, "");
    // Set only on a miss, so the caller can tell a handle loaded by this call from a cached one.
    loaded = handle;
    return handle;
}

Corvel::Task<std::shared_ptr<Corvel::AssetHandle>> LruAssetGroup::AcquireAsync(std::string assetName, Corvel::CancellationToken token)
{
    if (assetName.empty())
        co_return nullptr;
    // A copy outlives the group, so the flag can be read after the wait even if the group is gone.
    // It must be tested before `Holds`, which touches the table.
    const std::shared_ptr<bool> alive = m_Alive;
    if (AssetHandleData* hit = _lruCacheTable.Get(assetName)) {
        std::shared_ptr<Corvel::AssetHandle> handle = hit->Handle();
        if (handle->IsDone())
            co_return handle;
        const bool completed = co_await Corvel::WaitForHandle(handle, std::move(token));
        // Cancelling here leaves the record in place, since an earlier call put it there.
        co_return completed && *alive && Holds(handle) ? handle : nullptr;
    }
    std::shared_ptr<Corvel::AssetHandle> handle = internal::GroupLoadAsync(assetName);
    Reference(handle, "");
    const bool completed = co_await Corvel::WaitForHandle(handle, std::move(token));
    // Cleared, evicted or replaced meanwhile: the handle is released and must not be read.
    if (!*alive || !Holds(handle))
        co_return nullptr;
    if (!completed) {
        // Removal goes by address alone; the `Holds` check above ensures the record dropped is
        // this load's own.
        Release(handle);
        co_return nullptr;
    }
    co_return handle;
}

} // namespace QEL
