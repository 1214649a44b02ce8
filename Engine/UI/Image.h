#pragma once
/// A filled rectangle drawn with a sprite (by name) tinted by the colour; no sprite draws the plain colour.

#include <string>

#include "Engine/UI/Graphic.h"

namespace Corvel {

class Image final : public Graphic
{
public:
    /// The sprite's name; empty for none.
    [[nodiscard]] const std::string& GetSprite() const noexcept { return m_Sprite; }
    void SetSprite(std::string sprite) { m_Sprite = std::move(sprite); }

private:
    CORVEL_REFLECT(Image)

    std::string m_Sprite;
};

} // namespace Corvel
