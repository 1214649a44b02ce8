#pragma once
/// A scroll bar: a handle of `size` (a fraction of the track, 0 to 1) at `value` (0 to 1) along the track.
/// A scroll view drives both from its content's position; a change of the value invokes `onValueChanged`.

#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class Scrollbar final : public Selectable
{
public:
    UIEvent<float> onValueChanged;

    [[nodiscard]] float GetValue() const noexcept { return m_Value; }
    /// Clamps to [0, 1] (NaN reads as 0) and invokes the listeners when the value changes.
    void SetValue(float value);
    /// Sets the value without invoking listeners.
    void SetValueWithoutNotify(float value) noexcept;
    [[nodiscard]] float GetSize() const noexcept { return m_Size; }
    /// Clamps to [0, 1] (NaN reads as 0).
    void SetSize(float size) noexcept;

private:
    CORVEL_REFLECT(Scrollbar)

    float m_Value = 0.0f;
    float m_Size = 0.2f;
};

} // namespace Corvel
