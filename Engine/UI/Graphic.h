#pragma once
/// The base of drawn UI elements. A graphic with `raycastTarget` set is what pointer hit tests find:
/// the topmost one under the pointer receives the event (and blocks what lies below it), whether or not
/// it handles the event itself.

#include "Engine/Math/Color.h"
#include "Engine/Scene/Component.h"

namespace Corvel {

class Canvas;
class RectTransform;

class Graphic : public Component
{
public:
    [[nodiscard]] Color GetColor() const noexcept { return m_Color; }
    void SetColor(Color color) noexcept { m_Color = color; }
    /// True when pointer hit tests see this graphic (the default).
    [[nodiscard]] bool GetRaycastTarget() const noexcept { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) noexcept { m_RaycastTarget = value; }

    /// The canvas that draws this graphic, or null.
    [[nodiscard]] Canvas* GetCanvas() const;
    [[nodiscard]] RectTransform* GetRectTransform() const;

protected:
    Graphic() = default;

private:
    CORVEL_REFLECT(Graphic)

    Color m_Color = Color::White();
    bool m_RaycastTarget = true;
};

} // namespace Corvel
