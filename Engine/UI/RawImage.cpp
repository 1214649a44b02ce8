/*
 * Registers the texture-drawing UI component under its type name, based on `Graphic`.
 */
#include "Engine/UI/RawImage.h"

CORVEL_TYPE(Corvel::RawImage, "Corvel.RawImage", Corvel::Graphic)
