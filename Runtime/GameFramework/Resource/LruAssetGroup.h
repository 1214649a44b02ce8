#pragma once
/// `LruAssetGroup`: an asset group (see `AssetGroup`) that keeps at most 48 records in an LRU table
/// keyed by the asset's address. Recording a 49th address releases the least recently used record; a
/// hit counts as a use; recording under a kept address releases the record it replaces. Returning the
/// group to the memory pool releases every record, least recently used first. Main thread only.
///
/// An awaitable load whose record was evicted or replaced during its wait (its handle is released then)
/// gives null.

#include <memory>
#include <string>

#include "GameFramework/Resource/AssetGroup.h"
#include "GameFramework/Resource/LruCache/LruCacheTable.h"

namespace QEL {

class LruAssetGroup final : public Corvel::Object, public IMemory, public AssetGroupLoads<LruAssetGroup>
{
public:
    static constexpr int DefaultCapacity = 48;

    LruAssetGroup();
    ~LruAssetGroup() override;
    LruAssetGroup(const LruAssetGroup&) = delete;
    LruAssetGroup& operator=(const LruAssetGroup&) = delete;

    [[nodiscard]] static LruAssetGroup* Alloc();
    /// Returns the group to the memory pool, releasing every handle; null is ignored.
    static void Release(LruAssetGroup* group);

    /// Records `handle` under its asset's address (see the class comment). Always true.
    bool Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag);
    /// Releases the record under the handle's asset address, when there is one. Always true.
    bool Release(const std::shared_ptr<Corvel::AssetHandle>& handle);
    /// Releases every record, least recently used first.
    void Clear() override;

    /// The table's callbacks: nothing on add; a record that leaves the table goes back to the pool.
    static void OnAdd(AssetHandleData* const& record);
    static void OnRemove(AssetHandleData* const& record);

    /// The load forms of `AssetGroup`; a hit makes its record the most recently used, and an awaitable
    /// load gives null also when its record left the table during the wait.
    using AssetGroupLoads::LoadAsset;
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName)
    {
        return LoadAsset<T>(assetName, static_cast<Corvel::Transform*>(nullptr));
    }

private:
    friend class AssetGroupLoads<LruAssetGroup>;

    /// The LRU table with a lookup that leaves the recency alone.
    class Table final : public LruCacheTable<std::string, AssetHandleData*>
    {
    public:
        using LruCacheTable::LruCacheTable;
        /// Whether the record under `key` holds this very handle.
        [[nodiscard]] bool Holds(const std::string& key, const std::shared_ptr<Corvel::AssetHandle>& handle) const;
    };

    std::shared_ptr<Corvel::AssetHandle> AcquireSync(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& loaded);
    Corvel::Task<std::shared_ptr<Corvel::AssetHandle>> AcquireAsync(std::string assetName, Corvel::CancellationToken token);
    /// Whether the table still holds `handle` under its asset's address.
    [[nodiscard]] bool Holds(const std::shared_ptr<Corvel::AssetHandle>& handle) const;

    Table _lruCacheTable;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace QEL
