/*
 * Finds which canvas governs an object and which draw order applies. The lookups climb the
 * transform parents through `FindCanvasOf`, which passes over disabled canvases, so enabling or
 * disabling one changes the results of the canvases below it at the next call. Nothing is cached.
 */
#include "Engine/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/GameObject.h"

CORVEL_TYPE_FIELDS(Corvel::Canvas, "Corvel.Canvas", Corvel::Component)
{
    fields.Add("sortingOrder", &Corvel::Canvas::m_SortingOrder);
    fields.Add("overrideSorting", &Corvel::Canvas::m_OverrideSorting);
    fields.Add("sortingLayerName", &Corvel::Canvas::m_SortingLayerName);
    fields.Add(
        "scaleFactor", [](Corvel::Canvas& c, const nlohmann::json& j) {
            float scale = 1.0f;
            Corvel::internal::ReadField(j, scale);
            // The negated comparison also catches NaN. Loaded data that fails throws, whereas
            // `SetScaleFactor` ignores a bad value.
            if (!(scale > 0.0f) || !std::isfinite(scale))
                throw Corvel::FormatException("the scale factor must be positive");
            c.m_ScaleFactor = scale;
        },
        [](const Corvel::Canvas& c) { return nlohmann::json(c.m_ScaleFactor); });
}

namespace Corvel {
namespace {

Canvas* EnabledCanvasAbove(const GameObject* object)
{
    // The search starts at the parent, since `FindCanvasOf` looks at the object itself first and a
    // canvas would find itself.
    const Transform* parent = object->transform()->GetParent();
    return parent ? FindCanvasOf(parent->gameObject()) : nullptr;
}

} // namespace

void Canvas::SetSortingOrder(int order) noexcept
{
    // Clamping before the cast prevents wrapping: 40000 becomes 32767.
    m_SortingOrder = static_cast<std::int16_t>(std::clamp(order, -32768, 32767));
}

void Canvas::SetScaleFactor(float scale) noexcept
{
    if (scale > 0.0f && std::isfinite(scale))
        m_ScaleFactor = scale;
}

bool Canvas::IsRootCanvas() const { return !gameObject() || !EnabledCanvasAbove(gameObject()); }

Canvas* Canvas::GetRootCanvas() const
{
    Canvas* current = const_cast<Canvas*>(this);
    while (Canvas* above = current->gameObject() ? EnabledCanvasAbove(current->gameObject()) : nullptr)
        current = above;
    return current;
}

int Canvas::GetEffectiveSortingOrder() const
{
    const Canvas* current = this;
    // A canvas of order 5 without override, below a root of order 2, yields 2; with override it
    // yields 5. The climb ends at the first canvas that overrides or has none above.
    while (!current->m_OverrideSorting) {
        Canvas* above = current->gameObject() ? EnabledCanvasAbove(current->gameObject()) : nullptr;
        if (!above)
            break;
        current = above;
    }
    return current->m_SortingOrder;
}

Canvas* FindCanvasOf(const GameObject* object)
{
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->GetParent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->GetEnabled())
                return c;
    return nullptr;
}

} // namespace Corvel
