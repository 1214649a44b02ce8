#pragma once
/// The resource manager's interface: package set-up, package initialisation per play mode, queries and
/// loads on the package system's default package. Main thread only.
///
/// Who owns a load's handle: a sync or awaitable load of anything but a template (`Corvel::GameObject`)
/// releases its handle once it has read the asset; a template load binds the handle to the new
/// instance's `AssetReference`, which releases it when the instance is removed; the loads that return a
/// handle hand it to the caller. A cancelled await releases its handle and yields null.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"
#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/Task.h"

namespace QEL {

using Corvel::CacheVerifyLevel;
using Corvel::PackagePlayMode;

enum class HasAssetResult : std::uint8_t
{
    NotExist = 0,
    AssetOnline = 1,
    AssetOnDisk = 2,
    AssetOnFileSystem = 3,
    BinaryOnDisk = 4,
    BinaryOnFileSystem = 5,
    Valid = 6,
};

/// What a typed load gives: an instance for a template, the shared asset otherwise.
template <class T>
using LoadedAsset = std::conditional_t<std::is_same_v<T, Corvel::GameObject>, Corvel::GameObject*, std::shared_ptr<T>>;

class IResourceManager
{
public:
    virtual ~IResourceManager() = default;

    /// Never set: null.
    [[nodiscard]] virtual const std::optional<std::string>& ApplicableGameVersion() const = 0;
    /// Never set: 0.
    [[nodiscard]] virtual int InternalResourceVersion() const = 0;
    [[nodiscard]] virtual int DownloadingMaxNum() const = 0;
    virtual void DownloadingMaxNum(int value) = 0;
    [[nodiscard]] virtual int FailedTryAgain() const = 0;
    virtual void FailedTryAgain(int value) = 0;
    [[nodiscard]] virtual const std::string& ReadOnlyPath() const = 0;
    [[nodiscard]] virtual const std::string& ReadWritePath() const = 0;
    [[nodiscard]] virtual const std::string& PackageName() const = 0;
    virtual void PackageName(std::string value) = 0;
    [[nodiscard]] virtual PackagePlayMode PlayMode() const = 0;
    virtual void PlayMode(PackagePlayMode value) = 0;
    [[nodiscard]] virtual CacheVerifyLevel VerifyLevel() const = 0;
    virtual void VerifyLevel(CacheVerifyLevel value) = 0;
    [[nodiscard]] virtual std::int64_t Milliseconds() const = 0;
    virtual void Milliseconds(std::int64_t value) = 0;

    /// Empty throws "Read-only path is invalid.".
    virtual void SetReadOnlyPath(const std::string& readOnlyPath) = 0;
    /// Empty throws "Read-write path is invalid.".
    virtual void SetReadWritePath(const std::string& readWritePath) = 0;
    /// Brings the package system up and creates the package (made default) unless it exists.
    virtual void Initialize() = 0;
    /// Starts the package's initialisation for the play mode; a play mode outside the four gives an
    /// operation that has failed already.
    virtual std::shared_ptr<Corvel::PackageInitOperation> InitPackage() = 0;
    virtual void UnloadUnusedAssets() = 0;
    virtual void ForceUnloadAllAssets() = 0;

