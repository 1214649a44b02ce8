#pragma once
/// Writes a bundle container (Engine/Packages/BundleFormat.h) from assets and their bytes: the tool's
/// side of `BundleReader`.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Packages/BundleFormat.h"

namespace Corvel {

class BundleWriter
{
public:
    struct SubAsset
    {
        std::string Name;
        std::string Type;
        std::vector<std::uint8_t> Bytes;
    };

    struct Asset
    {
        std::string Address;
        std::string Path;
        std::string Type;
        std::vector<std::string> Tags;
        std::vector<std::uint8_t> Bytes;
        std::vector<SubAsset> SubAssets;
    };

    /// Appends an asset; its bytes follow those of the assets added before it.
    void Add(Asset asset);
    [[nodiscard]] std::size_t Count() const noexcept { return m_Assets.size(); }

    /// The bundle's bytes. Throws `ArgumentException` for what a reader would refuse: an empty or
    /// repeated address, a repeated path or sub-asset name, an empty tag, a string over 65535 bytes or
    /// more than 65535 tags or sub-assets.
    [[nodiscard]] std::vector<std::uint8_t> Write() const;

private:
    std::vector<Asset> m_Assets;
};

} // namespace Corvel
