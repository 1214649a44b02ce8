/*
 * Ties handles to the life of a scene object. The static `BindAssetReference` forms check the
 * object, get or add its component and pass on to `Bind`, which sets the own handle. Group
 * operations first make sure there is an `AssetGroup`, then forward to it. Removal and destruction
 * both end in `ReleaseAll`, which may run twice because it forgets what it releases.
 */
#include "GameFramework/Resource/AssetReference.h"

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Extension/CorvelExtension.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Log/Log.h"

CORVEL_TYPE(QEL::AssetReference, "QEL.AssetReference", Corvel::Component)

namespace QEL {

namespace {

void RequireObject(const Corvel::GameObject* go)
{
    if (go == nullptr || go->IsDestroyed())
        throw GameFrameworkException("BindAssetReference Failed => the scene object is null or destroyed.");
}

} // namespace

AssetReference::AssetReference()
{
    // Subscribed at once, so that a reference whose object never became active still releases.
    AddRemovedHandler(RemovedHandler(this, &AssetReference::OnRemoved));
}

AssetReference::~AssetReference()
{
    // Covers a component destroyed without a removal event; after one, nothing is left to release.
    ReleaseAll();
}

AssetReference* AssetReference::BindAssetReference(Corvel::GameObject* go, std::shared_ptr<Corvel::AssetHandle> handle,
                                                   const std::string& location, AssetReference* parent)
{
    RequireObject(go);
    if (handle == nullptr)
        throw GameFrameworkException("BindAssetReference Failed => the asset handle is null.");
    AssetReference* reference = CorvelExtension::GetOrAddComponent<AssetReference>(go);
    reference->Bind(std::move(handle), location, parent);
    return reference;
}

AssetReference* AssetReference::BindAssetReference(Corvel::GameObject* go, const std::string& location, AssetReference* parent)
{
    RequireObject(go);
    AssetReference* reference = CorvelExtension::GetOrAddComponent<AssetReference>(go);
    // The null handle also releases an own handle from an earlier bind.
    reference->Bind(nullptr, location, parent);
    return reference;
}

void AssetReference::Bind(std::shared_ptr<Corvel::AssetHandle> operation, const std::string& assetLocation, AssetReference* parent)
{
    // Binding the same handle again skips the release, which would otherwise end the handle just
    // being kept. With h1 bound, `Bind(h1)` keeps it, while `Bind(h2)` or `Bind(nullptr)` releases
    // it.
    if (_operationHandle != nullptr && _operationHandle != operation) {
        // The reference owns its handle: one that is replaced is released, not lost.
        if (Corvel::Application::IsDevelopmentBuild())
            Log::Warning("AssetReference on '{0}' was bound again: its handle of '{1}' is released.", GetName(),
                         _operationHandle->GetAssetInfo().Address);
        _operationHandle->Release();
    }
    _operationHandle = std::move(operation);
    _assetLocation = assetLocation;
    // 0 stands for a component that has no object.
    _instanceID = gameObject() != nullptr ? gameObject()->GetInstanceID() : 0;
    if (parent != nullptr)
        m_Parent = parent;
}

void AssetReference::Clear()
{
    // Does not take a group from the pool just to empty it. The own handle is untouched; only
    // `ReleaseAll` or a new bind gives it up.
    if (_assetGroup != nullptr)
        _assetGroup->Clear();
}

bool AssetReference::Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag)
{
    DirtyInitAssetGroup();
    return _assetGroup->Reference(std::move(handle), assetTag);
}

bool AssetReference::Reference(const std::string& address, std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag)
{
    DirtyInitAssetGroup();
    return _assetGroup->Reference(address, std::move(handle), assetTag);
}

bool AssetReference::ReleaseByTag(const std::string& assetTag)
{
    // Even a release takes a group when there is none; the search in the empty group then gives
    // false.
    DirtyInitAssetGroup();
    return _assetGroup->ReleaseByTag(assetTag);
}

bool AssetReference::Release(const std::shared_ptr<Corvel::AssetHandle>& handle)
{
    DirtyInitAssetGroup();
    return _assetGroup->Release(handle);
}

bool AssetReference::Release(const std::string& address)
{
    DirtyInitAssetGroup();
    return _assetGroup->Release(address);
}

void AssetReference::DirtyInitAssetGroup()
{
    if (_assetGroup == nullptr)
        _assetGroup = AssetGroup::Alloc();
}

void AssetReference::OnRemoved(Corvel::Component*)
{
    ReleaseAll();
}

void AssetReference::ReleaseAll()
{
    if (_operationHandle != nullptr) {
        _operationHandle->Release();
        _operationHandle = nullptr;
    }
    if (_assetGroup != nullptr) {
        AssetGroup* group = _assetGroup;
        // Forgotten before it goes back to the pool, where it may be handed to another owner. A
        // second `ReleaseAll` finds null and cannot return the same group twice.
        _assetGroup = nullptr;
        AssetGroup::Release(group);
    }
}

} // namespace QEL
