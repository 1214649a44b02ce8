/*
 * Clicks and setters all end in ShowGraphic, which makes the check mark's active state match the
 * value before listeners hear of a change.
 */
#include "Engine/UI/Toggle.h"

CORVEL_TYPE_FIELDS(Corvel::Toggle, "Corvel.Toggle", Corvel::Selectable)
{
    fields.Add("isOn", &Corvel::Toggle::m_IsOn);
    fields.Add("graphic", &Corvel::Toggle::m_Graphic);
}

namespace Corvel {

void Toggle::SetIsOn(bool value)
{
    if (value == m_IsOn)
        return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    m_IsOn = value;
    ShowGraphic();
}

void Toggle::SetGraphic(GameObject* graphic)
{
    m_Graphic = graphic;
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left || !IsInteractable())
        return;
    SetIsOn(!m_IsOn);
}

// A graphic outside the scene is skipped by ShowGraphic, so enabling the toggle gives it another
// chance to match.
void Toggle::OnEnabled() { ShowGraphic(); }

void Toggle::ShowGraphic()
{
    GameObject* graphic = m_Graphic.Get();
    if (graphic && graphic->IsInScene() && graphic->activeSelf() != m_IsOn)
        graphic->SetActive(m_IsOn);
}

} // namespace Corvel
