/*
 * Filters the engine's drag calls down to the left button, converts the pointer to a point and
 * raises the matching event. `OnBegin` caches the parent's rectangle, `PointOf` uses it for the
 * conversion, and `_isOnDrag` links the three drag calls so that an end is reported only after a
 * begin or a move.
 */
#include "Extension/UI/DragHandler.h"

#include "Engine/Core/Exception.h"
#include "Engine/UI/RectTransformUtility.h"

CORVEL_TYPE(QEL::DragHandler, "QEL.DragHandler", Corvel::Component)

namespace QEL {

using Corvel::PointerEventData;
using Corvel::Vector3;

DragHandler* DragHandler::Get(Corvel::GameObject* go)
{
    if (!go || go->IsDestroyed())
        throw Corvel::ArgumentNullException("go");
    auto* handler = go->GetComponent<DragHandler>();
    return handler ? handler : go->AddComponent<DragHandler>();
}

void DragHandler::OnBegin()
{
    Corvel::Transform* parent = transform()->GetParent();
    // Looked up once here; a later change of parent does not update `_rect`.
    _rect = parent ? parent->gameObject()->GetComponent<Corvel::RectTransform>() : nullptr;
}

Vector3 DragHandler::PointOf(const PointerEventData& eventData) const
{
    Vector3 point(eventData.position.x, eventData.position.y, 0.0f);
    // The screen point stays as the answer when there is no rectangle or when the conversion
    // reports failure.
    if (const Corvel::RectTransform* rect = _rect.Get()) {
        Vector3 world;
        if (Corvel::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, eventData.position,
                                                                             eventData.pressEventCamera.Get(), world))
            point = {world.x, world.y, 0.0f};
    }
    return point;
}

void DragHandler::Fire(const std::unique_ptr<OnDragEvent>& e, Vector3 point, PointerEventData& data)
{
    // An event nobody has accessed was never created, so there is nothing to invoke.
    if (e)
        e->Invoke(point, data);
}

void DragHandler::OnBeginDrag(PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    _isOnDrag = true;
    Fire(_onBeginDrag, PointOf(eventData), eventData);
}

void DragHandler::OnDrag(PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left)
        return;
    // Set here as well, so a move without a preceding begin still gets its end event.
    _isOnDrag = true;
    Fire(_onDrag, PointOf(eventData), eventData);
}

void DragHandler::OnEndDrag(PointerEventData& eventData)
{
    if (eventData.button != Corvel::InputButton::Left || !_isOnDrag)
        return;
    Fire(_onEndDrag, PointOf(eventData), eventData);
    _isOnDrag = false;
}

} // namespace QEL
