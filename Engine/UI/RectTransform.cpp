/*
 * Computes a UI rectangle's size and position from its anchors, pivot and offsets, and converts
 * its points to world space. Nothing computed is stored: a query asks the parent for its
 * rectangle, and so on upwards, until a root canvas supplies the screen size or the parent has no
 * rectangle. Setters for derived values, such as the offsets or the local position, solve the same
 * formulas backwards and write only the stored fields. Corners and hit tests build on `GetRect`
 * and `TransformPoint`.
 */
#include "Engine/UI/RectTransform.h"

#include <cmath>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/UIFields.h"

CORVEL_TYPE_FIELDS(Corvel::RectTransform, "Corvel.RectTransform", Corvel::Component)
{
    using Corvel::RectTransform;
    using namespace Corvel::internal;
    // Registers a two-component field with a reader and a writer. Both callbacks copy the member
    // pointer, so they do not depend on this parameter's lifetime.
    auto vector = [&](const char* name, Corvel::Vector2 RectTransform::*member) {
        fields.Add(
            name, [member](RectTransform& r, const nlohmann::json& j) { r.*member = ReadVector2(j); },
            [member](const RectTransform& r) { return WriteVector2(r.*member); });
    };
    vector("anchorMin", &RectTransform::m_AnchorMin);
    vector("anchorMax", &RectTransform::m_AnchorMax);
    vector("pivot", &RectTransform::m_Pivot);
    vector("anchoredPosition", &RectTransform::m_AnchoredPosition);
    vector("sizeDelta", &RectTransform::m_SizeDelta);
    fields.Add("anchoredZ", &RectTransform::m_AnchoredZ);
}

namespace Corvel {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

/// The enabled root canvas on this very object, or null.
Canvas* RootCanvasOn(const GameObject* object)
{
    Canvas* c = object->GetComponent<Canvas>();
    return c && c->GetEnabled() && c->IsRootCanvas() ? c : nullptr;
}

Vector2 ScreenSize() { return {static_cast<float>(Screen::GetWidth()), static_cast<float>(Screen::GetHeight())}; }

// A missing parent rectangle counts as an empty one, so size comes from `sizeDelta` alone.
Rect ParentRectOf(const RectTransform& r)
{
    const RectTransform* parent = r.GetParentRectTransform();
    return parent ? parent->GetRect() : Rect();
}

} // namespace

Vector3 RectTransform::GetAnchoredPosition3D() const noexcept
{
    return {m_AnchoredPosition.x, m_AnchoredPosition.y, m_AnchoredZ};
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) noexcept
{
    m_AnchoredPosition = {v.x, v.y};
    m_AnchoredZ = v.z;
}

Vector2 RectTransform::GetOffsetMin() const noexcept { return m_AnchoredPosition - Mul(m_SizeDelta, m_Pivot); }

Vector2 RectTransform::GetOffsetMax() const noexcept
{
    return m_AnchoredPosition + Mul(m_SizeDelta, Vector2(1.0f, 1.0f) - m_Pivot);
}

// Moves the lower-left edges and leaves the upper-right ones in place. With pivot 0.5, size delta
// 100 and position 0, the minimum is -50; setting it to -30 gives size delta 80 and position 10,
// and the maximum is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) noexcept
{
    const Vector2 offset = v - GetOffsetMin();
    m_SizeDelta = m_SizeDelta - offset;
    m_AnchoredPosition = m_AnchoredPosition + Mul(offset, Vector2(1.0f, 1.0f) - m_Pivot);
}

// The mirror case: the position moves by the pivot's share of the growth, which cancels out in
// `GetOffsetMin`.
void RectTransform::SetOffsetMax(Vector2 v) noexcept
{
    const Vector2 offset = v - GetOffsetMax();
    m_SizeDelta = m_SizeDelta + offset;
    m_AnchoredPosition = m_AnchoredPosition + Mul(offset, m_Pivot);
}

// Looks at the direct parent only; a plain object in between ends the layout chain.
RectTransform* RectTransform::GetParentRectTransform() const
{
    const Transform* t = transform();
    const Transform* parent = t ? t->GetParent() : nullptr;
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::GetRect() const
{
    Vector2 size;
    if (const Canvas* canvas = gameObject() ? RootCanvasOn(gameObject()) : nullptr) {
        // Canvas units: a screen 1920 pixels wide at scale factor 2 gives a width of 960.
        size = ScreenSize() * (1.0f / canvas->GetScaleFactor());
    } else {
        const Vector2 parentSize = ParentRectOf(*this).size();
        size = Mul(parentSize, m_AnchorMax - m_AnchorMin) + m_SizeDelta;
    }
    return {-m_Pivot.x * size.x, -m_Pivot.y * size.y, size.x, size.y};
}

// Solves the size formula for `sizeDelta`. With a parent 800 wide and anchors 0 to 1, asking for
// 300 stores 300 - 800 = -500.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const Vector2 parentSize = ParentRectOf(*this).size();
    if (axis == Axis::Horizontal)
        m_SizeDelta.x = size - parentSize.x * (m_AnchorMax.x - m_AnchorMin.x);
    else
        m_SizeDelta.y = size - parentSize.y * (m_AnchorMax.y - m_AnchorMin.y);
}

