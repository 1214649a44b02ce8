#pragma once
/// The one listener of the scene: a master volume over everything mixed, and the point 3D sources are
/// heard from.

#include "Engine/Math/Vector.h"

namespace Corvel {

class AudioListener
{
public:
    /// Master volume, a linear gain (1: unchanged, 0: silent); negative values and NaN count as 0.
    [[nodiscard]] static float GetVolume() noexcept;
    static void SetVolume(float volume) noexcept;
    /// Where 3D sources are heard from (world space; the origin by default).
    [[nodiscard]] static Vector3 GetPosition() noexcept;
    static void SetPosition(Vector3 position) noexcept;
};

} // namespace Corvel
