// The loads of `ResourceManager` and who owns their handles.

#include "GameFramework/Resource/ResourceManager.h"

#include "Engine/Scene/Transform.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/AssetReference.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

namespace {

/// An await whose load the package system dropped (it was destroyed meanwhile) fails.
void ThrowIfDropped(const Corvel::HandleBase& handle, const std::string& location)
{
    // A wait can end as completed although the load was dropped, so the coroutines check this
    // before they read a result from the handle. It is skipped for a broken-off wait, which
    // returns an empty result instead.
    if (!handle.IsValid())
        throw GameFrameworkException(
            Utility::Text::Format("The load of '{0}' was dropped: the package system is gone.", location));
}

} // namespace

// Never returns null, so callers can bind the handle to the instance without a check. On failure
// the handle is released here, and the caller must not use it again.
Corvel::GameObject* ResourceManager::Instantiate(Corvel::AssetHandle& handle, const std::string& location,
                                                 Corvel::Transform* parent)
{
    Corvel::GameObject* instance = handle.InstantiateSync(parent);
    if (instance == nullptr) {
        // Nothing can own the handle of a failed template load.
        const std::string error = handle.LastError();
        // The error text is copied before this call because it is read from the handle, and the
        // exception needs it afterwards.
        handle.Release();
        throw GameFrameworkException(
            Utility::Text::Format("BindAssetReference Failed => the template '{0}' gave no instance ({1}).", location, error));
    }
    return instance;
}

std::shared_ptr<Corvel::AssetObject> ResourceManager::LoadAssetObject(const std::string& assetName)
{
    // Tested before `Package()`, so an empty name gives null even when there is no default
    // package, where any other name would throw.
    if (assetName.empty())
        return nullptr;
    std::shared_ptr<Corvel::AssetHandle> handle = Package().LoadAssetSync(assetName);
    // The object is fetched before the release, while the handle still stands for the load. The
    // returned pointer is then the caller's only hold on the result.
    std::shared_ptr<Corvel::AssetObject> asset = handle->GetAssetObject();
    handle->Release();
    return asset;
}

Corvel::GameObject* ResourceManager::LoadTemplate(const std::string& assetName, Corvel::Transform* parent)
{
    if (assetName.empty())
        return nullptr;
    std::shared_ptr<Corvel::AssetHandle> handle = Package().LoadAssetSync(assetName);
    // Must come before the bind: it reads through `handle`, which the next statement moves away,
    // and it throws on failure so that nothing is bound to a null instance.
    Corvel::GameObject* instance = Instantiate(*handle, assetName, parent);
    AssetReference::BindAssetReference(instance, std::move(handle), assetName);
    return instance;
}

std::shared_ptr<Corvel::AssetObject> ResourceManager::LoadAssetObject(const std::string& assetName,
                                                                      std::shared_ptr<Corvel::AssetHandle>& handle)
{
    // Cleared before anything can return or throw, so the caller never keeps a handle from an
    // earlier load and takes it for this one.
    handle = nullptr;
    if (assetName.empty())
        return nullptr;
    handle = Package().LoadAssetSync(assetName);
    return handle->GetAssetObject();
}

Corvel::GameObject* ResourceManager::LoadTemplate(const std::string& assetName, Corvel::Transform* parent,
                                                  std::shared_ptr<Corvel::AssetHandle>& handle)
{
    handle = nullptr;
    if (assetName.empty())
        return nullptr;
    // From here on the handle is the caller's, even if the instantiation below gives null: check
    // the handle as well as the instance when cleaning up.
    handle = Package().LoadAssetSync(assetName);
    return handle->InstantiateSync(parent);
}

