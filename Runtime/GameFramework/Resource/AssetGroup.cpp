/*
 * Keeps the handles one owner has loaded, so that asking again for a kept address reuses its
 * handle. `AcquireSync` and `AcquireAsync` look a name up in the dictionary and, on a miss, load
 * through the resource module and store the result with `Reference`. Records leave by tag, address
 * or handle, or all at once in `Clear`, which the destructor also runs. `Clear` flips the shared
 * `m_Alive` flag, and an await that resumes reads that flag before it touches the group again.
 */
#include "GameFramework/Resource/AssetGroup.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"

CORVEL_TYPE(QEL::AssetGroup, "QEL.AssetGroup", Corvel::Object, QEL::IMemory)

namespace QEL {

namespace internal {

ResourceModule& GroupResource()
{
    ResourceModule* module = ::GameModule::Resource();
    if (module == nullptr)
        throw GameFrameworkException("Resource module is invalid.");
    return *module;
}

std::shared_ptr<Corvel::AssetHandle> GroupLoadSync(const std::string& assetName)
{
    return GroupResource().LoadAssetGetOperation(assetName);
}

std::shared_ptr<Corvel::AssetHandle> GroupLoadAsync(const std::string& assetName)
{
    return GroupResource().LoadAssetAsyncHandle(assetName);
}

} // namespace internal

namespace {

const std::string& AddressOf(const std::shared_ptr<Corvel::AssetHandle>& handle)
{
    if (handle == nullptr)
        throw GameFrameworkException("Asset handle is invalid.");
    return handle->GetAssetInfo().Address;
}

} // namespace

AssetGroup::~AssetGroup()
{
    Clear();
}

AssetGroup* AssetGroup::Alloc()
{
    return MemoryPool::Acquire<AssetGroup>();
}

void AssetGroup::Release(AssetGroup* group)
{
    if (group != nullptr)
        MemoryPool::Release(group);
}

bool AssetGroup::Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag)
{
    // Taken in its own statement because the next line moves `handle` away; a null handle already
    // throws here.
    const std::string address = AddressOf(handle);
    return Reference(address, std::move(handle), assetTag);
}

bool AssetGroup::Reference(const std::string& address, std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag)
{
    if (handle == nullptr)
        throw GameFrameworkException("Asset handle is invalid.");
    AssetHandleData* record = AssetHandleData::Alloc(std::move(handle), assetTag);
    if (AssetHandleData** stored = _assetHandleDataMap.Find(address)) {
        // With record 1 under "A", storing record 2 there puts record 1 in this list and leaves
        // `Count()` at 1. Both handles stay held.
        m_ReplacedRecords.push_back(*stored);
        *stored = record;
    } else {
        _assetHandleDataMap.Add(address, record);
    }
    return true;
}

// Searches the dictionary only. `ReleaseByTag` therefore does not reach replaced records, while
// `Release` by handle goes on to search them itself.
template <class Match>
bool AssetGroup::ReleaseFirst(Match match)
{
    for (const auto& [address, record] : _assetHandleDataMap) {
        if (!match(*record))
            continue;
        const std::string key = address; // the entry goes with the removal
        AssetHandleData* found = record;
        _assetHandleDataMap.Remove(key);
        AssetHandleData::Release(found);
        // Returns at once, since the removal has changed the dictionary this loop is walking.
        return true;
    }
    return false;
}

bool AssetGroup::ReleaseByTag(const std::string& assetTag)
{
    return ReleaseFirst([&](const AssetHandleData& record) { return record.Tag() == assetTag; });
}

bool AssetGroup::Release(const std::string& address)
{
    AssetHandleData** stored = _assetHandleDataMap.Find(address);
    if (stored == nullptr)
        return false;
    AssetHandleData* record = *stored;
    // A record replaced earlier under this address does not come back; the next load of the
    // address is a miss.
    _assetHandleDataMap.Remove(address);
    AssetHandleData::Release(record);
    return true;
}

