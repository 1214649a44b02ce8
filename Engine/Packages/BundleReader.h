#pragma once
/// Reads a bundle container (Engine/Packages/BundleFormat.h) through a seekable stream. The header and
/// the asset table are read and checked when the reader is made; asset bytes are read on request, with
/// one positioned read per chunk and no allocation beyond the caller's buffer.
///
/// Every count, length and range is checked against the bytes that remain; a damaged bundle throws
/// `FormatException` naming the bundle and the fault. Errors of the stream itself (`IOException`) pass
/// through unchanged.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Packages/BundleFormat.h"

namespace Corvel {

class Stream;

class BundleReader
{
public:
    /// Reads the table of the bundle that begins `baseOffset` bytes into `stream` and runs to its end.
    /// `maxReadSize` caps the bytes asked of the stream in one read (0: no cap); `name` goes into error
    /// messages (usually the file name).
    BundleReader(std::unique_ptr<Stream> stream, std::string name, std::uint64_t baseOffset = 0,
                 std::uint32_t maxReadSize = 0);
    ~BundleReader();
    BundleReader(BundleReader&&) noexcept;
    BundleReader& operator=(BundleReader&&) noexcept;

    [[nodiscard]] const std::string& Name() const noexcept { return m_Name; }
    /// The table, in file order.
    [[nodiscard]] const std::vector<BundleAssetEntry>& Assets() const noexcept { return m_Assets; }
    /// The asset of this address, or null.
    [[nodiscard]] const BundleAssetEntry* FindByAddress(std::string_view address) const noexcept;
    /// The asset of this path, or null.
    [[nodiscard]] const BundleAssetEntry* FindByPath(std::string_view path) const noexcept;
    /// A sub-asset of `asset` by name, or null.
    [[nodiscard]] static const BundleSubAsset* FindSubAsset(const BundleAssetEntry& asset, std::string_view name) noexcept;

    /// Reads an asset's bytes into `destination`, which must hold exactly `asset.Size` bytes.
    void ReadAsset(const BundleAssetEntry& asset, std::span<std::uint8_t> destination);
    /// An asset's bytes.
    [[nodiscard]] std::vector<std::uint8_t> ReadAsset(const BundleAssetEntry& asset);
    /// A sub-asset's bytes.
    [[nodiscard]] std::vector<std::uint8_t> ReadSubAsset(const BundleSubAsset& subAsset);

private:
    void ReadTable();
    void ReadRange(std::uint64_t offset, std::uint64_t size, std::span<std::uint8_t> destination);
    [[noreturn]] void Damaged(const std::string& fault) const;

    std::unique_ptr<Stream> m_Stream;
    std::string m_Name;
    std::uint64_t m_BaseOffset = 0;
    std::uint64_t m_PayloadStart = 0; // from the stream's start
    std::uint64_t m_PayloadSize = 0;
    std::uint32_t m_MaxReadSize = 0;
    std::vector<BundleAssetEntry> m_Assets;
    std::vector<std::uint32_t> m_ByAddress; // indices sorted by address
    std::vector<std::uint32_t> m_ByPath;    // indices sorted by path
};

} // namespace Corvel
