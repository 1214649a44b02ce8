#pragma once
/// Forwards clicks, double clicks (a click whose click count is 2), presses and releases of its object
/// to replaceable callbacks, and tells whether a pointer holds it.

#include "Engine/Core/Delegate.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/PointerEventData.h"

namespace QEL {

class ClickEventListener : public Corvel::Component,
                           public Corvel::IPointerClickHandler,
                           public Corvel::IPointerDownHandler,
                           public Corvel::IPointerUpHandler
{
public:
    using Handler = Corvel::Delegate<void(Corvel::GameObject*)>;

    /// The listener on `obj`, added when absent. Throws `ArgumentNullException` for a null object.
    static ClickEventListener* Get(Corvel::GameObject* obj);

    void SetClickEventHandler(Handler handler) { _clickedHandler = std::move(handler); }
    void SetDoubleClickEventHandler(Handler handler) { _doubleClickedHandler = std::move(handler); }
    void SetPointerDownHandler(Handler handler) { _onPointerDownHandler = std::move(handler); }
    void SetPointerUpHandler(Handler handler) { _onPointerUpHandler = std::move(handler); }

    [[nodiscard]] bool IsPressed() const noexcept { return _isPressed; }

    void OnPointerClick(Corvel::PointerEventData& eventData) override;
    void OnPointerDown(Corvel::PointerEventData& eventData) override;
    void OnPointerUp(Corvel::PointerEventData& eventData) override;

private:
    Handler _clickedHandler;
    Handler _doubleClickedHandler;
    Handler _onPointerDownHandler;
    Handler _onPointerUpHandler;
    bool _isPressed = false;
};

} // namespace QEL
