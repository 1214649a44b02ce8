#pragma once
/// `BundleStream`: the file stream of a scrambled bundle file. Every byte of such a file is the
/// bundle's byte combined by exclusive or with one key byte, so the file has the bundle's length and
/// seeking works on it unchanged; `Read` decodes exactly the bytes it delivers.
///
/// The key is obfuscation only: it keeps casual tools from recognising the files, nothing more. It is
/// one byte, shipped in the application and in the packing tool, and recovered from any file in
/// moments. Integrity comes from the signed manifest's SHA-256 of every file, never from this.

#include <cstdint>
#include <string>

#include "Engine/Storage/FileStream.h"

namespace QEL {

class BundleStream : public ::Corvel::FileStream
{
public:
    /// The default key; the setting `GlobalSettings::GetBundleStreamKey` starts at this value, and
    /// qel-pack's --scramble-key defaults to it.
    static constexpr std::uint8_t KEY = 0xA7;

    BundleStream(const std::string& path, ::Corvel::FileMode mode, ::Corvel::FileAccess access,
                 ::Corvel::FileShare share, std::uint8_t key = KEY);
    BundleStream(const std::string& path, ::Corvel::FileMode mode, std::uint8_t key = KEY);

    using ::Corvel::FileStream::Read;
    /// Reads as the file stream does, then decodes the n bytes read (and only those).
    std::size_t Read(std::span<std::uint8_t> buffer) override;

    [[nodiscard]] std::uint8_t Key() const noexcept { return m_Key; }

private:
    std::uint8_t m_Key;
};

} // namespace QEL
