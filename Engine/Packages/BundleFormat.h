#pragma once
/// The bundle container: one file holding a table of assets and their bytes. Little-endian throughout;
/// strings are UTF-8 with a u16 byte length in front and no terminator. The layout (docs/packages.md
/// has the byte table):
///
///     header   32 bytes   magic "CVBD", format version, flags, asset count, table size, payload size
///     table    N entries  address, path, type, tags, byte range, sub-assets
///     payload  the assets' bytes; every range is relative to the payload's first byte
///
/// A bundle is always read through a seekable `Stream`, so the same reader serves a plain file, a file
/// whose bundle begins at an offset and a scrambled file read through its decoding stream.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvel {

namespace BundleFormat {
/// "CVBD" as its four bytes in file order.
inline constexpr std::uint8_t Magic[4] = {'C', 'V', 'B', 'D'};
/// The one version this code reads and writes.
inline constexpr std::uint16_t Version = 1;
/// Bytes of the fixed header.
inline constexpr std::uint32_t HeaderSize = 32;
/// The smallest table entry: three empty strings, no tags, a range, no sub-assets.
inline constexpr std::uint32_t MinEntrySize = 2 + 2 + 2 + 2 + 8 + 8 + 2;
/// The smallest sub-asset record: two empty strings and a range.
inline constexpr std::uint32_t MinSubAssetSize = 2 + 2 + 8 + 8;
/// Longest string (u16 length).
inline constexpr std::size_t MaxStringLength = 0xFFFF;
/// Most tags or sub-assets of one asset (u16 count).
inline constexpr std::size_t MaxListCount = 0xFFFF;
} // namespace BundleFormat

/// A named part of an asset (a sprite of an atlas, a clip of a model), with its own type and bytes.
struct BundleSubAsset
{
    std::string Name;
    std::string Type;
    /// Byte range in the payload.
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
};

/// One asset of a bundle's table.
struct BundleAssetEntry
{
    /// The key the game loads it by; unique in the bundle and not empty.
    std::string Address;
    /// The asset's path in the content folder ("Assets/UI/Title.txt"); unique in the bundle.
    std::string Path;
    /// The type name of the asset ("TextAsset", "DataAsset", "Scene", "GameObject", ...).
    std::string Type;
    std::vector<std::string> Tags;
    /// Byte range in the payload.
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    std::vector<BundleSubAsset> SubAssets;
};

} // namespace Corvel
