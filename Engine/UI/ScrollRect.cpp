/*
 * Scrolls by rewriting the content's anchored position, with edges measured in the viewport's
 * space. Drag events place the content directly; the late frame pass then applies the elastic
 * return or inertia, measures the drag speed, and updates the scroll bars and listeners when
 * something changed. Scroll bars feed back through `SetNormalizedPosition`. The offset and
 * position calculations read cached bounds, so `UpdateBounds` has to run before them whenever the
 * layout may have changed.
 */
#include "Engine/UI/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "Engine/Math/SmoothDamp.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RectSpace.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Scrollbar.h"

CORVEL_TYPE_FIELDS(Corvel::ScrollRect, "Corvel.ScrollRect", Corvel::Component)
{
    using Corvel::ScrollRect;
    // Only the settings are registered; velocity, drag state and cached bounds are not.
    fields.Add("content", &ScrollRect::m_Content);
    fields.Add("viewport", &ScrollRect::m_Viewport);
    fields.Add("horizontal", &ScrollRect::m_Horizontal);
    fields.Add("vertical", &ScrollRect::m_Vertical);
    fields.Add("movementType", &ScrollRect::m_MovementType);
    fields.Add("elasticity", &ScrollRect::m_Elasticity);
    fields.Add("inertia", &ScrollRect::m_Inertia);
    fields.Add("decelerationRate", &ScrollRect::m_DecelerationRate);
    fields.Add("horizontalScrollbar", &ScrollRect::m_HorizontalScrollbar);
    fields.Add("verticalScrollbar", &ScrollRect::m_VerticalScrollbar);
    fields.Add("horizontalScrollbarVisibility", &ScrollRect::m_HorizontalVisibility);
    fields.Add("verticalScrollbarVisibility", &ScrollRect::m_VerticalVisibility);
}

