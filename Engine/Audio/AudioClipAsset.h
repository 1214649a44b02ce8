#pragma once
/// A package asset of the type "AudioClip": the clip decoded from the asset's bytes (WAV, OGG and the
/// other containers `AudioClip::Decode` reads). The engine registers the type with the package layer
/// when it loads, so loads of such assets hand out an `AudioClipAsset`.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Packages/PackageAssets.h"

namespace Corvel {

class AudioClipAsset final : public AssetObject
{
public:
    /// The manifest's type name of audio clips.
    static constexpr const char* TypeName = "AudioClip";

    AudioClipAsset(std::string name, std::shared_ptr<AudioClip> clip);
    /// The clip; null once the asset is destroyed (sources that play it keep their own reference).
    [[nodiscard]] const std::shared_ptr<AudioClip>& GetClip() const noexcept { return m_Clip; }

    /// The factory registered for `TypeName`: decodes `bytes`; throws `FormatException` naming `path`.
    [[nodiscard]] static std::shared_ptr<AssetObject> Make(const std::string& name, const std::string& path,
                                                           std::vector<std::uint8_t> bytes);

private:
    void DropContent() override { m_Clip.reset(); }
    std::shared_ptr<AudioClip> m_Clip;
};

} // namespace Corvel
