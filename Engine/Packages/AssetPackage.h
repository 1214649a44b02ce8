#pragma once
/// A named asset package: its manifest, where its files are, its loads and its updates. Made and owned
/// by `PackageSystem`; every call on the main thread.
///
///     auto package = PackageSystem::CreatePackage("DefaultPackage");
///     OfflinePlayModeParameters params;
///     params.PublicKey = key;
///     auto init = package->InitializeAsync(params);
///     co_await WaitFor(init);                 // Succeed, or Failed with Error()
///     auto handle = package->LoadAssetAsync("Title");
///
/// Files: built-in files in `BuildinRootDirectory` (default <streaming-assets>/Packages/<name>),
/// downloads, the saved version and updated manifests in `CacheRootDirectory` (default
/// <persistent-data>/Packages/<name>). A manifest is taken only when its signature verifies with
/// `PublicKey` (unless `RequireSignature` is false) and it names this package (and the version asked).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Engine/Packages/AsyncOperation.h"
#include "Engine/Packages/PackageCache.h"
#include "Engine/Packages/PackageHandles.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageServices.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/ResourceDownloader.h"

namespace Corvel {

namespace internal {
class Provider;
struct LoadedBundle;
struct RemoteFetch;
}

enum class PackagePlayMode
{
    /// The manifest of a local build, given by path (`EditorSimulateModeHelper`).
    EditorSimulateMode = 0,
    /// Everything ships with the application.
    OfflinePlayMode = 1,
    /// Built-in files, a download cache and remote servers.
    HostPlayMode = 2,
    /// As host mode, without delivered files.
    WebPlayMode = 3,
};

enum class LoadSceneMode
{
    /// The scene's roots replace those of the scene (roots kept across loads stay).
    Single = 0,
    /// The scene's roots join the scene.
    Additive = 1,
};

struct InitializeParameters
{
    virtual ~InitializeParameters() = default;
    [[nodiscard]] virtual PackagePlayMode PlayMode() const noexcept = 0;

