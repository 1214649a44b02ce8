#pragma once
/// A texture made from pixels the program supplies (test patterns, decoded images).

#include <memory>
#include <span>

#include "Engine/Render/Texture.h"

namespace Corvel {

enum class TextureFormat
{
    /// 8-bit red, green, blue and alpha.
    RGBA32 = 4,
    /// 32-bit float red, green, blue and alpha.
    RGBAFloat = 20,
};

class Texture2D : public Texture
{
public:
    /// A transparent black image; throws `ArgumentException` for a size outside 1..`MaxSize`.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    /// An image of the given pixels, row by row from the bottom (exactly width × height of them).
    [[nodiscard]] static std::shared_ptr<Texture2D> FromPixels(int width, int height, std::span<const Color> pixels,
                                                               TextureFormat format = TextureFormat::RGBA32);

    [[nodiscard]] TextureFormat GetFormat() const noexcept { return m_Format; }

private:
    TextureFormat m_Format;
};

} // namespace Corvel
