/*
 * Registers the label's fields and gives a new label black colour and no raycasts, through the
 * setters inherited from Graphic.
 */
#include "Engine/UI/Text.h"

CORVEL_TYPE_FIELDS(Corvel::Text, "Corvel.Text", Corvel::Graphic)
{
    fields.Add("text", &Corvel::Text::m_Text);
    fields.Add("fontSize", &Corvel::Text::m_FontSize);
    fields.Add("richText", &Corvel::Text::m_RichText);
}

namespace Corvel {

Text::Text()
{
    SetColor(Color::Black());
    SetRaycastTarget(false);
}

} // namespace Corvel