    /// The Ed25519 key manifests must verify with.
    PackageSignature::Key PublicKey{};
    /// False takes manifests without a signature (development only).
    bool RequireSignature = true;
    /// "" for <streaming-assets>/Packages/<package>.
    std::string BuildinRootDirectory;
    /// "" for <persistent-data>/Packages/<package>.
    std::string CacheRootDirectory;
    /// Reads bundle files that are not plain; may be null when every bundle is plain.
    std::shared_ptr<IDecryptionServices> DecryptionServices;
};

struct EditorSimulateModeParameters final : InitializeParameters
{
    [[nodiscard]] PackagePlayMode PlayMode() const noexcept override { return PackagePlayMode::EditorSimulateMode; }
    /// The manifest file; its bundles lie beside it.
    std::string SimulateManifestFilePath;
};

struct OfflinePlayModeParameters final : InitializeParameters
{
    [[nodiscard]] PackagePlayMode PlayMode() const noexcept override { return PackagePlayMode::OfflinePlayMode; }
};

struct HostPlayModeParameters final : InitializeParameters
{
    [[nodiscard]] PackagePlayMode PlayMode() const noexcept override { return PackagePlayMode::HostPlayMode; }
    /// Which files ship with the application (null: none).
    std::shared_ptr<IBuildinQueryServices> BuildinQueryServices;
    /// Which files are delivered by other means (null: none).
    std::shared_ptr<IDeliveryQueryServices> DeliveryQueryServices;
    /// Required: the addresses of remote files.
    std::shared_ptr<IRemoteServices> RemoteServices;
};

/// A web package fetches a bundle it has not got from the remote servers when an asset in it is
/// loaded asynchronously (verified by size and SHA-256 like every download, into the cache folder);
/// a synchronous load of such an asset fails at once.
struct WebPlayModeParameters final : InitializeParameters
{
    [[nodiscard]] PackagePlayMode PlayMode() const noexcept override { return PackagePlayMode::WebPlayMode; }
    std::shared_ptr<IBuildinQueryServices> BuildinQueryServices;
    std::shared_ptr<IRemoteServices> RemoteServices;
};

/// The editor's helper: the manifest path of the package's local build (the built-in folder's
/// manifest of the version its version file names).
struct EditorSimulateModeHelper
{
    [[nodiscard]] static std::string SimulateBuild(const std::string& packageName);
};

class AssetPackage;

/// The downloader a package creates.
using PackageDownloader = ResourceDownloader;

/// Initialisation of a package.
class PackageInitOperation final : public AsyncOperationBase
{
private:
    friend class AssetPackage;
    void OnUpdate() override;
    std::weak_ptr<AssetPackage> m_Package;
};

/// Reads the newest version from the remote servers (main first, then fallback).
class PackageVersionOperation final : public AsyncOperationBase
{
public:
    /// The version read ("" unless succeeded).
    [[nodiscard]] const std::string& PackageVersion() const noexcept { return m_Version; }

private:
    friend class AssetPackage;
    void OnStart() override;
    void OnUpdate() override;
    bool OnWaitStep() override { return false; }
    void OnAbort() override;
    std::weak_ptr<AssetPackage> m_Package;
    bool m_AppendTimeTicks = true;
    double m_Timeout = 60;
    std::shared_ptr<internal::RemoteFetch> m_Fetch;
    std::string m_Version;
};

/// Brings the manifest of a version: from the cache when it is there and verifies, else from the
/// remote servers; then makes it the package's manifest.
class PackageManifestOperation final : public AsyncOperationBase
{
public:
    /// Saves the version as the package's version in the cache, so the next initialisation uses it.
    void SavePackageVersion();

private:
    friend class AssetPackage;
    void OnStart() override;
    void OnUpdate() override;
    bool OnWaitStep() override;
    void OnAbort() override;
    std::weak_ptr<AssetPackage> m_Package;
    std::string m_Version;
    bool m_AutoSave = false;
    double m_Timeout = 60;
    /// 0: the manifest, 1: its signature.
    int m_Phase = 0;
    std::shared_ptr<internal::RemoteFetch> m_Fetch;
    std::vector<std::uint8_t> m_ManifestBytes;
};

/// Deletes the cache files the package's manifest no longer names.
class ClearUnusedCacheFilesOperation final : public AsyncOperationBase
{
public:
    /// Files deleted.
    [[nodiscard]] int ClearedCount() const noexcept { return m_Cleared; }

private:
    friend class AssetPackage;
    void OnUpdate() override;
    std::weak_ptr<AssetPackage> m_Package;
    int m_Cleared = 0;
};

class AssetPackage : public std::enable_shared_from_this<AssetPackage>
{
public:
    explicit AssetPackage(std::string packageName);
    ~AssetPackage();
    AssetPackage(const AssetPackage&) = delete;
    AssetPackage& operator=(const AssetPackage&) = delete;

    [[nodiscard]] const std::string& GetPackageName() const noexcept { return m_Name; }

    /// Starts the initialisation. Again after a failed one it starts afresh; after a successful one (or
    /// while one runs) the operation fails with "The package '<name>' is initialized already." (or
    /// "... is being initialized."), and the package stays as it is.
    std::shared_ptr<PackageInitOperation> InitializeAsync(const InitializeParameters& parameters);
    [[nodiscard]] bool IsInitialized() const noexcept { return m_InitStatus == OperationStatus::Succeed; }
    [[nodiscard]] OperationStatus InitializeStatus() const noexcept { return m_InitStatus; }
    [[nodiscard]] PackagePlayMode GetPlayMode() const noexcept { return m_Mode; }
    /// The active manifest's version ("" when there is none).
    [[nodiscard]] std::string GetPackageVersion() const;

