/*
 * Routes the engine's event overrides through two `Fire` overloads to public callback fields that
 * the game code assigns directly. Pointer and drag callbacks receive the event data, whereas
 * click, select and update-selected callbacks receive only the object. `Get` finds or adds the
 * component, and `OnTeardown` empties the fields. None of the overrides calls the base class
 * version.
 */
#include "Extension/UI/EventTriggerListener.h"

#include "Engine/Core/Exception.h"
#include "Engine/Input/Input.h"

CORVEL_TYPE(QEL::EventTriggerListener, "QEL.EventTriggerListener", Corvel::EventTrigger)

namespace QEL {

using Corvel::BaseEventData;
using Corvel::PointerEventData;

namespace {

/// Calls a copy: a callback may replace itself.
void Fire(EventTriggerListener::EventDelegate callback, Corvel::GameObject* go, PointerEventData& e)
{
    if (callback)
        callback(go, e);
}

void Fire(EventTriggerListener::VoidDelegate callback, Corvel::GameObject* go)
{
    if (callback)
        callback(go);
}

} // namespace

EventTriggerListener* EventTriggerListener::Get(Corvel::GameObject* go, float time, bool play_ani, float scale)
{
    (void)time;
    (void)play_ani;
    (void)scale;
    // Checked before any component lookup, so a destroyed object throws just as a null one does.
    if (!go || go->IsDestroyed())
        throw Corvel::ArgumentNullException("go");
    auto* listener = go->GetComponent<EventTriggerListener>();
    return listener ? listener : go->AddComponent<EventTriggerListener>();
}

void EventTriggerListener::OnPointerClick(PointerEventData&)
{
    // The count is 0 when no finger is down, so such clicks pass; with two touches the click is
    // dropped. Presses, releases and drags have no such check.
    if (Corvel::Input::touchCount() <= 1)
        Fire(OnClick, gameObject());
}

void EventTriggerListener::OnPointerDown(PointerEventData& e) { Fire(OnDown, gameObject(), e); }
void EventTriggerListener::OnPointerUp(PointerEventData& e) { Fire(OnUp, gameObject(), e); }
void EventTriggerListener::OnPointerEnter(PointerEventData& e) { Fire(OnEnter, gameObject(), e); }
void EventTriggerListener::OnPointerExit(PointerEventData& e) { Fire(OnExit, gameObject(), e); }
void EventTriggerListener::OnSelect(BaseEventData&) { Fire(OnSelectEvent, gameObject()); }
void EventTriggerListener::OnUpdateSelected(BaseEventData&) { Fire(OnUpdateSelect, gameObject()); }
void EventTriggerListener::OnBeginDrag(PointerEventData& e) { Fire(OnDragBegin, gameObject(), e); }
void EventTriggerListener::OnDrag(PointerEventData& e) { Fire(OnDragEvent, gameObject(), e); }
void EventTriggerListener::OnEndDrag(PointerEventData& e) { Fire(OnDragEnd, gameObject(), e); }
void EventTriggerListener::OnDrop(PointerEventData& e) { Fire(OnDropEvent, gameObject(), e); }

// Resetting a field drops whatever target its delegate was bound to, and `Fire` skips it from then
// on. A callback field added to the class needs its own reset here.
void EventTriggerListener::OnTeardown()
{
    OnClick = {};
    OnDown = {};
    OnExit = {};
    OnUp = {};
    OnSelectEvent = {};
    OnUpdateSelect = {};
    OnDragBegin = {};
    OnDragEvent = {};
    OnDragEnd = {};
    OnEnter = {};
    OnDropEvent = {};
}

} // namespace QEL
