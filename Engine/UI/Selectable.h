#pragma once
/// The base of interactive widgets: a widget that is not interactable ignores the pointer.

#include "Engine/Scene/Component.h"

namespace Corvel {

class Selectable : public Component
{
public:
    [[nodiscard]] bool GetInteractable() const noexcept { return m_Interactable; }
    void SetInteractable(bool value) noexcept { m_Interactable = value; }
    /// Interactable, enabled and active in the scene.
    [[nodiscard]] bool IsInteractable() const noexcept { return m_Interactable && IsActiveAndEnabled(); }

protected:
    Selectable() = default;

private:
    CORVEL_REFLECT(Selectable)

    bool m_Interactable = true;
};

} // namespace Corvel
