/*
 * Blurs one camera image by passing it back and forth between pooled temporaries inside the image
 * callback. `OnBegin` finds the camera and shader the callback depends on. `m_renderTexture` is
 * both the result and the mark that the work is done: while it is set, images are merely copied
 * through, and `CleanUp` clears it to allow another blur.
 */
#include "Extension/UI/UIGaussianBlurLayer.h"

#include <algorithm>
#include <utility>

#include "Engine/Render/Graphics.h"

CORVEL_TYPE_FIELDS(QEL::UIGaussianBlurLayer, "QEL.UIGaussianBlurLayer", Corvel::Component)
{
    fields.Add("DownSampleNum", &QEL::UIGaussianBlurLayer::DownSampleNum);
    fields.Add("BlurSpreadSize", &QEL::UIGaussianBlurLayer::BlurSpreadSize);
    fields.Add("BlurIterations", &QEL::UIGaussianBlurLayer::BlurIterations);
    fields.Add("targetAlpha", &QEL::UIGaussianBlurLayer::targetAlpha);
    fields.Add("m_shaderName", &QEL::UIGaussianBlurLayer::m_shaderName);
}

namespace QEL {

using Corvel::Graphics;
using Corvel::RenderTexture;
using Corvel::RenderTextureFormat;

int UIGaussianBlurLayer::DownSampleValue()
{
    static const int id = Corvel::Shader::PropertyToID("_DownSampleValue");
    return id;
}

// A shader assigned beforehand wins; next comes the engine's lookup by name, and last a `TShader`,
// which is kept as a member so that its shader stays loaded.
void UIGaussianBlurLayer::OnBegin()
{
    m_camera = GetComponent<Corvel::Camera>();
    if (!shader) {
        shader = Corvel::Shader::Find(m_shaderName);
        if (!shader) {
            m_tshader = std::make_unique<TShader>(m_shaderName);
            shader = m_tshader->Shader();
        }
    }
    if (Corvel::RawImage* image = rawImage.Get()) {
        m_color = image->GetColor();
        m_color.a = 1.0f;
    }
}

void UIGaussianBlurLayer::OnFrameImage(const Corvel::Texture& source, RenderTexture& destination)
{
    // Copied before the checks, so the destination gets its picture even when no blur follows.
    Graphics::Blit(&source, &destination);
    if (!m_camera.Get() || !shader || m_renderTexture)
        return;
    if (!m_material)
        m_material = std::make_unique<Corvel::Material>(shader);

    // A shift by a negative count (or one past the int's width) has no value: clamp the exponent.
    const int exponent = std::clamp(DownSampleNum, 0, 30);
    // With the defaults this is 3.0 / 4 = 0.75, and the three rounds below then use 0.75, 1.75 and
    // 2.75.
    const float spread = BlurSpreadSize / static_cast<float>(1 << exponent);
    const int w = Graphics::DownSampleSize(source.GetWidth(), exponent);
    const int h = Graphics::DownSampleSize(source.GetHeight(), exponent);
    constexpr auto format = RenderTextureFormat::RGB111110Float;

    m_material->SetFloat(DownSampleValue(), spread);
    // Declared outside the `try` so that the handler can give back whatever was taken when a step
    // throws.
    std::shared_ptr<RenderTexture> current, next;
    try {
        current = RenderTexture::GetTemporary(w, h, 0, format);
        current->SetFilterMode(Corvel::FilterMode::Bilinear);
        Graphics::Blit(&source, current.get(), m_material.get(), 0);
        // With a count of 0 or less the down-sampled image is the result.
        for (int i = 0; i < BlurIterations; ++i) {
            m_material->SetFloat(DownSampleValue(), spread + static_cast<float>(i));
            for (int pass : {1, 2}) {
                next = RenderTexture::GetTemporary(w, h, 0, format);
                next->SetFilterMode(Corvel::FilterMode::Bilinear);
                Graphics::Blit(current.get(), next.get(), m_material.get(), pass);
                RenderTexture::ReleaseTemporary(current);
                // Leaves `next` empty, so the handler cannot release the same texture through both
                // variables.
                current = std::exchange(next, nullptr);
            }
        }
    } catch (...) {
        RenderTexture::ReleaseTemporary(next);
        RenderTexture::ReleaseTemporary(current);
        throw;
    }
    // Set after the last pass has succeeded; after an exception it stays null and the next image
    // is tried again.
    m_renderTexture = std::move(current);

    if (Corvel::RawImage* image = rawImage.Get()) {
        image->SetTexture(m_renderTexture);
        Corvel::Color color = m_color;
        color.a = targetAlpha;
        image->SetColor(color);
    }
    // `CleanUp` does not switch the camera back on, so another blur needs both the camera and this
    // component enabled.
    m_camera->SetEnabled(false);
    SetEnabled(false);
}

void UIGaussianBlurLayer::OnEnabled() { CleanUp(); }

void UIGaussianBlurLayer::OnTeardown() { CleanUp(); }

void UIGaussianBlurLayer::CleanUp()
{
    m_material.reset();
    if (!m_renderTexture)
        return;
    // The raw image must not go on showing a texture the pool may hand out again.
    if (Corvel::RawImage* image = rawImage.Get(); image && image->GetTexture() == m_renderTexture)
        image->SetTexture(nullptr);
    // The member is emptied as the texture is released, so a second clean-up releases nothing
    // twice.
    RenderTexture::ReleaseTemporary(std::exchange(m_renderTexture, nullptr));
}

} // namespace QEL
