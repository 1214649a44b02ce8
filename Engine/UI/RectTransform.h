#pragma once
/// The layout rectangle of a UI object, placed relative to its parent's rectangle. It sits beside the
/// object's `Transform`, which keeps the hierarchy, rotation and scale; the rectangle's local position
/// comes from the layout below, not from the transform's position.
///
/// With parent rectangle P (P.min its lower-left corner, S its size), for each axis:
///
///     size          = S * (anchorMax - anchorMin) + sizeDelta
///     rect          = (-pivot * size, size)                      in the object's own space
///     localPosition = P.min + S * (anchorMin + (anchorMax - anchorMin) * pivot) + anchoredPosition
///     offsetMin     = anchoredPosition - sizeDelta * pivot        (lower-left edge from the anchors)
///     offsetMax     = anchoredPosition + sizeDelta * (1 - pivot)  (upper-right edge from the anchors)
///
/// A root canvas's rectangle is the screen (see `Canvas`); an object whose parent has no rectangle
/// takes a parent of size 0 at its origin. Corners are listed LB, LT, RT, RB (left-bottom, left-top,
/// right-top, right-bottom). World space under a root canvas is screen space in pixels.

#include <array>

#include "Engine/Math/Rect.h"
#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"

namespace Corvel {

class RectTransform final : public Component
{
public:
    enum class Axis
    {
        Horizontal = 0,
        Vertical = 1,
    };

    /// Anchors as fractions of the parent's rectangle; usually (0.5, 0.5) for both (a point anchor)
    /// or (0, 0)-(1, 1) to stretch.
    [[nodiscard]] Vector2 GetAnchorMin() const noexcept { return m_AnchorMin; }
    void SetAnchorMin(Vector2 v) noexcept { m_AnchorMin = v; }
    [[nodiscard]] Vector2 GetAnchorMax() const noexcept { return m_AnchorMax; }
    void SetAnchorMax(Vector2 v) noexcept { m_AnchorMax = v; }
    /// The point the rectangle turns and scales about, as a fraction of its size; (0.5, 0.5) is the middle.
    [[nodiscard]] Vector2 GetPivot() const noexcept { return m_Pivot; }
    void SetPivot(Vector2 v) noexcept { m_Pivot = v; }
    /// The pivot's position relative to the anchors' reference point.
    [[nodiscard]] Vector2 GetAnchoredPosition() const noexcept { return m_AnchoredPosition; }
    void SetAnchoredPosition(Vector2 v) noexcept { m_AnchoredPosition = v; }
    /// The same with a depth (z is the local z position).
    [[nodiscard]] Vector3 GetAnchoredPosition3D() const noexcept;
    void SetAnchoredPosition3D(Vector3 v) noexcept;
    /// The size beyond the distance between the anchors.
    [[nodiscard]] Vector2 GetSizeDelta() const noexcept { return m_SizeDelta; }
    void SetSizeDelta(Vector2 v) noexcept { m_SizeDelta = v; }

    /// The edges relative to the anchors; the setters rewrite `sizeDelta` and `anchoredPosition`.
    [[nodiscard]] Vector2 GetOffsetMin() const noexcept;
    void SetOffsetMin(Vector2 v) noexcept;
    [[nodiscard]] Vector2 GetOffsetMax() const noexcept;
    void SetOffsetMax(Vector2 v) noexcept;

    /// The rectangle in the object's own space (its origin at the pivot).
    [[nodiscard]] Rect GetRect() const;
    /// Sets the size along one axis, keeping the anchors (rewrites `sizeDelta` on that axis).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// The object's position in its parent's space, from the layout.
    [[nodiscard]] Vector3 GetLocalPosition() const;
    /// Moves the object so that its local position becomes `p` (rewrites `anchoredPosition3D`).
    void SetLocalPosition(Vector3 p);

    /// The parent's rectangle, or null.
    [[nodiscard]] RectTransform* GetParentRectTransform() const;
    /// A point of this object's space in world (under a root canvas: screen) space.
    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
    /// Corners of `rect` in the object's own space: LB, LT, RT, RB.
    [[nodiscard]] std::array<Vector3, 4> GetLocalCorners() const;
    /// The same corners in world space.
    [[nodiscard]] std::array<Vector3, 4> GetWorldCorners() const;
    /// True when a world (screen) point lies inside the rectangle as drawn (rotation and scale included).
    [[nodiscard]] bool ContainsWorldPoint(Vector2 point) const;

private:
    CORVEL_REFLECT(RectTransform)

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_AnchoredPosition;
    float m_AnchoredZ = 0.0f;
    Vector2 m_SizeDelta{100.0f, 100.0f};
};

} // namespace Corvel
