/*
 * Sits between the game and the package system: it sets the system up, initializes the configured
 * package for the chosen play mode, and answers asset queries. `Initialize` comes first and makes
 * sure the package exists; `InitPackage` then builds the parameters for the mode, adds the
 * signature rule and starts the asynchronous initialization. Queries go through `Package()`, which
 * resolves the current default package on each call and throws when there is none. `Shutdown`
 * destroys the whole package system, not just this package.
 */
#include "GameFramework/Resource/ResourceManager.h"

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/ResourceManagerServices.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameSettings/SettingsUtils.h"

CORVEL_INTERFACE(QEL::IResourceManager, "QEL.IResourceManager")
CORVEL_TYPE(QEL::ResourceManager, "QEL.ResourceManager", QEL::GameFrameworkModule, QEL::IResourceManager)

namespace QEL {

namespace {

// Wraps an error in an operation that has already failed, so callers of `InitPackage` handle a
// set-up error the same way as a failed initialization.
std::shared_ptr<Corvel::PackageInitOperation> FailedInit(std::string error)
{
    auto op = std::make_shared<Corvel::PackageInitOperation>();
    Corvel::PackageOperationAccess::Fail(*op, std::move(error));
    return op;
}

/// Key and signature rule of the settings asset.
void ApplySignature(Corvel::InitializeParameters& parameters)
{
    // Runs inside the `try` of `InitPackage`, so an exception from parsing the key becomes a
    // failed operation.
    const GlobalSettings& settings = SettingsUtils::GlobalSettings();
    parameters.RequireSignature = settings.GetRequirePackageSignature();
    // With no key configured, `PublicKey` keeps its default and nothing is parsed.
    if (!settings.GetPackagePublicKey().empty())
        parameters.PublicKey = Corvel::PackageSignature::ParseKey(settings.GetPackagePublicKey(), "package public key");
}

} // namespace

ResourceManager::~ResourceManager() = default;

void ResourceManager::SetReadOnlyPath(const std::string& readOnlyPath)
{
    // Throws before the assignment, so a rejected path leaves the earlier one in force.
    if (readOnlyPath.empty())
        throw GameFrameworkException("Read-only path is invalid.");
    m_ReadOnlyPath = readOnlyPath;
}

void ResourceManager::SetReadWritePath(const std::string& readWritePath)
{
    if (readWritePath.empty())
        throw GameFrameworkException("Read-write path is invalid.");
    m_ReadWritePath = readWritePath;
}

void ResourceManager::Initialize()
{
    Corvel::PackageSystem::Initialize();
    // The time slice and verify level are applied on every call, even when the package already
    // exists.
    Corvel::PackageSystem::SetOperationSystemMaxTimeSlice(m_Milliseconds);
    Corvel::PackageSystem::SetCacheVerifyLevel(m_VerifyLevel);
    // A repeated call stops here: the package is not created twice, and the current default
    // package is left as it is.
    if (Corvel::PackageSystem::GetPackage(m_PackageName) != nullptr)
        return;
    Corvel::PackageSystem::SetDefaultPackage(Corvel::PackageSystem::CreatePackage(m_PackageName));
}

std::shared_ptr<Corvel::PackageInitOperation> ResourceManager::InitPackage()
{
    const int mode = static_cast<int>(m_PlayMode);
    // The switch below has no default case, so a value outside the enum would leave `parameters`
    // null and the later dereference would be undefined. The upper bound relies on `WebPlayMode`
    // being the last mode; one added after it must move this bound and get its own case.
    if (mode < 0 || mode > static_cast<int>(PackagePlayMode::WebPlayMode))
        return FailedInit(Utility::Text::Format("Play mode '{0}' is not supported.", mode));

    std::unique_ptr<Corvel::InitializeParameters> parameters;
    try {
        switch (m_PlayMode) {
        case PackagePlayMode::EditorSimulateMode: {
            auto editor = std::make_unique<Corvel::EditorSimulateModeParameters>();
            // The simulated build runs here, synchronously, and its result is the manifest path
            // the package will use.
            editor->SimulateManifestFilePath = Corvel::EditorSimulateModeHelper::SimulateBuild(m_PackageName);
            parameters = std::move(editor);
            break;
        }
        // Needs no host addresses or query services, only decryption.
        case PackagePlayMode::OfflinePlayMode: {
            auto offline = std::make_unique<Corvel::OfflinePlayModeParameters>();
            offline->DecryptionServices = std::make_shared<GameDecryptionServices>();
            parameters = std::move(offline);
            break;
        }
        // The fullest set-up: decryption, built-in and delivery queries, and remote services that
        // get both the main and the fallback host address.
        case PackagePlayMode::HostPlayMode: {
            const std::string defaultHostServer = SettingsUtils::GlobalSettings().GetHostServerURL();
            const std::string fallbackHostServer = SettingsUtils::GlobalSettings().GetFallbackHostServerURL();
            auto host = std::make_unique<Corvel::HostPlayModeParameters>();
            host->DecryptionServices = std::make_shared<GameDecryptionServices>();
            host->BuildinQueryServices = std::make_shared<GameQueryServices>();
            host->DeliveryQueryServices = std::make_shared<DefaultDeliveryQueryServices>();
            host->RemoteServices = std::make_shared<RemoteServices>(defaultHostServer, fallbackHostServer);
            parameters = std::move(host);
            break;
        }
        // Like host mode but without a delivery query service.
        case PackagePlayMode::WebPlayMode: {
            const std::string defaultHostServer = SettingsUtils::GlobalSettings().GetHostServerURL();
            const std::string fallbackHostServer = SettingsUtils::GlobalSettings().GetFallbackHostServerURL();
            auto web = std::make_unique<Corvel::WebPlayModeParameters>();
            web->DecryptionServices = std::make_shared<GameDecryptionServices>();
            web->BuildinQueryServices = std::make_shared<GameQueryServices>();
            web->RemoteServices = std::make_shared<RemoteServices>(defaultHostServer, fallbackHostServer);
            parameters = std::move(web);
            break;
        }
        }
        // Applied once after the switch, so every mode gets the same signature rule.
        ApplySignature(*parameters);
    } catch (const std::exception& e) {
        // The launcher branches on the operation's status: a set-up that cannot be made is a failed one.
        return FailedInit(e.what());
    }

    // From here on the code is outside the `try`: an exception from creating or initializing the
    // package reaches the caller instead of becoming a failed operation.
    std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetPackage(m_PackageName);
    if (package == nullptr) {
        package = Corvel::PackageSystem::CreatePackage(m_PackageName);
        // Only a package created here becomes the default; one that already exists does not
        // displace the current default.
        Corvel::PackageSystem::SetDefaultPackage(package);
    }
    return package->InitializeAsync(*parameters);
}

void ResourceManager::UnloadUnusedAssets()
{
    // Does nothing while the package system is not initialized, so it may be called before
    // `Initialize`.
    if (Corvel::PackageSystem::IsInitialized())
        Corvel::PackageSystem::UnloadUnusedAssets();
}

void ResourceManager::ForceUnloadAllAssets()
{
    if (Corvel::PackageSystem::IsInitialized())
        Corvel::PackageSystem::ForceUnloadAllAssets();
}

// The local shared pointer ends on return, so the reference is good only while something else
// still owns the package. Use it at once and don't store it.
Corvel::AssetPackage& ResourceManager::Package() const
{
    std::shared_ptr<Corvel::AssetPackage> package = Corvel::PackageSystem::GetDefaultPackage();
    if (package == nullptr)
        throw GameFrameworkException("Default package is invalid.");
    return *package;
}

// Throws on an empty name or a missing default package. Otherwise the answer is settled in order:
// location rejected, no asset info, must be downloaded, already on disk.
HasAssetResult ResourceManager::HasAsset(const std::string& assetName)
{
    if (assetName.empty())
        throw GameFrameworkException("Asset name is invalid.");
    const std::optional<Corvel::PackageAssetInfo> info = GetAssetInfo(assetName);
    // A location the package rejects answers `Valid`: callers rely on that answer.
    if (!CheckLocationValid(assetName))
        return HasAssetResult::Valid;
    // The location was accepted but the package has no info for it. This test must come before the
    // dereference below.
    if (!info.has_value())
        return HasAssetResult::NotExist;
    return IsNeedDownloadFromRemote(*info) ? HasAssetResult::AssetOnline : HasAssetResult::AssetOnDisk;
}

// Redirects all later queries to `package`, while `InitPackage` goes on looking its package up by
// `m_PackageName`.
void ResourceManager::SetDefaultPackage(std::shared_ptr<Corvel::AssetPackage> package)
{
    Corvel::PackageSystem::SetDefaultPackage(std::move(package));
}

bool ResourceManager::IsNeedDownloadFromRemote(const std::string& location)
{
    return Package().IsNeedDownloadFromRemote(location);
}

bool ResourceManager::IsNeedDownloadFromRemote(const Corvel::PackageAssetInfo& assetInfo)
{
    return Package().IsNeedDownloadFromRemote(assetInfo);
}

std::vector<Corvel::PackageAssetInfo> ResourceManager::GetAssetInfos(const std::string& resTag)
{
    return Package().GetAssetInfos(resTag);
}

std::vector<Corvel::PackageAssetInfo> ResourceManager::GetAssetInfos(const std::vector<std::string>& tags)
{
    return Package().GetAssetInfos(tags);
}

// An empty optional means no info was found; `HasAsset` relies on this to report `NotExist`.
std::optional<Corvel::PackageAssetInfo> ResourceManager::GetAssetInfo(const std::string& location)
{
    return Package().GetAssetInfo(location);
}

bool ResourceManager::CheckLocationValid(const std::string& location)
{
    return Package().CheckLocationValid(location);
}

void ResourceManager::Shutdown()
{
    Corvel::PackageSystem::Destroy();
}

} // namespace QEL
