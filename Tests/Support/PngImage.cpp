/*
 * Decodes images with stb_image, from a file or from memory; one helper copies the pixels out and
 * frees the library's buffer.
 */
#include "Tests/Support/PngImage.h"

#include <stb/stb_image.h>

namespace Corvel::Testing {
namespace {

PngImage Take(stbi_uc* data, int width, int height, int channels)
{
    PngImage image;
    if (data == nullptr) {
        const char* reason = stbi_failure_reason();
        // The reason may be null; the fallback text is needed because `Ok` only tests whether
        // `Error` is empty.
        image.Error = reason != nullptr ? reason : "cannot decode the image";
        return image;
    }
    image.Width = width;
    image.Height = height;
    image.Channels = channels;
    // Rows are packed without padding: 4 by 2 pixels with 3 channels take 24 bytes.
    image.Pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                         static_cast<std::size_t>(channels));
    stbi_image_free(data);
    return image;
}

} // namespace

PngImage PngImage::Read(const std::string& path, int channels)
{
    int width = 0, height = 0, stored = 0;
    // `stored` receives the file's own channel count, while the data comes in the requested
    // `channels`.
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &stored, channels);
    return Take(data, width, height, channels);
}

PngImage PngImage::Decode(const std::vector<std::uint8_t>& bytes, int channels)
{
    int width = 0, height = 0, stored = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &stored, channels);
    return Take(data, width, height, channels);
}

} // namespace Corvel::Testing
