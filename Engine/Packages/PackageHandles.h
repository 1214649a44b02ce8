#pragma once
/// Handles of package loads. Every load returns a new handle holding one reference on what it loaded
/// (the asset's bundle and the bundles it depends on). `Release` drops the reference; the bundles go at
/// the first `UnloadUnusedAssets` after the last reference is gone, never while one is held. Releasing
/// an unfinished handle is legal (the load goes on). A released handle reads as null: not valid, no
/// asset, status `None`, done. Only `Release` drops a reference: destroying an unreleased handle keeps
/// it (it shows in `AssetPackage::GetOutstandingReferenceCount`) until `ForceUnloadAllAssets`.
///
/// A handle is awaitable as an operation: `bool loaded = co_await SuppressCancellation(WaitFor(handle,
/// token));` or `co_await WaitForHandle(handle, token)`.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Delegate.h"
#include "Engine/Packages/OperationStatus.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Scene/SceneManager.h"
#include "Engine/Tasks/Task.h"

namespace Corvel {

namespace internal {
class Provider;
}

/// What the package knows of one asset. An info for a location the package does not have carries
/// `Error`.
struct PackageAssetInfo
{
    std::string PackageName;
    /// The key the game loads it by.
    std::string Address;
    /// Its path in the content folder.
    std::string AssetPath;
    /// The manifest's type name.
    std::string AssetType;
    std::vector<std::string> AssetTags;
    std::string Error;

    [[nodiscard]] bool IsInvalid() const noexcept { return !Error.empty(); }
};

class HandleBase
{
public:
    virtual ~HandleBase();
    HandleBase(const HandleBase&) = delete;
    HandleBase& operator=(const HandleBase&) = delete;

    /// Not released, and its package still holds the load.
    [[nodiscard]] bool IsValid() const noexcept;
    [[nodiscard]] OperationStatus Status() const noexcept;
    /// Why the load failed ("" otherwise).
    [[nodiscard]] const std::string& LastError() const noexcept;
    [[nodiscard]] float Progress() const noexcept;
    /// Finished, or not valid (so that awaits of a released handle end).
    [[nodiscard]] bool IsDone() const noexcept;
    /// The info of the asset the load is about (kept after release).
    [[nodiscard]] const PackageAssetInfo& GetAssetInfo() const noexcept { return m_Info; }

    /// Finishes the load within this call and raises `Completed` before returning. A web load that
    /// waits for its bundle to arrive cannot: it goes on and the handle is not done yet.
    void WaitForAsyncComplete();
    /// Drops the handle's reference (once; later calls do nothing).
    void Release() noexcept;
    void Dispose() noexcept { Release(); }

protected:
    HandleBase(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info);
    [[nodiscard]] internal::Provider* LiveProvider() const noexcept;
    virtual void RaiseCompleted() = 0;
    virtual void ClearCompleted() noexcept = 0;

private:
    friend class internal::Provider;
    std::shared_ptr<internal::Provider> m_Provider;
    PackageAssetInfo m_Info;
};

/// A `Completed` event of handle type H: add (fires at once on a finished handle, never on a released
/// one) and remove.
template <class H>
class HandleEvent
{
public:
    using Callback = Delegate<void(H&)>;
    void Add(H& owner, const Callback& callback);
    void Remove(const Callback& callback);
    void Raise(H& owner);
    void Clear() noexcept { m_Callbacks.clear(); }

private:
    std::vector<Callback> m_Callbacks;
};

/// One load of one asset.
class AssetHandle final : public HandleBase
{
public:
    using CompletedCallback = Delegate<void(AssetHandle&)>;
    AssetHandle(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info) : HandleBase(std::move(provider), std::move(info)) {}

    void AddCompleted(const CompletedCallback& callback) { m_Completed.Add(*this, callback); }
    void RemoveCompleted(const CompletedCallback& callback) { m_Completed.Remove(callback); }

    /// The loaded asset; null while loading, after a failure and once released.
    [[nodiscard]] std::shared_ptr<Corvel::AssetObject> GetAssetObject() const;
    /// The loaded asset as T (null when it is no T).
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetAssetObject() const
    {
        return std::dynamic_pointer_cast<T>(GetAssetObject());
    }
    /// Finishes the load, then copies the loaded template into the scene under `parent` (null: a root).
    /// Null when the load failed, the asset is no template, or the handle is released.
    GameObject* InstantiateSync(Transform* parent = nullptr);

private:
    void RaiseCompleted() override { m_Completed.Raise(*this); }
    void ClearCompleted() noexcept override { m_Completed.Clear(); }
    HandleEvent<AssetHandle> m_Completed;
};

/// One load of an asset's sub-assets.
class SubAssetsHandle final : public HandleBase
{
public:
    using CompletedCallback = Delegate<void(SubAssetsHandle&)>;
    SubAssetsHandle(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info) : HandleBase(std::move(provider), std::move(info)) {}

