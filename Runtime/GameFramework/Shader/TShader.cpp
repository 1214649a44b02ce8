/*
 * A shader is looked up once, and the outcome, found or not, is remembered; applying and clearing
 * then work from it and two keyword lists. The handle of a package asset needs care: the lookup
 * fills it, a move hands it over and leaves the source without one, and destruction or assignment
 * releases it. That way each handle is released once.
 */
#include "GameFramework/Shader/TShader.h"

#include <utility>

#include "Engine/Render/ShaderAsset.h"
#include "GameFramework/Log/Log.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameModule.h"

namespace QEL {

TShader::TShader(std::string shaderPath) : _shaderPath(std::move(shaderPath)) {}

// Each keyword becomes a list of one, so applying and clearing know only lists.
TShader::TShader(std::string shaderPath, std::string keywordOn, std::string keywordOff)
    : _shaderPath(std::move(shaderPath)), _keywordOn{std::move(keywordOn)}, _keywordOff{std::move(keywordOff)}
{
}

TShader::TShader(std::string shaderPath, std::vector<std::string> keywordOn, std::vector<std::string> keywordOff)
    : _shaderPath(std::move(shaderPath)), _keywordOn(std::move(keywordOn)), _keywordOff(std::move(keywordOff))
{
}

TShader::~TShader() { ReleaseHandle(); }

// `_loaded` is copied, not reset in the source: a source that was already resolved does not look
// its shader up again after the move.
TShader::TShader(TShader&& other) noexcept
    : _loaded(other._loaded), _shader(std::move(other._shader)), _shaderPath(std::move(other._shaderPath)),
      _keywordOn(std::move(other._keywordOn)), _keywordOff(std::move(other._keywordOff)),
      _handle(std::exchange(other._handle, nullptr))
{
}

TShader& TShader::operator=(TShader&& other) noexcept
{
    // Without this test a self-move would release the handle that the object still needs.
    if (this != &other) {
        // The old handle goes first; overwriting the member would lose it unreleased.
        ReleaseHandle();
        _loaded = other._loaded;
        _shader = std::move(other._shader);
        _shaderPath = std::move(other._shaderPath);
        _keywordOn = std::move(other._keywordOn);
        _keywordOff = std::move(other._keywordOff);
        _handle = std::exchange(other._handle, nullptr);
    }
    return *this;
}

void TShader::ReleaseHandle() noexcept
{
    // The member is cleared before the release, so a second call finds null and does nothing.
    if (auto handle = std::exchange(_handle, nullptr))
        handle->Release();
}

const std::shared_ptr<Corvel::Shader>& TShader::Shader()
{
    if (!_loaded) {
        // Set before the lookup, so a failed one is not repeated, and the error not logged again,
        // on each use.
        _loaded = true;
        _shader = FindShader(_shaderPath, _handle);
        if (!_shader)
            Log::Error("invalid shader path: {0}", _shaderPath);
    }
    return _shader;
}

std::shared_ptr<Corvel::Shader> TShader::FindShader(const std::string& shaderName,
                                                    std::shared_ptr<Corvel::AssetHandle>& handle)
{
    // The old value is overwritten without a release; a caller that reuses a handle must release
    // it first.
    handle = nullptr;
    if (ResourceModule* resource = ::GameModule::Resource()) {
        auto asset = resource->LoadAsset<Corvel::ShaderAsset>(shaderName, handle);
        if (asset && asset->GetShader())
            return asset->GetShader();
        // The asset loaded but holds no shader: its handle is given back here, so the caller gets
        // null along with the engine's shader.
        if (handle)
            std::exchange(handle, nullptr)->Release();
    }
    return Corvel::Shader::Find(shaderName);
}

void TShader::ApplyRender(Corvel::Renderer* render)
{
    if (!render || !render->GetSharedMaterial())
        return;
    const std::shared_ptr<Corvel::Material> material = render->GetMaterial();
    if (const auto& shader = Shader())
        material->SetShader(shader);
    // Off before on: a keyword in both lists ends up enabled.
    for (const std::string& keyword : _keywordOff)
        material->DisableKeyword(keyword);
    for (const std::string& keyword : _keywordOn)
        material->EnableKeyword(keyword);
}

void TShader::ClearRender(Corvel::Renderer* render)
{
    // The keyword test comes first, so a shader without keywords never asks the renderer for a
    // material instance.
    if ((_keywordOn.empty() && _keywordOff.empty()) || !render || !render->GetSharedMaterial())
        return;
    const std::shared_ptr<Corvel::Material> material = render->GetMaterial();
    for (const std::string& keyword : _keywordOn)
        material->DisableKeyword(keyword);
    for (const std::string& keyword : _keywordOff)
        material->EnableKeyword(keyword);
}

} // namespace QEL
