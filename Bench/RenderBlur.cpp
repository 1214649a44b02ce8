// The frosted-background blur of one 1080 x 2400 camera image on the CPU: down-sampled by 2^2 to
// 270 x 600 through pass 0, then three rounds of the vertical and horizontal passes with a growing
// spread, each into a new pooled temporary (RGB 11-11-10 float) as the blur layer draws it.
// "DownSamplePass" is pass 0 alone; "FrameCopy" is the unchanged copy of the camera image to its destination that precedes it.

#include <benchmark/benchmark.h>

#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"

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
    const auto image = CameraImage();
    Material material(Shader::Find("UI/UIGaussianBlurLayer"));
    const int spreadId = Shader::PropertyToID("_DownSampleValue");
    constexpr int downSample = 2, iterations = 3;
    constexpr float spread = 3.0f / (1 << downSample);
    const int w = Graphics::DownSampleSize(image->GetWidth(), downSample);
    const int h = Graphics::DownSampleSize(image->GetHeight(), downSample);
    for (auto _ : state) {
        material.SetFloat(spreadId, spread);
        auto current = RenderTexture::GetTemporary(w, h, 0, RenderTextureFormat::RGB111110Float);
        Graphics::Blit(image.get(), current.get(), &material, 0);
        for (int i = 0; i < iterations; ++i) {
            material.SetFloat(spreadId, spread + static_cast<float>(i));
            for (int pass : {1, 2}) {
                auto next = RenderTexture::GetTemporary(w, h, 0, RenderTextureFormat::RGB111110Float);
                Graphics::Blit(current.get(), next.get(), &material, pass);
                RenderTexture::ReleaseTemporary(current);
                current = next;
            }
        }
        benchmark::DoNotOptimize(current->FloatChannels().data());
        RenderTexture::ReleaseTemporary(current);
    }
    RenderTexture::Internal::Reset();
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
