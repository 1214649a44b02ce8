#pragma once
/// Opens a package's bundle file by the kind its manifest records, through the host's decryption
/// services: a plain file directly, an offset file from the offset the services give, a scrambled file
/// through the stream they open (reads capped at their buffer size), a memory bundle from the bytes
/// they return. The container on top is always the same `BundleReader`.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Packages/BundleReader.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageServices.h"

namespace Corvel {

class BundleFile
{
public:
    /// The container of a (non-raw) bundle stored at `filePath`. `decryption` may be null for a plain
    /// bundle; any other kind without it throws `InvalidOperationException`. Exceptions of the services
    /// and of the file pass through; a damaged container throws `FormatException`.
    [[nodiscard]] static BundleReader Open(const PackageBundleRecord& bundle, const std::string& filePath,
                                           IDecryptionServices* decryption);
    /// The bytes of a raw bundle (the whole bundle, after the offset or the descrambling).
    [[nodiscard]] static std::vector<std::uint8_t> ReadRaw(const PackageBundleRecord& bundle, const std::string& filePath,
                                                           IDecryptionServices* decryption);
};

} // namespace Corvel
