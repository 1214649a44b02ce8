#pragma once
/// Forwards left-button (and touch) drags of its object with the pointer as a world point in the plane
/// of the parent's rectangle (z set to 0); without a parent rectangle, the screen point (x, y, 0).
/// An end without a begun drag fires nothing.

#include <memory>

#include "Engine/Math/Vector.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/PointerEventData.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/UIEvent.h"

namespace QEL {

class DragHandler : public Corvel::Component,
                    public Corvel::IBeginDragHandler,
                    public Corvel::IDragHandler,
                    public Corvel::IEndDragHandler
{
public:
    using OnDragEvent = Corvel::UIEvent<Corvel::Vector3, Corvel::PointerEventData&>;

    /// The events, created on first access.
    OnDragEvent& onDrag() { return Lazy(_onDrag); }
    OnDragEvent& onBeginDrag() { return Lazy(_onBeginDrag); }
    OnDragEvent& onEndDrag() { return Lazy(_onEndDrag); }

    /// The handler on `go`, added when absent. Throws `ArgumentNullException` for a null object.
    static DragHandler* Get(Corvel::GameObject* go);

    void OnBeginDrag(Corvel::PointerEventData& eventData) override;
    void OnDrag(Corvel::PointerEventData& eventData) override;
    void OnEndDrag(Corvel::PointerEventData& eventData) override;

protected:
    void OnBegin() override;

private:
    static OnDragEvent& Lazy(std::unique_ptr<OnDragEvent>& e)
    {
        if (!e)
            e = std::make_unique<OnDragEvent>();
        return *e;
    }
    [[nodiscard]] Corvel::Vector3 PointOf(const Corvel::PointerEventData& eventData) const;
    static void Fire(const std::unique_ptr<OnDragEvent>& e, Corvel::Vector3 point, Corvel::PointerEventData& data);

    std::unique_ptr<OnDragEvent> _onDrag;
    std::unique_ptr<OnDragEvent> _onBeginDrag;
    std::unique_ptr<OnDragEvent> _onEndDrag;
    bool _isOnDrag = false;
    Corvel::Ref<Corvel::RectTransform> _rect;
};

} // namespace QEL