    void AddCompleted(const CompletedCallback& callback) { m_Completed.Add(*this, callback); }
    void RemoveCompleted(const CompletedCallback& callback) { m_Completed.Remove(callback); }

    /// Every sub-asset, in bundle order (empty unless loaded).
    [[nodiscard]] std::vector<std::shared_ptr<Corvel::AssetObject>> AllAssetObjects() const;
    /// The sub-asset of this name, or null.
    [[nodiscard]] std::shared_ptr<Corvel::AssetObject> GetSubAssetObject(const std::string& name) const;
    template <class T>
    [[nodiscard]] std::shared_ptr<T> GetSubAssetObject(const std::string& name) const
    {
        return std::dynamic_pointer_cast<T>(GetSubAssetObject(name));
    }
    template <class T>
    [[nodiscard]] std::vector<std::shared_ptr<T>> GetSubAssetObjects() const
    {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : AllAssetObjects())
            if (auto t = std::dynamic_pointer_cast<T>(o))
                out.push_back(std::move(t));
        return out;
    }

private:
    void RaiseCompleted() override { m_Completed.Raise(*this); }
    void ClearCompleted() noexcept override { m_Completed.Clear(); }
    HandleEvent<SubAssetsHandle> m_Completed;
};

/// One load of a raw file (a raw bundle: the file's bytes as they are).
class RawFileHandle final : public HandleBase
{
public:
    using CompletedCallback = Delegate<void(RawFileHandle&)>;
    RawFileHandle(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info) : HandleBase(std::move(provider), std::move(info)) {}

    void AddCompleted(const CompletedCallback& callback) { m_Completed.Add(*this, callback); }
    void RemoveCompleted(const CompletedCallback& callback) { m_Completed.Remove(callback); }

    /// The bytes (empty unless loaded).
    [[nodiscard]] std::vector<std::uint8_t> GetRawFileData() const;
    [[nodiscard]] std::string GetRawFileText() const;
    /// The file on disk it was read from ("" unless loaded).
    [[nodiscard]] std::string GetRawFilePath() const;

private:
    void RaiseCompleted() override { m_Completed.Raise(*this); }
    void ClearCompleted() noexcept override { m_Completed.Clear(); }
    HandleEvent<RawFileHandle> m_Completed;
};

/// One scene load from a bundle.
class SceneHandle final : public HandleBase
{
public:
    using CompletedCallback = Delegate<void(SceneHandle&)>;
    SceneHandle(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info) : HandleBase(std::move(provider), std::move(info)) {}

    void AddCompleted(const CompletedCallback& callback) { m_Completed.Add(*this, callback); }
    void RemoveCompleted(const CompletedCallback& callback) { m_Completed.Remove(callback); }

    /// The loaded scene (the empty scene value unless loaded and activated).
    [[nodiscard]] Scene SceneObject() const;
    /// Activates a load started suspended; it completes in the next scheduler pass. False when it was
    /// not suspended or is released.
    bool UnSuspend();

private:
    void RaiseCompleted() override { m_Completed.Raise(*this); }
    void ClearCompleted() noexcept override { m_Completed.Clear(); }
    HandleEvent<SceneHandle> m_Completed;
};

/// Waits on the frame loop until the handle is done; false when `token` fired first (the load goes on,
/// the handle is untouched).
[[nodiscard]] Task<bool> WaitForHandle(std::shared_ptr<HandleBase> handle, CancellationToken token = {});

template <class H>
void HandleEvent<H>::Add(H& owner, const Callback& callback)
{
    if (!callback || !owner.IsValid())
        return;
    if (owner.IsDone()) {
        callback(owner);
        return;
    }
    m_Callbacks.push_back(callback);
}

template <class H>
void HandleEvent<H>::Remove(const Callback& callback)
{
    for (auto it = m_Callbacks.begin(); it != m_Callbacks.end(); ++it)
        if (*it == callback) {
            m_Callbacks.erase(it);
            return;
        }
}

template <class H>
void HandleEvent<H>::Raise(H& owner)
{
    auto callbacks = std::move(m_Callbacks);
    m_Callbacks.clear();
    for (auto& c : callbacks)
        c(owner);
}

} // namespace Corvel