Corvel::Task<std::shared_ptr<Corvel::AssetObject>> ResourceManager::LoadAssetObjectAsync(std::string location,
                                                                                         Corvel::CancellationToken token)
{
    // The location goes to the package unchecked; the early null for an empty name exists only in
    // the synchronous `LoadAssetObject`.
    std::shared_ptr<Corvel::AssetHandle> handle = LoadAssetAsyncHandle(location);
    const bool completed = co_await Corvel::WaitForHandle(handle, token);
    if (completed)
        ThrowIfDropped(*handle, location);
    // Read before the release. A broken-off wait skips the handle's result and gives null, and
    // both paths then meet at the one `Release`.
    std::shared_ptr<Corvel::AssetObject> asset = completed ? handle->GetAssetObject() : nullptr;
    handle->Release();
    co_return asset;
}

std::shared_ptr<Corvel::AssetHandle> ResourceManager::LoadAssetGetOperation(const std::string& assetName)
{
    // Loads synchronously, despite the word "operation" in the name, and hands over the handle
    // unreleased.
    return Package().LoadAssetSync(assetName);
}

std::shared_ptr<Corvel::AssetHandle> ResourceManager::LoadAssetAsyncHandle(const std::string& assetName)
{
    // Returns while the load may still be running. `LoadAssetObjectAsync` and `LoadSceneNodeAsync`
    // start here and then await the handle.
    return Package().LoadAssetAsync(assetName);
}

std::shared_ptr<Corvel::SubAssetsHandle> ResourceManager::LoadSubAssetsSync(const std::string& location)
{
    return Package().LoadSubAssetsSync(location);
}

std::shared_ptr<Corvel::SubAssetsHandle> ResourceManager::LoadSubAssetsAsync(const std::string& location)
{
    return Package().LoadSubAssetsAsync(location);
}

std::shared_ptr<Corvel::SubAssetsHandle> ResourceManager::LoadSubAssetsSync(const Corvel::PackageAssetInfo& assetInfo)
{
    return Package().LoadSubAssetsSync(assetInfo);
}

// A scene that is to be activated on load is not suspended.
std::shared_ptr<Corvel::SceneHandle> ResourceManager::LoadSceneAsync(const std::string& location, Corvel::LoadSceneMode sceneMode,
                                                                     bool activateOnLoad, int priority)
{
    return Package().LoadSceneAsync(location, sceneMode, !activateOnLoad, priority);
}

std::shared_ptr<Corvel::SceneHandle> ResourceManager::LoadSceneAsync(const Corvel::PackageAssetInfo& assetInfo,
                                                                     Corvel::LoadSceneMode sceneMode, bool activateOnLoad,
                                                                     int priority)
{
    // The package takes a "suspend" flag, the opposite of `activateOnLoad`: true becomes false, so
    // the scene is activated as soon as it is loaded.
    return Package().LoadSceneAsync(assetInfo, sceneMode, !activateOnLoad, priority);
}

Corvel::Task<Corvel::GameObject*> ResourceManager::LoadSceneNodeAsync(std::string location, Corvel::CancellationToken token)
{
    std::shared_ptr<Corvel::AssetHandle> handle = LoadAssetAsyncHandle(location);
    // A broken-off wait has no instance that could own the handle, so it is released here.
    if (!co_await Corvel::WaitForHandle(handle, token)) {
        handle->Release();
        co_return nullptr;
    }
    ThrowIfDropped(*handle, location);
    // Created without a parent; the overload with `parent` attaches the finished instance
    // afterwards.
    Corvel::GameObject* instance = Instantiate(*handle, location, nullptr);
    // From here the instance owns the handle. `handle` is empty after the move, so nothing below
    // may use it.
    AssetReference::BindAssetReference(instance, std::move(handle), location);
    co_return instance;
}

Corvel::Task<Corvel::GameObject*> ResourceManager::LoadSceneNodeAsync(std::string location, Corvel::Transform* parent,
                                                                      Corvel::CancellationToken token)
{
    // Reuses the other overload for loading, binding and failures; its exceptions pass through
    // this await.
    Corvel::GameObject* instance = co_await LoadSceneNodeAsync(std::move(location), token);
    // The instance is null when the wait was broken off, and a null `parent` leaves the instance
    // where it was created.
    if (parent != nullptr && instance != nullptr)
        instance->transform()->SetParent(parent, true);
    co_return instance;
}

