#pragma once
/// A one-shot frosted background: on a camera, it blurs the first image the camera renders into a
/// pooled temporary shown by `rawImage`, then switches the camera and itself off. Each image is first
/// copied unchanged to the camera's destination.
///
/// The blur: down-sampled by 2^`DownSampleNum` per axis through pass 0 with "_DownSampleValue" =
/// `BlurSpreadSize` / 2^`DownSampleNum`, then `BlurIterations` rounds of pass 1 and pass 2, round i
/// with that value + i, each pass into a new temporary (RGB 11-11-10 float, bilinear) and the one it
/// read released. `DownSampleNum` is clamped to 0..30 and the sizes kept at least 1 pixel.
///
/// Enabling the component again (and when it is removed) cleans up: the material goes, the blurred
/// image is released and the raw image stops showing it, so the next image is blurred afresh.

#include <memory>
#include <string>

#include "Engine/Math/Color.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Scene/Component.h"
#include "Engine/UI/RawImage.h"
#include "GameFramework/Shader/TShader.h"

namespace QEL {

class UIGaussianBlurLayer : public Corvel::Component, public Corvel::IFrameImageHandler
{
    CORVEL_REFLECT(UIGaussianBlurLayer)

public:
    Corvel::Ref<Corvel::RawImage> rawImage;
    /// The blur shader; when not set, `OnBegin` looks up `m_shaderName`.
    std::shared_ptr<Corvel::Shader> shader;
    int DownSampleNum = 2;
    float BlurSpreadSize = 3.0f;
    int BlurIterations = 3;
    float targetAlpha = 1.0f;

    /// The engine's id of "_DownSampleValue".
    static int DownSampleValue();

    /// The blurred image; null before the blur and after clean-up.
    [[nodiscard]] const std::shared_ptr<Corvel::RenderTexture>& GetRenderTexture() const noexcept
    {
        return m_renderTexture;
    }

    void OnFrameImage(const Corvel::Texture& source, Corvel::RenderTexture& destination) override;

protected:
    void OnBegin() override;
    void OnEnabled() override;
    void OnTeardown() override;

private:
    void CleanUp();

    Corvel::Ref<Corvel::Camera> m_camera;
    std::shared_ptr<Corvel::RenderTexture> m_renderTexture;
    std::unique_ptr<Corvel::Material> m_material;
    std::string m_shaderName = "UI/UIGaussianBlurLayer";
    /// Keeps a package shader loaded while in use.
    std::unique_ptr<TShader> m_tshader;
    Corvel::Color m_color;
};

} // namespace QEL
