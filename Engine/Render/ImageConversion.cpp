/*
 * Turns a texture into PNG bytes in memory and, on request, stores them as a file. The pixels are
 * gathered into one 8-bit RGBA buffer, which stb_image_write encodes and hands to a callback that
 * fills the result.
 */
#include "Engine/Render/ImageConversion.h"

#include "Engine/Core/Exception.h"
#include "Engine/Render/Texture.h"
#include "Engine/Storage/File.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Corvel {

std::vector<std::uint8_t> ImageConversion::EncodeToPNG(const Texture& texture)
{
    const int w = texture.GetWidth(), h = texture.GetHeight();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // The negated test also sends NaN to 0, since converting NaN to an integer is undefined.
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    auto byte = [](float v) -> std::uint8_t {
        if (!(v > 0.0f))
            return 0;
        return v >= 1.0f ? 255 : static_cast<std::uint8_t>(v * 255.0f + 0.5f);
    };
    std::size_t i = 0;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const Color c = texture.GetPixel(x, y);
            rgba[i++] = byte(c.r);
            rgba[i++] = byte(c.g);
            rgba[i++] = byte(c.b);
            rgba[i++] = byte(c.a);
        }
    std::vector<std::uint8_t> png;
    // stb takes a plain function pointer, so the lambda captures nothing and reaches the vector
    // through the context pointer.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba.data(), w * 4))
        throw InvalidOperationException("The texture could not be encoded as PNG.");
    return png;
}

void ImageConversion::WritePNG(const Texture& texture, const std::string& path)
{
    // Encoding finishes before the file is touched, so a failed encode leaves an existing file as
    // it was.
    const auto png = EncodeToPNG(texture);
    File::WriteAllBytes(path, png);
}

} // namespace Corvel
