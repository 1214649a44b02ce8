/*
 * Connects audio clips to the package layer: a static initialiser registers `Make` under the type
 * name, and `Make` decodes an asset's bytes into a clip and wraps it.
 */
#include "Engine/Audio/AudioClipAsset.h"

#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::AudioClipAsset, "Corvel.AudioClipAsset", Corvel::AssetObject)

namespace Corvel {

namespace {

[[maybe_unused]] const bool registered = [] {
    RegisterAssetFactory(AudioClipAsset::TypeName, &AudioClipAsset::Make);
    return true;
}();

} // namespace

AudioClipAsset::AudioClipAsset(std::string name, std::shared_ptr<AudioClip> clip)
    : AssetObject(std::move(name), TypeName), m_Clip(std::move(clip))
{
}

std::shared_ptr<AssetObject> AudioClipAsset::Make(const std::string& name, const std::string& path,
                                                  std::vector<std::uint8_t> bytes)
{
    try {
        return std::make_shared<AudioClipAsset>(name, AudioClip::Decode(bytes, name));
    } catch (const FormatException& e) {
        // The decoder's message names only the clip, so the path is put in front.
        throw FormatException(path + ": " + e.what());
    }
}

} // namespace Corvel