namespace Corvel {
namespace {

// Lets the loops below treat both directions alike: axis 0 is horizontal, 1 is vertical. This
// overload returns a reference, so it can be assigned through.
float& Axis(Vector2& v, int axis) noexcept { return axis == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int axis) noexcept { return axis == 0 ? v.x : v.y; }
float Min(const Rect& r, int axis) noexcept { return axis == 0 ? r.xMin() : r.yMin(); }
float Max(const Rect& r, int axis) noexcept { return axis == 0 ? r.xMax() : r.yMax(); }
float Size(const Rect& r, int axis) noexcept { return axis == 0 ? r.width : r.height; }

/// How far a drag beyond the bounds shows: less and less of the overshoot the further it goes.
float RubberDelta(float overStretching, float viewSize) noexcept
{
    if (!(viewSize > 0.0f))
        return 0.0f;
    const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    // The result keeps the sign of the overshoot and stays below the view size. For a view of 200,
    // an overshoot of 100 shows as about 43 and one of 1000 as about 147.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

/// The bounding box of a rectangle's corners in another rectangle's space.
Rect BoundsIn(const RectTransform& rect, const RectTransform& space)
{
    // Going through world space lets the two rectangles have different parents, rotations and
    // scales. A rotated rectangle yields the larger upright box around it.
    const auto corners = rect.GetWorldCorners();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vector3 p = InverseTransformPoint(space, corners[i]);
        // The first corner seeds the box; starting from 0 would wrongly pull the origin into it.
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

RectTransform* ScrollRect::GetViewRect() const
{
    if (RectTransform* v = m_Viewport.Get())
        return v;
    return GetComponent<RectTransform>();
}

// The old bar is released before the field changes and the new one attached after, because
// `Listen` picks the handler by comparing the bar with `m_HorizontalScrollbar`.
void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar)
{
    if (m_Listening)
        Listen(m_HorizontalScrollbar.Get(), false);
    m_HorizontalScrollbar = bar;
    if (m_Listening)
        Listen(bar, true);
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar)
{
    if (m_Listening)
        Listen(m_VerticalScrollbar.Get(), false);
    m_VerticalScrollbar = bar;
    if (m_Listening)
        Listen(bar, true);
}

void ScrollRect::Listen(Scrollbar* bar, bool add)
{
    if (!bar)
        return;
    const bool horizontal = bar == m_HorizontalScrollbar.Get();
    const UIEvent<float>::Listener listener =
        horizontal ? UIEvent<float>::Listener(this, &ScrollRect::OnHorizontalScrollbar)
                   : UIEvent<float>::Listener(this, &ScrollRect::OnVerticalScrollbar);
    // Removing first keeps a repeated add from registering the handler twice.
    bar->onValueChanged.RemoveListener(listener);
    if (add)
        bar->onValueChanged.AddListener(listener);
}

// From here on, the scroll bar setters also move the listeners; while disabled they only store the
// bar.
void ScrollRect::OnEnabled()
{
    m_Listening = true;
    Listen(m_HorizontalScrollbar.Get(), true);
    Listen(m_VerticalScrollbar.Get(), true);
}

// Records the starting layout, so the first frame does not report it as a change.
void ScrollRect::OnBegin() { Rebuild(); }

void ScrollRect::OnDisabled()
{
    Listen(m_HorizontalScrollbar.Get(), false);
    Listen(m_VerticalScrollbar.Get(), false);
    m_Listening = false;
    // Ending the drag here means later drag events are ignored until a new drag begins, and no old
    // speed is left for the next enable.
    m_Dragging = false;
    m_Velocity = {};
}

// Refreshes the cached viewport and content rectangles, both in the viewport's space. Without a
// viewport or content the content bounds are empty.
void ScrollRect::UpdateBounds()
{
    RectTransform* view = GetViewRect();
    RectTransform* content = m_Content.Get();
    m_ViewBounds = view ? view->GetRect() : Rect();
    if (!view || !content) {
        m_ContentBounds = Rect();
        return;
    }
    Rect b = BoundsIn(*content, *view);
    // A content shorter than the viewport scrolls as if it had the viewport's length about its pivot.
    const Vector2 pivot = content->GetPivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Size(m_ViewBounds, axis) - Size(b, axis);
        if (excess > 0.0f) {
            // The padding is split by the pivot. A content 100 tall with pivot y 1 in a viewport
            // 300 tall has its lower edge moved down by 200, so its top stays where it was.
            const float shift = excess * Axis(pivot, axis);
            if (axis == 0) {
                b.x -= shift;
                b.width = m_ViewBounds.width;
            } else {
                b.y -= shift;
                b.height = m_ViewBounds.height;
            }
        }
    }
    m_ContentBounds = b;
}

// The result is a correction to add to the move. With a viewport of 0 to 100 and content of 0 to
// 300, a move of 20 leaves a gap at the low edge and returns -20; a move of -250 puts the high
// edge at 50 and returns 50. A disabled axis returns 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset;
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? m_Horizontal : m_Vertical))
            continue;
        const float lo = Min(m_ContentBounds, axis) + Axis(delta, axis);
        const float hi = Max(m_ContentBounds, axis) + Axis(delta, axis);
        // At most one edge can show a gap, since `UpdateBounds` makes the content at least as long
        // as the viewport.
        if (lo > Min(m_ViewBounds, axis))
            Axis(offset, axis) = Min(m_ViewBounds, axis) - lo;
        else if (hi < Max(m_ViewBounds, axis))
            Axis(offset, axis) = Max(m_ViewBounds, axis) - hi;
    }
    return offset;
}

// The common path for moving the content: a disabled axis keeps its present value, and the bounds
// are measured again after a real move so that later calculations see the new place.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    RectTransform* content = m_Content.Get();
    if (!content)
        return;
    const Vector2 current = content->GetAnchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    if (position == current)
        return;
    content->SetAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData)
{
    if (eventData.button == InputButton::Left)
        m_Velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left || !IsActiveAndEnabled())
        return;
    RectTransform* view = GetViewRect();
    RectTransform* content = m_Content.Get();
    if (!view || !content)
        return;
    UpdateBounds();
    // Measured in the viewport's space, not the content's: the content moves during the drag and
    // would shift its own reference.
    const Vector3 local = InverseTransformPoint(*view, {eventData.position.x, eventData.position.y, 0.0f});
    m_PointerStartLocal = {local.x, local.y};
    m_ContentStartPosition = content->GetAnchoredPosition();
    m_Velocity = {};
    m_Dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    if (!m_Dragging || eventData.button != InputButton::Left || !IsActiveAndEnabled())
        return;
    RectTransform* view = GetViewRect();
    RectTransform* content = m_Content.Get();
    if (!view || !content)
        return;
    UpdateBounds();
    const Vector3 local = InverseTransformPoint(*view, {eventData.position.x, eventData.position.y, 0.0f});
    // Taken from the drag's start rather than the last event, so rounding errors and elastic
    // corrections do not add up.
    Vector2 position = m_ContentStartPosition + (Vector2(local.x, local.y) - m_PointerStartLocal);
    // The cached bounds belong to the content's current position, so the move is passed relative
    // to that.
    const Vector2 offset = CalculateOffset(position - content->GetAnchoredPosition());
    position = position + offset;
    // The offset has just brought the content back to the edge; subtracting the damped part lets
    // it out again. In a viewport of 200, a pull 100 too far gives offset -100, and the content
    // ends about 43 beyond the edge.
    if (m_MovementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (Axis(offset, axis) != 0.0f)
                Axis(position, axis) -= RubberDelta(Axis(offset, axis), Size(m_ViewBounds, axis));
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left)
        return;
    // The velocity is kept, so the late frame pass can carry on with it as inertia.
    m_Dragging = false;
}

