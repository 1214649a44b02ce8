#pragma once
/// A push button: a left click (or tap) on an interactable button invokes `onClick`. The pointer
/// handlers are virtual so that derived buttons can add behaviour and chain to these.

#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class Button : public Selectable, public IPointerClickHandler
{
public:
    Button() = default;

    /// Listeners of the click, in the order added.
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    /// Clicks the button as the pointer would: nothing when it is not interactable.
    void Press();
};

} // namespace Corvel
