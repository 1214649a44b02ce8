#pragma once
/// Texture images as PNG files: 8-bit RGBA, the top row first (pixel rows are stored from the bottom).
/// Float channels are clamped to 0..1.

#include <cstdint>
#include <string>
#include <vector>

namespace Corvel {

class Texture;

class ImageConversion
{
public:
    /// The texture as PNG bytes; throws `InvalidOperationException` when encoding fails.
    [[nodiscard]] static std::vector<std::uint8_t> EncodeToPNG(const Texture& texture);
    /// Writes the texture as a PNG file (atomically); throws `IOException` when the file cannot be written.
    static void WritePNG(const Texture& texture, const std::string& path);
};

} // namespace Corvel
