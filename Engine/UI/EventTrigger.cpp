/*
 * Routes each UI event to the callbacks registered for its kind. Every handler passes its event,
 * with the matching kind, to one shared loop, which walks the list in order and invokes the
 * entries whose kind is equal. The same event object reaches them all, so a change made by one
 * callback is seen by the next.
 */
#include "Engine/UI/EventTrigger.h"

CORVEL_TYPE(Corvel::EventTrigger, "Corvel.EventTrigger", Corvel::Component)

namespace Corvel {

void EventTrigger::Run(EventTriggerType id, BaseEventData& eventData)
{
    // By index: a callback may add entries.
    for (std::size_t i = 0; i < m_Triggers.size(); ++i)
        if (m_Triggers[i].eventID == id) {
            // The local copy stays valid while it runs, even if a listener's push_back reallocates
            // the list and destroys the stored entry. The size is read again each turn, so a
            // matching entry appended here still runs in this pass.
            const UIEvent<BaseEventData&> callback = m_Triggers[i].callback;
            callback.Invoke(eventData);
        }
}

void EventTrigger::OnPointerEnter(PointerEventData& e) { Run(EventTriggerType::PointerEnter, e); }
void EventTrigger::OnPointerExit(PointerEventData& e) { Run(EventTriggerType::PointerExit, e); }
void EventTrigger::OnPointerDown(PointerEventData& e) { Run(EventTriggerType::PointerDown, e); }
void EventTrigger::OnPointerUp(PointerEventData& e) { Run(EventTriggerType::PointerUp, e); }
void EventTrigger::OnPointerClick(PointerEventData& e) { Run(EventTriggerType::PointerClick, e); }
void EventTrigger::OnInitializePotentialDrag(PointerEventData& e) { Run(EventTriggerType::InitializePotentialDrag, e); }
void EventTrigger::OnBeginDrag(PointerEventData& e) { Run(EventTriggerType::BeginDrag, e); }
void EventTrigger::OnDrag(PointerEventData& e) { Run(EventTriggerType::Drag, e); }
void EventTrigger::OnEndDrag(PointerEventData& e) { Run(EventTriggerType::EndDrag, e); }
void EventTrigger::OnDrop(PointerEventData& e) { Run(EventTriggerType::Drop, e); }
void EventTrigger::OnSelect(BaseEventData& e) { Run(EventTriggerType::Select, e); }
void EventTrigger::OnDeselect(BaseEventData& e) { Run(EventTriggerType::Deselect, e); }
void EventTrigger::OnUpdateSelected(BaseEventData& e) { Run(EventTriggerType::UpdateSelected, e); }

} // namespace Corvel