bool AssetGroup::Release(const std::shared_ptr<Corvel::AssetHandle>& handle)
{
    if (handle == nullptr)
        return false;
    if (ReleaseFirst([&](const AssetHandleData& record) { return record.Handle() == handle; }))
        return true;
    for (auto it = m_ReplacedRecords.begin(); it != m_ReplacedRecords.end(); ++it) {
        if ((*it)->Handle() != handle)
            continue;
        // Copied out first, as `erase` invalidates the iterator.
        AssetHandleData* found = *it;
        m_ReplacedRecords.erase(it);
        AssetHandleData::Release(found);
        return true;
    }
    return false;
}

void AssetGroup::Clear()
{
    *m_Alive = false;
    // Awaits begun before this point hold the old flag, now false; loads started afterwards copy
    // the new one and are not affected.
    m_Alive = std::make_shared<bool>(true);
    // The pointers are gathered and both containers emptied before the first release, so whatever
    // a release sets off finds an empty group and no record that is about to go.
    std::vector<AssetHandleData*> records;
    records.reserve(static_cast<std::size_t>(_assetHandleDataMap.Count()) + m_ReplacedRecords.size());
    for (const auto& [address, record] : _assetHandleDataMap)
        records.push_back(record);
    records.insert(records.end(), m_ReplacedRecords.begin(), m_ReplacedRecords.end());
    _assetHandleDataMap.Clear();
    m_ReplacedRecords.clear();
    for (AssetHandleData* record : records)
        AssetHandleData::Release(record);
}

std::shared_ptr<Corvel::AssetHandle> AssetGroup::AcquireSync(const std::string& assetName,
                                                             std::shared_ptr<Corvel::AssetHandle>& loaded)
{
    loaded = nullptr;
    if (assetName.empty())
        return nullptr;
    // The handle of a hit may still be loading; `TakeFromHandle` finishes it. `loaded` stays null,
    // which tells the caller that nothing new was recorded.
    if (AssetHandleData** hit = _assetHandleDataMap.Find(assetName))
        return (*hit)->Handle();
    std::shared_ptr<Corvel::AssetHandle> handle = internal::GroupLoadSync(assetName);
    // The key is the handle's own address, not `assetName`, so a later load hits only when the
    // name it gives equals that address.
    Reference(handle, "");
    loaded = handle;
    return handle;
}

Corvel::Task<std::shared_ptr<Corvel::AssetHandle>> AssetGroup::AcquireAsync(std::string assetName, Corvel::CancellationToken token)
{
    if (assetName.empty())
        co_return nullptr;
    // A copy, not a look at the member: it outlives the group, and `Clear` gives the member a new
    // flag.
    const std::shared_ptr<bool> alive = m_Alive;
    if (AssetHandleData** hit = _assetHandleDataMap.Find(assetName)) {
        // Holds the handle itself across the wait, because the record and the `hit` pointer may be
        // gone by the time it resumes.
        std::shared_ptr<Corvel::AssetHandle> handle = (*hit)->Handle();
        if (handle->IsDone())
            co_return handle;
        // Another load of this key is in flight: wait for it; its record stays its own.
        const bool completed = co_await Corvel::WaitForHandle(handle, std::move(token));
        co_return completed && *alive ? handle : nullptr;
    }
    std::shared_ptr<Corvel::AssetHandle> handle = internal::GroupLoadAsync(assetName);
    Reference(handle, "");
    const bool completed = co_await Corvel::WaitForHandle(handle, std::move(token));
    if (!*alive) // cleared meanwhile: the handle went with the group's records
        co_return nullptr;
    if (!completed) {
        // Released by handle rather than by name: during the wait another `Reference` may have
        // taken over the key and moved this record to the replaced ones.
        Release(handle);
        co_return nullptr;
    }
    co_return handle;
}

} // namespace QEL
