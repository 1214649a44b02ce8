#pragma once
/// A tween set up on a scene object and played again and again: the component keeps what the tween
/// does and its settings, and runs one tween of them at a time, targeting the component (destroying
/// the component or its object stops it). Nothing plays until `Play` or `Restart`.
///
///     auto* pop = panel->AddComponent<TweenAnimation>();
///     pop->Set<Vector3>({0.8f, 0.8f, 1}, {1, 1, 1}, 0.25f, [t = panel->transform()](const Vector3& v) {...});
///     pop->SetEase(Ease::OutCubic);
///     pop->Restart();
///
/// For a sequence, `CreateTween` gives a separate tween of the same settings, so joining it leaves the
/// component's own tween free to `Restart`. A copy made by `Instantiate` has no animation: setters
/// and callbacks are code, set up again on the copy.

#include <functional>
#include <memory>

#include "Engine/Scene/Component.h"
#include "Engine/Tween/Tween.h"

namespace Corvel {

class TweenAnimation : public Component
{
public:
    TweenAnimation() = default;
    ~TweenAnimation() override;

    /// What the animation does: `setter` gets the value from `from` to `to` over `duration` seconds.
    /// Kills the running tween. Throws as `Tween::To`.
    template <class T>
    void Set(T from, T to, float duration, std::function<void(const T&)> setter)
    {
        if (!setter)
            throw ArgumentNullException("setter");
        SetApply(duration, [from = std::move(from), to = std::move(to), setter = std::move(setter)](float p) {
            setter(TweenValue<T>::Lerp(from, to, p));
        });
    }
    /// As `Set`, with a callback of the eased progress 0..1.
    void SetApply(float duration, Tween::Apply apply);
    [[nodiscard]] bool HasAnimation() const noexcept { return static_cast<bool>(m_Apply); }

    /// Settings; changes reach the running tween as well (except the duration, fixed by `Set`).
    [[nodiscard]] float GetDuration() const noexcept { return m_Duration; }
    [[nodiscard]] float GetDelay() const noexcept { return m_Delay; }
    void SetDelay(float seconds);
    [[nodiscard]] int GetLoops() const noexcept { return m_Loops; }
    void SetLoops(int loops);
    [[nodiscard]] Ease GetEase() const noexcept { return m_Ease; }
    void SetEase(Ease ease);
    [[nodiscard]] bool GetUnscaledTime() const noexcept { return m_Unscaled; }
    void SetUnscaledTime(bool unscaled);
    /// Called at each completion of the component's own tween (not of tweens from `CreateTween`).
    void OnComplete(TweenBase::Callback callback);

    /// Starts or resumes the component's tween; a completed one stays at its end (see `Restart`).
    /// These do nothing without an animation or on a destroyed component.
    void Play();
    void Pause();
    /// Starts the animation from its beginning.
    void Restart(bool includeDelay = true);
    /// Jumps to the end and completes.
    void Complete();
    /// Stops the running tween without calling anything; `Play` or `Restart` start a new one.
    void Kill();
    [[nodiscard]] bool IsPlaying() const noexcept { return m_Tween && m_Tween->IsPlaying(); }

    /// The component's own tween (null before the first play or after `Kill`).
    [[nodiscard]] const std::shared_ptr<Tween>& GetTween() const noexcept { return m_Tween; }
    /// A new stopped tween of this animation and its settings, targeting this component. Throws
    /// `InvalidOperationException` without an animation.
    [[nodiscard]] std::shared_ptr<Tween> CreateTween();

protected:
    void OnTeardown() override;

private:
    /// The running tween, made when there is none (or it was killed); null without an animation.
    Tween* Current();

    Tween::Apply m_Apply;
    TweenBase::Callback m_OnComplete;
    std::shared_ptr<Tween> m_Tween;
    float m_Duration = 0.0f;
    float m_Delay = 0.0f;
    int m_Loops = 1;
    Ease m_Ease = Ease::Linear;
    bool m_Unscaled = false;
};

} // namespace Corvel