std::shared_ptr<Corvel::RawFileHandle> ResourceManager::LoadRawAssetSync(const std::string& location)
{
    return Package().LoadRawFileSync(location);
}

Corvel::Task<std::shared_ptr<Corvel::RawFileHandle>> ResourceManager::LoadRawAssetAsync(std::string location,
                                                                                        Corvel::CancellationToken token)
{
    std::shared_ptr<Corvel::RawFileHandle> handle = Package().LoadRawFileAsync(location);
    if (!co_await Corvel::WaitForHandle(handle, token)) {
        // Returning null leaves the caller without a handle to release, so it has to happen here.
        // On success the handle is returned unreleased and becomes the caller's.
        handle->Release();
        co_return nullptr;
    }
    ThrowIfDropped(*handle, location);
    co_return handle;
}

Corvel::Task<std::shared_ptr<Corvel::AssetObject>> ResourceManager::LoadSubAssetObjectAsync(std::string location,
                                                                                            std::string assetName,
                                                                                            Corvel::CancellationToken token)
{
    // The location is resolved first: an unknown one returns null before a load is started, so
    // there is no handle to release.
    const std::optional<Corvel::PackageAssetInfo> info = GetAssetInfo(location);
    if (!info.has_value())
        co_return nullptr;
    std::shared_ptr<Corvel::SubAssetsHandle> handle = Package().LoadSubAssetsAsync(*info);
    const bool completed = co_await Corvel::WaitForHandle(handle, token);
    if (completed)
        ThrowIfDropped(*handle, location);
    // Picks one object by name out of the loaded set. It has to be read before the handle is
    // released, as in `LoadAssetObjectAsync`.
    std::shared_ptr<Corvel::AssetObject> asset = completed ? handle->GetSubAssetObject(assetName) : nullptr;
    handle->Release();
    co_return asset;
}

Corvel::Task<std::vector<std::shared_ptr<Corvel::AssetObject>>> ResourceManager::LoadAllSubAssetObjectsAsync(
    std::string location, Corvel::CancellationToken token)
{
    // An unknown location gives an empty list, as does a broken-off wait; a caller who must tell
    // them apart can ask `CheckLocationValid` or the token.
    const std::optional<Corvel::PackageAssetInfo> info = GetAssetInfo(location);
    if (!info.has_value())
        co_return std::vector<std::shared_ptr<Corvel::AssetObject>>{};
    std::shared_ptr<Corvel::SubAssetsHandle> handle = Package().LoadSubAssetsAsync(*info);
    const bool completed = co_await Corvel::WaitForHandle(handle, token);
    if (completed)
        ThrowIfDropped(*handle, location);
    std::vector<std::shared_ptr<Corvel::AssetObject>> assets;
    // The list is copied out before the release below. `assets` stays empty when the wait did not
    // complete.
    if (completed)
        assets = handle->AllAssetObjects();
    handle->Release();
    co_return assets;
}

Corvel::Task<Corvel::Scene> ResourceManager::LoadSceneAsyncByTasklet(std::string location, Corvel::CancellationToken token,
                                                                     Corvel::LoadSceneMode sceneMode, bool activateOnLoad,
                                                                     int priority)
{
    // The coroutine keeps the handle to itself and gives the caller only the scene; use
    // `LoadSceneAsync` where the handle is needed.
    std::shared_ptr<Corvel::SceneHandle> handle = Package().LoadSceneAsync(location, sceneMode, !activateOnLoad, priority);
    if (!co_await Corvel::WaitForHandle(handle, token))
        co_return Corvel::Scene{};
    // Checked before `SceneObject` is read, so a default `Scene` stands for a broken-off wait and
    // a dropped load throws.
    ThrowIfDropped(*handle, location);
    co_return handle->SceneObject();
}

} // namespace QEL
