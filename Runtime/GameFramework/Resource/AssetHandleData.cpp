/*
 * Pairs a handle with a tag in a pooled record: `Alloc` fills a record from the pool, and `Clear`
 * empties it for its next use.
 */
#include "GameFramework/Resource/AssetHandleData.h"

#include "GameFramework/MemoryPool/MemoryPool.h"

CORVEL_TYPE(QEL::AssetHandleData, "QEL.AssetHandleData", Corvel::Object, QEL::IMemory)

namespace QEL {

AssetHandleData* AssetHandleData::Alloc(std::shared_ptr<Corvel::AssetHandle> handle, std::string tag)
{
    AssetHandleData* record = MemoryPool::Acquire<AssetHandleData>();
    record->m_Handle = std::move(handle);
    record->m_Tag = std::move(tag);
    return record;
}

void AssetHandleData::Release(AssetHandleData* record)
{
    if (record != nullptr)
        MemoryPool::Release(record);
}

void AssetHandleData::Clear()
{
    if (m_Handle != nullptr) {
        // Released explicitly, since other holders of the shared pointer may remain and dropping
        // this one would not end the load's use.
        m_Handle->Release();
        m_Handle = nullptr;
    }
    m_Tag.clear();
}

} // namespace QEL