    /// Empty throws "Asset name is invalid.".
    [[nodiscard]] virtual HasAssetResult HasAsset(const std::string& assetName) = 0;
    virtual void SetDefaultPackage(std::shared_ptr<Corvel::AssetPackage> package) = 0;
    [[nodiscard]] virtual bool IsNeedDownloadFromRemote(const std::string& location) = 0;
    [[nodiscard]] virtual bool IsNeedDownloadFromRemote(const Corvel::PackageAssetInfo& assetInfo) = 0;
    [[nodiscard]] virtual std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::string& resTag) = 0;
    [[nodiscard]] virtual std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::vector<std::string>& tags) = 0;
    /// Null when the package has no such asset.
    [[nodiscard]] virtual std::optional<Corvel::PackageAssetInfo> GetAssetInfo(const std::string& location) = 0;
    [[nodiscard]] virtual bool CheckLocationValid(const std::string& location) = 0;

    // Untyped cores of the typed loads below.

    /// Sync load of an asset: the asset, its handle already released (null for "" or a failed load).
    virtual std::shared_ptr<Corvel::AssetObject> LoadAssetObject(const std::string& assetName) = 0;
    /// Sync load of a template: an instance under `parent` that owns the handle (null for "").
    virtual Corvel::GameObject* LoadTemplate(const std::string& assetName, Corvel::Transform* parent) = 0;
    /// Sync load whose handle goes to the caller (null handle for "").
    virtual std::shared_ptr<Corvel::AssetObject> LoadAssetObject(const std::string& assetName,
                                                                 std::shared_ptr<Corvel::AssetHandle>& handle) = 0;
    /// Sync load of a template whose instance owns nothing: the caller owns `handle`.
    virtual Corvel::GameObject* LoadTemplate(const std::string& assetName, Corvel::Transform* parent,
                                             std::shared_ptr<Corvel::AssetHandle>& handle) = 0;
    /// Awaitable asset load; the handle is released before it completes.
    virtual Corvel::Task<std::shared_ptr<Corvel::AssetObject>> LoadAssetObjectAsync(std::string location,
                                                                                    Corvel::CancellationToken token) = 0;

    virtual std::shared_ptr<Corvel::AssetHandle> LoadAssetGetOperation(const std::string& assetName) = 0;
    virtual std::shared_ptr<Corvel::AssetHandle> LoadAssetAsyncHandle(const std::string& assetName) = 0;
    virtual std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsSync(const std::string& location) = 0;
    virtual std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsAsync(const std::string& location) = 0;
    virtual std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsSync(const Corvel::PackageAssetInfo& assetInfo) = 0;
    /// `activateOnLoad` false starts the scene load suspended (until `SceneHandle::UnSuspend`).
    virtual std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const std::string& location,
                                                                Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                                bool activateOnLoad = true, int priority = 100) = 0;
    virtual std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const Corvel::PackageAssetInfo& assetInfo,
                                                                Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                                bool activateOnLoad = true, int priority = 100) = 0;
    virtual Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string location, Corvel::CancellationToken token) = 0;
    /// As above, then re-parented under `parent` keeping its world placement.
    virtual Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string location, Corvel::Transform* parent,
                                                                 Corvel::CancellationToken token) = 0;
    virtual std::shared_ptr<Corvel::RawFileHandle> LoadRawAssetSync(const std::string& location) = 0;
    /// The handle goes to the caller; cancelled: released, null.
    virtual Corvel::Task<std::shared_ptr<Corvel::RawFileHandle>> LoadRawAssetAsync(std::string location,
                                                                                   Corvel::CancellationToken token) = 0;
    /// The sub-asset `assetName`; the handle is released in every outcome.
    virtual Corvel::Task<std::shared_ptr<Corvel::AssetObject>> LoadSubAssetObjectAsync(std::string location, std::string assetName,
                                                                                       Corvel::CancellationToken token) = 0;
    virtual Corvel::Task<std::vector<std::shared_ptr<Corvel::AssetObject>>> LoadAllSubAssetObjectsAsync(
        std::string location, Corvel::CancellationToken token) = 0;
    /// The loaded scene; cancelled: the empty scene value, while the load goes on.
    virtual Corvel::Task<Corvel::Scene> LoadSceneAsyncByTasklet(std::string location, Corvel::CancellationToken token,
                                                                Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                                bool activateOnLoad = true, int priority = 100) = 0;

    // Typed loads. T is `Corvel::GameObject` for a template, an asset class otherwise.

    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName)
    {
        return LoadAsset<T>(assetName, static_cast<Corvel::Transform*>(nullptr));
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent)
    {
        if constexpr (std::is_same_v<T, Corvel::GameObject>)
            return LoadTemplate(assetName, parent);
        else
            return std::dynamic_pointer_cast<T>(LoadAssetObject(assetName));
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        return LoadAsset<T>(assetName, static_cast<Corvel::Transform*>(nullptr), handle);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent,
                             std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        if constexpr (std::is_same_v<T, Corvel::GameObject>)
            return LoadTemplate(assetName, parent, handle);
        else
            return std::dynamic_pointer_cast<T>(LoadAssetObject(assetName, handle));
    }
    template <class T>
    Corvel::Task<LoadedAsset<T>> LoadAssetAsync(std::string location, Corvel::CancellationToken token)
    {
        if constexpr (std::is_same_v<T, Corvel::GameObject>)
            co_return co_await LoadSceneNodeAsync(std::move(location), token);
        else
            co_return std::dynamic_pointer_cast<T>(co_await LoadAssetObjectAsync(std::move(location), token));
    }
    template <class T>
    Corvel::Task<std::shared_ptr<T>> LoadSubAssetAsync(std::string location, std::string assetName,
                                                       Corvel::CancellationToken token)
    {
        co_return std::dynamic_pointer_cast<T>(co_await LoadSubAssetObjectAsync(std::move(location), std::move(assetName), token));
    }
    template <class T>
    Corvel::Task<std::vector<std::shared_ptr<T>>> LoadAllSubAssetAsync(std::string location, Corvel::CancellationToken token)
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : co_await LoadAllSubAssetObjectsAsync(std::move(location), token))
            if (auto t = std::dynamic_pointer_cast<T>(o))
                out.push_back(std::move(t));
        co_return out;
    }
};

} // namespace QEL
