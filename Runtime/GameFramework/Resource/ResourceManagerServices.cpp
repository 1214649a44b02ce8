/*
 * Tells the package system how to open bundles, which files shipped with the application, and
 * where remote files lie. The answers come from constants, the stored key and servers, and the
 * helper for shipped files.
 */
#include "GameFramework/Resource/ResourceManagerServices.h"

#include "GameFramework/Resource/BundleStream.h"
#include "GameFramework/Resource/StreamingAssetsHelper.h"
#include "GameSettings/SettingsUtils.h"

namespace QEL {
GameDecryptionServices::GameDecryptionServices()
    : m_BundleStreamKey(SettingsUtils::GlobalSettings().GetBundleStreamKey())
{
}

std::uint64_t GameDecryptionServices::GetFileOffset(const ::Corvel::DecryptFileInfo&) { return FileOffset; }

std::vector<std::uint8_t> GameDecryptionServices::LoadFromMemory(const ::Corvel::DecryptFileInfo&)
{
    // Bundles are served by offset or through `LoadFromStream`; there is no decoding into a memory
    // buffer.
    throw ::Corvel::NotImplementedException();
}

std::unique_ptr<::Corvel::Stream> GameDecryptionServices::LoadFromStream(const ::Corvel::DecryptFileInfo& fileInfo)
{
    // The stream gets the key with the path, so decoding belongs to the stream and not to this
    // class.
    return std::make_unique<BundleStream>(fileInfo.FileLoadPath, ::Corvel::FileMode::Open, ::Corvel::FileAccess::Read,
                                          ::Corvel::FileShare::Read, m_BundleStreamKey);
}

std::uint32_t GameDecryptionServices::GetManagedReadBufferSize() { return ManagedReadBufferSize; }

bool GameQueryServices::Query(const std::string& packageName, const std::string& fileName)
{
    return StreamingAssetsHelper::FileExists(packageName, fileName);
}

// For example, server "host/res" and file "a.bundle" give "host/res/a.bundle".
std::string RemoteServices::GetRemoteMainURL(const std::string& fileName) { return _defaultHostServer + "/" + fileName; }

std::string RemoteServices::GetRemoteFallbackURL(const std::string& fileName)
{
    return _fallbackHostServer + "/" + fileName;
}

bool DefaultDeliveryQueryServices::Query(const std::string&, const std::string&) { return false; }

std::string DefaultDeliveryQueryServices::GetFilePath(const std::string&, const std::string&)
{
    // `Query` denies every file, so there is no path to give.
    throw ::Corvel::NotImplementedException();
}

} // namespace QEL
