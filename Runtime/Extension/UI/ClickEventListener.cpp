/*
 * Turns each pointer call from the engine into at most one stored callback, chosen when the event
 * arrives and given the owning object.
 */
#include "Extension/UI/ClickEventListener.h"

#include "Engine/Core/Exception.h"

CORVEL_TYPE(QEL::ClickEventListener, "QEL.ClickEventListener", Corvel::Component)

namespace QEL {

using Corvel::PointerEventData;

namespace {

/// Calls a copy: a handler may replace itself.
void Fire(ClickEventListener::Handler handler, Corvel::GameObject* go)
{
    if (handler)
        handler(go);
}

} // namespace

ClickEventListener* ClickEventListener::Get(Corvel::GameObject* obj)
{
    if (!obj || obj->IsDestroyed())
        throw Corvel::ArgumentNullException("obj");
    auto* listener = obj->GetComponent<ClickEventListener>();
    return listener ? listener : obj->AddComponent<ClickEventListener>();
}

void ClickEventListener::OnPointerClick(PointerEventData& eventData)
{
    // Only a count of exactly 2 goes to the double-click callback; 1, 3 and later counts go to the
    // plain one.
    Fire(eventData.clickCount == 2 ? _doubleClickedHandler : _clickedHandler, gameObject());
}

void ClickEventListener::OnPointerDown(PointerEventData&)
{
    // Set before the callback, so a handler asking `IsPressed` already sees the new state.
    _isPressed = true;
    Fire(_onPointerDownHandler, gameObject());
}

void ClickEventListener::OnPointerUp(PointerEventData&)
{
    _isPressed = false;
    Fire(_onPointerUpHandler, gameObject());
}

} // namespace QEL
