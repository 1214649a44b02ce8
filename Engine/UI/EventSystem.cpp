/*
 * Turns touches, mouse input and direct calls into handler calls on scene objects. A raycast picks
 * the object under the point, then `Press`, `Move` and `Release` update that pointer's record and
 * send events through `Execute`; hover, selection and drags follow from these. One record per
 * pointer id persists between frames in a shared state and carries the press, click count and drag
 * from one call to the next. Handlers may destroy objects at any moment, so records hold
 * references that are read again after handlers have run.
 */
#include "Engine/UI/EventSystem.h"

#include <algorithm>
#include <exception>
#include <map>

#include "Engine/Console/Console.h"
#include "Engine/Input/Input.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "Engine/UI/RectTransform.h"

namespace Corvel {
namespace {

struct State
{
    bool Enabled = true;
    // Adding an entry to a map leaves references to the others valid, which matters because
    // `HoverDataOf` may create the left mouse record while a caller holds another one.
    std::map<int, PointerEventData> Pointers;
    Ref<GameObject> Selected;
    bool MouseSeen = false; // the real mouse moved or pressed once
    Vector2 LastMouse;
};

State& S()
{
    static State s;
    return s;
}

PointerEventData& DataOf(int pointerId)
{
    auto [it, added] = S().Pointers.try_emplace(pointerId);
    if (added) {
        it->second.pointerId = pointerId;
        const int mouse = PointerId::MouseButtonOf(pointerId);
        // Button numbers of 0 or less count as the left button.
        it->second.button = mouse > 0 ? static_cast<InputButton>(mouse) : InputButton::Left;
    }
    return it->second;
}

/// The record that keeps the hover of a pointer: the mouse has one position for its three buttons.
PointerEventData& HoverDataOf(PointerEventData& data)
{
    return data.pointerId < 0 ? DataOf(PointerId::MouseLeft) : data;
}

/// Calls `call` on every active and enabled component of `target` implementing T, logging errors.
template <class T, class F>
void Execute(GameObject* target, F&& call)
{
    if (!target)
        return;
    for (T* handler : target->GetComponents<T>()) {
        // A handler interface is not itself a component, so a cast across to the component side
        // gives access to its enabled state.
        auto* component = dynamic_cast<Component*>(handler);
        if (!component || !component->IsActiveAndEnabled())
            continue;
        // Catching per handler lets the remaining handlers of the object still run.
        try {
            call(*handler);
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }
}

bool Contains(const std::vector<Ref<GameObject>>& list, const GameObject* object)
{
    return std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.Get() == object; });
}

/// Moves the hover of `data` to `hit` and its parents: exits from what it leaves, enters into what it
/// comes over, deepest first.
void UpdateHover(PointerEventData& data, GameObject* hit)
{
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->GetParent())
        chain.emplace_back(t->gameObject());
    // Both lists are local copies and the record is updated before the first handler runs, so a
    // handler that triggers another hover change doesn't disturb these loops. Moving from child A
    // to its sibling B under panel P sends an exit to A and an enter to B; P is in both chains and
    // hears nothing.
    const std::vector<Ref<GameObject>> old = data.hovered;
    data.pointerEnter = hit;
    data.hovered = chain;
    for (const Ref<GameObject>& o : old)
        if (GameObject* go = o.Get(); go && !Contains(chain, go))
            Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (const Ref<GameObject>& o : chain)
        if (GameObject* go = o.Get(); go && !Contains(old, go))
            Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void Select(GameObject* selected, BaseEventData& data)
{
    State& s = S();
    GameObject* old = s.Selected.Get();
    if (old == selected)
        return;
    // Stored before the handlers run, so a handler asking for the selection already sees the new
    // one, and selecting the same object again from inside ends at the check above.
    s.Selected = selected;
    Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    Execute<ISelectHandler>(selected, [&](ISelectHandler& h) { h.OnSelect(data); });
}

void Press(PointerEventData& data, GameObject* hit, Vector2 position)
{
    data.delta = {};
    data.position = position;
    data.pressPosition = position;
    data.pointerCurrentRaycast = hit;
    data.eligibleForClick = true;
    data.pressed = true;
    data.used = false;
    data.dragging = false;
    // Reset at each press; a handler may clear it before the pointer moves to have the drag begin
    // with the first movement.
    data.useDragThreshold = true;
    data.pointerDrag = nullptr;
    UpdateHover(HoverDataOf(data), hit);

    GameObject* downHandler = GetEventHandler<IPointerDownHandler>(hit);
    // An object that handles clicks but not presses still becomes the press target, which
    // `Release` needs for its click.
    GameObject* target = downHandler ? downHandler : GetEventHandler<IPointerClickHandler>(hit);
    const double now = Time::GetUnscaledTime();
    // Repeated presses count up while they hit the same target within the interval since the
    // previous press: three quick ones give 1, 2, 3. `lastPress` is set on release, and is null
    // after a drag that took the press away, so the count then starts over.
    if (target && data.lastPress.Get() == target && now - data.clickTime < EventSystem::ClickInterval)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.rawPointerPress = hit;
    data.pointerPress = target;
    // Pressing where nothing can be selected passes null and clears the selection.
    Select(GetEventHandler<ISelectHandler>(hit), data);
    Execute<IPointerDownHandler>(downHandler, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });

