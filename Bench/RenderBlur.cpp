// The frosted-background blur of one 1080 x 2400 camera image on the CPU, through the blur layer on a
// camera: the image copied to the screen, down-sampled by 2^2 to 270 x 600 through pass 0, then three
// rounds of the vertical and horizontal passes with a growing spread, each into a new pooled temporary
// (RGB 11-11-10 float).
// "DownSamplePass" is pass 0 alone; "FrameCopy" is the unchanged copy of the camera image to its destination that precedes it.

#include <benchmark/benchmark.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RawImage.h"
#include "Extension/UI/UIGaussianBlurLayer.h"

namespace {

using namespace Corvel;

std::shared_ptr<Texture2D> CameraImage()
{
    auto image = std::make_shared<Texture2D>(1080, 2400);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            image->SetPixel(x, y, ((x / 24 + y / 24) % 2) ? Color(0.9f, 0.8f, 0.7f) : Color(0.1f, 0.2f, 0.3f));
    return image;
}

void GaussianBlurLayer(benchmark::State& state)
{
    Application::Internal::Reset();
    const auto image = CameraImage();
    RenderTexture screen(image->GetWidth(), image->GetHeight());
    GameObject* cam = GameObject::Create("BlurCamera");
    auto* camera = cam->AddComponent<Camera>();
    auto* layer = cam->AddComponent<QEL::UIGaussianBlurLayer>();
    layer->rawImage = GameObject::Create("BlurBg")->AddComponent<RawImage>();
    Application::RunFrames(1);
    for (auto _ : state) {
        // Enabling the layer again releases the last blur, so every frame blurs afresh.
        layer->SetEnabled(true);
        camera->SetEnabled(true);
        camera->RenderImage(*image, screen);
        benchmark::DoNotOptimize(layer->GetRenderTexture()->FloatChannels().data());
    }
    Application::Internal::Reset();
}

void DownSamplePass(benchmark::State& state)
{
    const auto image = CameraImage();
    Material material(Shader::Find("UI/UIGaussianBlurLayer"));
    material.SetFloat("_DownSampleValue", 0.75f);
    RenderTexture dest(270, 600, 0, RenderTextureFormat::RGB111110Float);
    for (auto _ : state) {
        Graphics::Blit(image.get(), &dest, &material, 0);
        benchmark::DoNotOptimize(dest.FloatChannels().data());
    }
}

void FrameCopy(benchmark::State& state)
{
    const auto image = CameraImage();
    RenderTexture dest(image->GetWidth(), image->GetHeight());
    for (auto _ : state) {
        Graphics::Blit(image.get(), &dest);
        benchmark::DoNotOptimize(dest.ByteChannels().data());
    }
}

} // namespace

BENCHMARK(GaussianBlurLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(DownSamplePass)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameCopy)->Unit(benchmark::kMillisecond);
