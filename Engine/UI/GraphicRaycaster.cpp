/*
 * Registers the component type without fields of its own.
 */
#include "Engine/UI/GraphicRaycaster.h"

CORVEL_TYPE(Corvel::GraphicRaycaster, "Corvel.GraphicRaycaster", Corvel::Component)
