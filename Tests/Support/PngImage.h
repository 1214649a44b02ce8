#pragma once
/// PNG images read back in tests, rows from the top as the file stores them.
///
///     const Corvel::Testing::PngImage shot = Corvel::Testing::PngImage::Read(path, 3);
///     ASSERT_TRUE(shot.Ok()) << shot.Error;
///     const std::uint8_t* p = shot.At(x, y); // `Channels` bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvel::Testing {

struct PngImage
{
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    std::vector<std::uint8_t> Pixels;
    /// Why decoding failed; empty when it did not.
    std::string Error;

    [[nodiscard]] bool Ok() const noexcept { return Error.empty(); }
    [[nodiscard]] const std::uint8_t* At(int x, int y) const noexcept
    {
        return Pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) *
                                   static_cast<std::size_t>(Channels);
    }

    /// The file at `path`, converted to `channels` (1 to 4) bytes a pixel.
    [[nodiscard]] static PngImage Read(const std::string& path, int channels);
    /// PNG bytes, converted to `channels` (1 to 4) bytes a pixel.
    [[nodiscard]] static PngImage Decode(const std::vector<std::uint8_t>& bytes, int channels);
};

} // namespace Corvel::Testing
