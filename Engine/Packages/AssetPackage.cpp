/*
 * Loads assets, raw files and scenes out of bundle files that are built in, delivered by a service
 * or downloaded into a cache folder. Initialization copies the parameters, fixes the play mode and
 * picks a manifest; after that `Load` looks a location up in the manifest and hands back a handle
 * on a shared or new `Provider`. The provider opens the bundles one per update through
 * `EnsureBundle`, and `Finish` takes the object from the last one. Version and manifest updates
 * are separate operations over `RemoteFetch`, and `SetManifest` puts their result in use. Opened
 * bundles stay in `m_Bundles` until `UnloadUnusedAssets` or `ForceUnloadAllAssets` removes them.
 */
#include "Engine/Packages/AssetPackage.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "Engine/Console/Console.h"
#include "Engine/Core/Clock.h"
#include "Engine/Core/Exception.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/BundleFile.h"
#include "Engine/Packages/PackageProvider.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Packages/PackageVersionFile.h"
#include "Engine/Scene/SceneFile.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"

namespace Corvel {

namespace internal {

/// Fetches one small file from its addresses in order (main, then fallback) over the HTTP client.
struct RemoteFetch
{
    // Tried from front to back; each address gets one attempt.
    std::vector<std::string> Urls;
    // Index of the next address to try, so while a transfer runs its own address is `Urls[Next -
    // 1]`.
    std::size_t Next = 0;
    // Seconds of silence allowed per transfer, passed on as `StallTimeout`. It is no limit on the
    // whole fetch: a slow transfer that keeps receiving bytes goes on.
    double Timeout = 60;
    std::int64_t MaxBodySize = -1;
    // The callbacks capture `this`, so the fetch must stay at its address while a transfer runs.
    // Destroying the fetch destroys this member too, which cancels the transfer.
    HttpTransfer Transfer;
    std::string Body;
    bool Waiting = false;
    // Written by `OnDone` inside `HttpClient::Pump` and taken by the next `Step`, so a finished
    // transfer is noticed at the operation's next update and not within the callback.
    std::optional<HttpResult> Result;
    std::string LastError;

    // `Received` and `Failed` both end the fetch for its owner. Calling `Step` again after
    // `Received` would go on to the next address and clear `Body`.
    enum class State
    {
        Running,
        Received,
        Failed,
    };

