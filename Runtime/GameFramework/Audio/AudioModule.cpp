/*
 * Stores the master and per-category settings, and passes the master ones to the audio listener.
 * Either master setter recomputes the listener volume from both values, so a volume set while off
 * is kept and takes effect when switched on.
 */
#include "GameFramework/Audio/AudioModule.h"

#include <algorithm>

#include "Engine/Audio/AudioListener.h"

CORVEL_TYPE_FIELDS(QEL::AudioModule, "QEL.AudioModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("_volume", &QEL::AudioModule::_volume).Add("_enable", &QEL::AudioModule::_enable);
}

namespace QEL {

void AudioModule::Volume(float value)
{
    _volume = value;
    Corvel::AudioListener::SetVolume(_enable ? _volume : 0.0f);
}

void AudioModule::Enable(bool value)
{
    _enable = value;
    Corvel::AudioListener::SetVolume(_enable ? _volume : 0.0f);
}

float AudioModule::CategoryVolume(AudioType type) const
{
    return _categoriesVolume[static_cast<std::size_t>(type)];
}

void AudioModule::CategoryVolume(AudioType type, float value)
{
    // The floor keeps the logarithm for decibels finite: 0 becomes 0.0001, or -80 dB. A NaN fails
    // the comparison and gets the floor too; 1.5 becomes 1.
    _categoriesVolume[static_cast<std::size_t>(type)] = value > 0.0001f ? std::min(value, 1.0f) : 0.0001f;
}

bool AudioModule::CategoryEnable(AudioType type) const
{
    return _categoriesEnable[static_cast<std::size_t>(type)];
}

void AudioModule::CategoryEnable(AudioType type, bool value)
{
    _categoriesEnable[static_cast<std::size_t>(type)] = value;
}

bool AudioModule::MusicEnable() const
{
    return CategoryEnable(AudioType::Music);
}

void AudioModule::MusicEnable(bool value)
{
    CategoryEnable(AudioType::Music, value);
}

} // namespace QEL
