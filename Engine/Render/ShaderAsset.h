#pragma once
/// A shader shipped in an asset package. Shader passes are code, so a package's shaders are made by the
/// asset factory registered for their asset type (`RegisterAssetFactory`); this is the object such a
/// factory hands out. Like every package asset it empties once its bundle is unloaded: whoever uses
/// the shader keeps the asset's handle meanwhile.

#include <memory>
#include <string>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Render/Shader.h"

namespace Corvel {

class ShaderAsset final : public AssetObject
{
public:
    ShaderAsset(std::string name, std::string assetType, std::shared_ptr<Shader> shader)
        : AssetObject(std::move(name), std::move(assetType)), m_Shader(std::move(shader))
    {
    }
    /// The shader; null once the asset is destroyed.
    [[nodiscard]] const std::shared_ptr<Shader>& GetShader() const noexcept { return m_Shader; }

private:
    void DropContent() override { m_Shader.reset(); }
    std::shared_ptr<Shader> m_Shader;
};

} // namespace Corvel