void ScrollRect::OnLateFrame()
{
    RectTransform* content = m_Content.Get();
    if (!content)
        return;
    const float dt = Time::GetUnscaledDeltaTime();
    UpdateBounds();
    const Vector2 offset = CalculateOffset({});
    // Content at rest within its bounds skips the movement step.
    if (!m_Dragging && (offset != Vector2() || m_Velocity != Vector2())) {
        Vector2 position = content->GetAnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // A reference, so the changes below go straight into `m_Velocity`.
            float& v = Axis(m_Velocity, axis);
            // Outside the bounds, the elastic return takes the place of inertia on that axis. It
            // starts from the current velocity, so a release does not jolt.
            if (m_MovementType == MovementType::Elastic && Axis(offset, axis) != 0.0f) {
                float& p = Axis(position, axis);
                p = SmoothDamp(p, p + Axis(offset, axis), v, m_Elasticity, std::numeric_limits<float>::infinity(), dt);
                if (std::fabs(v) < 1.0f)
                    v = 0.0f;
            } else if (m_Inertia) {
                // The power makes the slowdown independent of the frame rate. At rate 0.135, a
                // speed of 1000 falls to about 367 after half a second and to 135 after a whole
                // one, however the time is split into frames.
                v *= std::pow(m_DecelerationRate, dt);
                if (std::fabs(v) < 1.0f || !std::isfinite(v))
                    v = 0.0f;
                Axis(position, axis) += v * dt;
            } else {
                v = 0.0f;
            }
        }
        // Inertia may have carried the content past an edge. The bounds still describe the
        // position before this step, so the whole step is passed as the delta.
        if (m_MovementType == MovementType::Clamped)
            position = position + CalculateOffset(position - content->GetAnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia && dt > 0.0f) {
        // `m_PrevPosition` still holds last frame's position here, as it is updated further down.
        // Moving 10 units in 0.02 s measures 500; with k = 0.2 a velocity of 0 becomes 100.
        const Vector2 measured = (content->GetAnchoredPosition() - m_PrevPosition) * (1.0f / dt);
        // The cap keeps a long frame from overshooting the measured speed.
        const float k = std::min(dt * 10.0f, 1.0f);
        m_Velocity = m_Velocity + (measured - m_Velocity) * k;
    }
    // A resized viewport or content counts as a change too, since it alters the normalized
    // position even when the content stays put.
    if (!m_HasPrev || m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        content->GetAnchoredPosition() != m_PrevPosition) {
        UpdateScrollbars(offset);
        onValueChanged.Invoke(GetNormalizedPosition());
        // Recorded after the listeners ran, so a scroll they make through this component is part
        // of the new baseline.
        UpdatePrevData();
    }
    // Runs each frame, outside the change test, so a new visibility mode takes effect without any
    // scrolling.
    UpdateScrollbarVisibility();
}

void ScrollRect::Rebuild()
{
    UpdateBounds();
    UpdateScrollbars(CalculateOffset({}));
    UpdatePrevData();
    UpdateScrollbarVisibility();
}

void ScrollRect::UpdatePrevData()
{
    if (RectTransform* content = m_Content.Get())
        m_PrevPosition = content->GetAnchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
    m_HasPrev = true;
}

