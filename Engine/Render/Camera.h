#pragma once
/// A camera on a scene object: it draws the layers its culling mask selects while it is enabled.

#include <cstdint>

#include "Engine/Scene/Component.h"

namespace Corvel {

class Camera : public Component
{
public:
    /// Bit n selects layer n (0..31); -1 (default) selects every layer, 0 none.
    [[nodiscard]] std::int32_t GetCullingMask() const noexcept { return m_CullingMask; }
    void SetCullingMask(std::int32_t mask) noexcept { m_CullingMask = mask; }
    /// True when the culling mask selects `layer`; false for layers outside 0..31.
    [[nodiscard]] bool DrawsLayer(int layer) const noexcept;

private:
    CORVEL_REFLECT(Camera)
    std::int32_t m_CullingMask = -1;
};

} // namespace Corvel
