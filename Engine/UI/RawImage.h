#pragma once
/// A rectangle that shows a texture (a render texture, say) as it is, tinted by the colour; no texture
/// draws the plain colour.

#include <memory>

#include "Engine/Render/Texture.h"
#include "Engine/UI/Graphic.h"

namespace Corvel {

class RawImage final : public Graphic
{
public:
    /// The texture shown; null for none. The image shares it with whoever made it.
    [[nodiscard]] const std::shared_ptr<Texture>& GetTexture() const noexcept { return m_Texture; }
    void SetTexture(std::shared_ptr<Texture> texture) noexcept { m_Texture = std::move(texture); }

private:
    std::shared_ptr<Texture> m_Texture;
};

} // namespace Corvel
