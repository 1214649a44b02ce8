#pragma once
/// Easing curves: map a tween's linear progress 0..1 to the progress of its value.

namespace Corvel {

enum class Ease
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
};

/// The eased progress at `t`, clamped to 0..1 first; every curve maps 0 to 0 and 1 to 1.
[[nodiscard]] float Evaluate(Ease ease, float t) noexcept;

} // namespace Corvel
