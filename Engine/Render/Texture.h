#pragma once
/// Textures in CPU memory: RGBA pixels stored as 8-bit channels or as floats. Pixel (0, 0) is the
/// bottom-left one and texture coordinates (u, v) run from 0 to 1 across the whole image, pixel
/// centres at ((x + 0.5) / width, (y + 0.5) / height). Reads outside the image clamp to its edge.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Engine/Core/LoadedObjects.h"
#include "Engine/Core/Type.h"
#include "Engine/Math/Color.h"
#include "Engine/Math/Vector.h"

namespace Corvel {

/// How sampling between pixel centres reads the image.
enum class FilterMode
{
    /// The nearest pixel.
    Point = 0,
    /// The four nearest pixels, weighted by distance.
    Bilinear = 1,
};

class Texture : public Object
{
public:
    /// Largest width or height accepted.
    static constexpr int MaxSize = 16384;

    virtual ~Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    [[nodiscard]] const std::string& GetName() const noexcept { return m_Name; }
    void SetName(std::string name)
    {
        m_Loaded.SetName(name);
        m_Name = std::move(name);
    }
    [[nodiscard]] int GetWidth() const noexcept { return m_Width; }
    [[nodiscard]] int GetHeight() const noexcept { return m_Height; }
    /// The size of one pixel in texture coordinates: (1 / width, 1 / height).
    [[nodiscard]] Vector2 GetTexelSize() const noexcept
    {
        return {1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height)};
    }
    /// Default bilinear.
    [[nodiscard]] FilterMode GetFilterMode() const noexcept { return m_FilterMode; }
    void SetFilterMode(FilterMode mode) noexcept { m_FilterMode = mode; }
    /// True when channels are stored as floats (not clamped to 0..1), false for 8-bit channels.
    [[nodiscard]] bool IsFloat() const noexcept { return m_IsFloat; }
    /// False for formats without alpha: their alpha reads 1.
    [[nodiscard]] bool HasAlpha() const noexcept { return m_HasAlpha; }

    /// The pixel at (x, y); coordinates outside the image clamp to its edge.
    [[nodiscard]] Color GetPixel(int x, int y) const noexcept;
    /// Writes one pixel as the format stores it (8-bit: clamped to 0..1 and rounded; NaN reads 0).
    /// Coordinates outside the image are ignored.
    void SetPixel(int x, int y, Color color) noexcept;
    /// The image at (u, v) read through the filter mode. NaN coordinates read as 0.
    [[nodiscard]] Color Sample(float u, float v) const noexcept;
    /// The image at (u, v) read bilinearly, whatever the filter mode.
    [[nodiscard]] Color GetPixelBilinear(float u, float v) const noexcept;

    /// Every pixel, row by row from the bottom.
    [[nodiscard]] std::vector<Color> GetPixels() const;
    /// Replaces every pixel, row by row from the bottom; throws `ArgumentException` unless there are
    /// exactly width × height of them.
    void SetPixels(std::span<const Color> colors);
    /// Fills the whole image with one colour.
    void Fill(Color color) noexcept;

    /// Raw channels for kernels: 4 per pixel, rows from the bottom; exactly one of the two is non-empty.
    [[nodiscard]] std::span<const float> FloatChannels() const noexcept { return m_Floats; }
    [[nodiscard]] std::span<float> FloatChannels() noexcept { return m_Floats; }
    [[nodiscard]] std::span<const std::uint8_t> ByteChannels() const noexcept { return m_Bytes; }
    [[nodiscard]] std::span<std::uint8_t> ByteChannels() noexcept { return m_Bytes; }

    /// Throws `ArgumentException` unless both sides are from 1 to `MaxSize`.
    static void ValidateSize(int width, int height);

protected:
    Texture(int width, int height, bool isFloat, bool hasAlpha);
    /// This texture in the registry of loaded objects.
    LoadedObjectHandle m_Loaded{ObjectKind::Texture, "Texture"};

private:
    std::string m_Name;
    int m_Width = 0;
    int m_Height = 0;
    bool m_IsFloat = false;
    bool m_HasAlpha = true;
    FilterMode m_FilterMode = FilterMode::Bilinear;
    std::vector<float> m_Floats;
    std::vector<std::uint8_t> m_Bytes;
};

} // namespace Corvel
