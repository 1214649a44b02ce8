#pragma once
/// A slider: a value between `minValue` and `maxValue` (0 and 1 by default). Setting the value clamps
/// it (and rounds it with `wholeNumbers`); a change invokes `onValueChanged` with the new value. The
/// optional `fillRect` follows the value from left to right: its anchors span 0 to the normalized value.

#include "Engine/Scene/Ref.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Selectable.h"
#include "Engine/UI/UIEvent.h"

namespace Corvel {

class Slider final : public Selectable
{
public:
    UIEvent<float> onValueChanged;

    [[nodiscard]] float GetValue() const noexcept { return m_Value; }
    void SetValue(float value);
    /// Sets the value without invoking listeners.
    void SetValueWithoutNotify(float value);
    /// The value as a fraction of the range (0 when the range is empty).
    [[nodiscard]] float GetNormalizedValue() const noexcept;
    void SetNormalizedValue(float fraction);

    [[nodiscard]] float GetMinValue() const noexcept { return m_MinValue; }
    void SetMinValue(float value);
    [[nodiscard]] float GetMaxValue() const noexcept { return m_MaxValue; }
    void SetMaxValue(float value);
    [[nodiscard]] bool GetWholeNumbers() const noexcept { return m_WholeNumbers; }
    void SetWholeNumbers(bool value);
    [[nodiscard]] RectTransform* GetFillRect() const noexcept { return m_FillRect.Get(); }
    void SetFillRect(RectTransform* fill);

protected:
    void OnCreate() override;

private:
    CORVEL_REFLECT(Slider)
    [[nodiscard]] float Clamp(float value) const noexcept;
    void UpdateFill();

    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    Ref<RectTransform> m_FillRect;
};

} // namespace Corvel
