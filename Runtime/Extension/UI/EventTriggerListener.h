#pragma once
/// Forwards every UI event of its object to a plain callback (a callback not set is skipped). A click
/// is forwarded only while at most one touch is on the screen. Removing the component clears all
/// eleven callbacks.
///
///     EventTriggerListener::Get(btn)->OnClick = Corvel::Delegate<void(Corvel::GameObject*)>(this, &Panel::OnOk);

#include "Engine/Core/Delegate.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/EventTrigger.h"

namespace QEL {

class EventTriggerListener : public Corvel::EventTrigger
{
public:
    using VoidDelegate = Corvel::Delegate<void(Corvel::GameObject*)>;
    using EventDelegate = Corvel::Delegate<void(Corvel::GameObject*, Corvel::PointerEventData&)>;
    /// Declared for the game code.
    using ClickEffectDelegate = Corvel::Delegate<void()>;

    VoidDelegate OnClick;
    EventDelegate OnDown;
    EventDelegate OnExit;
    EventDelegate OnUp;
    VoidDelegate OnSelectEvent;
    VoidDelegate OnUpdateSelect;
    EventDelegate OnDragBegin;
    EventDelegate OnDragEvent;
    EventDelegate OnDragEnd;
    EventDelegate OnEnter;
    EventDelegate OnDropEvent;

    /// The listener on `go`, added when absent; the last three parameters have no effect. Throws
    /// `ArgumentNullException` for a null object.
    static EventTriggerListener* Get(Corvel::GameObject* go, float time = -1.0f, bool play_ani = true, float scale = 1.0f);

    void OnPointerClick(Corvel::PointerEventData& eventData) override;
    void OnPointerDown(Corvel::PointerEventData& eventData) override;
    void OnPointerUp(Corvel::PointerEventData& eventData) override;
    void OnPointerEnter(Corvel::PointerEventData& eventData) override;
    void OnPointerExit(Corvel::PointerEventData& eventData) override;
    void OnSelect(Corvel::BaseEventData& eventData) override;
    void OnUpdateSelected(Corvel::BaseEventData& eventData) override;
    void OnBeginDrag(Corvel::PointerEventData& eventData) override;
    void OnDrag(Corvel::PointerEventData& eventData) override;
    void OnEndDrag(Corvel::PointerEventData& eventData) override;
    void OnDrop(Corvel::PointerEventData& eventData) override;

protected:
    void OnTeardown() override;
};

} // namespace QEL
