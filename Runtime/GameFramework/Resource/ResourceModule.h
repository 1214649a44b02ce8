#pragma once
/// The resource module component: carries the package settings, configures the resource manager on its
/// first frame, offers the launcher the package's version, manifest, downloader and cache operations,
/// unloads unused assets on a schedule and forwards queries and loads to the manager.
///
/// Unload schedule, each frame: the unscaled frame time adds up; with no unload in flight, a request
/// or `maxUnloadUnusedAssetsInterval` seconds since the last start start the engine's asynchronous
/// unload of unreferenced assets; once it reports done (also in the frame it started) the package
/// unloads its unreferenced bundles, and a pending garbage-collection request runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Tasks/Cancellation.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Resource/IResourceManager.h"
#include "GameModule.h"

namespace QEL {

enum class ReadWritePathType : std::uint8_t
{
    Unspecified = 0,
    TemporaryCache = 1,
    PersistentData = 2,
};

class ResourceModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(ResourceModule)

public:
    /// The engine's unload of unreferenced assets: started, then asked each frame whether it is done.
    using UnloadStarter = std::function<std::function<bool()>()>;

    [[nodiscard]] std::string ApplicableGameVersion() const;
    [[nodiscard]] int InternalResourceVersion() const;
    [[nodiscard]] const std::optional<std::string>& PackageVersion() const noexcept { return m_PackageVersion; }
    void PackageVersion(std::optional<std::string> value) { m_PackageVersion = std::move(value); }
    [[nodiscard]] const std::shared_ptr<Corvel::PackageDownloader>& Downloader() const noexcept { return m_Downloader; }
    void Downloader(std::shared_ptr<Corvel::PackageDownloader> value) { m_Downloader = std::move(value); }
    [[nodiscard]] const Corvel::CancellationToken& DefaultToken() const noexcept { return m_DefaultToken; }
    void DefaultToken(Corvel::CancellationToken value) { m_DefaultToken = std::move(value); }
    [[nodiscard]] PackagePlayMode PlayMode() const noexcept { return playMode; }
    /// Ignored: the play mode is the scene's.
    void PlayMode(PackagePlayMode) noexcept {}
    [[nodiscard]] int DownloadingMaxNum() const noexcept { return downloadingMaxNum; }
    void DownloadingMaxNum(int value) noexcept { downloadingMaxNum = value; }
    [[nodiscard]] int FailedTryAgain() const noexcept { return failedTryAgain; }
    void FailedTryAgain(int value) noexcept { failedTryAgain = value; }
    [[nodiscard]] ReadWritePathType GetReadWritePathType() const noexcept { return readWritePathType; }
    [[nodiscard]] float MinUnloadUnusedAssetsInterval() const noexcept { return minUnloadUnusedAssetsInterval; }
    void MinUnloadUnusedAssetsInterval(float value) noexcept { minUnloadUnusedAssetsInterval = value; }
    [[nodiscard]] float MaxUnloadUnusedAssetsInterval() const noexcept { return maxUnloadUnusedAssetsInterval; }
    void MaxUnloadUnusedAssetsInterval(float value) noexcept { maxUnloadUnusedAssetsInterval = value; }
    [[nodiscard]] float LastUnloadUnusedAssetsOperationElapseSeconds() const noexcept
    {
        return m_LastUnloadUnusedAssetsOperationElapseSeconds;
    }
    [[nodiscard]] const std::string& ReadOnlyPath() const { return Manager().ReadOnlyPath(); }
    [[nodiscard]] const std::string& ReadWritePath() const { return Manager().ReadWritePath(); }

    // Launcher operations.
    std::shared_ptr<Corvel::PackageInitOperation> InitPackage() { return Manager().InitPackage(); }
    /// "" when the package system has no package of `packageName`.
    [[nodiscard]] std::string GetPackageVersion() const;
    std::shared_ptr<Corvel::PackageVersionOperation> UpdatePackageVersionAsync(bool appendTimeTicks = false, int timeout = 60);
    std::shared_ptr<Corvel::PackageManifestOperation> UpdatePackageManifestAsync(const std::string& packageVersion,
                                                                               bool autoSaveVersion = true, int timeout = 60);
    std::shared_ptr<Corvel::PackageDownloader> CreateResourceDownloader();
    std::shared_ptr<Corvel::ClearUnusedCacheFilesOperation> ClearUnusedCacheFilesAsync();

    /// Requests an unload in the next frame without one in flight; true also requests a garbage
    /// collection after it (false leaves an earlier request standing).
    void ForceUnloadUnusedAssets(bool performGCCollect);

