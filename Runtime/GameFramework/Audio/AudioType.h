#pragma once
/// The sound categories; `Max` is their number.

namespace QEL {

enum class AudioType : int
{
    Sound = 0,
    Sound3D = 1,
    UISound = 2,
    Music = 3,
    Voice = 4,
    Max = 5,
};

} // namespace QEL
