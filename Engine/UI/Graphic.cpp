/*
 * Registers the reflected fields shared by graphics and looks up their canvas and rectangle on
 * each call, without caching.
 */
#include "Engine/UI/Graphic.h"

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UIFields.h"

CORVEL_TYPE_FIELDS(Corvel::Graphic, "Corvel.Graphic", Corvel::Component)
{
    // Colour goes through a reader and writer pair for its JSON form, while the flag below binds
    // directly to its member.
    fields.Add(
        "color", [](Corvel::Graphic& g, const nlohmann::json& j) { g.m_Color = Corvel::internal::ReadColor(j); },
        [](const Corvel::Graphic& g) { return Corvel::internal::WriteColor(g.m_Color); });
    fields.Add("raycastTarget", &Corvel::Graphic::m_RaycastTarget);
}

namespace Corvel {

Canvas* Graphic::GetCanvas() const { return FindCanvasOf(gameObject()); }

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

} // namespace Corvel