    /// Host and web modes. `appendTimeTicks` adds "?<ticks>" to the address so no proxy answers from
    /// its cache; `timeout` in seconds of silence.
    std::shared_ptr<PackageVersionOperation> UpdatePackageVersionAsync(bool appendTimeTicks = true, int timeout = 60);
    std::shared_ptr<PackageManifestOperation> UpdatePackageManifestAsync(const std::string& packageVersion,
                                                                              bool autoSaveVersion = true, int timeout = 60);
    /// A downloader of the manifest's bundle files that are neither built in, delivered nor verified in
    /// the cache, fixed now. Throws `InvalidOperationException` before a successful initialisation.
    [[nodiscard]] std::shared_ptr<ResourceDownloader> CreateResourceDownloader(int downloadingMaxNumber, int failedTryAgain,
                                                                              int timeout = 60);
    std::shared_ptr<ClearUnusedCacheFilesOperation> ClearUnusedCacheFilesAsync();

    // Queries on the active manifest.
    [[nodiscard]] std::optional<PackageAssetInfo> GetAssetInfo(const std::string& location) const;
    [[nodiscard]] std::vector<PackageAssetInfo> GetAssetInfos(const std::string& tag) const;
    [[nodiscard]] std::vector<PackageAssetInfo> GetAssetInfos(const std::vector<std::string>& tags) const;
    /// The SHA-256 (64 lower-case hex digits) the active manifest gives for the file of `location`'s
    /// bundle when that bundle is a raw plain file, whose bytes are the asset's bytes; nullopt for any
    /// other asset and for a location the package lacks. What a loaded asset's bytes are checked with.
    [[nodiscard]] std::optional<std::string> GetRawAssetFileHash(const std::string& location) const;
    /// Deletes the cached file of `location`'s bundle (host and web modes), so that it is downloaded
    /// again; true when a file was removed. Built-in and delivered files are never touched.
    bool RemoveCachedBundleFile(const std::string& location);
    /// Whether `location` is well-formed (not empty, no control character); it may still name nothing.
    [[nodiscard]] bool CheckLocationValid(const std::string& location) const;
    /// Whether loading the asset needs a download first (its bundle or a dependency is neither built
    /// in, delivered nor verified in the cache).
    [[nodiscard]] bool IsNeedDownloadFromRemote(const std::string& location) const;
    [[nodiscard]] bool IsNeedDownloadFromRemote(const PackageAssetInfo& info) const;

    // Loads; each returns a new handle with one reference. A location the package lacks gives a
    // failed handle.
    std::shared_ptr<AssetHandle> LoadAssetSync(const std::string& location);
    std::shared_ptr<AssetHandle> LoadAssetAsync(const std::string& location, int priority = 0);
    std::shared_ptr<AssetHandle> LoadAssetSync(const PackageAssetInfo& info) { return LoadAssetSync(info.Address); }
    std::shared_ptr<AssetHandle> LoadAssetAsync(const PackageAssetInfo& info, int priority = 0) { return LoadAssetAsync(info.Address, priority); }
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsSync(const std::string& location);
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsAsync(const std::string& location, int priority = 0);
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsSync(const PackageAssetInfo& info) { return LoadSubAssetsSync(info.Address); }
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsAsync(const PackageAssetInfo& info, int priority = 0) { return LoadSubAssetsAsync(info.Address, priority); }
    std::shared_ptr<RawFileHandle> LoadRawFileSync(const std::string& location);
    std::shared_ptr<RawFileHandle> LoadRawFileAsync(const std::string& location, int priority = 0);
    /// A scene from a bundle. With `suspendLoad` the load stops before activation until
    /// `SceneHandle::UnSuspend`.
    std::shared_ptr<SceneHandle> LoadSceneAsync(const std::string& location, LoadSceneMode mode = LoadSceneMode::Single,
                                                bool suspendLoad = false, int priority = 100);
    std::shared_ptr<SceneHandle> LoadSceneAsync(const PackageAssetInfo& info, LoadSceneMode mode = LoadSceneMode::Single,
                                                bool suspendLoad = false, int priority = 100)
    {
        return LoadSceneAsync(info.Address, mode, suspendLoad, priority);
    }