    // A handler may have destroyed what lies under the pointer.
    data.pointerDrag = GetEventHandler<IDragHandler>(data.pointerCurrentRaycast.Get());
    // Sent after the down event and before any movement, so the drag target can prepare or change
    // the threshold setting.
    Execute<IInitializePotentialDragHandler>(data.pointerDrag.Get(), [&](IInitializePotentialDragHandler& h) {
        h.OnInitializePotentialDrag(data);
    });
}

/// Begins, continues and cancels drags for a held pointer that moved.
void Drag(PointerEventData& data)
{
    if (!data.pressed || !data.pointerDrag.Get() || !data.IsPointerMoving())
        return;
    if (!data.dragging) {
        const Vector2 d = data.position - data.pressPosition;
        const float limit = EventSystem::DragThreshold;
        // Squared lengths are compared, which needs no square root. With a limit of 5, a move of
        // (3, 4) gives 25, which is not below 25, so the drag begins.
        if (data.useDragThreshold && d.x * d.x + d.y * d.y < limit * limit)
            return;
        Execute<IBeginDragHandler>(data.pointerDrag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // When the drag belongs to another object, such as a scrolling list around a pressed button,
    // the pressed object gets its up event now and loses the click. If both are the same object,
    // the click stays possible.
    if (GameObject* pressed = data.pointerPress.Get(); pressed && pressed != data.pointerDrag.Get()) {
        Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    Execute<IDragHandler>(data.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void Move(PointerEventData& data, GameObject* hit, Vector2 position)
{
    // The delta needs the old position, so it is taken before that is overwritten.
    data.delta = position - data.position;
    data.position = position;
    data.pointerCurrentRaycast = hit;
    // A touch hovers only while pressed. For the mouse, the left button's record alone keeps the
    // hover, so the other two buttons skip this.
    if (data.pointerId >= 0 ? data.pressed : data.pointerId == PointerId::MouseLeft)
        UpdateHover(data, hit);
    Drag(data);
}

void Release(PointerEventData& data, GameObject* hit, Vector2 position)
{
    if (!data.pressed)
        return;
    // A release at a new place first acts as a move, so a drag gets its final step before it ends.
    if (position != data.position)
        Move(data, hit, position);
    data.delta = {};
    data.pointerCurrentRaycast = hit;
    // Cleared before the handlers run, so a nested release of the same pointer returns early.
    data.pressed = false;
    GameObject* pressed = data.pointerPress.Get();
    Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A handler may have destroyed the pressed object or the one under the pointer.
    pressed = data.pointerPress.Get();
    GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(data.pointerCurrentRaycast.Get());
    // The click needs the release to land on the object that took the press; sliding off a button
    // before letting go cancels it.
    if (pressed && pressed == clickHandler && data.eligibleForClick)
        Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    data.eligibleForClick = false;
    data.lastPress = pressed;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // The drop comes before the end of the drag, so the target can take the dragged object while
    // `pointerDrag` and `dragging` are still set.
    if (data.dragging) {
        GameObject* drop = GetEventHandler<IDropHandler>(data.pointerCurrentRaycast.Get());
        Execute<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(data); });
        Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
    data.pointerDrag = nullptr;
    // A lifted finger is over nothing; the mouse stays where it is.
    UpdateHover(HoverDataOf(data), data.pointerId >= 0 ? nullptr : data.pointerCurrentRaycast.Get());
}

Vector2 CentreOf(GameObject* target)
{
    const RectTransform* rt = target ? target->GetComponent<RectTransform>() : nullptr;
    if (!rt)
        return {};
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre: (0, 0) and (100,
    // 40) give (50, 20).
    const auto c = rt->GetWorldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

void Collect(GameObject* object, Vector2 point, int& depth, std::vector<RaycastResult>& out)
{
    if (!object->activeInHierarchy())
        return;
    // A switched-off input receiver keeps the pointer away from its canvas and everything under it.
    if (const GraphicRaycaster* receiver = object->GetComponent<GraphicRaycaster>(); receiver && !receiver->GetEnabled())
        return;
    // The shared counter numbers objects parent first and in sibling order, so a child has a
    // higher place than its parent and a later sibling a higher one than the earlier subtree.
    const int place = depth++;
    for (Graphic* g : object->GetComponents<Graphic>()) {
        if (!g->IsActiveAndEnabled() || !g->GetRaycastTarget())
            continue;
        Canvas* canvas = g->GetCanvas();
        const RectTransform* rt = object->GetComponent<RectTransform>();
        if (!canvas || !canvas->IsActiveAndEnabled() || !rt || !rt->ContainsWorldPoint(point))
            continue;
        out.push_back({object, canvas->GetEffectiveSortingOrder(), place});
        // One hit per object is enough, even when several of its graphics contain the point.
        break;
    }
    Transform* t = object->transform();
    for (int i = 0; i < t->childCount(); ++i)
        Collect(t->GetChild(i)->gameObject(), point, depth, out);
}

} // namespace

bool EventSystem::GetEnabled() noexcept { return S().Enabled; }
void EventSystem::SetEnabled(bool enabled) noexcept { S().Enabled = enabled; }

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint)
{
    std::vector<RaycastResult> out;
    int depth = 0;
    for (GameObject* root : internal::World::Roots())
        Collect(root, screenPoint, depth, out);
    std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
        // The topmost hit comes first: higher canvas order wins, then the later place in the tree.
        // Order 5 at place 1 comes before order 0 at place 7, which comes before order 0 at place
        // 3.
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder > b.sortingOrder : a.depth > b.depth;
    });
    return out;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint)
{
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

void EventSystem::PointerDown(Vector2 screenPoint, int pointerId)
{
    Press(DataOf(pointerId), Raycast(screenPoint), screenPoint);
}

void EventSystem::PointerUp(Vector2 screenPoint, int pointerId)
{
    Release(DataOf(pointerId), Raycast(screenPoint), screenPoint);
}

void EventSystem::PointerMove(Vector2 screenPoint, int pointerId)
{
    Move(DataOf(pointerId), Raycast(screenPoint), screenPoint);
}

void EventSystem::Tap(Vector2 screenPoint, int pointerId)
{
    PointerDown(screenPoint, pointerId);
    // Casts again, so the release goes to whatever lies there after the down handlers have run.
    PointerUp(screenPoint, pointerId);
}

void EventSystem::DoubleTap(Vector2 screenPoint, int pointerId)
{
    Tap(screenPoint, pointerId);
    Tap(screenPoint, pointerId);
}

void EventSystem::PointerDown(GameObject* target, int pointerId)
{
    // No raycast is made, so the target receives the press even when something else covers it.
    Press(DataOf(pointerId), target, CentreOf(target));
}

void EventSystem::PointerUp(GameObject* target, int pointerId)
{
    Release(DataOf(pointerId), target, CentreOf(target));
}

void EventSystem::Tap(GameObject* target, int pointerId)
{
    PointerDown(target, pointerId);
    PointerUp(target, pointerId);
}

void EventSystem::DoubleTap(GameObject* target, int pointerId)
{
    Tap(target, pointerId);
    Tap(target, pointerId);
}

const PointerEventData* EventSystem::GetPointerData(int pointerId)
{
    auto it = S().Pointers.find(pointerId);
    // Records stay until `Reset`, so the returned pointer remains valid up to then; an id not yet
    // used gives null.
    return it == S().Pointers.end() ? nullptr : &it->second;
}

GameObject* EventSystem::GetCurrentSelectedGameObject() { return S().Selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* selected)
{
    BaseEventData data;
    Select(selected, data);
}

bool EventSystem::IsPointerOverGameObject(int pointerId)
{
    const PointerEventData* data = GetPointerData(pointerId);
    // Casts anew at the last known position, so the answer follows changes in the scene since the
    // pointer moved.
    return data && Raycast(data->position) != nullptr;
}

void EventSystem::Internal::Process()
{
    State& s = S();
    // The switch stops processing of device input here; direct calls such as `Tap` don't look at
    // it.
    if (!s.Enabled)
        return;
    for (const Touch& touch : Input::GetTouches()) {
        PointerEventData& data = DataOf(touch.fingerId);
        switch (touch.phase) {
        case TouchPhase::Began:
            Press(data, Raycast(touch.position), touch.position);
            break;
        case TouchPhase::Moved:
            Move(data, Raycast(touch.position), touch.position);
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!data.pressed) // down and up within one frame
                Press(data, Raycast(touch.position), touch.position);
            // The press above may have changed the scene, so the release needs its own raycast.
            Release(data, Raycast(touch.position), touch.position);
            break;
        }
    }
    const Vector2 mouse = Input::Internal::GetRealMousePosition();
    // The mouse is left out until it first moves or has a button held or released, so a resting
    // cursor causes no hover.
    bool mouseActive = mouse != s.LastMouse;
    for (int button = 0; button < 3; ++button)
        mouseActive = mouseActive || Input::Internal::GetRealMouseButton(button) ||
                      Input::Internal::GetRealMouseButtonUp(button);
    s.MouseSeen = s.MouseSeen || mouseActive;
    s.LastMouse = mouse;
    if (s.MouseSeen) {
        GameObject* hit = Raycast(mouse);
        for (int button = 0; button < 3; ++button) {
            // Buttons 0, 1 and 2 use the pointer ids -1, -2 and -3.
            PointerEventData& data = DataOf(-1 - button);
            const bool down = Input::Internal::GetRealMouseButtonDown(button);
            const bool up = Input::Internal::GetRealMouseButtonUp(button);
            const bool held = Input::Internal::GetRealMouseButton(button);
            // The left record moves each frame, even with no button held, because it carries the
            // hover. The others move while held; in a frame with a press or release, those calls
            // update the position themselves.
            if (button == 0 || (data.pressed && !(down || up)))
                Move(data, hit, mouse);
            if (down && up && held) { // released, then pressed again within one frame
                Release(data, hit, mouse);
                // The release handlers may have changed what lies under the mouse, so `hit` is not
                // reused.
                Press(data, Raycast(mouse), mouse);
                continue;
            }
            // A press and release within one frame run in this order and make a full click.
            if (down)
                Press(data, Raycast(mouse), mouse);
            if (up)
                Release(data, Raycast(mouse), mouse);
        }
    }
    // Comes after the pointer events, so an object selected in this frame already gets its update.
    if (GameObject* selected = s.Selected.Get()) {
        BaseEventData data;
        Execute<IUpdateSelectedHandler>(selected, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
    }
}

// Drops the pointer records as well, so references and pointers to them end here.
void EventSystem::Internal::Reset() { S() = State(); }

} // namespace Corvel
