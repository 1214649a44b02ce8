#pragma once
/// The sound categories; `Max` is their number.

#include "GameFramework/Utility/UtilityTextEnum.h"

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

QEL_ENUM_NAMES(QEL::AudioType, {QEL::AudioType::Sound, "Sound"}, {QEL::AudioType::Sound3D, "Sound3D"},
               {QEL::AudioType::UISound, "UISound"}, {QEL::AudioType::Music, "Music"},
               {QEL::AudioType::Voice, "Voice"}, {QEL::AudioType::Max, "Max"})
