/*
 * Makes package file contents that repeat exactly for a seed, and describes contents by name, size
 * and SHA-256.
 */
#include "Tests/Support/PackageFiles.h"

#include <span>

#include "Engine/Packages/Sha256.h"

namespace Corvel::Testing {

std::string MakeContent(std::size_t size, std::uint32_t seed)
{
    std::string content(size, '\0');
    // The + 1 gives seed 0 the state 1, since xorshift never leaves 0; its first byte is then
    // 0x21.
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : content) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return content;
}

PackageFileEntry MakeEntry(const std::string& fileName, const std::string& content)
{
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    Sha256 sha;
    sha.Update(bytes);
    return PackageFileEntry{fileName, static_cast<std::int64_t>(content.size()), Sha256::ToHex(sha.Final())};
}

} // namespace Corvel::Testing
