#pragma once
/// `AssetGroup`: the handles of the assets one owner loaded (an `AssetReference`, a window, a widget),
/// each in a pooled `AssetHandleData` record, kept in a dictionary keyed by the asset's address (or by
/// the address the owner gives). Loads look the name they are given up among the keys: a hit reuses the
/// kept asset without a package call (a template is instantiated again), a miss loads through the
/// resource module and records the new handle. The group owns its records; returning it to the memory
/// pool (`Release`, which calls `Clear`) releases every handle. Instances made from kept templates own
/// nothing. Main thread only.
///
/// A record stored under a key that already holds one replaces it in the dictionary; the replaced
/// record is kept aside and released at `Clear`, so no reference is lost. A hit on a load still in
/// flight finishes it (synchronous loads) or waits for it (awaitable loads).

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"
#include "Engine/Packages/PackageHandles.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/Cancellation.h"
#include "Engine/Tasks/Task.h"
#include "GameFramework/DataStruct/OrderedDictionary.h"
#include "GameFramework/MemoryPool/IMemory.h"
#include "GameFramework/Resource/AssetHandleData.h"
#include "GameFramework/Resource/IResourceManager.h"

namespace QEL {

class ResourceModule;

namespace internal {

/// The resource module of `GameModule::Resource()`; throws `GameFrameworkException` "Resource module is
/// invalid." when there is none.
[[nodiscard]] ResourceModule& GroupResource();
/// A synchronous load's handle through the resource module.
[[nodiscard]] std::shared_ptr<Corvel::AssetHandle> GroupLoadSync(const std::string& assetName);
/// An asynchronous load's handle through the resource module.
[[nodiscard]] std::shared_ptr<Corvel::AssetHandle> GroupLoadAsync(const std::string& assetName);

/// What a group load gives from a handle: a new instance of the template under `parent` (T the scene
/// object) or the asset as T. An unfinished load is finished first.
template <class T>
LoadedAsset<T> TakeFromHandle(Corvel::AssetHandle& handle, Corvel::Transform* parent)
{
    if constexpr (std::is_same_v<T, Corvel::GameObject>) {
        return handle.InstantiateSync(parent);
    } else {
        if (!handle.IsDone())
            handle.WaitForAsyncComplete();
        return handle.GetAssetObject<T>();
    }
}

} // namespace internal

/// The load forms of the asset groups, written once over a group's `AcquireSync` (the handle a
/// synchronous load reads, a new one also put in `loaded`) and `AcquireAsync` (the handle an awaitable
/// load gives, or null).
template <class Group>
class AssetGroupLoads
{
public:
    /// Synchronous load: the kept asset of a hit (a new instance of a template under `parent`), else a
    /// load through the resource module that the group records. `handle` reports a miss's new handle
    /// (null on a hit); the group owns it. Null for an empty name.
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent)
    {
        std::shared_ptr<Corvel::AssetHandle> unused;
        return LoadAsset<T>(assetName, parent, unused);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        return LoadAsset<T>(assetName, nullptr, handle);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        std::shared_ptr<Corvel::AssetHandle> source = static_cast<Group&>(*this).AcquireSync(assetName, handle);
        if (source == nullptr)
            return {};
        return internal::TakeFromHandle<T>(*source, parent);
    }

    /// Awaitable load: a hit waits for its record's load when that is still in flight; a miss records
    /// the new handle before it waits. Cancelled, or the group cleared meanwhile: null (a cancelled
    /// miss releases its record). A template gives a new root instance. The last argument is not used.
    template <class T>
    Corvel::Task<LoadedAsset<T>> LoadAssetAsync(std::string assetName, Corvel::CancellationToken token,
                                                std::shared_ptr<Corvel::AssetHandle> handle = nullptr)
    {
        (void)handle;
        std::shared_ptr<Corvel::AssetHandle> source =
            co_await static_cast<Group&>(*this).AcquireAsync(std::move(assetName), std::move(token));
        if (source == nullptr)
            co_return LoadedAsset<T>{};
        co_return internal::TakeFromHandle<T>(*source, nullptr);
    }
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string assetName, Corvel::CancellationToken token)
    {
        return LoadAssetAsync<Corvel::GameObject>(std::move(assetName), std::move(token));
    }
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string assetName, Corvel::CancellationToken token,
                                                         std::shared_ptr<Corvel::AssetHandle> handle)
    {
        return LoadAssetAsync<Corvel::GameObject>(std::move(assetName), std::move(token), std::move(handle));
    }
};

class AssetGroup final : public Corvel::Object, public IMemory, public AssetGroupLoads<AssetGroup>
{
public:
    AssetGroup() = default;
    ~AssetGroup() override;
    AssetGroup(const AssetGroup&) = delete;
    AssetGroup& operator=(const AssetGroup&) = delete;

    /// An empty group from the memory pool.
    [[nodiscard]] static AssetGroup* Alloc();
    /// Returns the group to the memory pool, releasing every handle; null is ignored.
    static void Release(AssetGroup* group);

    /// Records `handle` under its asset's address. Always true.
    bool Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag);
    /// Records `handle` under `address`. Always true.
    bool Reference(const std::string& address, std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag);
    /// Releases the first record (in dictionary order) tagged `assetTag`; false when there is none.
    bool ReleaseByTag(const std::string& assetTag);
    /// Releases the record under `address`; false when there is none.
    bool Release(const std::string& address);
    /// Releases the first record holding this very handle; false when there is none.
    bool Release(const std::shared_ptr<Corvel::AssetHandle>& handle);
    /// Releases every record, then empties the group.
    void Clear() override;

    /// Records in the dictionary (replaced records not counted).
    [[nodiscard]] int Count() const noexcept { return _assetHandleDataMap.Count(); }

private:
    // Removes and releases the first record, in the dictionary's order, that `match` accepts.
    template <class Match>
    bool ReleaseFirst(Match match);
    friend class AssetGroupLoads<AssetGroup>;

    /// The handle a synchronous load reads: a hit's, or a new recorded one (also put in `loaded`).
    std::shared_ptr<Corvel::AssetHandle> AcquireSync(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& loaded);
    /// The finished handle an awaitable load reads, or null.
    Corvel::Task<std::shared_ptr<Corvel::AssetHandle>> AcquireAsync(std::string assetName, Corvel::CancellationToken token);

    OrderedDictionary<std::string, AssetHandleData*> _assetHandleDataMap;
    /// Records replaced under their key, released at `Clear`.
    std::vector<AssetHandleData*> m_ReplacedRecords;
    /// True until the next `Clear`; awaits hold it to tell whether the group was cleared meanwhile.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

} // namespace QEL
