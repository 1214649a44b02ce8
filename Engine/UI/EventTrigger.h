/*
 * Declares a component that answers UI events from a list of entries, each pairing an event kind
 * with a callback. The event system calls the handler overrides, and these search the list through
 * a private helper. Entries are edited directly through the mutable list, so a change counts from
 * the next lookup.
 */
#pragma once
/// Receives every UI event the event system delivers and forwards each to the callbacks registered for
/// its kind (`triggers`). Derived components override the handlers instead.
///
///     EventTrigger::Entry entry{EventTriggerType::PointerDown};
///     entry.callback.AddListener([](BaseEventData& e) { ... });
///     trigger->GetTriggers().push_back(std::move(entry));

#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

// The values are explicit and have gaps (7, 8 and 12 are absent), so they can't serve as dense
// array indices.
enum class EventTriggerType
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Select = 9,
    UpdateSelected = 10,
    Deselect = 11,
    InitializePotentialDrag = 13,
    BeginDrag = 14,
    EndDrag = 15,
};

// Implementing all these interfaces makes GetEventHandler stop here for each of them, even when
// the list is empty: an enabled trigger on a child takes clicks that a parent's click handler
// would otherwise receive.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler
{
public:
    struct Entry
    {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        // Select, Deselect and UpdateSelected arrive typed only as BaseEventData; the other kinds
        // always refer to a PointerEventData, so a listener may downcast those.
        UIEvent<BaseEventData&> callback;
    };

    /// The callbacks, run in list order for the events of their kind.
    [[nodiscard]] std::vector<Entry>& GetTriggers() noexcept { return m_Triggers; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnDrop(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;

private:
    // Ignores the event's used flag, so later entries still run after Use(). Being private, it is
    // reached from a derived override only by calling the base handler.
    void Run(EventTriggerType id, BaseEventData& eventData);

    std::vector<Entry> m_Triggers;
};

} // namespace Corvel
