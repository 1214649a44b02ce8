#pragma once
/// The resource manager's answers to the package's service hooks (Engine/Packages/PackageServices.h),
/// handed to the package per play mode when it is initialised:
///
///     GameDecryptionServices          offline, host, web   offset and scrambled bundle files
///     GameQueryServices               host, web            files shipped with the application
///     RemoteServices                  host, web            addresses of remote files
///     DefaultDeliveryQueryServices    host                 files delivered by other means: none

#include <cstdint>
#include <string>

#include "Engine/Packages/PackageServices.h"

namespace QEL {

class GameDecryptionServices : public ::Corvel::IDecryptionServices
{
public:
    /// Where an offset file's bundle begins; the bytes before it are not read.
    static constexpr std::uint64_t FileOffset = 32;
    /// The largest read on a scrambled file's stream.
    static constexpr std::uint32_t ManagedReadBufferSize = 1024;

    /// Scrambled files are decoded with the settings' `BundleStreamKey` as it is now.
    GameDecryptionServices();
    /// Scrambled files are decoded with `bundleStreamKey`.
    explicit GameDecryptionServices(std::uint8_t bundleStreamKey) : m_BundleStreamKey(bundleStreamKey) {}

    /// 32 for every file.
    [[nodiscard]] std::uint64_t GetFileOffset(const ::Corvel::DecryptFileInfo& fileInfo) override;
    /// Not supported: throws `NotImplementedException`.
    [[nodiscard]] std::vector<std::uint8_t> LoadFromMemory(const ::Corvel::DecryptFileInfo& fileInfo) override;
    /// A `BundleStream` over the file (open existing, read access, shared for reading); a missing or
    /// unreadable file throws the file stream's `IOException`.
    [[nodiscard]] std::unique_ptr<::Corvel::Stream> LoadFromStream(const ::Corvel::DecryptFileInfo& fileInfo) override;
    /// 1024.
    [[nodiscard]] std::uint32_t GetManagedReadBufferSize() override;

private:
    std::uint8_t m_BundleStreamKey;
};

class GameQueryServices : public ::Corvel::IBuildinQueryServices
{
public:
    /// `StreamingAssetsHelper::FileExists(packageName, fileName)`.
    [[nodiscard]] bool Query(const std::string& packageName, const std::string& fileName) override;
};

class RemoteServices : public ::Corvel::IRemoteServices
{
public:
    RemoteServices(std::string defaultHostServer, std::string fallbackHostServer)
        : _defaultHostServer(std::move(defaultHostServer)), _fallbackHostServer(std::move(fallbackHostServer)) {}

    /// The main server + "/" + `fileName`, as they are (a server ending in "/" gives "//").
    [[nodiscard]] std::string GetRemoteMainURL(const std::string& fileName) override;
    /// The fallback server + "/" + `fileName`.
    [[nodiscard]] std::string GetRemoteFallbackURL(const std::string& fileName) override;

private:
    const std::string _defaultHostServer;
    const std::string _fallbackHostServer;
};

class DefaultDeliveryQueryServices : public ::Corvel::IDeliveryQueryServices
{
public:
    /// False for every file.
    [[nodiscard]] bool Query(const std::string& packageName, const std::string& fileName) override;
    /// No file is delivered: throws `NotImplementedException`.
    [[nodiscard]] std::string GetFilePath(const std::string& packageName, const std::string& fileName) override;
};

} // namespace QEL
