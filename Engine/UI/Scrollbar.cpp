/*
 * SetValue and its quiet twin store the same clamped value, so they differ only in notification;
 * setting an equal value tells nobody.
 */
#include "Engine/UI/Scrollbar.h"

#include <algorithm>
#include <cmath>

CORVEL_TYPE_FIELDS(Corvel::Scrollbar, "Corvel.Scrollbar", Corvel::Selectable)
{
    fields.Add("value", &Corvel::Scrollbar::m_Value);
    fields.Add("size", &Corvel::Scrollbar::m_Size);
}

namespace Corvel {
namespace {
// NaN is tested first because std::clamp would hand it back unchanged.
float Unit(float v) noexcept { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
} // namespace

void Scrollbar::SetValue(float value)
{
    const float next = Unit(value);
    if (next == m_Value)
        return;
    m_Value = next;
    onValueChanged.Invoke(next);
}

void Scrollbar::SetValueWithoutNotify(float value) noexcept { m_Value = Unit(value); }

void Scrollbar::SetSize(float size) noexcept { m_Size = Unit(size); }

} // namespace Corvel