    /// Advances: starts the next address when the last one failed.
    State Step()
    {
        // A transfer was started earlier: leave while it has no result, otherwise take the result
        // and either finish or fall through to the next address.
        if (Waiting) {
            if (!Result)
                return State::Running;
            Waiting = false;
            // Copied out before the reset, because the error text below still needs the status and
            // detail.
            const HttpResult r = *Result;
            Result.reset();
            if (r.Succeeded())
                return State::Received;
            const std::string url = HttpClient::RedactUrl(Urls[Next - 1]);
            // `Detail` is empty for `Completed`, so a response such as 404 is described by its
            // status ("HTTP 404") and a transport failure by its detail. The address goes in
            // without credentials or query, since this text ends up in operation errors.
            LastError = r.Kind == HttpResultKind::Completed ? url + ": HTTP " + std::to_string(r.ResponseCode)
                                                             : url + ": " + r.Detail;
        }
        // All addresses are used up. `LastError` then tells of the last attempt; it is still empty
        // only when the list had no address at all.
        if (Next >= Urls.size()) {
            if (LastError.empty())
                LastError = "no address";
            return State::Failed;
        }
        // A failed transfer may have left part of a body behind, which must not be joined to the
        // next address's answer.
        Body.clear();
        HttpClient::Request request;
        request.Url = Urls[Next++];
        request.MaxBodySize = MaxBodySize;
        request.StallTimeout = Timeout;
        request.OnData = [this](std::span<const std::uint8_t> bytes) {
            Body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        };
        request.OnDone = [this](const HttpResult& result) { Result = result; };
        Waiting = true;
        try {
            Transfer = HttpClient::Start(std::move(request));
        } catch (const std::exception& e) {
            // No transfer runs, so no `OnDone` will come; with `Waiting` left true, `Step` would
            // report `Running` forever.
            Waiting = false;
            LastError = e.what();
            // `Next` was advanced before the start, so each nested call takes a later address and
            // the recursion is no deeper than the list is long.
            return Step();
        }
        return State::Running;
    }
};

/// Why a synchronous load in web mode cannot wait for a bundle to arrive.
std::string WebSyncLoadError(const PackageBundleRecord& bundle)
{
    return "The bundle file '" + bundle.FileName +
           "' is not downloaded yet; a web package fetches bundles for asynchronous loads only.";
}

// Copies the record, so replacing the package's manifest does not affect a load under way.
// `BundleNames` lists the dependencies first and the asset's own bundle last, which is the order
// they are opened in. Without a record the list stays empty and the load can only fail with
// `Info.Error`.
Provider::Provider(AssetPackage& package, ProviderKind kind, PackageAssetInfo info, const PackageAssetRecord* record)
    : Package(&package), Kind(kind), Info(std::move(info))
{
    if (record) {
        Record = *record;
        BundleNames = record->DependBundles;
        BundleNames.push_back(record->BundleName);
    }
    AddCompleted(CompletedCallback(this, 1, [this](AsyncOperationBase&) { NotifyHandles(); }));
}

void Provider::AddHandle(const std::shared_ptr<HandleBase>& handle) { Handles.push_back(handle); }

// Also sweeps out handles that no longer exist, so the list does not fill up with expired entries.
void Provider::RemoveHandle(const HandleBase* handle)
{
    std::erase_if(Handles, [&](const std::weak_ptr<HandleBase>& h) {
        auto locked = h.lock();
        return !locked || locked.get() == handle;
    });
}

// Cuts the load off from its package and releases what it holds. Handles may keep the provider
// itself alive for longer, so the methods that run later test `Destroyed` and `Package` before
// they use the package.
void Provider::Drop(const std::string& error)
{
    // An unfinished load is failed first, while its handles are still listed, so that the
    // completion can reach them through `NotifyHandles`.
    if (!IsDone())
        Fail(error);
    Destroyed = true;
    Package = nullptr;
    Fetch.reset();
    Asset.reset();
    SubAssets.clear();
    RawData.clear();
    Handles.clear();
}

// Tells each living handle that the load ended. An exception from one handle's callback is logged,
// and the remaining handles are still told.
void Provider::NotifyHandles()
{
    // Iterates over a copy: a callback may load or release, which changes `Handles` and would
    // invalidate the iteration.
    auto handles = Handles;
    for (auto& weak : handles) {
        auto handle = weak.lock();
        // Skips handles that have gone since, and those that no longer refer to this provider.
        if (!handle || handle->m_Provider.get() != this)
            continue;
        try {
            handle->RaiseCompleted();
        } catch (const std::exception& e) {
            Console::LogError(std::string("A handle's completion callback failed: ") + e.what());
        }
    }
}

bool Provider::OnWaitStep()
{
    // With its bundles open, a suspended scene stays at 0.9 until `Suspended` is cleared, so
    // further steps would bring a waiting caller nothing. Until then the bundles can still be
    // opened step by step.
    if (Kind == ProviderKind::Scene && Suspended && NextBundle >= BundleNames.size())
        return false;
    OnUpdate();
    return true;
}

// True when the next step needs no download: the load was dropped, the bundles are all open, or
// the next one can be opened from disk. The tests run in this order because the last one uses
// `Package` and indexes `BundleNames`.
bool Provider::MustFinishSynchronously() const
{
    return !Package || Destroyed || NextBundle >= BundleNames.size() || !Package->BundleToFetch(BundleNames[NextBundle]);
}

// Does one piece of work per call: opens one bundle or, once they are all open, finishes.
// `EnsureBundle` and `Finish` report errors by throwing, and the exception leaves this method.
void Provider::OnUpdate()
{
    if (Destroyed || !Package) {
        Fail("The package was unloaded.");
        return;
    }
    if (!Record) {
        Fail(Info.Error);
        return;
    }
    // One step for each bundle and one for `Finish`. An asset with two dependencies has three
    // bundles and four steps, so its progress goes 0.25, 0.5, 0.75 and then 1.
    const auto steps = static_cast<float>(BundleNames.size() + 1);
    if (NextBundle < BundleNames.size()) {
        if (const PackageBundleRecord* bundle = Package->BundleToFetch(BundleNames[NextBundle])) {
            // Web mode: wait for the bundle to arrive, then open it.
            if (!Fetch)
                Fetch = Package->FetchBundle(*bundle);
            if (!Fetch->IsDone())
                return;
            const std::shared_ptr<ResourceDownloader> fetch = std::move(Fetch);
            Fetch.reset();
            if (fetch->Status() != OperationStatus::Succeed) {
                Fail("The bundle file '" + bundle->FileName + "' could not be downloaded: " + fetch->Error());
                return;
            }
            auto it = Package->m_BundleFetches.find(bundle->FileName);
            if (it != Package->m_BundleFetches.end() && it->second == fetch)
                Package->m_BundleFetches.erase(it);
        }
        Package->EnsureBundle(BundleNames[NextBundle]);
        ++NextBundle;
        SetProgress(static_cast<float>(NextBundle) / steps);
        return;
    }
    // Reached with the bundles open but no scene object built. The load waits here, and clearing
    // `Suspended` lets the next update go on to `Finish`.
    if (Kind == ProviderKind::Scene && Suspended) {
        SetProgress(0.9f);
        return;
    }
    Finish();
}

// Takes the result out of the asset's own bundle according to `Kind`. Objects are kept in
// `bundle.Objects` by address, so later loads of the same asset get the same object while the
// bundle stays open. A mismatch of kind and content throws.
void Provider::Finish()
{
    // The asset's own bundle was the last one opened by `OnUpdate`, so this normally finds it in
    // place. A suspended scene can rely on that too, since `UnloadUnusedAssets` keeps the bundles
    // named by living providers.
    LoadedBundle& bundle = Package->EnsureBundle(Record->BundleName);
    // Names the bundle file and the asset path in the errors of the calls below.
    const std::string place = bundle.Record.FileName + ": " + Record->AssetPath;
    if (Kind == ProviderKind::RawFile) {
        if (!bundle.Record.IsRawFile)
            throw Exception("The asset '" + Record->Address + "' is not a raw file.");
        // The provider gets its own copy of the bytes, so each raw load has them in memory once
        // more beside the bundle's.
        RawData = bundle.RawBytes;
        RawPath = bundle.FilePath;
        SetProgress(1.0f);
        Succeed();
        return;
    }
    if (bundle.Record.IsRawFile) {
        // A raw file typed "TextAsset" also loads as an asset: a text asset of the file's bytes.
        if (Kind != ProviderKind::Asset || Record->AssetType != "TextAsset")
            throw Exception("The asset '" + Record->Address + "' is a raw file; load it as one.");
        auto found = bundle.Objects.find(Record->Address);
        if (found == bundle.Objects.end())
            found = bundle.Objects
                        .emplace(Record->Address, MakeAssetObject(Record->Address, Record->AssetType, place, bundle.RawBytes))
                        .first;
        Asset = found->second;
        SetProgress(1.0f);
        Succeed();
        return;
    }
    // The address is tried first and the asset path second, so an entry is found even when only
    // its path matches the manifest.
    const BundleAssetEntry* entry = bundle.Reader->FindByAddress(Record->Address);
    if (!entry)
        entry = bundle.Reader->FindByPath(Record->AssetPath);
    if (!entry)
        throw Exception("The bundle '" + bundle.Record.BundleName + "' has no asset '" + Record->Address + "'.");
    if (Kind == ProviderKind::SubAssets) {
        SubAssets.clear();
        for (const BundleSubAsset& sub : entry->SubAssets) {
            // The 0x1F byte keeps sub-asset keys apart from asset keys in the shared map:
            // sub-asset "icon" of address "atlas" is stored as "atlas", 0x1F, "icon", and an asset
            // with the address "atlasicon" does not collide with it.
            const std::string key = Record->Address + '\x1f' + sub.Name;
            auto it = bundle.Objects.find(key);
            if (it == bundle.Objects.end())
                it = bundle.Objects
                         .emplace(key, MakeAssetObject(sub.Name, sub.Type, place + "#" + sub.Name, bundle.Reader->ReadSubAsset(sub)))
                         .first;
            SubAssets.push_back(it->second);
        }
        SetProgress(1.0f);
        Succeed();
        return;
    }
    // Made first and entered after, so that a failure leaves no entry behind.
    auto found = bundle.Objects.find(Record->Address);
    if (found == bundle.Objects.end())
        found = bundle.Objects
                    .emplace(Record->Address, MakeAssetObject(Record->Address, Record->AssetType, place,
                                                              bundle.Reader->ReadAsset(*entry)))
                    .first;
    // Scenes come through here as well: the `SceneAsset` is kept in the bundle and shared, while
    // each scene load builds its own set of objects from it.
    const std::shared_ptr<AssetObject> object = found->second;
    if (Kind == ProviderKind::Asset) {
        Asset = object;
        SetProgress(1.0f);
        Succeed();
        return;
    }
    // A scene: build its objects from the file, then put them in the scene.
    auto scene = std::dynamic_pointer_cast<SceneAsset>(object);
    // The cast gives null when the object is of another class, for instance when a scene load
    // names a texture.
    if (!scene)
        throw Exception("The asset '" + Record->Address + "' is not a scene.");
    // The objects are built before the scene manager is called, so a scene file that cannot be
    // built throws with the current scenes still untouched.
    auto objects = SceneFile::BuildObjects(scene->GetData(), place);
    LoadedScene = SceneManager::ActivateLoadedScene(SceneManager::NameOfPath(Record->AssetPath), Record->AssetPath,
                                                    std::move(objects), SceneMode == LoadSceneMode::Additive);
    SetProgress(1.0f);
    Succeed();
}

} // namespace internal

namespace {

std::string Join(const std::string& folder, const std::string& file) { return folder + "/" + file; }

std::vector<std::uint8_t> ToBytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

/// Ticks (100 ns) since 0001-01-01, for the anti-cache query.
std::string TimeTicks()
{
    using namespace std::chrono;
    // The ticks from 0001-01-01 to 1970-01-01: 719162 days of 864000000000 ticks each make
    // 621355968000000000.
    constexpr std::int64_t epochTicks = 621355968000000000LL;
    // The clock's nanoseconds divided by 100 give ticks, the unit of the offset above.
    const auto since = duration_cast<nanoseconds>(Clock::UtcNow().time_since_epoch()).count() / 100;
    return std::to_string(epochTicks + since);
}

template <class Op>
std::shared_ptr<Op> FailedAtOnce(std::shared_ptr<Op> op, const std::string& error);

} // namespace

// Operations ------------------------------------------------------------------------------------------

void PackageInitOperation::OnUpdate()
{
    // The operation holds a weak pointer, so a pending operation does not keep a discarded package
    // alive. `RunInit` then does the whole job in this one update and completes the operation.
    auto package = m_Package.lock();
    if (!package) {
        Fail("The package was destroyed.");
        return;
    }
    package->RunInit(*this);
}

// Checks the preconditions and collects the addresses. The first transfer is started by `Step` in
// `OnUpdate`.
void PackageVersionOperation::OnStart()
{
    auto package = m_Package.lock();
    if (!package)
        return Fail("The package was destroyed.");
    // The editor and offline modes leave `m_Remote` null, so asking them for a remote version
    // fails here.
    if (!package->m_Remote)
        return Fail("The package '" + package->m_Name + "' has no remote services.");
    m_Fetch = std::make_shared<internal::RemoteFetch>();
    try {
        m_Fetch->Urls = package->RemoteUrls(PackageVersionFile::FileName(package->m_Name));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Makes each request's address unique, so that a cache on the way does not answer with an old
    // version. An address without a query gets "?" and the ticks; one that ends in "?a=1" becomes
    // "?a=1&" and the ticks.
    if (m_AppendTimeTicks)
        for (auto& url : m_Fetch->Urls)
            url += (url.find('?') == std::string::npos ? "?" : "&") + TimeTicks();
    m_Fetch->Timeout = m_Timeout;
    // The file holds just a version, so 4096 bytes is plenty. A longer answer ends as `TooLarge`,
    // and the next address is tried.
    m_Fetch->MaxBodySize = 4096;
}

// Moves the fetch on by one step. A body that arrives but does not parse fails the operation at
// once; the fallback address is for transfers that fail.
void PackageVersionOperation::OnUpdate()
{
    switch (m_Fetch->Step()) {
    case internal::RemoteFetch::State::Running:
        return;
    case internal::RemoteFetch::State::Failed:
        return Fail("The package version could not be read: " + m_Fetch->LastError);
    case internal::RemoteFetch::State::Received:
        try {
            m_Version = PackageVersionFile::Parse(m_Fetch->Body);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
        SetProgress(1.0f);
        return Succeed();
    }
}

void PackageVersionOperation::OnAbort()
{
    // Null when the operation is aborted before `OnStart` got as far as creating the fetch.
    if (m_Fetch)
        m_Fetch->Transfer.Cancel();
}

// Takes the cheapest source that works: the manifest already in use, then the cached copy, then a
// download. The first two complete the operation here without any transfer.
void PackageManifestOperation::OnStart()
{
    auto package = m_Package.lock();
    if (!package)
        return Fail("The package was destroyed.");
    if (!package->IsInitialized())
        return Fail("The package '" + package->m_Name + "' is not initialized.");
    // Tested before the version is used, because it becomes part of file names and addresses.
    if (!PackageManifest::IsValidName(m_Version))
        return Fail("'" + m_Version + "' is not a valid package version.");
    if (package->m_Manifest && package->m_Manifest->PackageVersion == m_Version) {
        // The manifest may have been put in use earlier without saving its version, so the save is
        // still due here.
        if (m_AutoSave)
            SavePackageVersion();
        return Succeed();
    }
    // A manifest of that version in the cache is used when it verifies.
    const std::string cached = Join(package->m_CacheRoot, PackageManifest::ManifestFileName(package->m_Name, m_Version));
    if (File::Exists(cached)) {
        // `ReadManifest` checks the cached file as strictly as a downloaded one, signature
        // included. Any failure in this block is only a warning, and the download below takes
        // over.
        try {
            package->SetManifest(package->ReadManifest(package->m_CacheRoot, m_Version));
            if (m_AutoSave)
                SavePackageVersion();
            return Succeed();
        } catch (const std::exception& e) {
            Console::LogWarning("The cached manifest '" + cached + "' is not used: " + e.what());
        }
    }
    if (!package->m_Remote)
        return Fail("The package '" + package->m_Name + "' has no remote services.");
    m_Fetch = std::make_shared<internal::RemoteFetch>();
    try {
        m_Fetch->Urls = package->RemoteUrls(PackageManifest::ManifestFileName(package->m_Name, m_Version));
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    m_Fetch->Timeout = m_Timeout;
    // 64 << 20 is 67108864 bytes, or 64 MiB, for the manifest itself; the signature gets its own
    // smaller limit later.
    m_Fetch->MaxBodySize = 64 << 20;
}

// Offers no step to a blocking wait: the bytes arrive through `HttpClient::Pump`, which this
// operation does not call.
bool PackageManifestOperation::OnWaitStep() { return false; }

// Runs in up to two phases. Phase 0 receives the manifest and, when signatures are required, phase
// 1 receives its signature. The manifest is then checked, stored in the cache and put in use, in
// that order.
void PackageManifestOperation::OnUpdate()
{
    auto package = m_Package.lock();
    if (!package)
        return Fail("The package was destroyed.");
    switch (m_Fetch->Step()) {
    case internal::RemoteFetch::State::Running:
        return;
    case internal::RemoteFetch::State::Failed:
        return Fail(std::string(m_Phase == 0 ? "The manifest" : "The manifest signature") +
                    " could not be read: " + m_Fetch->LastError);
    case internal::RemoteFetch::State::Received:
        break;
    }
    if (m_Phase == 0 && package->m_Params->RequireSignature) {
        // The bytes are moved to the operation before `m_Fetch` is replaced, as they would be lost
        // with the old fetch.
        m_ManifestBytes = ToBytes(m_Fetch->Body);
        m_Phase = 1;
        auto urls = package->RemoteUrls(PackageManifest::SignatureFileName(package->m_Name, m_Version));
        const double timeout = m_Fetch->Timeout;
        // A fresh fetch starts again at the main address, even when the manifest came from the
        // fallback.
        m_Fetch = std::make_shared<internal::RemoteFetch>();
        m_Fetch->Urls = std::move(urls);
        m_Fetch->Timeout = timeout;
        m_Fetch->MaxBodySize = 4096;
        SetProgress(0.5f);
        return;
    }
    std::string signature;
    if (m_Phase == 0)
        m_ManifestBytes = ToBytes(m_Fetch->Body);
    else
        signature = m_Fetch->Body;
    PackageManifest manifest;
    try {
        // Checked before anything is written, so a manifest that fails the check does not reach
        // the cache folder.
        manifest = package->CheckManifest(m_ManifestBytes, signature, m_Version);
        Directory::CreateDirectory(package->m_CacheRoot);
        // The received bytes are stored unchanged, because `ReadManifest` checks them against the
        // same signature at a later start. An error while writing fails the operation before
        // `SetManifest`, and the previous manifest stays in use.
        File::WriteAllBytes(Join(package->m_CacheRoot, PackageManifest::ManifestFileName(package->m_Name, m_Version)),
                            m_ManifestBytes);
        if (package->m_Params->RequireSignature)
            File::WriteAllText(Join(package->m_CacheRoot, PackageManifest::SignatureFileName(package->m_Name, m_Version)),
                               signature);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    package->SetManifest(std::move(manifest));
    // Must follow `SetManifest`, because `SavePackageVersion` does nothing unless the manifest in
    // use has this version.
    if (m_AutoSave)
        SavePackageVersion();
    SetProgress(1.0f);
    Succeed();
}

void PackageManifestOperation::OnAbort()
{
    if (m_Fetch)
        m_Fetch->Transfer.Cancel();
}

// Records the version that `RunInit` starts from next time. The guard keeps it from naming a
// version that is not the one in use.
void PackageManifestOperation::SavePackageVersion()
{
    auto package = m_Package.lock();
    if (!package || !package->m_Manifest || package->m_Manifest->PackageVersion != m_Version)
        return;
    Directory::CreateDirectory(package->m_CacheRoot);
    File::WriteAllText(package->VersionFilePath(), PackageVersionFile::ToText(m_Version));
}

// Builds a list of the file names to keep and lets `PackageCache` clear the rest of the cache
// folder.
void ClearUnusedCacheFilesOperation::OnUpdate()
{
    auto package = m_Package.lock();
    if (!package)
        return Fail("The package was destroyed.");
    if (!package->IsInitialized())
        return Fail("The package '" + package->m_Name + "' is not initialized.");
    const auto mode = package->m_Mode;
    // The other modes do not use the cache, so there is nothing to clear and that counts as
    // success.
    if (mode != PackagePlayMode::HostPlayMode && mode != PackagePlayMode::WebPlayMode)
        return Succeed();
    std::vector<std::string> keep{PackageVersionFile::FileName(package->m_Name)};
    auto keepVersion = [&](const std::string& version) {
        keep.push_back(PackageManifest::ManifestFileName(package->m_Name, version));
        keep.push_back(PackageManifest::SignatureFileName(package->m_Name, version));
    };
    if (package->m_Manifest) {
        keepVersion(package->m_Manifest->PackageVersion);
        for (const auto& b : package->m_Manifest->Bundles)
            keep.push_back(b.FileName);
    }
    try {
        // The saved version can differ from the one in use when a manifest was updated without
        // auto-save. With 1.1 saved and 1.2 in use, both manifests and signatures stay, since
        // `RunInit` will look for 1.1, but of the bundles just those of 1.2 are kept.
        if (File::Exists(package->VersionFilePath()))
            keepVersion(PackageVersionFile::Parse(File::ReadAllText(package->VersionFilePath())));
    } catch (const std::exception&) {
        // An unreadable saved version keeps nothing more.
    }
    m_Cleared = PackageCache::ClearUnusedFiles(package->m_CacheRoot, keep);
    SetProgress(1.0f);
    Succeed();
}

// Editor helper ---------------------------------------------------------------------------------------

std::string EditorSimulateModeHelper::SimulateBuild(const std::string& packageName)
{
    // Builds nothing: it finds the package among the streaming assets and returns the path of the
    // manifest its version file names. The result is empty when there is no version file, and
    // initialization then fails with "The simulated manifest path is empty."
    const std::string folder = Storage::GetStreamingAssetsPath() + "/Packages/" + packageName;
    const std::string versionFile = Join(folder, PackageVersionFile::FileName(packageName));
    if (!File::Exists(versionFile))
        return {};
    return Join(folder, PackageManifest::ManifestFileName(packageName, PackageVersionFile::Parse(File::ReadAllText(versionFile))));
}

// Package ---------------------------------------------------------------------------------------------

AssetPackage::AssetPackage(std::string packageName) : m_Name(std::move(packageName)) {}

// Providers hold a plain pointer to the package and can outlive it through their handles.
// `Destroy` drops them, which clears that pointer.
AssetPackage::~AssetPackage() { Destroy(); }

std::string AssetPackage::GetPackageVersion() const { return m_Manifest ? m_Manifest->PackageVersion : std::string(); }

std::string AssetPackage::VersionFilePath() const { return Join(m_CacheRoot, PackageVersionFile::FileName(m_Name)); }

namespace {

// Ends an operation that is not handed to the package system. The caller gets it back already
// failed and can treat it like any other.
template <class Op>
std::shared_ptr<Op> FailedAtOnce(std::shared_ptr<Op> op, const std::string& error)
{
    PackageOperationAccess::Fail(*op, error);
    return op;
}

/// Package operations report failure by their status, never by throwing.
template <class Op>
std::shared_ptr<Op> StartOrFail(std::shared_ptr<Op> op)
{
    if (!PackageSystem::IsInitialized())
        return FailedAtOnce(op, "The package system is not initialized.");
    PackageSystem::StartOperation(op);
    return op;
}

// The parameters come in by base reference, so the concrete class is found first and copied whole;
// a copy of the base would lose the mode's own fields. A class derived from one of the four is
// copied as that one, and an unknown one gives null.
std::unique_ptr<InitializeParameters> CopyParameters(const InitializeParameters& p)
{
    if (auto* e = dynamic_cast<const EditorSimulateModeParameters*>(&p))
        return std::make_unique<EditorSimulateModeParameters>(*e);
    if (auto* o = dynamic_cast<const OfflinePlayModeParameters*>(&p))
        return std::make_unique<OfflinePlayModeParameters>(*o);
    if (auto* h = dynamic_cast<const HostPlayModeParameters*>(&p))
        return std::make_unique<HostPlayModeParameters>(*h);
    if (auto* w = dynamic_cast<const WebPlayModeParameters*>(&p))
        return std::make_unique<WebPlayModeParameters>(*w);
    return nullptr;
}

} // namespace

// Resets the package to the given parameters and queues the work for `RunInit`. It is refused
// while an earlier call is running or after one succeeded; after a failure or `Destroy` it may be
// called again.
std::shared_ptr<PackageInitOperation> AssetPackage::InitializeAsync(const InitializeParameters& parameters)
{
    auto op = std::make_shared<PackageInitOperation>();
    op->m_Package = weak_from_this();
    if (!PackageSystem::IsInitialized())
        return FailedAtOnce(op, "The package system is not initialized.");
    if (m_InitStatus == OperationStatus::Succeed)
        return FailedAtOnce(op, "The package '" + m_Name + "' is initialized already.");
    if (m_InitStatus == OperationStatus::Processing)
        return FailedAtOnce(op, "The package '" + m_Name + "' is being initialized.");
    // Copied before anything is reset, so unknown parameters leave the package as it was.
    auto params = CopyParameters(parameters);
    if (!params)
        return FailedAtOnce(op, "Unknown initialization parameters.");
    ForceUnloadAllAssets();
    m_Params = std::move(params);
    m_Mode = m_Params->PlayMode();
    // `RunInit` treats an empty manifest as "none found yet", so one from an earlier attempt must
    // not survive.
    m_Manifest.reset();
    m_VerifiedCache.clear();
    m_BuildinQuery.reset();
    m_DeliveryQuery.reset();
    m_Remote.reset();
    // An empty directory in the parameters selects the default: the streaming assets for built-in
    // files and, below, the persistent data folder for the cache.
    m_BuildinRoot = m_Params->BuildinRootDirectory.empty() ? Storage::GetStreamingAssetsPath() + "/Packages/" + m_Name
                                                           : m_Params->BuildinRootDirectory;
    m_CacheRoot = m_Params->CacheRootDirectory.empty() ? Storage::GetPersistentDataPath() + "/Packages/" + m_Name
                                                       : m_Params->CacheRootDirectory;
    // Just these two parameter classes carry services. In the other modes the pointers stay null
    // as reset above, and the lookups read null as "no such source".
    if (auto* h = dynamic_cast<HostPlayModeParameters*>(m_Params.get())) {
        m_BuildinQuery = h->BuildinQueryServices;
        m_DeliveryQuery = h->DeliveryQueryServices;
        m_Remote = h->RemoteServices;
    } else if (auto* w = dynamic_cast<WebPlayModeParameters*>(m_Params.get())) {
        m_BuildinQuery = w->BuildinQueryServices;
        m_Remote = w->RemoteServices;
    }
    m_InitStatus = OperationStatus::Processing;
    PackageSystem::StartOperation(op);
    return op;
}

// Finds the first manifest for the play mode. It runs in one go, and any exception ends in the
// handler below: no manifest, status `Failed` and a failed operation.
void AssetPackage::RunInit(PackageInitOperation& op)
{
    try {
        switch (m_Mode) {
        case PackagePlayMode::EditorSimulateMode: {
            // The cast holds because `m_Mode` was taken from the `PlayMode` of these same
            // parameters.
            const auto& path = static_cast<const EditorSimulateModeParameters&>(*m_Params).SimulateManifestFilePath;
            if (path.empty())
                throw Exception("The simulated manifest path is empty.");
            // In this mode the bundles lie beside the manifest; `BundlePath` joins their names to
            // this folder.
            m_EditorRoot = std::filesystem::path(path).parent_path().string();
            const auto bytes = File::ReadAllBytes(path);
            const std::string signature = m_Params->RequireSignature ? File::ReadAllText(path + ".sig") : std::string();
            // The empty version turns off the version check, since here the path alone chooses the
            // manifest. The package name is still checked.
            SetManifest(CheckManifest(bytes, signature, ""));
            break;
        }
        case PackagePlayMode::OfflinePlayMode: {
            const std::string version =
                PackageVersionFile::Parse(File::ReadAllText(Join(m_BuildinRoot, PackageVersionFile::FileName(m_Name))));
            SetManifest(ReadManifest(m_BuildinRoot, version));
            break;
        }
        case PackagePlayMode::HostPlayMode:
        case PackagePlayMode::WebPlayMode: {
            if (!m_Remote)
                throw Exception("The package '" + m_Name + "' needs remote services in this play mode.");
            // The saved version's manifest from the cache first, else the built-in one, else none yet
            // (an update brings it). A saved version that is the built-in one has no cached copy.
            const std::string buildinVersionFile = Join(m_BuildinRoot, PackageVersionFile::FileName(m_Name));
            std::optional<std::string> buildinVersion;
            // Parses the built-in version file at most once successfully and remembers the result.
            // It gives an empty optional when there is no such file.
            const auto readBuildinVersion = [&] {
                if (!buildinVersion && File::Exists(buildinVersionFile))
                    buildinVersion = PackageVersionFile::Parse(File::ReadAllText(buildinVersionFile));
                return buildinVersion;
            };
            if (File::Exists(VersionFilePath())) {
                try {
                    const std::string version = PackageVersionFile::Parse(File::ReadAllText(VersionFilePath()));
                    const bool cached = File::Exists(Join(m_CacheRoot, PackageManifest::ManifestFileName(m_Name, version)));
                    // Suppose the built-in version is 1.0. A saved 1.2 with a cached manifest is
                    // read from the cache. A saved 1.0 without a cached copy skips the read, and
                    // the built-in manifest is used with no warning. A saved 1.1 without a copy is
                    // read anyway, fails, is logged and also falls back to the built-in one.
                    if (cached || version != readBuildinVersion())
                        SetManifest(ReadManifest(m_CacheRoot, version));
                } catch (const std::exception& e) {
                    Console::LogWarning("The cached manifest of package '" + m_Name + "' is not used: " + e.what());
                }
            }
            // With neither a usable saved version nor a built-in one, `m_Manifest` stays empty and
            // initialization still succeeds. Lookups find nothing until `PackageManifestOperation`
            // brings a manifest.
            if (!m_Manifest && readBuildinVersion())
                SetManifest(ReadManifest(m_BuildinRoot, *buildinVersion));
            break;
        }
        }
    } catch (const std::exception& e) {
        m_Manifest.reset();
        m_InitStatus = OperationStatus::Failed;
        PackageOperationAccess::Fail(op, e.what());
        return;
    }
    m_InitStatus = OperationStatus::Succeed;
    PackageOperationAccess::SetProgress(op, 1.0f);
    PackageOperationAccess::Succeed(op);
}

// Reads a manifest by its version from the cache or the built-in folder. The signature file is
// read just when the parameters require one; otherwise `CheckManifest` gets an empty string that
// it does not use.
PackageManifest AssetPackage::ReadManifest(const std::string& folder, const std::string& version) const
{
    const auto bytes = File::ReadAllBytes(Join(folder, PackageManifest::ManifestFileName(m_Name, version)));
    const std::string signature = m_Params->RequireSignature
                                      ? File::ReadAllText(Join(folder, PackageManifest::SignatureFileName(m_Name, version)))
                                      : std::string();
    return CheckManifest(bytes, signature, version);
}

// Each manifest goes through here before `SetManifest`, whether it is read from disk or
// downloaded. Errors are thrown.
PackageManifest AssetPackage::CheckManifest(const std::vector<std::uint8_t>& bytes, const std::string& signature,
                                            const std::string& version) const
{
    PackageManifest manifest = m_Params->RequireSignature ? PackageManifest::LoadSigned(bytes, signature, m_Params->PublicKey)
                                                          : PackageManifest::LoadUnsigned(bytes);
    // A good signature does not say which package or version was asked for. These checks refuse a
    // signed manifest of another package, or a 1.1 that lies under the file name of 1.2.
    if (manifest.PackageName != m_Name)
        throw Exception("The manifest is of package '" + manifest.PackageName + "', not '" + m_Name + "'.");
    if (!version.empty() && manifest.PackageVersion != version)
        throw Exception("The manifest is of version '" + manifest.PackageVersion + "', not '" + version + "'.");
    return manifest;
}

// A new manifest may list another size or hash for the same file name, so what was verified
// against the old one has to be checked again.
void AssetPackage::SetManifest(PackageManifest manifest)
{
    m_Manifest = std::move(manifest);
    VerifyCache();
}

// Rebuilds the set of cache files that match the manifest. Outside the host and web modes it stays
// empty.
void AssetPackage::VerifyCache()
{
    m_VerifiedCache.clear();
    if (!m_Manifest || (m_Mode != PackagePlayMode::HostPlayMode && m_Mode != PackagePlayMode::WebPlayMode))
        return;
    std::vector<PackageFileEntry> entries;
    for (const auto& b : m_Manifest->Bundles)
        entries.push_back({b.FileName, b.FileSize, b.FileHash});
    const auto states = PackageCache::Verify(m_CacheRoot, entries, PackageSystem::GetCacheVerifyLevel());
    // The result at an index belongs to the entry at the same index.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (states[i] == CacheFileState::Valid)
            m_VerifiedCache.insert(entries[i].FileName);
}

// In the editor and offline modes each bundle counts as built in, which keeps it out of download
// lists. In the other modes the query service decides, and without one nothing is built in.
bool AssetPackage::IsBuildin(const PackageBundleRecord& bundle) const
{
    switch (m_Mode) {
    case PackagePlayMode::EditorSimulateMode:
    case PackagePlayMode::OfflinePlayMode:
        return true;
    default:
        return m_BuildinQuery && m_BuildinQuery->Query(m_Name, bundle.FileName);
    }
}

bool AssetPackage::IsDelivered(const PackageBundleRecord& bundle) const
{
    return m_Mode == PackagePlayMode::HostPlayMode && m_DeliveryQuery && m_DeliveryQuery->Query(m_Name, bundle.FileName);
}

// Answers from the remembered set when it can and otherwise checks the file on disk.
bool AssetPackage::IsCached(const PackageBundleRecord& bundle) const
{
    if (m_Mode != PackagePlayMode::HostPlayMode && m_Mode != PackagePlayMode::WebPlayMode)
        return false;
    if (m_VerifiedCache.count(bundle.FileName))
        return true;
    // A file that was missing when the manifest was set may have been downloaded since. Negative
    // answers are not remembered, so each call checks the disk again until the file verifies.
    const PackageFileEntry entry{bundle.FileName, bundle.FileSize, bundle.FileHash};
    if (PackageCache::VerifyFile(m_CacheRoot, entry, PackageSystem::GetCacheVerifyLevel()) != CacheFileState::Valid)
        return false;
    // Remembers the result, so a good file is verified once. The entry lasts until `VerifyCache`,
    // `InitializeAsync` or `RemoveCachedBundleFile` removes it; deleting the file by other means
    // goes unnoticed here.
    const_cast<AssetPackage*>(this)->m_VerifiedCache.insert(bundle.FileName);
    return true;
}

// Chooses the file by precedence: delivered, then built in, then cached. The editor mode comes
// first because `IsBuildin` is true there as well, while its files lie in `m_EditorRoot`. A bundle
// found nowhere throws.
std::string AssetPackage::BundlePath(const PackageBundleRecord& bundle) const
{
    if (m_Mode == PackagePlayMode::EditorSimulateMode)
        return Join(m_EditorRoot, bundle.FileName);
    if (IsDelivered(bundle))
        return m_DeliveryQuery->GetFilePath(m_Name, bundle.FileName);
    if (IsBuildin(bundle))
        return Join(m_BuildinRoot, bundle.FileName);
    if (IsCached(bundle))
        return Join(m_CacheRoot, bundle.FileName);
    throw Exception("The bundle file '" + bundle.FileName + "' is not downloaded.");
}

// Returns the open bundle, opening it on first use. It opens just the one named; the dependencies
// are the business of `Provider::OnUpdate`. The reference stays good until the bundle is unloaded.
internal::LoadedBundle& AssetPackage::EnsureBundle(const std::string& bundleName)
{
    if (auto it = m_Bundles.find(bundleName); it != m_Bundles.end())
        return *it->second;
    const PackageBundleRecord* record = m_Manifest ? m_Manifest->FindBundle(bundleName) : nullptr;
    if (!record)
        throw Exception("The bundle '" + bundleName + "' is not in the manifest of package '" + m_Name + "'.");
    auto bundle = std::make_unique<internal::LoadedBundle>();
    // The bundle keeps its own copy of the record, as the manifest can be replaced while the
    // bundle is open.
    bundle->Record = *record;
    bundle->FilePath = BundlePath(*record);
    IDecryptionServices* decryption = m_Params->DecryptionServices.get();
    if (record->IsRawFile)
        bundle->RawBytes = BundleFile::ReadRaw(*record, bundle->FilePath, decryption);
    else
        bundle->Reader.emplace(BundleFile::Open(*record, bundle->FilePath, decryption));
    // Entered after reading succeeded, so a failed open leaves no entry and the next load tries
    // again.
    auto& slot = m_Bundles[bundleName];
    slot = std::move(bundle);
    return *slot;
}

// Gives the record when the bundle must be downloaded first, and null when there is nothing to
// fetch. Null also covers a name missing from the manifest; `EnsureBundle` then throws the fitting
// error.
const PackageBundleRecord* AssetPackage::BundleToFetch(const std::string& bundleName) const
{
    if (m_Mode != PackagePlayMode::WebPlayMode || !m_Manifest || m_Bundles.count(bundleName))
        return nullptr;
    const PackageBundleRecord* record = m_Manifest->FindBundle(bundleName);
    if (!record || IsBuildin(*record) || IsCached(*record))
        return nullptr;
    return record;
}

std::shared_ptr<ResourceDownloader> AssetPackage::FetchBundle(const PackageBundleRecord& bundle)
{
    auto& slot = m_BundleFetches[bundle.FileName];
    // Loads that wait for the same file share one download. A failed one is replaced by a new
    // downloader, so a later load gets another try.
    if (slot && (!slot->IsDone() || slot->Status() == OperationStatus::Succeed))
        return slot;
    ResourceDownloaderOptions options;
    options.Files.push_back({bundle.FileName, bundle.FileSize, bundle.FileHash});
    options.CacheFolder = m_CacheRoot;
    options.UrlsOf = [this](const PackageFileEntry& file) {
        return RemoteFileUrls{m_Remote ? m_Remote->GetRemoteMainURL(file.FileName) : std::string(),
                              m_Remote ? m_Remote->GetRemoteFallbackURL(file.FileName) : std::string()};
    };
    options.DownloadingMaxNumber = 1;
    options.FailedTryAgain = 3;
    options.Timeout = 60;
    auto fetch = std::make_shared<ResourceDownloader>(std::move(options));
    fetch->BeginDownload();
    slot = fetch;
    return fetch;
}

// Main address first, then the fallback. Empty addresses are left out, and an empty list makes
// `RemoteFetch` fail with "no address".
std::vector<std::string> AssetPackage::RemoteUrls(const std::string& fileName) const
{
    std::vector<std::string> urls;
    if (!m_Remote)
        return urls;
    std::string main = m_Remote->GetRemoteMainURL(fileName);
    std::string fallback = m_Remote->GetRemoteFallbackURL(fileName);
    if (!main.empty())
        urls.push_back(std::move(main));
    if (!fallback.empty())
        urls.push_back(std::move(fallback));
    return urls;
}

std::shared_ptr<PackageVersionOperation> AssetPackage::UpdatePackageVersionAsync(bool appendTimeTicks, int timeout)
{
    auto op = std::make_shared<PackageVersionOperation>();
    op->m_Package = weak_from_this();
    op->m_AppendTimeTicks = appendTimeTicks;
    // Zero or a negative timeout means the default of 60 seconds. It limits silence on the
    // connection, not the whole update.
    op->m_Timeout = timeout > 0 ? timeout : 60;
    if (!IsInitialized())
        return FailedAtOnce(op, "The package '" + m_Name + "' is not initialized.");
    return StartOrFail(op);
}

std::shared_ptr<PackageManifestOperation> AssetPackage::UpdatePackageManifestAsync(const std::string& packageVersion,
                                                                                         bool autoSaveVersion, int timeout)
{
    auto op = std::make_shared<PackageManifestOperation>();
    op->m_Package = weak_from_this();
    op->m_Version = packageVersion;
    op->m_AutoSave = autoSaveVersion;
    op->m_Timeout = timeout > 0 ? timeout : 60;
    // Whether the package is initialized is tested in the operation's `OnStart`, so such a call
    // still gives an operation that fails.
    return StartOrFail(op);
}

// Collects the bundles that no local source has. The list is made at the time of the call and does
// not follow later manifest changes. Unlike the update operations it throws when the package is
// not initialized. The downloader is returned without being started.
std::shared_ptr<ResourceDownloader> AssetPackage::CreateResourceDownloader(int downloadingMaxNumber, int failedTryAgain,
                                                                          int timeout)
{
    if (!IsInitialized())
        throw InvalidOperationException("The package '" + m_Name + "' is not initialized.");
    ResourceDownloaderOptions options;
    // Without a manifest the list stays empty, and the downloader has nothing to do.
    if (m_Manifest)
        for (const auto& b : m_Manifest->Bundles)
            if (!IsBuildin(b) && !IsDelivered(b) && !IsCached(b))
                options.Files.push_back({b.FileName, b.FileSize, b.FileHash});
    options.CacheFolder = m_CacheRoot;
    // Held weakly, so a downloader kept by the caller does not keep the remote services alive.
    // Once they are gone, the addresses come back empty.
    std::weak_ptr<IRemoteServices> remote = m_Remote;
    options.UrlsOf = [remote](const PackageFileEntry& file) {
        auto services = remote.lock();
        if (!services)
            return RemoteFileUrls{};
        return RemoteFileUrls{services->GetRemoteMainURL(file.FileName), services->GetRemoteFallbackURL(file.FileName)};
    };
    options.DownloadingMaxNumber = downloadingMaxNumber;
    options.FailedTryAgain = failedTryAgain;
    options.Timeout = timeout > 0 ? timeout : 60;
    return std::make_shared<ResourceDownloader>(std::move(options));
}

std::shared_ptr<ClearUnusedCacheFilesOperation> AssetPackage::ClearUnusedCacheFilesAsync()
{
    auto op = std::make_shared<ClearUnusedCacheFilesOperation>();
    op->m_Package = weak_from_this();
    return StartOrFail(op);
}

PackageAssetInfo AssetPackage::InfoOf(const PackageAssetRecord& asset) const
{
    PackageAssetInfo info;
    info.PackageName = m_Name;
    info.Address = asset.Address;
    info.AssetPath = asset.AssetPath;
    info.AssetType = asset.AssetType;
    info.AssetTags = asset.AssetTags;
    return info;
}

std::optional<PackageAssetInfo> AssetPackage::GetAssetInfo(const std::string& location) const
{
    const PackageAssetRecord* asset = m_Manifest ? m_Manifest->FindAsset(location) : nullptr;
    if (!asset)
        return std::nullopt;
    return InfoOf(*asset);
}

std::optional<std::string> AssetPackage::GetRawAssetFileHash(const std::string& location) const
{
    const PackageAssetRecord* asset = m_Manifest ? m_Manifest->FindAsset(location) : nullptr;
    const PackageBundleRecord* bundle = asset ? m_Manifest->FindBundle(asset->BundleName) : nullptr;
    // Gives a hash just for a raw file in a plain bundle; for an unknown location or another kind
    // of bundle there is none.
    if (!bundle || !bundle->IsRawFile || bundle->Kind != BundleKind::Plain)
        return std::nullopt;
    return bundle->FileHash;
}

// Deletes the asset's own bundle file from the cache and returns whether a file was removed.
// Dependencies stay, and so does a bundle that is already open in memory.
bool AssetPackage::RemoveCachedBundleFile(const std::string& location)
{
    const PackageAssetRecord* asset = m_Manifest ? m_Manifest->FindAsset(location) : nullptr;
    const PackageBundleRecord* bundle = asset ? m_Manifest->FindBundle(asset->BundleName) : nullptr;
    // With an empty root, `Join` would give "/" and the file name, a path at the top of the file
    // system.
    if (!bundle || (m_Mode != PackagePlayMode::HostPlayMode && m_Mode != PackagePlayMode::WebPlayMode) || m_CacheRoot.empty())
        return false;
    // Forgotten before the delete, so `IsCached` looks at the disk again whatever becomes of the
    // file.
    m_VerifiedCache.erase(bundle->FileName);
    std::error_code error;
    const std::filesystem::path path = std::filesystem::path(Join(m_CacheRoot, bundle->FileName));
    // `symlink_status` does not follow links, so a link is not taken for a regular file and is
    // left alone, as are directories. A missing file ends here as well.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        return false;
    return std::filesystem::remove(path, error);
}

std::vector<PackageAssetInfo> AssetPackage::GetAssetInfos(const std::string& tag) const
{
    return GetAssetInfos(std::vector<std::string>{tag});
}

std::vector<PackageAssetInfo> AssetPackage::GetAssetInfos(const std::vector<std::string>& tags) const
{
    std::vector<PackageAssetInfo> out;
    if (!m_Manifest)
        return out;
    for (const PackageAssetRecord* asset : m_Manifest->FindAssetsByTags(tags))
        out.push_back(InfoOf(*asset));
    return out;
}

// Judges the text alone: it must not be empty or hold control characters. Whether the asset exists
// is not looked up.
bool AssetPackage::CheckLocationValid(const std::string& location) const
{
    return !location.empty() && std::none_of(location.begin(), location.end(), [](char c) {
        // The cast matters where `char` is signed: the UTF-8 byte 0xC3 would be -61, below 0x20,
        // and accented letters would be refused.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// True as soon as one bundle, dependencies included, has no local source. It is false for an
// unknown location, and bundle names missing from the manifest are passed over.
bool AssetPackage::IsNeedDownloadFromRemote(const std::string& location) const
{
    const PackageAssetRecord* asset = m_Manifest ? m_Manifest->FindAsset(location) : nullptr;
    if (!asset || (m_Mode != PackagePlayMode::HostPlayMode && m_Mode != PackagePlayMode::WebPlayMode))
        return false;
    std::vector<std::string> bundles = asset->DependBundles;
    bundles.push_back(asset->BundleName);
    for (const auto& name : bundles)
        if (const PackageBundleRecord* b = m_Manifest->FindBundle(name))
            if (!IsBuildin(*b) && !IsDelivered(*b) && !IsCached(*b))
                return true;
    return false;
}

bool AssetPackage::IsNeedDownloadFromRemote(const PackageAssetInfo& info) const
{
    return IsNeedDownloadFromRemote(info.Address);
}

// The common path of the loads: find the record, pick or create the provider, count a reference
// and attach a new handle. It does not throw for an unknown location or an uninitialized package;
// the handle then belongs to a failed provider that carries the reason.
template <class H>
std::shared_ptr<H> AssetPackage::Load(int kind, const std::string& location, bool sync, int priority)
{
    const auto providerKind = static_cast<internal::ProviderKind>(kind);
    const PackageAssetRecord* record = IsInitialized() && m_Manifest ? m_Manifest->FindAsset(location) : nullptr;
    PackageAssetInfo info;
    if (record) {
        info = InfoOf(*record);
    } else {
        info.PackageName = m_Name;
        info.Address = location;
        info.Error = IsInitialized() ? "The asset '" + location + "' is not in the package '" + m_Name + "'."
                                     : "The package '" + m_Name + "' is not initialized.";
    }
    // Web mode: a synchronous load cannot wait for a bundle to arrive. It fails on its own, leaving a
    // shared load that waits for the bundle alone.
    if (sync && record && m_Mode == PackagePlayMode::WebPlayMode) {
        std::vector<std::string> bundles = record->DependBundles;
        bundles.push_back(record->BundleName);
        for (const std::string& name : bundles)
            if (const PackageBundleRecord* missing = BundleToFetch(name)) {
                info.Error = internal::WebSyncLoadError(*missing);
                // Without a record the code below skips the shared providers and makes a failed
                // one for this call alone.
                record = nullptr;
                break;
            }
    }
    std::shared_ptr<internal::Provider> provider;
    // The kind is part of the key, so an asset loaded both as an asset and as sub-assets has two
    // providers. Using the record's address lets different locations that find the same record
    // share one.
    const std::string key = std::to_string(kind) + ":" + (record ? record->Address : location);
    // Scenes are not shared, because each load activates a scene of its own.
    if (record && providerKind != internal::ProviderKind::Scene) {
        auto it = m_Providers.find(key);
        if (it != m_Providers.end()) {
            if (it->second->Status() != OperationStatus::Failed)
                provider = it->second;
            else // a failed load is tried afresh; its handles keep the old one
                m_UnsharedProviders.push_back(std::move(it->second));
        }
    }
    if (!provider) {
        provider = std::make_shared<internal::Provider>(*this, providerKind, info, record);
        if (!record) {
            // Fails at once and is not handed to the package system. It is kept in the unshared
            // list so that its references are counted and `UnloadUnusedAssets` can drop it.
            PackageOperationAccess::Fail(*provider, info.Error);
            m_UnsharedProviders.push_back(provider);
        } else {
            if (providerKind == internal::ProviderKind::Scene)
                m_UnsharedProviders.push_back(provider);
            else
                m_Providers[key] = provider;
            PackageSystem::StartOperation(provider, priority);
        }
    }
    // Each handle counts once, also on a shared provider. `UnloadUnusedAssets` leaves the provider
    // alone until the count is back at zero.
    ++provider->RefCount;
    auto handle = std::make_shared<H>(provider, info);
    provider->AddHandle(handle);
    // Waits after the handle was attached, so the completion raised during the wait reaches it
    // through `NotifyHandles`.
    if (sync)
        handle->WaitForAsyncComplete();
    return handle;
}

std::shared_ptr<AssetHandle> AssetPackage::LoadAssetSync(const std::string& location)
{
    return Load<AssetHandle>(static_cast<int>(internal::ProviderKind::Asset), location, true, 0);
}
std::shared_ptr<AssetHandle> AssetPackage::LoadAssetAsync(const std::string& location, int priority)
{
    return Load<AssetHandle>(static_cast<int>(internal::ProviderKind::Asset), location, false, priority);
}
std::shared_ptr<SubAssetsHandle> AssetPackage::LoadSubAssetsSync(const std::string& location)
{
    return Load<SubAssetsHandle>(static_cast<int>(internal::ProviderKind::SubAssets), location, true, 0);
}
std::shared_ptr<SubAssetsHandle> AssetPackage::LoadSubAssetsAsync(const std::string& location, int priority)
{
    return Load<SubAssetsHandle>(static_cast<int>(internal::ProviderKind::SubAssets), location, false, priority);
}
std::shared_ptr<RawFileHandle> AssetPackage::LoadRawFileSync(const std::string& location)
{
    return Load<RawFileHandle>(static_cast<int>(internal::ProviderKind::RawFile), location, true, 0);
}
std::shared_ptr<RawFileHandle> AssetPackage::LoadRawFileAsync(const std::string& location, int priority)
{
    return Load<RawFileHandle>(static_cast<int>(internal::ProviderKind::RawFile), location, false, priority);
}

std::shared_ptr<SceneHandle> AssetPackage::LoadSceneAsync(const std::string& location, LoadSceneMode mode, bool suspendLoad,
                                                          int priority)
{
    auto handle = Load<SceneHandle>(static_cast<int>(internal::ProviderKind::Scene), location, false, priority);
    // `Load` returns just the handle, but it appended the new scene provider at the end of the
    // unshared list. A load that failed at once is done already and takes no settings.
    if (!m_UnsharedProviders.empty() && m_UnsharedProviders.back()->Info.Address == handle->GetAssetInfo().Address &&
        !m_UnsharedProviders.back()->IsDone()) {
        m_UnsharedProviders.back()->SceneMode = mode;
        // Set in time: an update looks at `Suspended` once the bundles are open, and a scene has
        // at least its own bundle to open first.
        m_UnsharedProviders.back()->Suspended = suspendLoad;
    }
    return handle;
}

void AssetPackage::Unload(internal::LoadedBundle& bundle)
{
    // Callers may still hold these objects, and clearing the map would not tell them. The mark
    // does, so it has to come before the clear.
    for (auto& [key, object] : bundle.Objects)
        object->MarkDestroyed();
    bundle.Objects.clear();
    bundle.Reader.reset();
    bundle.RawBytes.clear();
}

// Drops finished loads that have no references, then closes the bundles that no remaining load
// names. The bundles must come second, as the first part decides which are still in use.
void AssetPackage::UnloadUnusedAssets()
{
    for (auto it = m_Providers.begin(); it != m_Providers.end();) {
        // An unfinished load stays even without references; a later call removes it once it is
        // done.
        if (it->second->RefCount == 0 && it->second->IsDone()) {
            it->second->Drop("The load was unloaded.");
            it = m_Providers.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m_UnsharedProviders, [](const std::shared_ptr<internal::Provider>& p) {
        if (p->RefCount != 0 || !p->IsDone())
            return false;
        p->Drop("The load was unloaded.");
        return true;
    });
    // A load keeps its dependencies open too. If a remaining load names A and B while C was named
    // by a dropped one, just C is closed.
    std::set<std::string> used;
    for (auto& [key, p] : m_Providers)
        used.insert(p->BundleNames.begin(), p->BundleNames.end());
    for (auto& p : m_UnsharedProviders)
        used.insert(p->BundleNames.begin(), p->BundleNames.end());
    for (auto it = m_Bundles.begin(); it != m_Bundles.end();) {
        if (!used.count(it->first)) {
            Unload(*it->second);
            it = m_Bundles.erase(it);
        } else {
            ++it;
        }
    }
}

// Ends all loads whatever their reference counts and closes all bundles. Handles survive, but
// their providers are dropped.
void AssetPackage::ForceUnloadAllAssets()
{
    m_BundleFetches.clear();
    // The containers are emptied before any `Drop`, because failing an unfinished load can run
    // callbacks that load again and would change the container being walked.
    auto providers = std::move(m_Providers);
    // A moved-from container is valid but its content is unspecified, so it is cleared explicitly.
    m_Providers.clear();
    auto scenes = std::move(m_UnsharedProviders);
    m_UnsharedProviders.clear();
    for (auto& [key, p] : providers)
        p->Drop("The assets were unloaded.");
    for (auto& p : scenes)
        p->Drop("The assets were unloaded.");
    for (auto& [name, bundle] : m_Bundles)
        Unload(*bundle);
    m_Bundles.clear();
}

// Sums the references of shared and unshared providers, failed loads included. Loads dropped by an
// unload are in neither container and no longer count.
int AssetPackage::GetOutstandingReferenceCount() const noexcept
{
    int count = 0;
    for (const auto& [key, p] : m_Providers)
        count += p->RefCount;
    for (const auto& p : m_UnsharedProviders)
        count += p->RefCount;
    return count;
}

bool AssetPackage::IsBundleLoaded(const std::string& bundleName) const { return m_Bundles.count(bundleName) != 0; }
int AssetPackage::GetLoadedBundleCount() const noexcept { return static_cast<int>(m_Bundles.size()); }

// Leaves the package as not initialized, so `InitializeAsync` may be called again. A second call
// finds nothing left to unload, which matters because the destructor calls it too.
void AssetPackage::Destroy()
{
    ForceUnloadAllAssets();
    m_Manifest.reset();
    m_InitStatus = OperationStatus::None;
}

} // namespace Corvel
