#include "Extension/UI/KinetraController.h"

#include "Engine/Scene/GameObject.h"
#include "Engine/Tween/Sequence.h"
#include "Engine/Tween/TweenAnimation.h"

CORVEL_TYPE_FIELDS(QEL::KinetraController, "QEL.KinetraController", Corvel::Component)
{
    fields.Add("KinetraAnimations", &QEL::KinetraController::KinetraAnimations);
}

namespace QEL {

using Corvel::TweenAnimation;

void KinetraController::PlayAnim()
{
    for (const auto& animation : KinetraAnimations)
        if (TweenAnimation* a = animation.Get())
            a->Restart();
}

void KinetraController::PlayAnim(std::function<void()> complete)
{
    std::vector<TweenAnimation*> animations;
    for (const auto& animation : KinetraAnimations)
        if (TweenAnimation* a = animation.Get(); a && a->HasAnimation())
            animations.push_back(a);
    if (animations.empty())
        return;
    // A killed sequence (its items or this component gone) will never complete: it no longer plays.
    if (Playing && TweenSequence && !TweenSequence->IsKilled()) {
        TweenSequence->Restart(true);
        return;
    }
    // A sequence takes tweens only before it first plays, so each play gets a new one.
    TweenSequence = Corvel::Sequence::Create(this);
    for (TweenAnimation* a : animations)
        TweenSequence->Join(a->CreateTween());
    Playing = true;
    std::weak_ptr<Corvel::Sequence> self = TweenSequence;
    TweenSequence->OnComplete([this, self, complete = std::move(complete)] {
        // Cleared however the callback ends, unless the callback played this sequence again.
        struct Done
        {
            KinetraController& Controller;
            const std::weak_ptr<Corvel::Sequence>& Sequence;
            ~Done()
            {
                const auto sequence = Sequence.lock();
                if (!sequence || sequence != Controller.TweenSequence || !sequence->IsPlaying())
                    Controller.Playing = false;
            }
        } done{*this, self};
        if (complete)
            complete();
    });
    TweenSequence->Play();
}

void KinetraController::OnTeardown()
{
    if (TweenSequence)
        TweenSequence->Kill();
    TweenSequence = nullptr;
    Playing = false;
}

} // namespace QEL
