#pragma once
/// Reads what the loader checks in a shared object's image before any of its code can run.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Corvel {

class SharedObjectImage
{
public:
    /// The DT_SONAME of a 64-bit ELF shared object built for this machine, or nullopt when it has none.
    /// Throws `FormatException` when the image is no such shared object or its dynamic section does not
    /// fit the image.
    [[nodiscard]] static std::optional<std::string> ReadSoname(std::span<const std::uint8_t> image);
};

} // namespace Corvel
