/*
 * Keeps the resource settings and puts one interface over the default package's loads. A caller
 * stores paths and settings, then calls `Initialize`; the loads later reach the package through
 * `Package()`, which throws when no default package is there. The loads differ in who ends up with
 * the handle: those returning an asset object release it themselves, those returning a handle
 * leave it to the caller, and those returning only an instance bind it to that instance.
 * Asynchronous loads take a token and report a broken-off wait by an empty result, but a load
 * dropped with the package system by an exception.
 */
#pragma once
/// The resource manager (priority 4): owns the package system for the framework. The resource module
/// sets its paths and settings, `Initialize` brings the package system up, and the launcher initialises
/// the package through `InitPackage`. `Shutdown` destroys the package system.

#include <memory>
#include <optional>
#include <string>

#include "Engine/Tasks/Cancellation.h"
#include "GameFramework/GameFrameworkModule.h"
#include "GameFramework/Resource/IResourceManager.h"

namespace QEL {

// `ResourceModule` obtains this object as `IResourceManager` from `GameFrameworkModuleSystem` and
// copies its own serialised settings into it before calling `Initialize`.
class ResourceManager : public GameFrameworkModule, public IResourceManager
{
public:
    ResourceManager() = default;
    ~ResourceManager() override;

    [[nodiscard]] int Priority() const override { return 4; }

    // Has no value until a version is known; `ResourceModule::ApplicableGameVersion` turns that
    // into "Unknown".
    [[nodiscard]] const std::optional<std::string>& ApplicableGameVersion() const override { return m_ApplicableGameVersion; }
    [[nodiscard]] int InternalResourceVersion() const override { return m_InternalResourceVersion; }
    [[nodiscard]] int DownloadingMaxNum() const override { return m_DownloadingMaxNum; }
    // The setters here store the value as given, without a range check, and do nothing to a
    // package that is already running.
    void DownloadingMaxNum(int value) override { m_DownloadingMaxNum = value; }
    [[nodiscard]] int FailedTryAgain() const override { return m_FailedTryAgain; }
    void FailedTryAgain(int value) override { m_FailedTryAgain = value; }
    [[nodiscard]] const std::string& ReadOnlyPath() const override { return m_ReadOnlyPath; }
    [[nodiscard]] const std::string& ReadWritePath() const override { return m_ReadWritePath; }
    [[nodiscard]] const std::string& PackageName() const override { return m_PackageName; }
    void PackageName(std::string value) override { m_PackageName = std::move(value); }
    [[nodiscard]] PackagePlayMode PlayMode() const override { return m_PlayMode; }
    void PlayMode(PackagePlayMode value) override { m_PlayMode = value; }
    [[nodiscard]] CacheVerifyLevel VerifyLevel() const override { return m_VerifyLevel; }
    void VerifyLevel(CacheVerifyLevel value) override { m_VerifyLevel = value; }
    [[nodiscard]] std::int64_t Milliseconds() const override { return m_Milliseconds; }
    void Milliseconds(std::int64_t value) override { m_Milliseconds = value; }

    // `ResourceModule::OnBegin` passes the streaming assets path here, before `Initialize`.
    void SetReadOnlyPath(const std::string& readOnlyPath) override;
    // Receives the persistent data path, or the temporary cache path when the module is set to
    // `TemporaryCache`.
    void SetReadWritePath(const std::string& readWritePath) override;
    void Initialize() override;
    std::shared_ptr<Corvel::PackageInitOperation> InitPackage() override;
    // `ResourceModule::OnFrame` calls this at the end of each of its unload passes, after the
    // pass's own operation has reported that it is done.
    void UnloadUnusedAssets() override;
    void ForceUnloadAllAssets() override;

    [[nodiscard]] HasAssetResult HasAsset(const std::string& assetName) override;
    void SetDefaultPackage(std::shared_ptr<Corvel::AssetPackage> package) override;
    [[nodiscard]] bool IsNeedDownloadFromRemote(const std::string& location) override;
    [[nodiscard]] bool IsNeedDownloadFromRemote(const Corvel::PackageAssetInfo& assetInfo) override;
    [[nodiscard]] std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::string& resTag) override;
    [[nodiscard]] std::vector<Corvel::PackageAssetInfo> GetAssetInfos(const std::vector<std::string>& tags) override;
    // An empty result is a normal answer: the sub-asset coroutines take it as "nothing to load"
    // and return null or an empty list without throwing.
    [[nodiscard]] std::optional<Corvel::PackageAssetInfo> GetAssetInfo(const std::string& location) override;
    [[nodiscard]] bool CheckLocationValid(const std::string& location) override;