Vector3 RectTransform::GetLocalPosition() const
{
    if (gameObject() && RootCanvasOn(gameObject())) {
        const Vector2 p = Mul(ScreenSize(), m_Pivot); // the pivot's screen position
        return {p.x, p.y, 0.0f};
    }
    const Rect parent = ParentRectOf(*this);
    // The anchor reference point: the pivot's fraction of the way between the anchors. In a parent
    // spanning -400 to 400, anchors 0 and 1 with pivot 0.5 give -400 + 800 * 0.5 = 0.
    const Vector2 reference = parent.min() + Mul(parent.size(), m_AnchorMin + Mul(m_AnchorMax - m_AnchorMin, m_Pivot));
    const Vector2 p = reference + m_AnchoredPosition;
    return {p.x, p.y, m_AnchoredZ};
}

void RectTransform::SetLocalPosition(Vector3 p)
{
    if (gameObject() && RootCanvasOn(gameObject()))
        return; // a root canvas is placed by the screen
    const Vector3 current = GetLocalPosition();
    // The reference point does not depend on the anchored position, so shifting by the difference
    // reaches `p` without computing the reference again.
    m_AnchoredPosition = m_AnchoredPosition + Vector2(p.x - current.x, p.y - current.y);
    m_AnchoredZ = p.z;
}

// Applies scale, rotation and layout position level by level, from this object upwards.
// `InverseTransformPoint` undoes exactly these steps.
Vector3 RectTransform::TransformPoint(Vector3 local) const
{
    Vector3 v = local;
    const Transform* t = transform();
    const RectTransform* rt = this;
    while (t) {
        // A root canvas ends the walk: units become pixels around the pivot's screen position, and
        // the canvas's own rotation and scale are not applied.
        if (const Canvas* canvas = RootCanvasOn(t->gameObject())) {
            const float scale = canvas->GetScaleFactor();
            const Vector2 pivot = rt ? rt->m_Pivot : Vector2(0.5f, 0.5f);
            const Vector2 origin = Mul(ScreenSize(), pivot);
            return {v.x * scale + origin.x, v.y * scale + origin.y, v.z * scale};
        }
        const Vector3 s = t->GetLocalScale();
        v = t->GetLocalRotation() * Vector3(v.x * s.x, v.y * s.y, v.z * s.z);
        v = v + (rt ? rt->GetLocalPosition() : t->GetLocalPosition());
        t = t->GetParent();
        rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
    }
    return v;
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const
{
    const Rect r = GetRect();
    return {Vector3(r.xMin(), r.yMin(), 0.0f), Vector3(r.xMin(), r.yMax(), 0.0f), Vector3(r.xMax(), r.yMax(), 0.0f),
            Vector3(r.xMax(), r.yMin(), 0.0f)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const
{
    std::array<Vector3, 4> corners = GetLocalCorners();
    for (Vector3& c : corners)
        c = TransformPoint(c);
    return corners;
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const
{
    const Rect r = GetRect();
    // Written as a negated test so that a NaN size is refused as well.
    if (!(r.width > 0.0f && r.height > 0.0f))
        return false;
    const auto c = GetWorldCorners();
    // The drawn quad is convex; the point is inside when it lies on the same side of all four edges.
    float area = 0.0f;
    bool anyPositive = false;
    bool anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const Vector3 a = c[static_cast<std::size_t>(i)];
        const Vector3 b = c[static_cast<std::size_t>((i + 1) % 4)];
        area += a.x * b.y - b.x * a.y;
        // The sign tells on which side of the edge the point lies. A point on an edge gives 0 and
        // counts as inside; a mirrored rectangle flips all the signs together, which the final
        // test allows.
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        anyPositive = anyPositive || cross > 0.0f;
        anyNegative = anyNegative || cross < 0.0f;
    }
    // `area` is twice the signed area. Without this check, a quad shrunk to a single point would
    // give 0 for each edge and so contain every point.
    if (!(std::fabs(area) > 0.0f))
        return false; // collapsed by a zero scale (or not finite)
    return !(anyPositive && anyNegative);
}

} // namespace Corvel
