#pragma once
/// A push button: a left click (or tap) on an interactable button invokes `onClick`. The pointer
/// handlers are virtual so that derived buttons can add behaviour and chain to these; the button itself
/// keeps whether a pointer is over it and whether one holds it down.

#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class Button : public Selectable,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerDownHandler,
               public IPointerUpHandler
{
public:
    Button() = default;

    /// Listeners of the click, in the order added.
    UIEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    /// Left button and touches only.
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    /// Clicks the button as the pointer would: nothing when it is not interactable.
    void Press();

    [[nodiscard]] bool IsPointerInside() const noexcept { return m_PointerInside; }
    [[nodiscard]] bool IsPointerDown() const noexcept { return m_PointerDown; }

protected:
    void OnDisabled() override;

private:
    bool m_PointerInside = false;
    bool m_PointerDown = false;
};

} // namespace Corvel
