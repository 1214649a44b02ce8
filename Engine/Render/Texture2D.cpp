/*
 * Builds textures from supplied pixels; the format chooses float or byte storage in the base
 * class, and both keep alpha.
 */
#include "Engine/Render/Texture2D.h"

CORVEL_TYPE(Corvel::Texture2D, "Corvel.Texture2D", Corvel::Texture)

namespace Corvel {

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : Texture(width, height, format == TextureFormat::RGBAFloat, true), m_Format(format)
{
    m_Loaded.SetTypeName("Texture2D");
}

std::shared_ptr<Texture2D> Texture2D::FromPixels(int width, int height, std::span<const Color> pixels,
                                                 TextureFormat format)
{
    auto texture = std::make_shared<Texture2D>(width, height, format);
    // Throws on a wrong pixel count, and the new texture is then released.
    texture->SetPixels(pixels);
    return texture;
}

} // namespace Corvel