    // Queries.
    [[nodiscard]] HasAssetResult HasAsset(const std::string& assetName) { return Manager().HasAsset(assetName); }
    void SetDefaultPackage(std::shared_ptr<Corvel::AssetPackage> package) { Manager().SetDefaultPackage(std::move(package)); }
    [[nodiscard]] bool IsNeedDownloadFromRemote(const std::string& location) { return Manager().IsNeedDownloadFromRemote(location); }
    [[nodiscard]] bool IsNeedDownloadFromRemote(const Corvel::PackageAssetInfo& assetInfo)
    {
        return Manager().IsNeedDownloadFromRemote(assetInfo);
    }
    [[nodiscard]] std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::string& resTag) { return Manager().GetAssetInfos(resTag); }
    [[nodiscard]] std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::vector<std::string>& tags)
    {
        return Manager().GetAssetInfos(tags);
    }
    [[nodiscard]] std::optional<Corvel::PackageAssetInfo> GetAssetInfo(const std::string& location) { return Manager().GetAssetInfo(location); }
    [[nodiscard]] bool CheckLocationValid(const std::string& location) { return Manager().CheckLocationValid(location); }

    // Loads (ownership as in `IResourceManager`).
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName) { return Manager().template LoadAsset<T>(assetName); }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent)
    {
        return Manager().template LoadAsset<T>(assetName, parent);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        return Manager().template LoadAsset<T>(assetName, handle);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        return Manager().template LoadAsset<T>(assetName, parent, handle);
    }
    std::shared_ptr<Corvel::AssetHandle> LoadAssetGetOperation(const std::string& assetName)
    {
        return Manager().LoadAssetGetOperation(assetName);
    }
    std::shared_ptr<Corvel::AssetHandle> LoadAssetAsyncHandle(const std::string& assetName)
    {
        return Manager().LoadAssetAsyncHandle(assetName);
    }
    /// Starts an asynchronous load; `callback` receives the handle when it completes and owns it.
    /// Without a callback the handle is released once the load completes.
    void LoadAssetAsync(const std::string& assetName, const Corvel::AssetHandle::CompletedCallback& callback = nullptr);
    /// Completes at once with the synchronous `LoadAsset<T>(assetName)`; the token is not used.
    template <class T>
    Corvel::Task<LoadedAsset<T>> LoadAssetAsync(const std::string& assetName, Corvel::CancellationToken)
    {
        return Corvel::Task<LoadedAsset<T>>::FromResult(LoadAsset<T>(assetName));
    }
    Corvel::Task<Corvel::GameObject*> LoadSceneNode(const std::string& assetName, Corvel::CancellationToken token)
    {
        return LoadAssetAsync<Corvel::GameObject>(assetName, std::move(token));
    }
    std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsAsync(const std::string& location)
    {
        return Manager().LoadSubAssetsAsync(location);
    }
    /// Throws "统一使用异步方式加载": sub-assets and raw files load asynchronously only.
    [[noreturn]] std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsSync(const std::string& location);
    [[noreturn]] std::shared_ptr<Corvel::RawFileHandle> LoadRawAssetSync(const std::string& location);
    std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const std::string& location,
                                                        Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                        bool suspendLoad = false, int priority = 100)
    {
        return Manager().LoadSceneAsync(location, sceneMode, !suspendLoad, priority);
    }
    std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const Corvel::PackageAssetInfo& assetInfo,
                                                        Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                        bool suspendLoad = false, int priority = 100)
    {
        return Manager().LoadSceneAsync(assetInfo, sceneMode, !suspendLoad, priority);
    }
    Corvel::Task<std::shared_ptr<Corvel::RawFileHandle>> LoadRawAssetAsync(const std::string& location,
                                                                           Corvel::CancellationToken token)
    {
        return Manager().LoadRawAssetAsync(location, std::move(token));
    }

    /// The manager, null before the first frame (or without a root module).
    [[nodiscard]] const std::shared_ptr<IResourceManager>& GetResourceManager() const noexcept { return m_ResourceManager; }
    /// Sets the low-memory requests directly (unload and garbage collection).
    void RequestLowMemoryUnload() noexcept
    {
        m_ForceUnloadUnusedAssets = true;
        m_PerformGCCollect = true;
    }

    // The scene's values.
    std::string packageName = "DefaultPackage";
    PackagePlayMode playMode = PackagePlayMode::EditorSimulateMode;
    CacheVerifyLevel verifyLevel = CacheVerifyLevel::Middle;
    ReadWritePathType readWritePathType = ReadWritePathType::Unspecified;
    float minUnloadUnusedAssetsInterval = 60.0f;
    float maxUnloadUnusedAssetsInterval = 300.0f;
    std::int64_t milliseconds = 30;
    int downloadingMaxNum = 3;
    int failedTryAgain = 3;

    struct Internal
    {
        /// The engine's unload (null: one that is done at once).
        static void SetUnloadStarter(UnloadStarter starter);
        /// The run time's garbage collection (null: nothing to collect).
        static void SetGarbageCollector(std::function<void()> collect);
    };

protected:
    void OnCreate() override;
    void OnBegin() override;
    void OnFrame() override;
    void OnTeardown() override;

private:
    /// "Resource manager is invalid." before the first frame configured one.
    [[nodiscard]] IResourceManager& Manager() const;
    /// The package of `packageName`; "Package '<name>' is invalid." when the package system has none.
    [[nodiscard]] Corvel::AssetPackage& Package() const;

    std::optional<std::string> m_PackageVersion;
    std::shared_ptr<Corvel::PackageDownloader> m_Downloader;
    std::shared_ptr<IResourceManager> m_ResourceManager;
    std::function<bool()> m_AsyncOperation;
    bool m_ForceUnloadUnusedAssets = false;
    bool m_PerformGCCollect = false;
    float m_LastUnloadUnusedAssetsOperationElapseSeconds = 0.0f;
    Corvel::CancellationToken m_DefaultToken;
    /// Handles of `LoadAssetAsync` with a callback, kept until released.
    std::vector<std::shared_ptr<Corvel::AssetHandle>> m_CallbackHandles;
};

/// `GameModule.Resource`'s module instance.
class Resource : public Module<ResourceModule>
{
public:
    Resource() = default;
};

} // namespace QEL
