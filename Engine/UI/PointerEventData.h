#pragma once
/// What a pointer event carries. One record is kept per pointer id (touches 0 and up, mouse buttons
/// -1 left, -2 right, -3 middle) and handed to the handlers; handlers may copy it.
///
/// Click count: at each press, when the handler pressed is the one that took this pointer's previous
/// press and less than `EventSystem::ClickInterval` (0.3 s of unscaled time) passed since that press,
/// the count goes up by one; otherwise it starts again at 1. The down handler already sees the new count
/// and the click event carries the count of its press, so a double tap delivers clicks with counts 1 and 2.

#include "Engine/Math/Vector.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Ref.h"

namespace Corvel {

enum class InputButton
{
    Left = 0,
    Right = 1,
    Middle = 2,
};

class PointerEventData
{
public:
    int pointerId = -1;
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
    /// The object under the pointer at the press, and the handler that took the press.
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerPress;
    /// The handler of the previous press (for the click count).
    Ref<GameObject> lastPress;
    /// True while a release may still count as a click.
    bool eligibleForClick = false;
    /// True while the pointer is held.
    bool pressed = false;
    bool used = false;

    void Use() noexcept { used = true; }
    [[nodiscard]] bool IsPointerMoving() const noexcept { return delta.x != 0.0f || delta.y != 0.0f; }
};

/// Receivers of pointer events: components implement these and the event system calls them on active
/// and enabled components.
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

} // namespace Corvel
