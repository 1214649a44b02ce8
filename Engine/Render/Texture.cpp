/*
 * Holds an image in one of two arrays, floats or bytes, and converts to and from `Color` on
 * access. The first channel of pixel (x, y) sits at (y * width + x) * 4. `Fill` and `SetPixels`
 * write through `SetPixel`, so the storage rules of the format live in one place. Sampling maps
 * texture coordinates to pixel coordinates first, then reads one pixel or blends four. Writes
 * through the raw channel spans bypass the rules in `SetPixel`.
 */
#include "Engine/Render/Texture.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Exception.h"

CORVEL_TYPE(Corvel::Texture, "Corvel.Texture")

namespace Corvel {

namespace {

// Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
std::uint8_t ToByte(float value) noexcept
{
    if (!(value > 0.0f)) // also NaN
        return 0;
    // Large values and infinity must stop here, since casting a float that does not fit in a byte
    // is undefined.
    if (value >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(value * 255.0f + 0.5f);
}

/// The continuous pixel coordinate of a texture coordinate (pixel centres at whole numbers), kept in
/// a range where converting to int is defined.
float PixelCoordinate(float uv, int size) noexcept
{
    // `std::clamp` would let NaN through to the later int conversion.
    if (std::isnan(uv))
        uv = 0.0f;
    // With size 4, 0.625 gives 2.5 - 0.5 = 2, the centre of pixel 2. The limits lie one pixel
    // outside the image at either end, and the readers clamp those to the edge.
    return std::clamp(uv * static_cast<float>(size) - 0.5f, -1.0f, static_cast<float>(size));
}

} // namespace

Texture::Texture(int width, int height, bool isFloat, bool hasAlpha)
    : m_Width(width), m_Height(height), m_IsFloat(isFloat), m_HasAlpha(hasAlpha)
{
    // Must precede the allocation: a negative side would turn into a huge unsigned count.
    ValidateSize(width, height);
    const auto channels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (isFloat)
        m_Floats.assign(channels, 0.0f);
    else
        m_Bytes.assign(channels, 0);
    // Counted in bytes: the largest float texture has 2^30 channels and takes 2^32 bytes, more
    // than 32 bits can hold.
    m_Loaded.SetSize(static_cast<std::int64_t>(channels * (isFloat ? sizeof(float) : 1)));
    // The zeroed storage has alpha 0, but a format without alpha must read 1; filling through
    // `SetPixel` writes that.
    if (!hasAlpha)
        Fill(Color::Black());
}

void Texture::ValidateSize(int width, int height)
{
    // When both sides are wrong, the exception names `width`.
    if (width < 1 || height < 1 || width > MaxSize || height > MaxSize)
        throw ArgumentException("Texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is invalid: width and height must be from 1 to " + std::to_string(MaxSize) + ".",
                                width < 1 || width > MaxSize ? "width" : "height");
}

// For a 3 x 2 image, (5, -1) clamps to (2, 0), whose channels start at index 8.
Color Texture::GetPixel(int x, int y) const noexcept
{
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    if (m_IsFloat)
        return {m_Floats[i], m_Floats[i + 1], m_Floats[i + 2], m_Floats[i + 3]};
    constexpr float k = 1.0f / 255.0f;
    return {m_Bytes[i] * k, m_Bytes[i + 1] * k, m_Bytes[i + 2] * k, m_Bytes[i + 3] * k};
}

void Texture::SetPixel(int x, int y, Color c) noexcept
{
    // Outside writes are dropped, not clamped as in `GetPixel`, which would overwrite edge pixels.
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
        return;
    if (!m_HasAlpha) {
        // Formats without alpha (and, for the packed float one, without sign) store what they can hold.
        c.a = 1.0f;
        if (m_IsFloat) {
            // `std::max(NaN, 0.0f)` returns NaN, so NaN needs its own test.
            c.r = std::isnan(c.r) ? 0.0f : std::max(c.r, 0.0f);
            c.g = std::isnan(c.g) ? 0.0f : std::max(c.g, 0.0f);
            c.b = std::isnan(c.b) ? 0.0f : std::max(c.b, 0.0f);
        }
    }
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    if (m_IsFloat) {
        m_Floats[i] = c.r;
        m_Floats[i + 1] = c.g;
        m_Floats[i + 2] = c.b;
        m_Floats[i + 3] = c.a;
    } else {
        m_Bytes[i] = ToByte(c.r);
        m_Bytes[i + 1] = ToByte(c.g);
        m_Bytes[i + 2] = ToByte(c.b);
        m_Bytes[i + 3] = ToByte(c.a);
    }
}

Color Texture::Sample(float u, float v) const noexcept
{
    if (m_FilterMode == FilterMode::Bilinear)
        return GetPixelBilinear(u, v);
    // Adding 0.5 undoes the shift to pixel centres, so the floor picks the pixel containing the
    // point. With width 4, u = 0.3 gives 1.2 and pixel 1; u = 1 gives 4, which `GetPixel` clamps
    // to 3.
    const float px = PixelCoordinate(u, m_Width) + 0.5f, py = PixelCoordinate(v, m_Height) + 0.5f;
    return GetPixel(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

Color Texture::GetPixelBilinear(float u, float v) const noexcept
{
    const float px = PixelCoordinate(u, m_Width), py = PixelCoordinate(v, m_Height);
    // Floor, not truncation, keeps the fractions in 0..1 left of the first centre: -0.5 gives
    // pixel -1 and fraction 0.5.
    const float fx = std::floor(px), fy = std::floor(py);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    const float tx = px - fx, ty = py - fy;
    const std::size_t w = static_cast<std::size_t>(m_Width);
    // Offsets are already in channels. At an edge both neighbours clamp to the same pixel, so the
    // blend returns the edge colour.
    const std::size_t x0 = static_cast<std::size_t>(std::clamp(x, 0, m_Width - 1)) * 4;
    const std::size_t x1 = static_cast<std::size_t>(std::clamp(x + 1, 0, m_Width - 1)) * 4;
    const std::size_t y0 = static_cast<std::size_t>(std::clamp(y, 0, m_Height - 1)) * w * 4;
    const std::size_t y1 = static_cast<std::size_t>(std::clamp(y + 1, 0, m_Height - 1)) * w * 4;
    // The weights sum to 1: tx = 0.25 and ty = 0.5 give 0.375, 0.125, 0.375 and 0.125.
    const float w00 = (1.0f - tx) * (1.0f - ty), w10 = tx * (1.0f - ty), w01 = (1.0f - tx) * ty, w11 = tx * ty;
    float out[4];
    if (m_IsFloat) {
        const float* p = m_Floats.data();
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = p[y0 + x0 + c] * w00 + p[y0 + x1 + c] * w10 + p[y1 + x0 + c] * w01 + p[y1 + x1 + c] * w11;
    } else {
        const std::uint8_t* p = m_Bytes.data();
        constexpr float k = 1.0f / 255.0f;
        for (std::size_t c = 0; c < 4; ++c)
            out[c] = (p[y0 + x0 + c] * w00 + p[y0 + x1 + c] * w10 + p[y1 + x0 + c] * w01 + p[y1 + x1 + c] * w11) * k;
    }
    return {out[0], out[1], out[2], out[3]};
}

std::vector<Color> Texture::GetPixels() const
{
    std::vector<Color> out;
    out.reserve(static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height));
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            out.push_back(GetPixel(x, y));
    return out;
}

void Texture::SetPixels(std::span<const Color> colors)
{
    const auto count = static_cast<std::size_t>(m_Width) * static_cast<std::size_t>(m_Height);
    // Checked before the first write, so a wrong count leaves the image unchanged.
    if (colors.size() != count)
        throw ArgumentException("SetPixels needs " + std::to_string(count) + " pixels for " + std::to_string(m_Width) +
                                    " x " + std::to_string(m_Height) + ", got " + std::to_string(colors.size()) + ".",
                                "colors");
    std::size_t i = 0;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            SetPixel(x, y, colors[i++]);
}

void Texture::Fill(Color color) noexcept
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            SetPixel(x, y, color);
}

} // namespace Corvel
