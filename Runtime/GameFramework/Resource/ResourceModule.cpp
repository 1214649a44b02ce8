/*
 * Connects the resource manager and the package system to an engine component with editable
 * settings. `OnCreate` publishes the play mode, `OnBegin` finds the manager, fills it with the
 * settings and initialises it, and `OnFrame` runs timed or requested unload passes. Package
 * operations look the package up by `packageName` on every call, while asset loads with a callback
 * go through the manager, so those need `OnBegin` to have succeeded. The unload starter and
 * garbage collector are hooks shared by all modules, and `OnTeardown` drops held handles and the
 * play mode reader.
 */
#include "GameFramework/Resource/ResourceModule.h"

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameSettings/SettingsUtils.h"

CORVEL_TYPE_FIELDS(QEL::ResourceModule, "QEL.ResourceModule", QEL::GameFrameworkModuleBase)
{
    // The strings are the registered names and do not follow a rename of the C++ member.
    fields.Add("packageName", &QEL::ResourceModule::packageName)
        .Add("playMode", &QEL::ResourceModule::playMode)
        .Add("verifyLevel", &QEL::ResourceModule::verifyLevel)
        .Add("readWritePathType", &QEL::ResourceModule::readWritePathType)
        .Add("minUnloadUnusedAssetsInterval", &QEL::ResourceModule::minUnloadUnusedAssetsInterval)
        .Add("maxUnloadUnusedAssetsInterval", &QEL::ResourceModule::maxUnloadUnusedAssetsInterval)
        .Add("milliseconds", &QEL::ResourceModule::milliseconds)
        .Add("downloadingMaxNum", &QEL::ResourceModule::downloadingMaxNum)
        .Add("failedTryAgain", &QEL::ResourceModule::failedTryAgain);
}

namespace QEL {

namespace {

// A function-local static is built on first use, so a hook can be set during static initialisation
// too. Empty means that no engine-side unload is started.
ResourceModule::UnloadStarter& UnloadStarterSlot()
{
    static ResourceModule::UnloadStarter starter;
    return starter;
}

std::function<void()>& GarbageCollectorSlot()
{
    static std::function<void()> collect;
    return collect;
}

void ReleaseOnCompleted(Corvel::AssetHandle& handle)
{
    handle.Release();
}

} // namespace

void ResourceModule::Internal::SetUnloadStarter(UnloadStarter starter)
{
    UnloadStarterSlot() = std::move(starter);
}

void ResourceModule::Internal::SetGarbageCollector(std::function<void()> collect)
{
    GarbageCollectorSlot() = std::move(collect);
}

IResourceManager& ResourceModule::Manager() const
{
    // Null until `OnBegin` has found a manager, and it stays null when there is no root module.
    if (m_ResourceManager == nullptr)
        throw GameFrameworkException("Resource manager is invalid.");
    return *m_ResourceManager;
}

Corvel::AssetPackage& ResourceModule::Package() const
{
    // Looked up anew each time, so a changed `packageName` takes effect on the next call.
    std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetPackage(packageName);
    if (package == nullptr)
        throw GameFrameworkException(Utility::Text::Format("Package '{0}' is invalid.", packageName));
    return *package;
}

std::string ResourceModule::ApplicableGameVersion() const
{
    if (m_ResourceManager == nullptr || !m_ResourceManager->ApplicableGameVersion().has_value())
        return "Unknown";
    return *m_ResourceManager->ApplicableGameVersion();
}

int ResourceModule::InternalResourceVersion() const
{
    return m_ResourceManager != nullptr ? m_ResourceManager->InternalResourceVersion() : 0;
}

std::string ResourceModule::GetPackageVersion() const
{
    // Unlike `Package()`, a missing package gives an empty string here, so the version can be
    // asked for before the package exists.
    std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetPackage(packageName);
    return package != nullptr ? package->GetPackageVersion() : std::string();
}

std::shared_ptr<Corvel::PackageVersionOperation> ResourceModule::UpdatePackageVersionAsync(bool appendTimeTicks, int timeout)
{
    return Package().UpdatePackageVersionAsync(appendTimeTicks, timeout);
}

std::shared_ptr<Corvel::PackageManifestOperation> ResourceModule::UpdatePackageManifestAsync(const std::string& packageVersion,
                                                                                            bool autoSaveVersion, int timeout)
{
    return Package().UpdatePackageManifestAsync(packageVersion, autoSaveVersion, timeout);
}

std::shared_ptr<Corvel::PackageDownloader> ResourceModule::CreateResourceDownloader()
{
    // The limits come from this module's fields, not from the manager. The module keeps the newest
    // downloader; a further call replaces it, and the former one lives on only while somebody else
    // holds it.
    m_Downloader = Package().CreateResourceDownloader(downloadingMaxNum, failedTryAgain, 60);
    return m_Downloader;
}

std::shared_ptr<Corvel::ClearUnusedCacheFilesOperation> ResourceModule::ClearUnusedCacheFilesAsync()
{
    return Package().ClearUnusedCacheFilesAsync();
}

void ResourceModule::ForceUnloadUnusedAssets(bool performGCCollect)
{
    // Only sets flags; `OnFrame` does the work. A request made during a running pass stays set and
    // starts another pass afterwards. The collection flag is never cleared by a later call with
    // false.
    m_ForceUnloadUnusedAssets = true;
    if (performGCCollect)
        m_PerformGCCollect = true;
}

void ResourceModule::LoadAssetAsync(const std::string& assetName, const Corvel::AssetHandle::CompletedCallback& callback)
{
    std::shared_ptr<Corvel::AssetHandle> handle = Manager().LoadAssetAsyncHandle(assetName);
    // The callback receives the handle by reference: the module keeps it alive until it is released.
    std::erase_if(m_CallbackHandles, [](const auto& held) { return !held->IsValid(); });
    // Stored before the callback is added, so the handle is held whenever the callback runs.
    // Entries stay until a later call finds them invalid, or until teardown.
    m_CallbackHandles.push_back(handle);
    // Without a callback nobody owns the handle: it is released when the load is done.
    handle->AddCompleted(callback ? callback : Corvel::AssetHandle::CompletedCallback(&ReleaseOnCompleted));
}

std::shared_ptr<Corvel::SubAssetsHandle> ResourceModule::LoadSubAssetsSync(const std::string&)
{
    // Synchronous loading is refused at this level; the message says to load asynchronously
    // throughout. `IResourceManager` still offers the synchronous form.
    throw Corvel::Exception("统一使用异步方式加载");
}

std::shared_ptr<Corvel::RawFileHandle> ResourceModule::LoadRawAssetSync(const std::string&)
{
    throw Corvel::Exception("统一使用异步方式加载");
}

void ResourceModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    Corvel::Ref<ResourceModule> self(this);
    // The reader outlives any single call, so it holds a `Ref` and not `this`: once the module is
    // gone it answers `OfflinePlayMode`. It reads the field each time and so sees the change
    // `OnBegin` may make.
    SettingsUtils::SetPlayModeReader([self] {
        const ResourceModule* module = self.Get();
        return module != nullptr ? static_cast<int>(module->playMode) : SettingsUtils::OfflinePlayMode;
    });
}

