#pragma once
/// The package manifest: a JSON file listing a package version's assets (address, path, type, tags,
/// bundle, bundle dependencies) and bundle files (name, file name, size, CRC-32, SHA-256, kind, raw
/// flag). docs/packages.md gives the schema.
///
/// Reading checks the whole document before anything is used: every field's type, that bundle file
/// names are plain names (no "/", "\", "..", ":" or control character, so no path can be built from
/// them that leaves the package's folder), that every bundle an asset names exists, and that names are
/// unique. Faults throw `FormatException` "Manifest is invalid: ...". A manifest from outside is taken
/// only through `LoadSigned`, which first checks its detached Ed25519 signature.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Packages/PackageServices.h"
#include "Engine/Packages/PackageSignature.h"

namespace Corvel {

/// One asset of the package.
struct PackageAssetRecord
{
    /// The key the game loads it by; unique in the package.
    std::string Address;
    /// The path in the content folder; unique in the package.
    std::string AssetPath;
    /// The type name ("TextAsset", "DataAsset", "Scene", "GameObject", "RawFile", ...).
    std::string AssetType;
    std::vector<std::string> AssetTags;
    /// The bundle (by name) that holds it.
    std::string BundleName;
    /// Further bundles (by name) that must be loaded before it; its own bundle is not listed.
    std::vector<std::string> DependBundles;

    [[nodiscard]] bool HasTag(std::string_view tag) const noexcept;
};

/// One bundle file of the package.
struct PackageBundleRecord
{
    std::string BundleName;
    /// The file's name on the server, in the cache and in the streaming-assets folder: a plain name.
    std::string FileName;
    /// Size, CRC-32 and SHA-256 of the file as stored (after offsetting or scrambling).
    std::int64_t FileSize = 0;
    std::uint32_t FileCRC = 0;
    /// 64 lower-case hex digits.
    std::string FileHash;
    BundleKind Kind = BundleKind::Plain;
    /// The file is the asset's bytes themselves, not a bundle container.
    bool IsRawFile = false;
};

class PackageManifest
{
public:
    /// The one manifest format this code reads and writes.
    static constexpr int FormatVersion = 1;

    std::string PackageName;
    std::string PackageVersion;
    std::vector<PackageAssetRecord> Assets;
    std::vector<PackageBundleRecord> Bundles;

    /// Parses and checks a manifest's text. Use only for text that is trusted (written by this process,
    /// or already verified); see `LoadSigned`.
    [[nodiscard]] static PackageManifest Parse(std::string_view text);
    /// Checks `signatureText` (the signature file's content) against the exact `manifestBytes` with
    /// `publicKey`, then parses them. A signature that does not verify throws `Exception` "The manifest
    /// signature does not verify with the package's public key."; a malformed signature file throws
    /// `FormatException`.
    [[nodiscard]] static PackageManifest LoadSigned(std::span<const std::uint8_t> manifestBytes,
                                                    std::string_view signatureText,
                                                    const PackageSignature::Key& publicKey);
    /// Parses the bytes without a signature; for a host that has turned signatures off explicitly.
    [[nodiscard]] static PackageManifest LoadUnsigned(std::span<const std::uint8_t> manifestBytes);

    /// The manifest's text (keys in a fixed order, two-space indentation, a final line feed). Throws
    /// `FormatException` when the manifest would not pass `Parse`.
    [[nodiscard]] std::string ToJson() const;

    /// The bundle of this name, or null.
    [[nodiscard]] const PackageBundleRecord* FindBundle(std::string_view bundleName) const noexcept;
    /// The asset of this address, or else of this path; null when neither matches.
    [[nodiscard]] const PackageAssetRecord* FindAsset(std::string_view location) const noexcept;
    /// The assets carrying any of `tags`, in manifest order.
    [[nodiscard]] std::vector<const PackageAssetRecord*> FindAssetsByTags(std::span<const std::string> tags) const;

    /// Whether `name` is a plain file name, one that stays inside the folder it is joined to: 1 to 255
    /// bytes, not "." or "..", no "/", "\", "..", ":" or control character (NUL included), and not
    /// ending with `PackageCache::TempSuffix`. The one check for every file name of a package.
    [[nodiscard]] static bool IsPlainFileName(std::string_view name) noexcept;
    /// Whether `text` can be a package name or version: 1 to 64 of A-Z a-z 0-9 . _ - and not "." or
    /// "..". Both become parts of file names.
    [[nodiscard]] static bool IsValidName(std::string_view text) noexcept;

    /// "<package>_<version>.manifest.json".
    [[nodiscard]] static std::string ManifestFileName(const std::string& packageName, const std::string& version);
    /// The manifest file name + ".sig".
    [[nodiscard]] static std::string SignatureFileName(const std::string& packageName, const std::string& version);

    /// The text of a bundle kind ("plain", "offset", "scrambled", "memory").
    [[nodiscard]] static const char* KindName(BundleKind kind) noexcept;

private:
    void Validate() const;
};

} // namespace Corvel
