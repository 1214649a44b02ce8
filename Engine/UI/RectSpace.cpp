/*
 * Maps a world point into a rectangle's space by undoing the steps of
 * `RectTransform::TransformPoint` in reverse. A first walk records the levels from the rectangle
 * up to its root canvas; a second goes back down, undoing one level at a time. A change to either
 * function needs the matching change in the other.
 */
#include "Engine/UI/RectSpace.h"

#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"

namespace Corvel {
namespace {

// A zero scale has no inverse, so the axis gives 0 instead of infinity or NaN.
float Divide(float v, float s) noexcept { return s != 0.0f ? v / s : 0.0f; }

// Equals the inverse rotation only for a unit quaternion.
Quaternion Conjugate(Quaternion q) noexcept { return {-q.x, -q.y, -q.z, q.w}; }

} // namespace

Vector3 InverseTransformPoint(const RectTransform& rect, Vector3 world)
{
    // The chain TransformPoint walks, from the rectangle up to its root canvas (or the top).
    struct Level
    {
        const Transform* T;
        // Null when the object has no rectangle; its transform's own position is used then.
        const RectTransform* R;
        const Canvas* RootCanvas;
    };
    std::vector<Level> chain;
    const Transform* t = rect.transform();
    const RectTransform* rt = &rect;
    while (t) {
        const Canvas* canvas = t->gameObject()->GetComponent<Canvas>();
        if (canvas && canvas->GetEnabled() && canvas->IsRootCanvas()) {
            chain.push_back({t, rt, canvas});
            // The root canvas is the last level: its pixel mapping stands in for its own transform
            // and whatever is above it.
            break;
        }
        chain.push_back({t, rt, nullptr});
        t = t->GetParent();
        rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
    }
    Vector3 v = world;
    // Outermost level first, since the point starts in world space.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it->RootCanvas) {
            const float scale = it->RootCanvas->GetScaleFactor();
            const Vector2 pivot = it->R ? it->R->GetPivot() : Vector2(0.5f, 0.5f);
            const float ox = static_cast<float>(Screen::GetWidth()) * pivot.x;
            const float oy = static_cast<float>(Screen::GetHeight()) * pivot.y;
            v = {Divide(v.x - ox, scale), Divide(v.y - oy, scale), Divide(v.z, scale)};
            continue;
        }
        // The forward order is scale, rotate, move, so the position comes off first and the scale
        // last.
        v = v - (it->R ? it->R->GetLocalPosition() : it->T->GetLocalPosition());
        v = Conjugate(it->T->GetLocalRotation()) * v;
        const Vector3 s = it->T->GetLocalScale();
        v = {Divide(v.x, s.x), Divide(v.y, s.y), Divide(v.z, s.z)};
    }
    return v;
}

} // namespace Corvel