    // The handle is already released when this returns, so the caller gets the object and no
    // handle to give back. An empty name gives null.
    std::shared_ptr<Corvel::AssetObject> LoadAssetObject(const std::string& assetName) override;
    // The handle is bound to the new instance, so the caller has nothing to release. An empty name
    // gives null; a template that yields no instance throws.
    Corvel::GameObject* LoadTemplate(const std::string& assetName, Corvel::Transform* parent) override;
    // `handle` is set to null first and then to the load's handle, which the caller must release.
    std::shared_ptr<Corvel::AssetObject> LoadAssetObject(const std::string& assetName,
                                                         std::shared_ptr<Corvel::AssetHandle>& handle) override;
    // Unlike the overload without `handle`, a template that gives no instance is returned as null
    // and not thrown, and the handle stays with the caller.
    Corvel::GameObject* LoadTemplate(const std::string& assetName, Corvel::Transform* parent,
                                     std::shared_ptr<Corvel::AssetHandle>& handle) override;
    // Coroutine parameters such as `location` are taken by value because the body uses them after
    // the await, when the caller's string may be gone.
    Corvel::Task<std::shared_ptr<Corvel::AssetObject>> LoadAssetObjectAsync(std::string location,
                                                                            Corvel::CancellationToken token) override;
    std::shared_ptr<Corvel::AssetHandle> LoadAssetGetOperation(const std::string& assetName) override;
    std::shared_ptr<Corvel::AssetHandle> LoadAssetAsyncHandle(const std::string& assetName) override;
    std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsSync(const std::string& location) override;
    std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsAsync(const std::string& location) override;
    std::shared_ptr<Corvel::SubAssetsHandle> LoadSubAssetsSync(const Corvel::PackageAssetInfo& assetInfo) override;
    // Default arguments are chosen by the static type of the call, so a call through
    // `IResourceManager` uses the defaults declared there. Keep both declarations in step.
    std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const std::string& location,
                                                        Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                        bool activateOnLoad = true, int priority = 100) override;
    std::shared_ptr<Corvel::SceneHandle> LoadSceneAsync(const Corvel::PackageAssetInfo& assetInfo,
                                                        Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                        bool activateOnLoad = true, int priority = 100) override;
    // Null means the wait was broken off; a dropped load or a template without an instance throws.
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string location, Corvel::CancellationToken token) override;
    // `parent` is a raw pointer kept across the await: it must stay alive until the task has
    // finished.
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string location, Corvel::Transform* parent,
                                                         Corvel::CancellationToken token) override;
    std::shared_ptr<Corvel::RawFileHandle> LoadRawAssetSync(const std::string& location) override;
    Corvel::Task<std::shared_ptr<Corvel::RawFileHandle>> LoadRawAssetAsync(std::string location,
                                                                           Corvel::CancellationToken token) override;
    // Null covers an unknown location, a broken-off wait and a sub-asset that is not found.
    Corvel::Task<std::shared_ptr<Corvel::AssetObject>> LoadSubAssetObjectAsync(std::string location, std::string assetName,
                                                                               Corvel::CancellationToken token) override;
    Corvel::Task<std::vector<std::shared_ptr<Corvel::AssetObject>>> LoadAllSubAssetObjectsAsync(
        std::string location, Corvel::CancellationToken token) override;
    Corvel::Task<Corvel::Scene> LoadSceneAsyncByTasklet(std::string location, Corvel::CancellationToken token,
                                                        Corvel::LoadSceneMode sceneMode = Corvel::LoadSceneMode::Single,
                                                        bool activateOnLoad = true, int priority = 100) override;

protected:
    // No work per frame: the timing of unloads lies in `ResourceModule::OnFrame`.
    void Update(float, float) override {}
    void Shutdown() override;

private:
    /// The default package; throws `GameFrameworkException` when there is none.
    [[nodiscard]] Corvel::AssetPackage& Package() const;
    /// The instance of a loaded template; a failed load releases the handle and throws.
    Corvel::GameObject* Instantiate(Corvel::AssetHandle& handle, const std::string& location, Corvel::Transform* parent);

    // Used until `PackageName` is set; `ResourceModule::OnBegin` overwrites it with the module's
    // own name.
    std::string m_PackageName = "DefaultPackage";
    std::optional<std::string> m_ApplicableGameVersion;
    int m_InternalResourceVersion = 0;
    int m_DownloadingMaxNum = 0;
    int m_FailedTryAgain = 0;
    std::string m_ReadOnlyPath;
    std::string m_ReadWritePath;
    // `ResourceModule::OnBegin` turns `EditorSimulateMode` into `OfflinePlayMode` before passing
    // its mode on, so this default does not outlast that call.
    PackagePlayMode m_PlayMode = PackagePlayMode::EditorSimulateMode;
    CacheVerifyLevel m_VerifyLevel = CacheVerifyLevel::Middle;
    std::int64_t m_Milliseconds = 30;
};

} // namespace QEL
