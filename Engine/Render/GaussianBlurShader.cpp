/*
 * Builds a blur shader whose passes run on the CPU: one shrinks or copies an image with four
 * samples a pixel, and two apply a seven-tap Gaussian, one down the columns and one along the
 * rows. Each pass reads its tap spacing from the material through `Spread`. Where the filter and
 * formats allow, a pass works straight on the channel arrays with positions from `Place`;
 * otherwise it falls back to `Sample` and `SetPixel`. Running the two blur directions one after
 * the other gives a two-dimensional blur for 14 taps a pixel instead of 49.
 */
#include "Engine/Render/GaussianBlurShader.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"

namespace Corvel::internal {

namespace {

constexpr int Taps = 7;
// An odd tap count puts one tap on the pixel itself, with three on either side.
constexpr int Radius = Taps / 2;

/// Normalised Gaussian weights for taps −3..3 (sigma 1.5 taps).
const std::array<float, Taps>& Weights()
{
    // Worked out on the first call and kept. The results are about 0.271 for the centre, then
    // 0.217, 0.111 and 0.037 going outwards on both sides.
    static const std::array<float, Taps> weights = [] {
        std::array<float, Taps> w{};
        float sum = 0.0f;
        for (int k = -Radius; k <= Radius; ++k) {
            w[static_cast<std::size_t>(k + Radius)] = std::exp(-static_cast<float>(k * k) / (2.0f * 1.5f * 1.5f));
            sum += w[static_cast<std::size_t>(k + Radius)];
        }
        // Weights that add up to 1 leave an area of even colour as bright as it was.
        for (float& v : w)
            v /= sum;
        return w;
    }();
    return weights;
}

float Spread(const Material& material)
{
    static const int id = Shader::PropertyToID("_DownSampleValue");
    const float s = material.GetFloat(id);
    // A spread that is not finite becomes 0, which puts all taps on the same spot. Letting
    // infinity through would give NaN at the centre tap, where it is multiplied by 0, and `Place`
    // could not turn that into an index.
    return std::isfinite(s) ? std::clamp(s, -4096.0f, 4096.0f) : 0.0f;
}

Vector2 Centre(const RenderTexture& dest, int x, int y)
{
    const Vector2 texel = dest.GetTexelSize();
    // The half moves the coordinate from the pixel's corner to its middle.
    return {(static_cast<float>(x) + 0.5f) * texel.x, (static_cast<float>(y) + 0.5f) * texel.y};
}

/// Where tap k of a pixel lands: the two source pixels it blends (clamped to the image) and the weight
/// of the second, as bilinear sampling at pixel position `p` gives them.
struct Tap
{
    int First, Second;
    float T;
};

Tap Place(float p, int size)
{
    // Beyond these limits both pixels are the edge pixel anyway, so clamping changes no result and
    // keeps the conversion to `int` in range.
    p = std::clamp(p, -1.0f, static_cast<float>(size));
    // Rounds down even below zero, which keeps the fraction in 0..1. For p = -0.4 this gives -1
    // and a fraction of 0.6, and both indices clamp to 0; cutting off the decimals would give a
    // negative weight.
    const float f = std::floor(p);
    const int i = static_cast<int>(f);
    // In a row of 4, p = 2.25 blends pixels 2 and 3 with weights 0.75 and 0.25. p = 3.6 would need
    // pixel 4, which clamps to 3, so the edge pixel repeats.
    return {std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), p - f};
}

/// Stores one accumulated float pixel as the destination's format holds it.
inline void StoreFormat(float* px, bool hasAlpha)
{
    // With an alpha channel the sum is kept as it is, negative values included.
    if (!hasAlpha) {
        px[0] = std::max(px[0], 0.0f);
        px[1] = std::max(px[1], 0.0f);
        px[2] = std::max(px[2], 0.0f);
        px[3] = 1.0f;
    }
}

/// Where each destination pixel's centre, moved by `offset` source pixels, lands in the source.
std::vector<Tap> AxisTaps(int destSize, int sourceSize, float offset)
{
    std::vector<Tap> taps(static_cast<std::size_t>(destSize));
    const float scale = static_cast<float>(sourceSize) / static_cast<float>(destSize);
    // Converts between pixel centres: add a half, scale, then take the half off again. Shrinking 4
    // pixels to 2 with no offset puts pixel 0 at 0.5 * 2 - 0.5 = 0.5, midway between source pixels
    // 0 and 1, and pixel 1 at 2.5.
    for (int i = 0; i < destSize; ++i)
        taps[static_cast<std::size_t>(i)] = Place((static_cast<float>(i) + 0.5f) * scale - 0.5f + offset, sourceSize);
    return taps;
}

/// Adds `weight` × the source read bilinearly at column taps `tx`, row tap `ty` (channel values are
/// `T` scaled by `k`).
template <class T>
void AddBilinear(const T* pixels, std::size_t width, const Tap& tx, const Tap& ty, float weight, float k, float* sum)
{
    // Pixels are four channels wide, so row and column indices are multiplied by 4 to reach a
    // pixel's first channel.
    const T* r0 = pixels + static_cast<std::size_t>(ty.First) * width * 4;
    const T* r1 = pixels + static_cast<std::size_t>(ty.Second) * width * 4;
    const std::size_t a = static_cast<std::size_t>(tx.First) * 4, b = static_cast<std::size_t>(tx.Second) * 4;
    // The first digit of each name picks the column and the second the row. The four factors add
    // up to `weight` × `k`, so calls whose weights add up to 1 give a true average.
    const float w00 = (1.0f - tx.T) * (1.0f - ty.T) * weight * k, w10 = tx.T * (1.0f - ty.T) * weight * k;
    const float w01 = (1.0f - tx.T) * ty.T * weight * k, w11 = tx.T * ty.T * weight * k;
    for (std::size_t c = 0; c < 4; ++c)
        sum[c] += static_cast<float>(r0[a + c]) * w00 + static_cast<float>(r0[b + c]) * w10 +
                  static_cast<float>(r1[a + c]) * w01 + static_cast<float>(r1[b + c]) * w11;
}

template <class T>
void DownSampleFrom(const T* pixels, float k, const Texture& source, RenderTexture& dest, float spread)
{
    const int sw = source.GetWidth(), sh = source.GetHeight(), dw = dest.GetWidth(), dh = dest.GetHeight();
    // Each axis needs just two lists, one for each sign of the offset; the loops below pair them
    // into the four diagonal samples. A negative spread swaps the lists and leaves the average the
    // same.
    const auto left = AxisTaps(dw, sw, -spread), right = AxisTaps(dw, sw, spread);
    const auto below = AxisTaps(dh, sh, -spread), above = AxisTaps(dh, sh, spread);
    const auto width = static_cast<std::size_t>(sw);
    for (int y = 0; y < dh; ++y) {
        const Tap& lo = below[static_cast<std::size_t>(y)];
        const Tap& hi = above[static_cast<std::size_t>(y)];
        for (int x = 0; x < dw; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const Tap& l = left[static_cast<std::size_t>(x)];
            const Tap& r = right[static_cast<std::size_t>(x)];
            AddBilinear(pixels, width, l, lo, 0.25f, k, sum);
            AddBilinear(pixels, width, r, lo, 0.25f, k, sum);
            AddBilinear(pixels, width, l, hi, 0.25f, k, sum);
            AddBilinear(pixels, width, r, hi, 0.25f, k, sum);
            dest.SetPixel(x, y, {sum[0], sum[1], sum[2], sum[3]});
        }
    }
}

/// Four bilinear samples at diagonal offsets of ± spread source pixels, averaged. Bilinear reads are
/// separable, so where the samples land is worked out once a column and once a row.
void DownSample(const Texture& source, RenderTexture& dest, const Material& material)
{
    const float spread = Spread(material);
    // Other filter modes must go through `Sample`, since the direct path always blends bilinearly.
    if (source.GetFilterMode() == FilterMode::Bilinear) {
        if (source.IsFloat())
            DownSampleFrom(source.FloatChannels().data(), 1.0f, source, dest, spread);
        else
            DownSampleFrom(source.ByteChannels().data(), 1.0f / 255.0f, source, dest, spread);
        return;
    }
    // `Sample` is called with texture coordinates here, so the spread is converted from source
    // pixels first.
    const Vector2 step = source.GetTexelSize() * spread;
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x) {
            const Vector2 c = Centre(dest, x, y);
            const Color a = source.Sample(c.x - step.x, c.y - step.y), b = source.Sample(c.x + step.x, c.y - step.y);
            const Color d = source.Sample(c.x - step.x, c.y + step.y), e = source.Sample(c.x + step.x, c.y + step.y);
            dest.SetPixel(x, y, {(a.r + b.r + d.r + e.r) * 0.25f, (a.g + b.g + d.g + e.g) * 0.25f,
                                 (a.b + b.b + d.b + e.b) * 0.25f, (a.a + b.a + d.a + e.a) * 0.25f});
        }
}

