/*
 * Opens a file like its base stream and undoes the key in the caller's buffer after each read.
 */
#include "GameFramework/Resource/BundleStream.h"

namespace QEL {

BundleStream::BundleStream(const std::string& path, ::Corvel::FileMode mode, ::Corvel::FileAccess access,
                           ::Corvel::FileShare share, std::uint8_t key)
    : ::Corvel::FileStream(path, mode, access, share), m_Key(key)
{
}

BundleStream::BundleStream(const std::string& path, ::Corvel::FileMode mode, std::uint8_t key)
    : ::Corvel::FileStream(path, mode), m_Key(key)
{
}

std::size_t BundleStream::Read(std::span<std::uint8_t> buffer)
{
    const std::size_t n = ::Corvel::FileStream::Read(buffer);
    // With key 0xA7, a stored 0xE6 becomes 0x41. Bytes past `n` stay as the caller left them.
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] ^= m_Key;
    return n;
}

} // namespace QEL
