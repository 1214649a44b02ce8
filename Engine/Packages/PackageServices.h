#pragma once
/// The service hooks through which a package asks its host how to read bundle files, which files ship
/// with the application, which are delivered by other means and where the remote files live. The host
/// hands implementations to the package when it initialises it; the package calls them on the main
/// thread and turns an exception from a hook into a failed load carrying its message.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel {

class Stream;

/// How a bundle file holds its bundle; recorded per bundle in the manifest.
enum class BundleKind
{
    /// The file is the bundle.
    Plain = 0,
    /// The bundle begins `IDecryptionServices::GetFileOffset` bytes into the file.
    Offset = 1,
    /// The file is read through the stream that `IDecryptionServices::LoadFromStream` opens.
    Scrambled = 2,
    /// The bundle is loaded from bytes that `IDecryptionServices::LoadFromMemory` returns.
    Memory = 3,
};

/// The bundle file a decryption request is about.
struct DecryptFileInfo
{
    /// The bundle's name in the manifest.
    std::string BundleName;
    /// The full path of the file on disk.
    std::string FileLoadPath;
};

/// Reading bundle files that are not plain. Every kind but `Plain` consults it.
class IDecryptionServices
{
public:
    virtual ~IDecryptionServices() = default;
    /// Offset kind: where the bundle begins in the file, in bytes.
    [[nodiscard]] virtual std::uint64_t GetFileOffset(const DecryptFileInfo& fileInfo) = 0;
    /// Memory kind: the bundle's bytes.
    [[nodiscard]] virtual std::vector<std::uint8_t> LoadFromMemory(const DecryptFileInfo& fileInfo) = 0;
    /// Scrambled kind: a seekable stream that reads as the bundle.
    [[nodiscard]] virtual std::unique_ptr<Stream> LoadFromStream(const DecryptFileInfo& fileInfo) = 0;
    /// Scrambled kind: the largest read the package makes on that stream, in bytes.
    [[nodiscard]] virtual std::uint32_t GetManagedReadBufferSize() = 0;
};

/// Whether a file ships with the application (in the streaming-assets folder).
class IBuildinQueryServices
{
public:
    virtual ~IBuildinQueryServices() = default;
    [[nodiscard]] virtual bool Query(const std::string& packageName, const std::string& fileName) = 0;
};

/// Files delivered by other means than the package's own download.
class IDeliveryQueryServices
{
public:
    virtual ~IDeliveryQueryServices() = default;
    [[nodiscard]] virtual bool Query(const std::string& packageName, const std::string& fileName) = 0;
    /// The full path of a delivered file.
    [[nodiscard]] virtual std::string GetFilePath(const std::string& packageName, const std::string& fileName) = 0;
};

/// The addresses of remote files.
class IRemoteServices
{
public:
    virtual ~IRemoteServices() = default;
    [[nodiscard]] virtual std::string GetRemoteMainURL(const std::string& fileName) = 0;
    [[nodiscard]] virtual std::string GetRemoteFallbackURL(const std::string& fileName) = 0;
};

} // namespace Corvel
