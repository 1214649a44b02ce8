#include "Engine/UI/Button.h"

CORVEL_TYPE(Corvel::Button, "Corvel.Button", Corvel::Selectable)

namespace Corvel {

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    Press();
}

void Button::Press()
{
    if (!IsInteractable())
        return;
    onClick.Invoke();
}

} // namespace Corvel
