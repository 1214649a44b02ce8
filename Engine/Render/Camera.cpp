#include "Engine/Render/Camera.h"

CORVEL_TYPE_FIELDS(Corvel::Camera, "Corvel.Camera", Corvel::Component)
{
    fields.Add("cullingMask", &Corvel::Camera::m_CullingMask);
}

namespace Corvel {

bool Camera::DrawsLayer(int layer) const noexcept
{
    if (layer < 0 || layer > 31)
        return false;
    return (static_cast<std::uint32_t>(m_CullingMask) >> layer & 1u) != 0;
}

} // namespace Corvel
