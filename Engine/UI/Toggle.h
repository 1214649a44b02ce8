#pragma once
/// A check box: a left click on an interactable toggle flips `isOn` and invokes `onValueChanged`
/// with the new value. The optional `graphic` (the check mark) is shown while on.

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class Toggle final : public Selectable, public IPointerClickHandler
{
public:
    UIEvent<bool> onValueChanged;

    [[nodiscard]] bool GetIsOn() const noexcept { return m_IsOn; }
    /// Sets the value; a change invokes `onValueChanged`.
    void SetIsOn(bool value);
    /// Sets the value without invoking listeners.
    void SetIsOnWithoutNotify(bool value);

    /// The check mark object, activated while on (may be null).
    [[nodiscard]] GameObject* GetGraphic() const noexcept { return m_Graphic.Get(); }
    void SetGraphic(GameObject* graphic);

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnabled() override;

private:
    CORVEL_REFLECT(Toggle)
    void ShowGraphic();

    bool m_IsOn = false;
    Ref<GameObject> m_Graphic;
};

} // namespace Corvel
