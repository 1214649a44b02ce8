/*
 * Checks the software image path from single texture reads up to a complete blur: sampling, pixel
 * storage per format, plain copies, each pass of the blur material, and PNG output. Sources are
 * small synthetic images whose results can be worked out by hand or recomputed from bilinear
 * reads. The blur tests share one material, whose spread has to be set before the blit that uses
 * it. Pass 0 down-samples, pass 1 blurs vertically and pass 2 horizontally.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/ImageConversion.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/PngImage.h"
#include "Tests/Support/TempDir.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

class BlurTest : public EngineFixture
{
protected:
    Material m_Blur{Shader::Find("UI/UIGaussianBlurLayer")};
    // The property id is looked up once per test and reused for each change of the spread.
    const int m_Spread = Shader::PropertyToID("_DownSampleValue");
};

/// A black and white checkerboard of `cell`-pixel squares.
std::shared_ptr<Texture2D> Checkerboard(int width, int height, int cell, TextureFormat format = TextureFormat::RGBA32)
{
    auto t = std::make_shared<Texture2D>(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? Color::White() : Color::Black());
    return t;
}

/// The largest red difference between a pixel and its right or upper neighbour.
float MaxNeighbourDifference(const Texture& t)
{
    float worst = 0.0f;
    for (int y = 0; y < t.GetHeight(); ++y)
        for (int x = 0; x < t.GetWidth(); ++x) {
            const float r = t.GetPixel(x, y).r;
            if (x + 1 < t.GetWidth())
                worst = std::max(worst, std::abs(r - t.GetPixel(x + 1, y).r));
            if (y + 1 < t.GetHeight())
                worst = std::max(worst, std::abs(r - t.GetPixel(x, y + 1).r));
        }
    return worst;
}

// The largest difference in any channel, alpha included. The loop runs over the size of the first
// image, so the second must be at least as large.
float MaxDifference(const Texture& a, const Texture& b)
{
    float worst = 0.0f;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

TEST_F(BlurTest, BilinearSamplingTable)
{
    // Bottom row: black, red; top row: green, white.
    const std::vector<Color> pixels{Color::Black(), Color(1, 0, 0), Color(0, 1, 0), Color::White()};
    // Pixels are listed row by row from the bottom. With two pixels per axis the centres lie at
    // 0.25 and 0.75, so a coordinate u falls at u * 2 - 0.5 in pixel steps: 0.375 gives 0.25, a
    // quarter of the way from black to red.
    auto t = Texture2D::FromPixels(2, 2, pixels, TextureFormat::RGBAFloat);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float U, V;
        Color Bilinear, Point;
    };
    // Point sampling takes the pixel that contains the coordinate, and 0.5 is already in the upper
    // or right one. In the middle the bilinear result is the mean of all four: red (0 + 1 + 0 + 1)
    // / 4 = 0.5, blue 1 / 4 = 0.25.
    const Case cases[] = {
        {0.25f, 0.25f, Color::Black(), Color::Black()},           // a pixel centre
        {0.75f, 0.75f, Color::White(), Color::White()},
        {0.5f, 0.25f, Color(0.5f, 0, 0), Color(1, 0, 0)},         // between two centres
        {0.25f, 0.5f, Color(0, 0.5f, 0), Color(0, 1, 0)},
        {0.5f, 0.5f, Color(0.5f, 0.5f, 0.25f), Color::White()},   // the middle of all four
        {0.375f, 0.25f, Color(0.25f, 0, 0), Color::Black()},      // a quarter of the way
        {0.0f, 0.0f, Color::Black(), Color::Black()},             // the edge clamps
        {-5.0f, 7.0f, Color(0, 1, 0), Color(0, 1, 0)},            // far outside clamps
        {1e30f, -1e30f, Color(1, 0, 0), Color(1, 0, 0)},
        {nan, nan, Color::Black(), Color::Black()},                // NaN reads as 0
    };
    for (const auto& c : cases) {
        // The filter mode is state of the texture, so it is set again before each read.
        t->SetFilterMode(FilterMode::Bilinear);
        const Color b = t->Sample(c.U, c.V);
        EXPECT_EQ(b, c.Bilinear) << c.U << ", " << c.V << " -> " << b.r << " " << b.g << " " << b.b;
        t->SetFilterMode(FilterMode::Point);
        const Color p = t->Sample(c.U, c.V);
        EXPECT_EQ(p, c.Point) << c.U << ", " << c.V << " -> " << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(BlurTest, PixelsKeepWhatTheirFormatStores)
{
    struct Case
    {
        RenderTextureFormat Format;
        Color Written, Read;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The byte format clamps to 0..1, stores NaN as 0 and rounds 0.5 * 255 = 127.5 up to 128. The
    // full float format keeps values above one and below zero. The packed float format keeps large
    // values but has no sign and no alpha, so negatives read as 0 and alpha as 1.
    const Case cases[] = {
        {RenderTextureFormat::ARGB32, Color(1.5f, -1.0f, nan, 0.5f), Color(1.0f, 0.0f, 0.0f, 128 / 255.0f)},
        {RenderTextureFormat::ARGBFloat, Color(1.5f, -1.0f, 0.25f, 0.5f), Color(1.5f, -1.0f, 0.25f, 0.5f)},
        {RenderTextureFormat::RGB111110Float, Color(1.5f, -1.0f, 0.25f, 0.5f), Color(1.5f, 0.0f, 0.25f, 1.0f)},
    };
    for (const auto& c : cases) {
        RenderTexture t(1, 1, 0, c.Format);
        t.SetPixel(0, 0, c.Written);
        EXPECT_EQ(t.GetPixel(0, 0), c.Read) << static_cast<int>(c.Format);
    }
}

TEST_F(BlurTest, CopyWithoutMaterialConvertsAndResamples)
{
    // 4 x 2 float source: left half dark, right half bright, one negative channel.
    auto source = std::make_shared<Texture2D>(4, 2, TextureFormat::RGBAFloat);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source->SetPixel(x, y, x < 2 ? Color(0.2f, -0.5f, 0.0f, 0.5f) : Color(0.6f, 0.5f, 1.5f, 0.5f));
    struct Case
    {
        int Width, Height;
        RenderTextureFormat Format;
        int X, Y;
        Color Expected;
    };
    // For the resized cases, the destination's pixel centres are mapped onto the source. At width
    // 2 the first centre, 0.25, falls at 0.25 * 4 - 0.5 = 0.5, between the two dark columns. At
    // width 1 the centre falls at 1.5, between dark and bright, so red is (0.2 + 0.6) / 2 = 0.4
    // and the negative green cancels to 0.
    const Case cases[] = {
        {4, 2, RenderTextureFormat::ARGBFloat, 0, 0, Color(0.2f, -0.5f, 0.0f, 0.5f)},      // as stored
        {4, 2, RenderTextureFormat::RGB111110Float, 3, 1, Color(0.6f, 0.5f, 1.5f, 1.0f)},  // no alpha
        {4, 2, RenderTextureFormat::RGB111110Float, 0, 1, Color(0.2f, 0.0f, 0.0f, 1.0f)},  // no sign
        {4, 2, RenderTextureFormat::ARGB32, 3, 0, Color(0.6f, 0.5f, 1.0f, 128 / 255.0f)},  // 8 bits
        {2, 1, RenderTextureFormat::ARGBFloat, 0, 0, Color(0.2f, -0.5f, 0.0f, 0.5f)},      // halved: each
        {2, 1, RenderTextureFormat::ARGBFloat, 1, 0, Color(0.6f, 0.5f, 1.5f, 0.5f)},       // half alone
        {1, 1, RenderTextureFormat::ARGBFloat, 0, 0, Color(0.4f, 0.0f, 0.75f, 0.5f)},      // the middle
    };
    for (const auto& c : cases) {
        RenderTexture dest(c.Width, c.Height, 0, c.Format);
        Graphics::Blit(source.get(), &dest);
        const Color p = dest.GetPixel(c.X, c.Y);
        EXPECT_NEAR(p.r, c.Expected.r, 3e-3f) << c.Width << " x " << c.Height;
        EXPECT_NEAR(p.g, c.Expected.g, 3e-3f) << c.Width << " x " << c.Height;
        EXPECT_NEAR(p.b, c.Expected.b, 3e-3f) << c.Width << " x " << c.Height;
        EXPECT_NEAR(p.a, c.Expected.a, 3e-3f) << c.Width << " x " << c.Height;
    }
    // A source without alpha copied into one with alpha reads opaque.
    RenderTexture opaque(4, 2, 0, RenderTextureFormat::RGB111110Float), withAlpha(4, 2, 0, RenderTextureFormat::ARGBFloat);
    // The first copy drops the source's alpha of 0.5 and its negative green; the second cannot
    // bring them back.
    Graphics::Blit(source.get(), &opaque);
    Graphics::Blit(&opaque, &withAlpha);
    EXPECT_EQ(withAlpha.GetPixel(0, 0), Color(0.2f, 0.0f, 0.0f, 1.0f));
}

TEST_F(BlurTest, EachBlurPassWorksAlongItsOwnAxis)
{
    auto rows = std::make_shared<Texture2D>(16, 16, TextureFormat::RGBAFloat);    // horizontal stripes
    auto columns = std::make_shared<Texture2D>(16, 16, TextureFormat::RGBAFloat); // vertical stripes
    auto flat = std::make_shared<Texture2D>(16, 16, TextureFormat::RGBAFloat);
    // Each stripe is two pixels wide. Blurring along a stripe mixes equal colours and must leave
    // it as it was, while blurring across it must change it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            rows->SetPixel(x, y, (y / 2) % 2 ? Color::White() : Color::Black());
            columns->SetPixel(x, y, (x / 2) % 2 ? Color::White() : Color::Black());
            flat->SetPixel(x, y, Color(0.3f, 0.6f, 0.9f, 1.0f));
        }
    struct Case
    {
        int Pass;
        const Texture2D* Source;
        bool Changes;
    };
    // The flat image shows that the weights of each pass add up to one, including at the edges.
    // Pass 0 is given only that image because it samples diagonally, along both axes at once, so
    // stripes would not tell one axis from the other.
    const Case cases[] = {
        {1, rows.get(), true},   {1, columns.get(), false}, {1, flat.get(), false},
        {2, rows.get(), false},  {2, columns.get(), true},  {2, flat.get(), false},
        {0, flat.get(), false},
    };
    m_Blur.SetFloat(m_Spread, 1.75f);
    // The table holds plain pointers; the shared pointers above keep the images alive through the
    // loop.
    for (const auto& c : cases) {
        RenderTexture dest(16, 16, 0, RenderTextureFormat::ARGBFloat);
        Graphics::Blit(c.Source, &dest, &m_Blur, c.Pass);
        const float d = MaxDifference(*c.Source, dest);
        if (c.Changes)
            EXPECT_GT(d, 0.2f) << "pass " << c.Pass;
        else
            EXPECT_LT(d, 1e-5f) << "pass " << c.Pass;
    }
}

TEST_F(BlurTest, DownSampleAveragesFourDiagonalBilinearSamples)
{
    // Reference: the source's own bilinear reads at the destination pixel centre ± spread source pixels.
    auto source = Checkerboard(40, 28, 3);
    for (int y = 0; y < 28; ++y)
        source->SetPixel(y % 40, y, Color(0.2f, 0.9f, 0.4f, 0.6f)); // not symmetric
    // Zero makes the four samples coincide, and -1 only swaps them around. At 500 the offset is
    // many image widths, so each sample clamps to a corner of the source.
    for (float spread : {0.0f, 0.75f, 2.5f, -1.0f, 500.0f}) {
        m_Blur.SetFloat(m_Spread, spread);
        // An exact quarter, the same size, and a size that is no whole fraction of the source.
        for (auto [w, h] : {std::pair{10, 7}, std::pair{40, 28}, std::pair{13, 5}}) {
            RenderTexture dest(w, h, 0, RenderTextureFormat::ARGBFloat);
            Graphics::Blit(source.get(), &dest, &m_Blur, 0);
            float worst = 0.0f;
            // The offset is measured in source pixels, not destination pixels: at spread 0.75 and
            // width 40 the horizontal step is 0.75 / 40 = 0.01875, whatever the destination's
            // width.
            const Vector2 step = source->GetTexelSize() * spread;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The half moves from the pixel's corner to its centre: for w = 10, x = 0
                    // gives u = 0.05, which is 2 source pixels from the left edge.
                    const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
                    const Color p = dest.GetPixel(x, y);
                    float expected[4] = {};
                    for (float dx : {-1.0f, 1.0f})
                        for (float dy : {-1.0f, 1.0f}) {
                            const Color s = source->GetPixelBilinear(u + dx * step.x, v + dy * step.y);
                            expected[0] += s.r / 4;
                            expected[1] += s.g / 4;
                            expected[2] += s.b / 4;
                            expected[3] += s.a / 4;
                        }
                    worst = std::max({worst, std::abs(p.r - expected[0]), std::abs(p.g - expected[1]),
                                      std::abs(p.b - expected[2]), std::abs(p.a - expected[3])});
                }
            EXPECT_LT(worst, 1e-4f) << w << " x " << h << " spread " << spread;
        }
    }
}

TEST_F(BlurTest, FloatAndByteSourcesBlurAlike)
{
    // Float images of one size take the row-wise path, the rest the per-sample one: both must agree.
    for (float spread : {0.0f, 0.75f, 1.75f, 2.75f, -1.3f, 40.0f}) {
        m_Blur.SetFloat(m_Spread, spread);
        for (int pass : {1, 2}) {
            // The squares hold only 0 and 1, which bytes store exactly, so rounding in the source
            // cannot explain a difference. Both results also go into the same format.
            auto bytes = Checkerboard(24, 20, 3);
            auto floats = Checkerboard(24, 20, 3, TextureFormat::RGBAFloat);
            RenderTexture fromBytes(24, 20, 0, RenderTextureFormat::RGB111110Float);
            RenderTexture fromFloats(24, 20, 0, RenderTextureFormat::RGB111110Float);
            Graphics::Blit(bytes.get(), &fromBytes, &m_Blur, pass);
            Graphics::Blit(floats.get(), &fromFloats, &m_Blur, pass);
            EXPECT_LT(MaxDifference(fromBytes, fromFloats), 1e-5f) << "pass " << pass << " spread " << spread;
        }
    }
}

TEST_F(BlurTest, CheckerboardBlursSmoothAndIsWrittenAsPng)
{
    // As a frosted background is made: down-sample by 2^2, then three vertical and horizontal rounds.
    auto source = Checkerboard(256, 192, 16);
    // Confirms the starting point: full contrast between neighbours, against which the later
    // limits are read.
    ASSERT_EQ(MaxNeighbourDifference(*source), 1.0f);
    const int w = Graphics::DownSampleSize(source->GetWidth(), 2), h = Graphics::DownSampleSize(source->GetHeight(), 2);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // A destination centre lies 2 pixels into its 4 x 4 source block. Offsets of 0.75 reach 1.25
    // and 2.75, whose bilinear reads stay within that block and so within one 16-pixel square.
    // That is why the edges are still hard after this step.
    m_Blur.SetFloat(m_Spread, 0.75f);
    auto current = RenderTexture::GetTemporary(w, h, 0, RenderTextureFormat::RGB111110Float);
    Graphics::Blit(source.get(), current.get(), &m_Blur, 0);
    const float downSampled = MaxNeighbourDifference(*current);
    for (int i = 0; i < 3; ++i) {
        // The spread grows each round, 0.75, 1.75, then 2.75, and both passes of a round use the
        // same value.
        m_Blur.SetFloat(m_Spread, 0.75f + static_cast<float>(i));
        for (int pass : {1, 2}) {
            // The new target is taken while the current one is still held, so a pass never reads
            // the texture it writes. Releasing the old one straight after the blit keeps at most
            // two alive.
            auto next = RenderTexture::GetTemporary(w, h, 0, RenderTextureFormat::RGB111110Float);
            Graphics::Blit(current.get(), next.get(), &m_Blur, pass);
            RenderTexture::ReleaseTemporary(current);
            current = next;
        }
    }
    // Only the last result may still be held here; a higher count means the loop leaked a target.
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 1);

    const float blurred = MaxNeighbourDifference(*current);
    EXPECT_GT(downSampled, 0.9f); // 4-pixel squares still have hard edges
    EXPECT_LT(blurred, 0.08f);
    double sum = 0.0;
    for (const Color& c : current->GetPixels())
        sum += c.r;
    // The 64 x 48 image has 16 x 12 squares, half of them white, so the mean starts at 0.5. The
    // tolerance leaves room for the clamped edges, which weigh border pixels more.
    EXPECT_NEAR(sum / (w * h), 0.5, 0.02); // blurring moves light around, it does not add or remove it

    Testing::TempDir dir;
    const std::string path = dir / "blurred.png";
    ImageConversion::WritePNG(*current, path);
    // Four channels are requested although the target stores no alpha, so the alpha byte compared
    // below must be 255.
    const Testing::PngImage png = Testing::PngImage::Decode(File::ReadAllBytes(path), 4);
    ASSERT_TRUE(png.Ok()) << png.Error;
    ASSERT_EQ(png.Width, w);
    ASSERT_EQ(png.Height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Texture row 0 is the bottom one, so y = 0 is compared with file row 47.
            const std::uint8_t* p = png.At(x, h - 1 - y); // the file's rows run top down
            const Color c = current->GetPixel(x, y);
            worst = std::max(worst, std::abs(p[0] - static_cast<int>(std::lround(c.r * 255.0f))));
            worst = std::max(worst, std::abs(p[3] - 255));
        }
    // One byte step is allowed for rounding.
    EXPECT_LE(worst, 1);
    // Released last because the pixel comparison above still reads it.
    RenderTexture::ReleaseTemporary(current);
}

TEST_F(BlurTest, PngRowsRunTopDown)
{
    auto t = Texture2D::FromPixels(1, 2, std::vector<Color>{Color(1, 0, 0), Color(0, 0, 1)}); // red bottom
    const auto bytes = ImageConversion::EncodeToPNG(*t);
    const Testing::PngImage png = Testing::PngImage::Decode(bytes, 4);
    ASSERT_TRUE(png.Ok()) << png.Error;
    const std::uint8_t* top = png.At(0, 0);
    const std::uint8_t* bottom = png.At(0, 1);
    // Blue was given second, as the upper row, so it must come first in the file. The extra
    // parentheses keep the macro from splitting the lists at their commas.
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], bottom[0], bottom[1], bottom[2]}), (std::vector<int>{0, 0, 255, 255, 0, 0}));
    // Directories cannot be created under /proc, so the write fails whatever rights the test runs
    // with, and the failure has to surface as an exception.
    EXPECT_THROW(ImageConversion::WritePNG(*t, "/proc/no/such/dir/x.png"), IOException);
}

} // namespace
} // namespace CorvelTest