// Works from the cached bounds. With content from -100 to 200 and a viewport from 0 to 100, 200
// units are hidden and the result is 100 / 200 = 0.5. Content pulled past an edge gives values
// below 0 or above 1.
Vector2 ScrollRect::GetNormalizedPosition() const
{
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = Size(m_ContentBounds, axis) - Size(m_ViewBounds, axis);
        if (hidden > 0.0f)
            Axis(out, axis) = (Min(m_ViewBounds, axis) - Min(m_ContentBounds, axis)) / hidden;
        else
            Axis(out, axis) = Min(m_ViewBounds, axis) > Min(m_ContentBounds, axis) ? 1.0f : 0.0f;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis)
{
    RectTransform* content = m_Content.Get();
    if (!content || !std::isfinite(value))
        return;
    UpdateBounds();
    const float hidden = Size(m_ContentBounds, axis) - Size(m_ViewBounds, axis);
    // The inverse of `GetNormalizedPosition`: where the content's low edge must lie. With 200
    // units hidden and the viewport starting at 0, a value of 0.25 puts it at -50. Values outside
    // 0 to 1 are not clamped here.
    const float targetMin = Min(m_ViewBounds, axis) - value * hidden;
    Vector2 position = content->GetAnchoredPosition();
    const float move = targetMin - Min(m_ContentBounds, axis);
    // Differences this small are ignored, which also leaves a running velocity untouched.
    if (std::fabs(move) <= 0.01f)
        return;
    Axis(position, axis) += move;
    SetContentAnchoredPosition(position);
    // Otherwise inertia would carry the content away from the position just set.
    m_Velocity = {};
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    const Vector2 normalized = GetNormalizedPosition();
    Scrollbar* bars[2] = {m_HorizontalScrollbar.Get(), m_VerticalScrollbar.Get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar)
            continue;
        const float content = Size(m_ContentBounds, axis);
        // The handle shows the visible share and shrinks during an overshoot: 100 of 400 gives
        // 0.25, and with an overshoot of 20 it is 80 / 400 = 0.2.
        bar->SetSize(content > 0.0f ? (Size(m_ViewBounds, axis) - std::fabs(Axis(offset, axis))) / content : 1.0f);
        // Setting it with a notification would call back into `SetNormalizedPosition`, moving the
        // content again and stopping its inertia.
        bar->SetValueWithoutNotify(Axis(normalized, axis));
    }
}

void ScrollRect::UpdateScrollbarVisibility()
{
    Scrollbar* bars[2] = {m_HorizontalScrollbar.Get(), m_VerticalScrollbar.Get()};
    const ScrollbarVisibility modes[2] = {m_HorizontalVisibility, m_VerticalVisibility};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* bar = bars[axis];
        if (!bar || modes[axis] == ScrollbarVisibility::Permanent)
            continue;
        // The margin keeps rounding from showing a bar for content that just fits.
        const bool needed = Size(m_ContentBounds, axis) > Size(m_ViewBounds, axis) + 0.01f;
        if (bar->gameObject()->activeSelf() != needed)
            bar->gameObject()->SetActive(needed);
        // A separate viewport gives up the bar's breadth across the bar while the bar shows.
        RectTransform* viewport = m_Viewport.Get();
        const auto* barRect = bar->GetComponent<RectTransform>();
        // The view's own rectangle is left alone even when it is set as the viewport; only a
        // separate one is resized.
        if (modes[axis] != ScrollbarVisibility::AutoHideAndExpandViewport || !viewport || !barRect ||
            viewport == GetComponent<RectTransform>())
            continue;
        Vector2 sizeDelta = viewport->GetSizeDelta();
        const Rect barBounds = barRect->GetRect();
        float& across = axis == 0 ? sizeDelta.y : sizeDelta.x;
        // A horizontal bar takes height and a vertical one width: a horizontal bar 20 high sets
        // the viewport's `sizeDelta.y` to -20.
        const float want = needed ? -(axis == 0 ? barBounds.height : barBounds.width) : 0.0f;
        if (across != want) {
            across = want;
            viewport->SetSizeDelta(sizeDelta);
            // Measured again at once, because the vertical bar, handled second, must be judged
            // against the viewport as the horizontal one left it.
            UpdateBounds();
        }
    }
}

} // namespace Corvel
