/*
 * Turns pointer events into the button's hover and hold flags and its click event. Clicks from the
 * pointer and direct calls both pass through `Press`, which holds the check for being
 * interactable.
 */
#include "Engine/UI/Button.h"

CORVEL_TYPE(Corvel::Button, "Corvel.Button", Corvel::Selectable)

namespace Corvel {

void Button::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    Press();
}

void Button::OnPointerEnter(PointerEventData& eventData)
{
    (void)eventData;
    m_PointerInside = true;
}

void Button::OnPointerExit(PointerEventData& eventData)
{
    (void)eventData;
    m_PointerInside = false;
}

void Button::OnPointerDown(PointerEventData& eventData)
{
    if (eventData.button == InputButton::Left)
        m_PointerDown = true;
}

void Button::OnPointerUp(PointerEventData& eventData)
{
    if (eventData.button == InputButton::Left)
        m_PointerDown = false;
}

void Button::OnDisabled()
{
    // A disabled component gets no exit or up event, so the flags would otherwise stay set.
    m_PointerInside = false;
    m_PointerDown = false;
}

void Button::Press()
{
    if (!IsInteractable())
        return;
    onClick.Invoke();
}

} // namespace Corvel
