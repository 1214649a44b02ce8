/*
 * Draws one texture into another on the CPU, either as a plain copy or by running a shader's pass
 * kernels. Arguments and the pass index are checked first, so a call rejected there leaves the
 * destination untouched. When every pass runs, each result travels to the next pass through the
 * destination itself, with a snapshot taken before a pass that would read what it writes.
 */
#include "Engine/Render/Graphics.h"

#include <algorithm>
#include <optional>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"

namespace Corvel {

namespace {

void Copy(const Texture& source, RenderTexture& dest)
{
    const int w = dest.GetWidth(), h = dest.GetHeight();
    if (source.GetWidth() == w && source.GetHeight() == h) {
        // One size and one storage: the channels as they are (an image without alpha already reads 1).
        if (source.IsFloat() == dest.IsFloat() && (source.HasAlpha() == dest.HasAlpha() || dest.HasAlpha())) {
            if (dest.IsFloat())
                std::ranges::copy(source.FloatChannels(), dest.FloatChannels().begin());
            else
                std::ranges::copy(source.ByteChannels(), dest.ByteChannels().begin());
            return;
        }
        // The storage differs or the destination drops alpha, so the channels cannot be copied as
        // a block and each pixel passes through a Color.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dest.SetPixel(x, y, source.GetPixel(x, y));
        return;
    }
    // The half pixel aims at pixel centres: with a width of 4 and a texel of 0.25, x = 0 samples
    // at 0.125 and x = 3 at 0.875.
    const Vector2 texel = dest.GetTexelSize();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dest.SetPixel(x, y, source.Sample((static_cast<float>(x) + 0.5f) * texel.x,
                                              (static_cast<float>(y) + 0.5f) * texel.y));
}

} // namespace

void Graphics::Blit(const Texture* source, RenderTexture* dest, const Material* material, int pass)
{
    if (!source)
        throw ArgumentNullException("source");
    if (!dest)
        throw ArgumentNullException("dest");
    if (material && !material->GetShader())
        throw InvalidOperationException("Material \"" + material->GetName() + "\" has no shader to draw with.");
    if (material && pass != -1)
        (void)material->GetShader()->GetPass(pass); // validates before any pixel changes

    // A kernel reads its source while it writes its destination: draw from a copy when they are one.
    std::optional<RenderTexture> copy;
    auto readable = [&]() -> const Texture& {
        if (static_cast<const Texture*>(dest) != source)
            return *source;
        // Emplacing again destroys the previous snapshot, so a reference from an earlier call must
        // not outlive its pass.
        copy.emplace(*dest);
        return *copy;
    };

    if (!material) {
        if (source != dest)
            Copy(*source, *dest);
        return;
    }
    const Shader& shader = *material->GetShader();
    if (pass != -1) {
        shader.GetPass(pass).Kernel(readable(), *dest, *material);
        return;
    }
    shader.GetPass(0).Kernel(readable(), *dest, *material);
    for (int p = 1; p < shader.GetPassCount(); ++p) {
        // The destination now holds the previous pass's result; making it the source forces a
        // fresh snapshot.
        source = dest;
        shader.GetPass(p).Kernel(readable(), *dest, *material);
    }
}

int Graphics::DownSampleSize(int size, int exponent) noexcept
{
    // 1080 with exponent 2 gives 270; 5 with exponent 3 shifts to 0 and is raised to 1.
    return std::max(size >> std::clamp(exponent, 0, 30), 1);
}

} // namespace Corvel
