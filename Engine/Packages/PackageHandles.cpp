/*
 * Implements the handles as views over a shared provider, which holds the state of the load;
 * besides that pointer the base keeps the asset info. Each query asks LiveProvider for a provider
 * that is present and not destroyed, reads it, and falls back to a neutral value when there is
 * none. The typed getters also require the status Succeed, so a running or failed load gives the
 * same empty result as a released handle. Release lowers the provider's count, while the
 * destructor only detaches.
 */
#include "Engine/Packages/PackageHandles.h"

#include "Engine/Console/Console.h"
#include "Engine/Packages/PackageProvider.h"
#include "Engine/Packages/PackageSystem.h"

namespace Corvel {

namespace {
// LastError returns a reference, so its fallback needs a string that outlives the call.
const std::string kEmpty;
}

HandleBase::HandleBase(std::shared_ptr<internal::Provider> provider, PackageAssetInfo info)
    : m_Provider(std::move(provider)), m_Info(std::move(info))
{
}

HandleBase::~HandleBase()
{
    // An unreleased handle keeps its reference (see the header); it just stops hearing of the load.
    if (m_Provider)
        m_Provider->RemoveHandle(this);
}

internal::Provider* HandleBase::LiveProvider() const noexcept
{
    // The handle shares ownership, so the provider object can still exist after it is marked
    // Destroyed; the flag is checked besides the pointer.
    return m_Provider && !m_Provider->Destroyed ? m_Provider.get() : nullptr;
}

bool HandleBase::IsValid() const noexcept { return LiveProvider() != nullptr; }

OperationStatus HandleBase::Status() const noexcept
{
    const auto* p = LiveProvider();
    return p ? p->Status() : OperationStatus::None;
}

const std::string& HandleBase::LastError() const noexcept
{
    const auto* p = LiveProvider();
    return p ? p->Error() : kEmpty;
}

float HandleBase::Progress() const noexcept
{
    const auto* p = LiveProvider();
    return p ? p->Progress() : 0.0f;
}

bool HandleBase::IsDone() const noexcept
{
    const auto* p = LiveProvider();
    return !p || p->IsDone();
}

void HandleBase::WaitForAsyncComplete()
{
    if (auto* p = LiveProvider())
        p->WaitForAsyncComplete();
}

void HandleBase::Release() noexcept
{
    if (!m_Provider)
        return;
    // The local keeps the provider alive to the end of the call while the handle already reads as
    // released. A second call finds m_Provider null and returns, so one handle lowers the count at
    // most once.
    auto provider = std::move(m_Provider);
    m_Provider.reset();
    ClearCompleted();
    provider->RemoveHandle(this);
    // A count already at 0 stays there.
    if (provider->RefCount > 0)
        --provider->RefCount;
}

std::shared_ptr<AssetObject> AssetHandle::GetAssetObject() const
{
    const auto* p = LiveProvider();
    return p && p->Status() == OperationStatus::Succeed ? p->Asset : nullptr;
}

GameObject* AssetHandle::InstantiateSync(Transform* parent)
{
    WaitForAsyncComplete();
    // A load still unfinished after the wait gives null here, as does an asset of another type.
    auto prototype = GetAssetObject<GameObjectAsset>();
    if (!prototype || prototype->IsDestroyed())
        return nullptr;
    return prototype->Instantiate(parent);
}

std::vector<std::shared_ptr<AssetObject>> SubAssetsHandle::AllAssetObjects() const
{
    const auto* p = LiveProvider();
    if (!p || p->Status() != OperationStatus::Succeed)
        return {};
    return p->SubAssets;
}

std::shared_ptr<AssetObject> SubAssetsHandle::GetSubAssetObject(const std::string& name) const
{
    // The first match in bundle order wins.
    for (auto& o : AllAssetObjects())
        if (o->GetName() == name)
            return o;
    return nullptr;
}

std::vector<std::uint8_t> RawFileHandle::GetRawFileData() const
{
    const auto* p = LiveProvider();
    return p && p->Status() == OperationStatus::Succeed ? p->RawData : std::vector<std::uint8_t>();
}

std::string RawFileHandle::GetRawFileText() const
{
    const auto data = GetRawFileData();
    return std::string(data.begin(), data.end());
}

std::string RawFileHandle::GetRawFilePath() const
{
    const auto* p = LiveProvider();
    return p && p->Status() == OperationStatus::Succeed ? p->RawPath : std::string();
}

Scene SceneHandle::SceneObject() const
{
    const auto* p = LiveProvider();
    return p && p->Status() == OperationStatus::Succeed ? p->LoadedScene : Scene();
}

bool SceneHandle::UnSuspend()
{
    auto* p = LiveProvider();
    if (!p || !p->Suspended)
        return false;
    // Clearing the flag makes a second call return false.
    p->Suspended = false;
    return true;
}

Task<bool> WaitForHandle(std::shared_ptr<HandleBase> handle, CancellationToken token)
{
    if (!handle)
        co_return true;
    const bool completed = co_await SuppressCancellation(WaitFor(handle, token));
    co_return completed;
}

} // namespace Corvel
