#pragma once
/// The engine's global random generator (main thread): a xorshift128 state, seeded once from the
/// system's entropy, re-seedable with `InitState`.

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace Corvel {

class Random
{
public:
    /// Restarts the sequence from `seed` (the same seed gives the same numbers).
    static void InitState(std::uint32_t seed) noexcept;
    /// An integer from `min` inclusive to `max` exclusive; `min` when `max` ≤ `min`.
    [[nodiscard]] static int Range(int min, int max) noexcept;
    /// A float from `min` to `max`, both inclusive (`min` ≤ `max` or the other way round).
    [[nodiscard]] static float Range(float min, float max) noexcept;
    /// A float from 0 to 1, both inclusive.
    [[nodiscard]] static float value() noexcept;
    /// A point of the disc of radius 1 (boundary included), spread evenly over its area.
    [[nodiscard]] static Vector2 insideUnitCircle() noexcept;
};

} // namespace Corvel
