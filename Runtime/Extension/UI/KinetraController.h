#pragma once
/// Plays a view's tween animations: each on its own (`PlayAnim()`), or joined into one sequence with a
/// completion callback (`PlayAnim(complete)`). A widget plays them whenever it is shown.

#include <functional>
#include <memory>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"

namespace Corvel {
class Sequence;
class TweenAnimation;
} // namespace Corvel

namespace QEL {

class KinetraController : public Corvel::Component
{
    CORVEL_REFLECT(KinetraController)

public:
    /// The animations played, set on the component in the scene ("KinetraAnimations").
    [[nodiscard]] const std::vector<Corvel::Ref<Corvel::TweenAnimation>>& GetKinetraAnimations() const noexcept
    {
        return KinetraAnimations;
    }
    void SetKinetraAnimations(std::vector<Corvel::Ref<Corvel::TweenAnimation>> animations)
    {
        KinetraAnimations = std::move(animations);
    }
    /// The sequence of the last `PlayAnim(complete)`, or null before the first.
    [[nodiscard]] const std::shared_ptr<Corvel::Sequence>& GetTweenSequence() const noexcept { return TweenSequence; }
    /// True from a `PlayAnim(complete)` that started the sequence until the sequence completes.
    [[nodiscard]] bool GetPlaying() const noexcept { return Playing; }

    /// Restarts every animation (missing ones are skipped).
    void PlayAnim();
    /// Plays every animation together in a new sequence and calls `complete` (when given) at its end.
    /// While that sequence plays, a call restarts it from its beginning, delays included, and keeps the
    /// callback of the call that started it. Without animations nothing plays and nothing is called.
    void PlayAnim(std::function<void()> complete);

protected:
    void OnTeardown() override;

private:
    std::vector<Corvel::Ref<Corvel::TweenAnimation>> KinetraAnimations;
    std::shared_ptr<Corvel::Sequence> TweenSequence;
    bool Playing = false;
};

} // namespace QEL
