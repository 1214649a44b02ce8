/*
 * Each new value passes through Clamp, is stored, moves the fill and then reaches the listeners,
 * in that order. Changes to the bounds or to whole numbers feed the present value back through
 * SetValue.
 */
#include "Engine/UI/Slider.h"

#include <algorithm>
#include <cmath>

#include "Engine/Scene/GameObject.h"

CORVEL_TYPE_FIELDS(Corvel::Slider, "Corvel.Slider", Corvel::Selectable)
{
    fields.Add("minValue", &Corvel::Slider::m_MinValue);
    fields.Add("maxValue", &Corvel::Slider::m_MaxValue);
    fields.Add("wholeNumbers", &Corvel::Slider::m_WholeNumbers);
    fields.Add("value", &Corvel::Slider::m_Value);
    fields.Add("fillRect", &Corvel::Slider::m_FillRect);
}

namespace Corvel {

float Slider::Clamp(float value) const noexcept
{
    // The bounds may be given in reverse, and std::clamp needs its low end first.
    const float lo = std::min(m_MinValue, m_MaxValue);
    const float hi = std::max(m_MinValue, m_MaxValue);
    if (std::isnan(value))
        value = lo;
    if (m_WholeNumbers)
        value = std::round(value);
    // Clamping comes after rounding so the bounds win: with a maximum of 2.6, an input of 2.6
    // rounds to 3 and returns as 2.6.
    return std::clamp(value, lo, hi);
}

void Slider::OnCreate()
{
    UpdateFill();
}

void Slider::UpdateFill()
{
    RectTransform* fill = m_FillRect.Get();
    if (fill == nullptr)
        return;
    fill->SetAnchorMin({0.0f, fill->GetAnchorMin().y});
    fill->SetAnchorMax({std::clamp(GetNormalizedValue(), 0.0f, 1.0f), fill->GetAnchorMax().y});
}

void Slider::SetFillRect(RectTransform* fill)
{
    m_FillRect = fill;
    UpdateFill();
}

void Slider::SetValue(float value)
{
    const float next = Clamp(value);
    if (next == m_Value)
        return;
    m_Value = next;
    UpdateFill();
    onValueChanged.Invoke(next);
}

void Slider::SetValueWithoutNotify(float value)
{
    m_Value = Clamp(value);
    UpdateFill();
}

float Slider::GetNormalizedValue() const noexcept
{
    const float range = m_MaxValue - m_MinValue;
    // Works for reversed bounds too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return range == 0.0f ? 0.0f : (m_Value - m_MinValue) / range;
}

void Slider::SetNormalizedValue(float fraction) { SetValue(m_MinValue + (m_MaxValue - m_MinValue) * fraction); }

void Slider::SetMinValue(float value)
{
    m_MinValue = value;
    SetValue(m_Value);
}

void Slider::SetMaxValue(float value)
{
    m_MaxValue = value;
    SetValue(m_Value);
}

void Slider::SetWholeNumbers(bool value)
{
    m_WholeNumbers = value;
    SetValue(m_Value);
}

} // namespace Corvel
