#pragma once
// Builds a signed package from a content folder and a package description (docs/packages.md).

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageSignature.h"

namespace QelPack {

struct BuildOptions
{
    /// The folder the description's file paths are relative to.
    std::string ContentDir;
    /// The package description (JSON).
    std::string DescriptionPath;
    /// Receives every bundle, the version file, the manifest and its signature (the server's folder).
    std::string OutputDir;
    /// When set, receives the built-in bundles, the version file, the manifest and its signature (the
    /// package's folder inside the streaming-assets folder).
    std::string BuildinOutputDir;
    /// When set, the "BuildinFileManifest" data asset is written to this file.
    std::string BuildinListPath;
    /// The private key that signs the manifest.
    Corvel::PackageSignature::Key PrivateKey{};
    /// The code of scrambled and memory bundles.
    std::uint8_t ScrambleKey = 0;
};

struct BuildResult
{
    Corvel::PackageManifest Manifest;
    std::vector<std::string> BuildinFiles;
};

/// Builds the package; throws `Corvel::Exception` (or a derived one) with a message naming the fault.
BuildResult Build(const BuildOptions& options);

} // namespace QelPack
