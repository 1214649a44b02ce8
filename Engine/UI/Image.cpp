/*
 * Registers the image type under Graphic, adding its sprite name.
 */
#include "Engine/UI/Image.h"

CORVEL_TYPE_FIELDS(Corvel::Image, "Corvel.Image", Corvel::Graphic)
{
    fields.Add("sprite", &Corvel::Image::m_Sprite);
}