/// Float source and destination of one size, bilinear: taps fall between whole pixels along one axis
/// only, so each is a blend of two pixels with weights shared by a whole row or column.
bool CanRunFast(const Texture& source, const RenderTexture& dest)
{
    // Equal sizes make the centres of source and destination pixels coincide, which lets the fast
    // loops use a pixel's own index as its position without any scaling.
    return source.IsFloat() && dest.IsFloat() && source.GetFilterMode() == FilterMode::Bilinear &&
           source.GetWidth() == dest.GetWidth() && source.GetHeight() == dest.GetHeight();
}

void BlurGeneric(const Texture& source, RenderTexture& dest, Vector2 step)
{
    const auto& w = Weights();
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x) {
            // `step` is the distance between neighbouring taps. The vertical and horizontal passes
            // each set one of its components to 0, so the taps lie on a straight line.
            const Vector2 c = Centre(dest, x, y);
            Color sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (int k = -Radius; k <= Radius; ++k) {
                const float o = static_cast<float>(k);
                const Color s = source.Sample(c.x + step.x * o, c.y + step.y * o);
                const float wk = w[static_cast<std::size_t>(k + Radius)];
                sum = {sum.r + s.r * wk, sum.g + s.g * wk, sum.b + s.b * wk, sum.a + s.a * wk};
            }
            dest.SetPixel(x, y, sum);
        }
}

