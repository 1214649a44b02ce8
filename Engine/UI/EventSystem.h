#pragma once
/// Turns pointer input into widget events. Each frame, before the components' frame hooks, it reads the
/// frame's touches and real mouse buttons (`Input`) and delivers, per pointer id:
///
///     hover    the object under the pointer and its parents hear `OnPointerEnter` as the pointer comes
///              over them and `OnPointerExit` as it leaves (deepest first); a touch is over its object
///              from its press to its release, the mouse wherever it is once it moved or pressed
///     press    the topmost raycast target under the pointer is hit; `OnPointerDown` goes to the nearest
///              object (that one or a parent) with a down handler, else with a click handler; that
///              object becomes `pointerPress` and the click count is updated; the nearest select handler
///              becomes the selected object; the nearest drag handler becomes `pointerDrag`
///     move     drags begin, go on and cancel presses as PointerEventData.h describes
///     release  `OnPointerUp` to `pointerPress`; then `OnPointerClick` to it when the nearest click
///              handler under the pointer at release is that same object; then, for a drag, `OnDrop`
///              to the nearest drop handler under the pointer and `OnEndDrag` to `pointerDrag`
///
/// The selected object hears `OnUpdateSelected` every frame.
///
/// Hit test: active objects with an enabled `Graphic` whose `raycastTarget` is set, inside a canvas,
/// whose drawn rectangle contains the screen point. Topmost first: higher canvas sorting order, then
/// later in the hierarchy (depth first; later siblings draw above).
///
/// Tests can also drive it directly: `Tap` (press and release at once), `DoubleTap`, or the separate
/// `PointerDown` / `PointerMove` / `PointerUp`, on a screen point (through the hit test) or on an object
/// (no hit test, at the centre of its rectangle). A release away from the last position moves there
/// first. An exception from a handler is logged to the console's error channel and delivery goes on.

#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/UI/PointerEventData.h"

namespace Corvel {

struct RaycastResult
{
    GameObject* gameObject = nullptr;
    int sortingOrder = 0;
    /// Place in draw order (higher draws later, above).
    int depth = 0;
};

class EventSystem
{
public:
    /// Longest gap, in unscaled seconds, between presses that continue a click count.
    static constexpr double ClickInterval = 0.3;
    /// Distance in screen pixels a pointer must move from its press before a drag begins.
    static constexpr float DragThreshold = 10.0f;

    /// When off, the frame loop delivers no events from input (the direct calls below still work).
    [[nodiscard]] static bool GetEnabled() noexcept;
    static void SetEnabled(bool enabled) noexcept;

    /// Raycast targets under a screen point, topmost first.
    [[nodiscard]] static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    /// The topmost raycast target under a screen point, or null.
    [[nodiscard]] static GameObject* Raycast(Vector2 screenPoint);

    /// Press and release through the hit test.
    static void PointerDown(Vector2 screenPoint, int pointerId = -1);
    static void PointerUp(Vector2 screenPoint, int pointerId = -1);
    /// Moves a pointer (a held one drags).
    static void PointerMove(Vector2 screenPoint, int pointerId = -1);
    static void Tap(Vector2 screenPoint, int pointerId = -1);
    /// Two taps in a row: the second click has count 2.
    static void DoubleTap(Vector2 screenPoint, int pointerId = -1);
    /// Press and release on an object (it stands for the hit), at the centre of its rectangle.
    static void PointerDown(GameObject* target, int pointerId = -1);
    static void PointerUp(GameObject* target, int pointerId = -1);
    static void Tap(GameObject* target, int pointerId = -1);
    static void DoubleTap(GameObject* target, int pointerId = -1);

    /// The record of a pointer id, or null when that pointer was never used.
    [[nodiscard]] static const PointerEventData* GetPointerData(int pointerId);
    /// The selected object, or null.
    [[nodiscard]] static GameObject* GetCurrentSelectedGameObject();
    /// Selects an object (null: none): the old one hears `OnDeselect`, the new one `OnSelect`.
    static void SetSelectedGameObject(GameObject* selected);

    /// True when the pointer is over a raycast target.
    [[nodiscard]] static bool IsPointerOverGameObject(int pointerId = -1);

    struct Internal
    {
        /// Delivers the events of this frame's input (run by the frame loop).
        static void Process();
        /// Forgets every pointer; enabled.
        static void Reset();
    };
};

/// The nearest object, `object` or a parent, with an active and enabled component implementing T.
template <class T>
[[nodiscard]] GameObject* GetEventHandler(GameObject* object)
{
    for (Transform* t = object ? object->transform() : nullptr; t; t = t->GetParent()) {
        GameObject* go = t->gameObject();
        for (T* handler : go->GetComponents<T>())
            if (auto* c = dynamic_cast<Component*>(handler); c && c->IsActiveAndEnabled())
                return go;
    }
    return nullptr;
}

} // namespace Corvel
