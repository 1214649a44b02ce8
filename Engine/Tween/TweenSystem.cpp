/*
 * Keeps the list of playing playables and steps them by the frame's time. `Add` lists a playable
 * once, `Advance` steps a snapshot and then drops those no longer playing, and `m_Registered`
 * mirrors membership in the list throughout.
 */
#include "Engine/Tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Tween/TweenBase.h"

namespace Corvel {
namespace {

std::vector<std::shared_ptr<TweenBase>>& Active()
{
    static std::vector<std::shared_ptr<TweenBase>> s_Active;
    return s_Active;
}

double Seconds(float s)
{
    // Negative, infinite and NaN durations count as 0, so a bad frame time never moves a playable
    // backwards.
    return std::isfinite(s) && s > 0.0f ? static_cast<double>(s) : 0.0;
}

} // namespace

void TweenSystem::Add(std::shared_ptr<TweenBase> playable)
{
    if (playable->m_Registered)
        return;
    playable->m_Registered = true;
    Active().push_back(std::move(playable));
}

void TweenSystem::Advance(float scaledSeconds, float unscaledSeconds)
{
    const double scaled = Seconds(scaledSeconds), unscaled = Seconds(unscaledSeconds);
    // Callbacks may add playables while this loop runs; the copy keeps the iteration valid and its
    // elements alive.
    const std::vector<std::shared_ptr<TweenBase>> now = Active();
    for (const auto& p : now) {
        if (p->m_Nested)
            continue;
        try {
            p->Step(p->m_Unscaled ? unscaled : scaled);
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }
    auto& active = Active();
    std::erase_if(active, [](const std::shared_ptr<TweenBase>& p) {
        // Paused playables leave the list too; a later `Play` adds them again.
        const bool keep = p->m_Playing && !p->m_Killed && !p->m_Nested;
        if (!keep)
            p->m_Registered = false;
        return !keep;
    });
}

std::size_t TweenSystem::GetActiveCount() noexcept
{
    return Active().size();
}

void TweenSystem::Internal::Reset()
{
    std::vector<std::shared_ptr<TweenBase>> all;
    all.swap(Active());
    for (const auto& p : all) {
        p->m_Registered = false;
        p->Kill();
    }
}

} // namespace Corvel
