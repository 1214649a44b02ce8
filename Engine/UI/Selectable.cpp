/*
 * Registers the interactable flag as a named field on the type.
 */
#include "Engine/UI/Selectable.h"

CORVEL_TYPE_FIELDS(Corvel::Selectable, "Corvel.Selectable", Corvel::Component)
{
    fields.Add("interactable", &Corvel::Selectable::m_Interactable);
}
