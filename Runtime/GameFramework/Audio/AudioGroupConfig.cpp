/*
 * Converts one category's settings between JSON and the config object. Reading starts from a
 * default object and overwrites a field for each key present, so an omitted key keeps its default.
 * The key names in the two methods must match, because reading rejects names it does not know.
 */
#include "GameFramework/Audio/AudioGroupConfig.h"

#include "Engine/Core/Exception.h"

namespace QEL {

AudioGroupConfig AudioGroupConfig::FromJson(const nlohmann::json& j, const std::string& place)
{
    // Checked first because the loop needs keys, which only a JSON object's iterators have.
    if (!j.is_object())
        throw Corvel::FormatException(place + ": expected an object");
    AudioGroupConfig config;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        try {
            if (key == "_name")
                Corvel::internal::ReadField(*it, config._name);
            else if (key == "_mute")
                Corvel::internal::ReadField(*it, config._mute);
            else if (key == "_volume")
                Corvel::internal::ReadField(*it, config._volume);
            else if (key == "_agentHelperCount")
                Corvel::internal::ReadField(*it, config._agentHelperCount);
            else if (key == "AudioType")
                Corvel::internal::ReadField(*it, config.AudioType);
            else if (key == "SpatialBlend")
                Corvel::internal::ReadField(*it, config.SpatialBlend);
            else if (key == "audioRolloffMode")
                Corvel::internal::ReadField(*it, config.audioRolloffMode);
            else if (key == "minDistance")
                Corvel::internal::ReadField(*it, config.minDistance);
            else if (key == "maxDistance")
                Corvel::internal::ReadField(*it, config.maxDistance);
            else
                throw Corvel::FormatException("unknown key");
        } catch (const std::exception& e) {
            // Also catches the unknown-key exception thrown above, so both kinds of failure carry
            // the path. With place "groups[0]", a bad minDistance is reported as
            // "groups[0].minDistance: " plus the reason.
            throw Corvel::FormatException(place + "." + key + ": " + e.what());
        }
    }
    return config;
}

nlohmann::json AudioGroupConfig::ToJson() const
{
    // Writes each field, even one at its default. The enums go out as integers, so Music becomes
    // 3.
    return nlohmann::json{{"_name", _name},
                          {"_mute", _mute},
                          {"_volume", _volume},
                          {"_agentHelperCount", _agentHelperCount},
                          {"AudioType", static_cast<int>(AudioType)},
                          {"SpatialBlend", SpatialBlend},
                          {"audioRolloffMode", static_cast<int>(audioRolloffMode)},
                          {"minDistance", minDistance},
                          {"maxDistance", maxDistance}};
}

} // namespace QEL
