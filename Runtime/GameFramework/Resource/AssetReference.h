#pragma once
/// `AssetReference`: the component that ties loaded assets to a scene object. It owns at most one
/// handle of its own (that of the template its object was instantiated from) and, taken from the memory
/// pool on its first group operation, an `AssetGroup` with everything loaded through it. When the
/// component or its object is removed it releases its own handle and returns the group to the pool,
/// which releases every handle in it; instances made through its loads own nothing and stay. `Parent`
/// links a widget's reference to that of the view that created it (it reads null once that is gone).
/// Main thread only.
///
///     AssetReference* ref = AssetReference::BindAssetReference(window, "");
///     Corvel::GameObject* item = ref->LoadAsset<Corvel::GameObject>("UI/Item", content);

#include <memory>
#include <string>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"
#include "GameFramework/Resource/AssetGroup.h"

namespace QEL {

class AssetReference final : public Corvel::Component
{
public:
    AssetReference();
    ~AssetReference() override;

    /// Binds a reference that owns `handle` to `go` (the object's reference, added when it has none).
    /// A null or destroyed object or a null handle throws `GameFrameworkException` "BindAssetReference
    /// Failed => ..." before anything is added.
    static AssetReference* BindAssetReference(Corvel::GameObject* go, std::shared_ptr<Corvel::AssetHandle> handle,
                                              const std::string& location = "", AssetReference* parent = nullptr);
    /// Binds a reference without a handle of its own.
    static AssetReference* BindAssetReference(Corvel::GameObject* go, const std::string& location = "",
                                              AssetReference* parent = nullptr);

    /// Sets the own handle, the location and the object's instance id, and `Parent` when `parent` is
    /// not null. An earlier own handle that `operation` replaces is released (logged in development
    /// builds: callers should bind a handle only once).
    void Bind(std::shared_ptr<Corvel::AssetHandle> operation, const std::string& assetLocation = "",
              AssetReference* parent = nullptr);

    /// Releases every handle of the group; the group and the own handle stay. Without a group, nothing.
    void Clear();

    // The group's operations (the group is taken on the first one).
    bool Reference(std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag = "");
    bool Reference(const std::string& address, std::shared_ptr<Corvel::AssetHandle> handle, const std::string& assetTag = "");
    bool ReleaseByTag(const std::string& assetTag);
    bool Release(const std::shared_ptr<Corvel::AssetHandle>& handle);
    bool Release(const std::string& address);

    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadAsset<T>(assetName, static_cast<Corvel::Transform*>(nullptr));
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadAsset<T>(assetName, handle);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadAsset<T>(assetName, parent);
    }
    template <class T>
    LoadedAsset<T> LoadAsset(const std::string& assetName, Corvel::Transform* parent, std::shared_ptr<Corvel::AssetHandle>& handle)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadAsset<T>(assetName, parent, handle);
    }
    template <class T>
    Corvel::Task<LoadedAsset<T>> LoadAssetAsync(std::string assetName, Corvel::CancellationToken token)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadAssetAsync<T>(std::move(assetName), std::move(token));
    }
    Corvel::Task<Corvel::GameObject*> LoadSceneNodeAsync(std::string assetName, Corvel::CancellationToken token)
    {
        DirtyInitAssetGroup();
        return _assetGroup->LoadSceneNodeAsync(std::move(assetName), std::move(token));
    }

    /// Takes a group from the memory pool when the reference has none.
    void DirtyInitAssetGroup();

    [[nodiscard]] AssetReference* Parent() const noexcept { return m_Parent.Get(); }
    void Parent(AssetReference* value) noexcept { m_Parent = value; }
    [[nodiscard]] const std::shared_ptr<Corvel::AssetHandle>& assetHandle() const noexcept { return _operationHandle; }
    [[nodiscard]] const std::string& AssetLocation() const noexcept { return _assetLocation; }

private:
    /// The removal event: releases the own handle and returns the group.
    void OnRemoved(Corvel::Component* component);
    void ReleaseAll();

    std::shared_ptr<Corvel::AssetHandle> _operationHandle;
    int _instanceID = 0;
    std::string _assetLocation;
    AssetGroup* _assetGroup = nullptr;
    Corvel::Ref<AssetReference> m_Parent;
};

} // namespace QEL
