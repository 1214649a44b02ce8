#pragma once
/// What UI events carry, and the handler interfaces components implement to receive them.
///
/// Pointer ids: touches are 0 and up (the finger id); the mouse buttons are -1 left, -2 right and
/// -3 middle (`PointerId`). One record is kept per pointer id and handed to the handlers; handlers may
/// copy it.
///
/// Click count: at each press, when the handler pressed is the one that took this pointer's previous
/// press and less than `EventSystem::ClickInterval` (0.3 s of unscaled time) passed since that press,
/// the count goes up by one; otherwise it starts again at 1. The down handler already sees the new count
/// and the click event carries the count of its press, so a double tap delivers clicks with counts 1 and 2.
/// Each pointer id counts on its own (a right click does not continue a left double click).
///
/// Drag: at the press the nearest drag handler under the pointer becomes `pointerDrag` (and hears
/// `OnInitializePotentialDrag`). Once the pointer has moved more than `EventSystem::DragThreshold`
/// pixels from the press position (at once when `useDragThreshold` is off), it hears `OnBeginDrag`,
/// then `OnDrag` at every move and `OnEndDrag` at the release, after `OnDrop` went to the nearest drop
/// handler under the pointer. When the drag begins on another object than the one pressed, the press
/// is cancelled: the pressed object hears `OnPointerUp` then and no click follows.

#include <vector>

#include "Engine/Input/InputSource.h"
#include "Engine/Math/Vector.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Ref.h"

namespace Corvel {

enum class InputButton
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

/// What every UI event carries.
class BaseEventData
{
public:
    virtual ~BaseEventData() = default;
    BaseEventData() = default;
    BaseEventData(const BaseEventData&) = default;
    BaseEventData& operator=(const BaseEventData&) = default;

    /// Set by a handler that consumed the event.
    bool used = false;
    void Use() noexcept { used = true; }
};

class PointerEventData : public BaseEventData
{
public:
    int pointerId = PointerId::MouseLeft;
    /// Left for touches and the left mouse button.
    InputButton button = InputButton::Left;
    int clickCount = 0;
    /// Unscaled time of the last press.
    double clickTime = 0.0;
    /// Screen position now, at the press, and the movement since the last event.
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;
    /// The object the hit test found under the pointer (for the current event).
    Ref<GameObject> pointerCurrentRaycast;
    /// The camera of the press; null for canvases drawn in screen space (all of them here).
    Ref<Camera> pressEventCamera;
    /// The object the pointer is over (it heard `OnPointerEnter`), and it with its parents.
    Ref<GameObject> pointerEnter;
    std::vector<Ref<GameObject>> hovered;
    /// The object under the pointer at the press, and the handler that took the press.
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerPress;
    /// The handler of the previous press (for the click count).
    Ref<GameObject> lastPress;
    /// The drag handler of the current press, and whether its drag has begun.
    Ref<GameObject> pointerDrag;
    bool dragging = false;
    /// When off, a drag begins at the first move.
    bool useDragThreshold = true;
    /// True while a release may still count as a click.
    bool eligibleForClick = false;
    /// True while the pointer is held.
    bool pressed = false;

    [[nodiscard]] bool IsPointerMoving() const noexcept { return delta.x != 0.0f || delta.y != 0.0f; }
};

/// Receivers of UI events: components implement these and the event system calls them on active and
/// enabled components.
class IPointerEnterHandler
{
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler
{
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IPointerDownHandler
{
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler
{
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler
{
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IInitializePotentialDragHandler
{
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

class IBeginDragHandler
{
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler
{
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

class IDropHandler
{
public:
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

class ISelectHandler
{
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& eventData) = 0;
};

class IDeselectHandler
{
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};

/// Called every frame on the selected object.
class IUpdateSelectedHandler
{
public:
    virtual ~IUpdateSelectedHandler() = default;
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

} // namespace Corvel
