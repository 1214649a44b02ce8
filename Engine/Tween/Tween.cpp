/*
 * Maps a time within a loop to eased progress and hands it to the setter; `Seek` in the base class
 * decides when to render and when to rewind.
 */
#include "Engine/Tween/Tween.h"

#include <cmath>

#include "Engine/Core/Exception.h"

namespace Corvel {

std::shared_ptr<Tween> Tween::Create(float duration, Apply apply, EngineObject* target)
{
    if (!std::isfinite(duration) || duration < 0.0f)
        throw ArgumentException("The duration must be finite and 0 or more.");
    if (!apply)
        throw ArgumentNullException("apply");
    std::shared_ptr<Tween> tween(new Tween(duration, std::move(apply)));
    tween->SetTarget(target);
    return tween;
}

void Tween::Render(double time)
{
    // A zero duration can't be divided by, so such a tween goes straight to its end value.
    Set(m_Duration > 0.0f ? static_cast<float>(time / m_Duration) : 1.0f);
}

void Tween::Rewind()
{
    Set(0.0f);
}

void Tween::Set(float progress)
{
    if (!m_Apply || TargetLost())
        return;
    const Apply apply = m_Apply; // a setter may kill this tween
    Guard([&] { apply(Evaluate(m_Ease, progress)); });
}

} // namespace Corvel