void BlurVertical(const Texture& source, RenderTexture& dest, const Material& material)
{
    const float spread = Spread(material);
    if (!CanRunFast(source, dest))
        return BlurGeneric(source, dest, {0.0f, source.GetTexelSize().y * spread});
    const int width = dest.GetWidth(), height = dest.GetHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
    const float* in = source.FloatChannels().data();
    float* out = dest.FloatChannels().data();
    const auto& w = Weights();
    for (int y = 0; y < height; ++y) {
        // `__restrict` promises that this row overlaps neither source row, so source and
        // destination must be separate images. The two source rows may be the same one, as happens
        // at the edges, because they are only read.
        float* __restrict row = out + static_cast<std::size_t>(y) * rowLength;
        // The taps are added onto the row, so whatever the destination held before has to go
        // first.
        std::fill(row, row + rowLength, 0.0f);
        for (int k = -Radius; k <= Radius; ++k) {
            // With a spread of 1.5, tap k = 1 of row 10 lands at 11.5, so rows 11 and 12 each get
            // half of its 0.217. One placement serves the full row, and the inner loop then runs
            // through memory in order.
            const Tap tap = Place(static_cast<float>(y) + static_cast<float>(k) * spread, height);
            const float* __restrict a = in + static_cast<std::size_t>(tap.First) * rowLength;
            const float* __restrict b = in + static_cast<std::size_t>(tap.Second) * rowLength;
            const float wa = w[static_cast<std::size_t>(k + Radius)] * (1.0f - tap.T);
            const float wb = w[static_cast<std::size_t>(k + Radius)] * tap.T;
            for (std::size_t i = 0; i < rowLength; ++i)
                row[i] += a[i] * wa + b[i] * wb;
        }
        // Done after the last tap, because the row holds only partial sums until then.
        if (!dest.HasAlpha())
            for (int x = 0; x < width; ++x)
                StoreFormat(row + static_cast<std::size_t>(x) * 4, false);
    }
}

void BlurHorizontal(const Texture& source, RenderTexture& dest, const Material& material)
{
    const float spread = Spread(material);
    if (!CanRunFast(source, dest))
        return BlurGeneric(source, dest, {source.GetTexelSize().x * spread, 0.0f});
    const int width = dest.GetWidth(), height = dest.GetHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
    const auto& w = Weights();
    // The taps of every column, shared by all rows.
    struct Weighted
    {
        std::size_t A, B;
        float Wa, Wb;
    };
    // One flat table with seven entries a column; the entry for column x and tap k sits at x * 7 +
    // k + 3.
    std::vector<Weighted> taps(static_cast<std::size_t>(width) * Taps);
    for (int x = 0; x < width; ++x)
        for (int k = -Radius; k <= Radius; ++k) {
            const Tap tap = Place(static_cast<float>(x) + static_cast<float>(k) * spread, width);
            const float wk = w[static_cast<std::size_t>(k + Radius)];
            // The indices are stored already multiplied by 4, as offsets from the start of a row.
            // For x = 5, k = -3 and a spread of 1 the tap lands on pixel 2, so slot 35 holds
            // offsets 8 and 12, with the full weight on the first.
            taps[static_cast<std::size_t>(x) * Taps + static_cast<std::size_t>(k + Radius)] = {
                static_cast<std::size_t>(tap.First) * 4, static_cast<std::size_t>(tap.Second) * 4, wk * (1.0f - tap.T),
                wk * tap.T};
        }
    const float* in = source.FloatChannels().data();
    float* out = dest.FloatChannels().data();
    for (int y = 0; y < height; ++y) {
        // A horizontal tap never leaves its row, so source and destination advance together.
        const float* src = in + static_cast<std::size_t>(y) * rowLength;
        float* row = out + static_cast<std::size_t>(y) * rowLength;
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const Weighted* t = &taps[static_cast<std::size_t>(x) * Taps];
            for (int k = 0; k < Taps; ++k)
                for (int c = 0; c < 4; ++c)
                    sum[c] += src[t[k].A + static_cast<std::size_t>(c)] * t[k].Wa +
                              src[t[k].B + static_cast<std::size_t>(c)] * t[k].Wb;
            float* px = row + static_cast<std::size_t>(x) * 4;
            std::copy(sum, sum + 4, px);
            StoreFormat(px, dest.HasAlpha());
        }
    }
}

} // namespace

std::shared_ptr<Shader> CreateGaussianBlurShader()
{
    // The passes stand in the order 0, 1, 2 and share one signature: source, destination,
    // material.
    return std::make_shared<Shader>("UI/UIGaussianBlurLayer",
                                    std::vector<ShaderPass>{{"DownSample", DownSample},
                                                            {"BlurVertical", BlurVertical},
                                                            {"BlurHorizontal", BlurHorizontal}});
}

} // namespace Corvel::internal