    /// Drops every load nothing references any more and unloads the bundles no remaining load uses
    /// (their assets read as destroyed).
    void UnloadUnusedAssets();
    /// Ends every load (their handles read null) and unloads every bundle.
    void ForceUnloadAllAssets();

    /// References held by unreleased handles.
    [[nodiscard]] int GetOutstandingReferenceCount() const noexcept;
    [[nodiscard]] bool IsBundleLoaded(const std::string& bundleName) const;
    [[nodiscard]] int GetLoadedBundleCount() const noexcept;

    /// The package system is going away: ends every operation and load.
    void Destroy();

private:
    friend class PackageInitOperation;
    friend class PackageVersionOperation;
    friend class PackageManifestOperation;
    friend class ClearUnusedCacheFilesOperation;
    friend class internal::Provider;

    void RunInit(PackageInitOperation& op);
    PackageManifest ReadManifest(const std::string& folder, const std::string& version) const;
    PackageManifest CheckManifest(const std::vector<std::uint8_t>& bytes, const std::string& signature,
                                  const std::string& version) const;
    void SetManifest(PackageManifest manifest);
    void VerifyCache();
    [[nodiscard]] bool IsBuildin(const PackageBundleRecord& bundle) const;
    [[nodiscard]] bool IsDelivered(const PackageBundleRecord& bundle) const;
    [[nodiscard]] bool IsCached(const PackageBundleRecord& bundle) const;
    [[nodiscard]] std::string BundlePath(const PackageBundleRecord& bundle) const;
    internal::LoadedBundle& EnsureBundle(const std::string& bundleName);
    /// Web mode: the record of a bundle that must come from the remote servers before it can be
    /// opened (null otherwise).
    [[nodiscard]] const PackageBundleRecord* BundleToFetch(const std::string& bundleName) const;
    /// Web mode: the running (or finished) download of the bundle, started when there is none or the
    /// last one failed.
    std::shared_ptr<ResourceDownloader> FetchBundle(const PackageBundleRecord& bundle);
    [[nodiscard]] std::vector<std::string> RemoteUrls(const std::string& fileName) const;
    [[nodiscard]] PackageAssetInfo InfoOf(const PackageAssetRecord& asset) const;
    template <class H>
    std::shared_ptr<H> Load(int kind, const std::string& location, bool sync, int priority);
    void Unload(internal::LoadedBundle& bundle);
    [[nodiscard]] std::string VersionFilePath() const;

    std::string m_Name;
    OperationStatus m_InitStatus = OperationStatus::None;
    PackagePlayMode m_Mode = PackagePlayMode::OfflinePlayMode;
    std::unique_ptr<InitializeParameters> m_Params;
    std::string m_BuildinRoot;
    std::string m_CacheRoot;
    /// Editor mode: the folder of the simulated manifest.
    std::string m_EditorRoot;
    std::shared_ptr<IBuildinQueryServices> m_BuildinQuery;
    std::shared_ptr<IDeliveryQueryServices> m_DeliveryQuery;
    std::shared_ptr<IRemoteServices> m_Remote;
    std::optional<PackageManifest> m_Manifest;
    std::set<std::string> m_VerifiedCache;
    std::map<std::string, std::unique_ptr<internal::LoadedBundle>> m_Bundles;
    std::map<std::string, std::shared_ptr<internal::Provider>> m_Providers;
    /// Web mode: bundle downloads by file name, while loads wait for them.
    std::map<std::string, std::shared_ptr<ResourceDownloader>> m_BundleFetches;
    /// Loads that are never shared: scenes, failed loads, loads of locations the package lacks.
    std::vector<std::shared_ptr<internal::Provider>> m_UnsharedProviders;
};

} // namespace Corvel
