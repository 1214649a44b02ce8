// Reads arbitrary bytes as a bundle container: opening either refuses the bytes with FormatException or
// gives a table every range of which reads back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BundleReader.h"
#include "Engine/Storage/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last byte, when there is one, picks a read cap (0 = none), as a scrambled file's stream has.
    const std::uint32_t cap = size > 0 ? data[size - 1] % 4 * 7 : 0;
    try {
        Corvel::BundleReader reader(std::make_unique<Corvel::MemoryStream>(std::span<const std::uint8_t>(data, size)),
                                    "fuzz.bundle", 0, cap);
        for (const Corvel::BundleAssetEntry& asset : reader.Assets()) {
            if (reader.FindByAddress(asset.Address) != &asset || reader.FindByPath(asset.Path) != &asset)
                std::abort();
            const std::vector<std::uint8_t> bytes = reader.ReadAsset(asset);
            if (bytes.size() != asset.Size)
                std::abort();
            for (const Corvel::BundleSubAsset& sub : asset.SubAssets)
                if (reader.ReadSubAsset(sub).size() != sub.Size)
                    std::abort();
        }
    } catch (const Corvel::FormatException&) {
    }
    return 0;
}
