#pragma once
/// The input receiver of a canvas: while it is enabled, pointer input may reach the canvas's widgets.
/// Views switch it off to make a canvas they hide ignore the pointer: the event system then hits
/// nothing on its object or below it. A canvas without one receives input.

#include "Engine/Scene/Component.h"

namespace Corvel {

class GraphicRaycaster final : public Component
{
};

} // namespace Corvel
