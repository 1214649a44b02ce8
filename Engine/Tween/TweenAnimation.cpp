/*
 * Stores a setter with its settings and builds a tween from them when `Play`, `Restart` or
 * `Complete` needs one. `Current` keeps reusing that tween until it is killed; the next such call
 * then builds another. Changed settings are stored for later tweens and passed on to the existing
 * one.
 */
#include "Engine/Tween/TweenAnimation.h"

#include <cmath>

#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::TweenAnimation, "Corvel.TweenAnimation", Corvel::Component)

namespace Corvel {

TweenAnimation::~TweenAnimation()
{
    // The tween system shares ownership of a playing tween, so releasing this pointer alone would
    // not stop it.
    if (m_Tween)
        m_Tween->Kill();
}

void TweenAnimation::SetApply(float duration, Tween::Apply apply)
{
    if (!std::isfinite(duration) || duration < 0.0f)
        throw ArgumentException("The duration must be finite and 0 or more.");
    if (!apply)
        throw ArgumentNullException("apply");
    // The checks come first, so a rejected call leaves the old animation running. The old tween
    // has to go because its setter and duration were fixed when it was created.
    Kill();
    m_Apply = std::move(apply);
    m_Duration = duration;
}

void TweenAnimation::SetDelay(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentException("The delay must be finite and 0 or more.");
    m_Delay = seconds;
    if (m_Tween)
        m_Tween->SetDelay(seconds);
}

void TweenAnimation::SetLoops(int loops)
{
    if (loops < 1 && loops != -1)
        throw ArgumentException("The loop count must be 1 or more, or -1 for endless loops.");
    m_Loops = loops;
    if (m_Tween)
        m_Tween->SetLoops(loops);
}

void TweenAnimation::SetEase(Ease ease)
{
    m_Ease = ease;
    if (m_Tween)
        m_Tween->SetEase(ease);
}

void TweenAnimation::SetUnscaledTime(bool unscaled)
{
    m_Unscaled = unscaled;
    if (m_Tween)
        m_Tween->SetUnscaledTime(unscaled);
}

void TweenAnimation::OnComplete(TweenBase::Callback callback)
{
    m_OnComplete = std::move(callback);
    if (m_Tween)
        m_Tween->OnComplete(m_OnComplete);
}

std::shared_ptr<Tween> TweenAnimation::CreateTween()
{
    if (!m_Apply)
        throw InvalidOperationException("The tween animation has nothing to animate.");
    auto tween = Tween::Create(m_Duration, m_Apply, this);
    tween->SetDelay(m_Delay);
    tween->SetLoops(m_Loops);
    tween->SetEase(m_Ease);
    tween->SetUnscaledTime(m_Unscaled);
    return tween;
}

Tween* TweenAnimation::Current()
{
    if (IsDestroyed() || !m_Apply)
        return nullptr;
    if (!m_Tween || m_Tween->IsKilled()) {
        m_Tween = CreateTween();
        // Attached here and not in `CreateTween`, so separately created tweens don't report to
        // this callback.
        m_Tween->OnComplete(m_OnComplete);
    }
    return m_Tween.get();
}

void TweenAnimation::Play()
{
    if (Tween* t = Current())
        t->Play();
}

void TweenAnimation::Pause()
{
    if (m_Tween)
        m_Tween->Pause();
}

void TweenAnimation::Restart(bool includeDelay)
{
    if (Tween* t = Current())
        t->Restart(includeDelay);
}

void TweenAnimation::Complete()
{
    if (Tween* t = Current())
        t->Complete();
}

void TweenAnimation::Kill()
{
    if (m_Tween) {
        // `m_Tween` is already null when the tween's `Kill` runs, and the local pointer keeps the
        // tween alive until that returns.
        const std::shared_ptr<Tween> t = std::move(m_Tween);
        t->Kill();
    }
}

void TweenAnimation::OnTeardown()
{
    Kill();
}

} // namespace Corvel
