#pragma once
/// The shared load behind handles (package internals).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Packages/AssetPackage.h"
#include "Engine/Packages/BundleReader.h"

namespace Corvel::internal {

/// A bundle file the package has open, and the objects made from it.
struct LoadedBundle
{
    PackageBundleRecord Record;
    std::string FilePath;
    std::optional<BundleReader> Reader;
    std::vector<std::uint8_t> RawBytes;
    std::map<std::string, std::shared_ptr<AssetObject>> Objects;
};

enum class ProviderKind
{
    Asset = 0,
    SubAssets = 1,
    RawFile = 2,
    Scene = 3,
};

class Provider final : public AsyncOperationBase
{
public:
    Provider(AssetPackage& package, ProviderKind kind, PackageAssetInfo info, const PackageAssetRecord* record);

    AssetPackage* Package;
    ProviderKind Kind;
    PackageAssetInfo Info;
    std::optional<PackageAssetRecord> Record;
    /// Dependencies first, then the asset's own bundle.
    std::vector<std::string> BundleNames;
    std::size_t NextBundle = 0;
    int RefCount = 0;
    bool Destroyed = false;
    std::vector<std::weak_ptr<HandleBase>> Handles;

    std::shared_ptr<AssetObject> Asset;
    std::vector<std::shared_ptr<AssetObject>> SubAssets;
    std::vector<std::uint8_t> RawData;
    std::string RawPath;

    /// Web mode: the download of the next bundle, while it is on its way.
    std::shared_ptr<ResourceDownloader> Fetch;

    LoadSceneMode SceneMode = LoadSceneMode::Single;
    bool Suspended = false;
    Scene LoadedScene;

    void AddHandle(const std::shared_ptr<HandleBase>& handle);
    void RemoveHandle(const HandleBase* handle);
    /// Ends the load (handles read null).
    void Drop(const std::string& error);

private:
    void OnUpdate() override;
    bool OnWaitStep() override;
    /// False while the next bundle has to arrive from the remote servers (web mode): a synchronous wait
    /// leaves the load going for the handles that wait on it.
    [[nodiscard]] bool MustFinishSynchronously() const override;
    void Finish();
    void NotifyHandles();
};

} // namespace Corvel::internal