void ResourceModule::OnBegin()
{
    // Without a root module the manager stays unset: `Manager()` then throws, while the version
    // getters fall back to "Unknown" and 0.
    if (GameModuleSystem::GetModule<RootModule>() == nullptr)
        return;
    m_ResourceManager = GameFrameworkModuleSystem::GetModule<IResourceManager>();
    if (m_ResourceManager == nullptr)
        return;
    m_DefaultToken = Corvel::CancellationToken::ForObject(gameObject());
    // Changed in the field itself, so the manager and the play mode reader both see the offline
    // mode.
    if (playMode == PackagePlayMode::EditorSimulateMode)
        playMode = PackagePlayMode::OfflinePlayMode;
    m_ResourceManager->SetReadOnlyPath(Corvel::Storage::GetStreamingAssetsPath());
    std::string readWritePath;
    switch (readWritePathType) {
    // The choice is written back, so the field afterwards names the path really in use.
    case ReadWritePathType::Unspecified:
        readWritePathType = ReadWritePathType::PersistentData;
        readWritePath = Corvel::Storage::GetPersistentDataPath();
        break;
    case ReadWritePathType::TemporaryCache:
        readWritePath = Corvel::Storage::GetTemporaryCachePath();
        break;
    default:
        readWritePath = Corvel::Storage::GetPersistentDataPath();
        break;
    }
    m_ResourceManager->SetReadWritePath(readWritePath);
    m_ResourceManager->PackageName(packageName);
    m_ResourceManager->PlayMode(playMode);
    m_ResourceManager->VerifyLevel(verifyLevel);
    m_ResourceManager->Milliseconds(milliseconds);
    // Comes last because the paths and settings above must be in place when the package system is
    // brought up.
    m_ResourceManager->Initialize();
}

void ResourceModule::OnFrame()
{
    // Counts on during a running pass and is reset when a pass starts, so the interval runs from
    // start to start. Unscaled time keeps it independent of the game's time scale.
    m_LastUnloadUnusedAssetsOperationElapseSeconds += Corvel::Time::GetUnscaledDeltaTime();
    if (!m_AsyncOperation) {
        // With a maximum of 60, an elapsed 59.9 waits and 60.0 starts a pass; a forced request
        // starts one at any time.
        if (!m_ForceUnloadUnusedAssets && m_LastUnloadUnusedAssetsOperationElapseSeconds < maxUnloadUnusedAssetsInterval)
            return;
        m_ForceUnloadUnusedAssets = false;
        m_LastUnloadUnusedAssetsOperationElapseSeconds = 0.0f;
        const UnloadStarter& start = UnloadStarterSlot();
        m_AsyncOperation = start ? start() : nullptr;
        if (!m_AsyncOperation)
            m_AsyncOperation = [] { return true; };
    }
    // Polled once per frame until it returns true; the manager's unload and the collection wait
    // for that.
    if (!m_AsyncOperation())
        return;
    // Without a manager (no root module) there is no package to unload.
    if (m_ResourceManager != nullptr)
        m_ResourceManager->UnloadUnusedAssets();
    m_AsyncOperation = nullptr;
    if (m_PerformGCCollect) {
        // Cleared before the call, so a request made by the collector itself is kept for the next
        // pass.
        m_PerformGCCollect = false;
        if (const auto& collect = GarbageCollectorSlot())
            collect();
    }
}

void ResourceModule::OnTeardown()
{
    // Drops the module's references to handles whose callbacks may still be pending.
    m_CallbackHandles.clear();
    SettingsUtils::SetPlayModeReader(nullptr);
}

} // namespace QEL
