#pragma once
/// A named shader with keywords to switch on and off on a renderer's material. The shader is resolved
/// on first use: an asset of the package (through the resource module), else an engine shader of that
/// name. A shader from the package stays loaded as long as this object lives: it keeps the asset's
/// handle and releases it when destroyed.
///
///     TShader outline("Shaders/Outline", "OUTLINE_ON", "OUTLINE_OFF");
///     outline.ApplyRender(renderer);   // shader set, OUTLINE_OFF off, OUTLINE_ON on
///     outline.ClearRender(renderer);   // OUTLINE_ON off, OUTLINE_OFF on

#include <memory>
#include <string>
#include <vector>

#include "Engine/Packages/PackageHandles.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Shader.h"

namespace QEL {

class TShader
{
public:
    explicit TShader(std::string shaderPath);
    TShader(std::string shaderPath, std::string keywordOn, std::string keywordOff);
    TShader(std::string shaderPath, std::vector<std::string> keywordOn, std::vector<std::string> keywordOff);
    ~TShader();
    TShader(const TShader&) = delete;
    TShader& operator=(const TShader&) = delete;
    TShader(TShader&& other) noexcept;
    TShader& operator=(TShader&& other) noexcept;

    /// The shader, resolved on the first call; when nothing is found that call logs the error
    /// "invalid shader path: {0}" and every call returns null (it is not tried again).
    const std::shared_ptr<Corvel::Shader>& Shader();

    /// The package's shader asset of that name, else the engine's shader of that name, or null. For a
    /// package shader `handle` receives the asset's handle, which the caller releases once done with
    /// the shader; otherwise it is set to null.
    static std::shared_ptr<Corvel::Shader> FindShader(const std::string& shaderName,
                                                      std::shared_ptr<Corvel::AssetHandle>& handle);

    /// On a renderer with a shared material: its own material instance gets `Shader` (kept when that is
    /// null), the off keywords disabled, then the on keywords enabled. Nothing otherwise.
    void ApplyRender(Corvel::Renderer* render);
    /// The reverse on the material instance (the shader stays): on keywords disabled, then off
    /// keywords enabled. Nothing without keywords or without a shared material.
    void ClearRender(Corvel::Renderer* render);

private:
    void ReleaseHandle() noexcept;

    bool _loaded = false;
    std::shared_ptr<Corvel::Shader> _shader;
    std::string _shaderPath;
    std::vector<std::string> _keywordOn;
    std::vector<std::string> _keywordOff;
    std::shared_ptr<Corvel::AssetHandle> _handle;
};

} // namespace QEL
