#pragma once
/// A scroll view: a content rectangle moved inside a viewport (the view's own rectangle when it has
/// none) by dragging, with inertia after release and a movement type at the edges. Usable as a component
/// and as a base class: the hooks and the drag handlers are virtual, and an override chains to these.
///
/// Model, in the viewport's space and per enabled axis (deterministic; the frame time is the engine
/// clock's unscaled frame time, which tests set):
///
///     drag       content = content at the drag start + (pointer now - pointer at the drag start);
///                Elastic rubber-bands what lies beyond the bounds, Clamped stops at them
///     velocity   while dragging, eased toward the measured speed: v += (measured - v) * min(dt * 10, 1)
///     inertia    after release: v *= decelerationRate ^ dt, the content moves by v * dt, and a speed
///                below 1 unit per second stops
///     elastic    content beyond the bounds returns within `elasticity` seconds (critically damped)
///
/// The bounds keep the content covering the viewport; a content shorter than the viewport counts as the
/// viewport's length, placed by its pivot. When the content's position changed since the last frame,
/// `onValueChanged` runs with the normalized position in the frame's late pass. Scroll bars follow the
/// position and move it when their value changes; the auto-hide modes deactivate a bar while the content
/// fits the viewport along its axis, and AutoHideAndExpandViewport also lets a separate viewport take
/// the bar's breadth while the bar is hidden (its size delta across the bar is 0 then, minus the bar's
/// breadth while it shows).

#include "Engine/Math/Rect.h"
#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler
{
public:
    enum class MovementType
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class ScrollbarVisibility
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };

    /// Runs with the normalized position (0 to 1 per axis; 0 is left and bottom) when the content moved.
    UIEvent<Vector2> onValueChanged;

    [[nodiscard]] RectTransform* GetContent() const noexcept { return m_Content.Get(); }
    void SetContent(RectTransform* content) noexcept { m_Content = content; }
    /// Null when the view's own rectangle is the viewport.
    [[nodiscard]] RectTransform* GetViewport() const noexcept { return m_Viewport.Get(); }
    void SetViewport(RectTransform* viewport) noexcept { m_Viewport = viewport; }
    /// The viewport, or the view's own rectangle.
    [[nodiscard]] RectTransform* GetViewRect() const;

    [[nodiscard]] bool GetHorizontal() const noexcept { return m_Horizontal; }
    void SetHorizontal(bool value) noexcept { m_Horizontal = value; }
    [[nodiscard]] bool GetVertical() const noexcept { return m_Vertical; }
    void SetVertical(bool value) noexcept { m_Vertical = value; }
    [[nodiscard]] MovementType GetMovementType() const noexcept { return m_MovementType; }
    void SetMovementType(MovementType value) noexcept { m_MovementType = value; }
    /// Seconds to return within the bounds (Elastic); usually 0.1.
    [[nodiscard]] float GetElasticity() const noexcept { return m_Elasticity; }
    void SetElasticity(float value) noexcept { m_Elasticity = value; }
    [[nodiscard]] bool GetInertia() const noexcept { return m_Inertia; }
    void SetInertia(bool value) noexcept { m_Inertia = value; }
    /// Fraction of the speed kept after one second; usually 0.135.
    [[nodiscard]] float GetDecelerationRate() const noexcept { return m_DecelerationRate; }
    void SetDecelerationRate(float value) noexcept { m_DecelerationRate = value; }

    [[nodiscard]] Scrollbar* GetHorizontalScrollbar() const noexcept { return m_HorizontalScrollbar.Get(); }
    void SetHorizontalScrollbar(Scrollbar* bar);
    [[nodiscard]] Scrollbar* GetVerticalScrollbar() const noexcept { return m_VerticalScrollbar.Get(); }
    void SetVerticalScrollbar(Scrollbar* bar);
    [[nodiscard]] ScrollbarVisibility GetHorizontalScrollbarVisibility() const noexcept { return m_HorizontalVisibility; }
    void SetHorizontalScrollbarVisibility(ScrollbarVisibility v) noexcept { m_HorizontalVisibility = v; }
    [[nodiscard]] ScrollbarVisibility GetVerticalScrollbarVisibility() const noexcept { return m_VerticalVisibility; }
    void SetVerticalScrollbarVisibility(ScrollbarVisibility v) noexcept { m_VerticalVisibility = v; }

    /// Content speed in viewport units per second.
    [[nodiscard]] Vector2 GetVelocity() const noexcept { return m_Velocity; }
    void SetVelocity(Vector2 velocity) noexcept { m_Velocity = velocity; }
    /// Ends the inertia (the velocity becomes zero).
    void StopMovement() noexcept { m_Velocity = {}; }
    [[nodiscard]] bool IsDragging() const noexcept { return m_Dragging; }

    /// The position as fractions of the scrollable length; 0 when the content fits the viewport.
    [[nodiscard]] Vector2 GetNormalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    /// Drag handlers; the event system calls them, and so may other code (a list view restarting a
    /// drag). Only the left button (and touches) drag. A press that may become a drag stops the inertia.
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    /// Takes the current layout as settled: bounds and scroll bars are updated and the present position
    /// becomes the one the next frame measures from (no value change and no speed from it).
    void Rebuild();

protected:
    void OnEnabled() override;
    void OnBegin() override;
    void OnLateFrame() override;
    void OnDisabled() override;

private:
    CORVEL_REFLECT(ScrollRect)

    void UpdateBounds();
    /// How far the content must move so that, moved by `delta` first, it lies within the bounds.
    [[nodiscard]] Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    void UpdateScrollbars(Vector2 offset);
    void UpdateScrollbarVisibility();
    void UpdatePrevData();
    void OnHorizontalScrollbar(float value) { SetNormalizedPosition(value, 0); }
    void OnVerticalScrollbar(float value) { SetNormalizedPosition(value, 1); }
    void Listen(Scrollbar* bar, bool add);

    Ref<RectTransform> m_Content;
    Ref<RectTransform> m_Viewport;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollbarVisibility m_HorizontalVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalVisibility = ScrollbarVisibility::Permanent;

    Vector2 m_Velocity;
    bool m_Dragging = false;
    Vector2 m_PointerStartLocal;
    Vector2 m_ContentStartPosition;
    Rect m_ViewBounds;
    Rect m_ContentBounds;
    Rect m_PrevViewBounds;
    Rect m_PrevContentBounds;
    Vector2 m_PrevPosition;
    bool m_HasPrev = false;
    bool m_Listening = false;
};

} // namespace Corvel
