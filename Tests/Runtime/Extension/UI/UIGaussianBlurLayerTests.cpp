/*
 * Feeds checkerboard images through a camera carrying UIGaussianBlurLayer and checks the draws,
 * the result shown in a raw image and the release of pooled textures. Most tests first swap the
 * blur shader for one that only records its draws, so pass order, sizes and values can be compared
 * exactly; the last test keeps the built-in shader and measures real pixels. MakeLayer builds the
 * camera, layer and raw image, and RenderImage then triggers the blur. The layer blurs one image
 * and stays idle until it is enabled again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Engine/Render/Camera.h"
#include "Engine/Render/ImageConversion.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RawImage.h"
#include "Extension/UI/UIGaussianBlurLayer.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/PngImage.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;
using QEL::UIGaussianBlurLayer;

namespace {

/// One draw through the blur shader.
struct Draw
{
    int Pass;
    // The material's blur value as it stood when this draw ran.
    float Value;
    int FromW, FromH, ToW, ToH;
    friend bool operator==(const Draw&, const Draw&) = default;
};

// GoogleTest finds this overload through the namespace of Draw and uses it to print lists that
// differ.
void PrintTo(const Draw& d, std::ostream* os)
{
    *os << "pass " << d.Pass << " value " << d.Value << " " << d.FromW << "x" << d.FromH << "->" << d.ToW << "x" << d.ToH;
}

class UIGaussianBlurLayerTests : public CorvelTest::EngineFixture
{
protected:
    /// Puts a shader of three recording passes in place of the built-in blur.
    void RecordDraws()
    {
        // Call this before rendering. The passes write no pixels to their targets, so tests using
        // them can check draws and ownership but not the blurred picture.
        std::vector<ShaderPass> passes;
        for (int pass = 0; pass < 3; ++pass)
            passes.push_back({"P" + std::to_string(pass), [this, pass](const Texture& s, RenderTexture& d, const Material& m) {
                                  // The value is read during the draw because the same property
                                  // changes from one iteration to the next.
                                  m_Draws.push_back({pass, m.GetFloat(UIGaussianBlurLayer::DownSampleValue()), s.GetWidth(),
                                                     s.GetHeight(), d.GetWidth(), d.GetHeight()});
                              }});
        Shader::Internal::Register(std::make_shared<Shader>("UI/UIGaussianBlurLayer", std::move(passes)));
    }

    /// A camera with the blur layer writing into a raw image; its first frame has run.
    UIGaussianBlurLayer* MakeLayer()
    {
        GameObject* image = GameObject::Create("BlurBg");
        m_Raw = image->AddComponent<RawImage>();
        // The half-transparent tint lets a test see that the blur raises alpha to 1 and leaves the
        // other channels alone.
        m_Raw->SetColor(Color(0.2f, 0.3f, 0.4f, 0.5f));
        GameObject* cam = GameObject::Create("BlurCamera");
        m_Camera = cam->AddComponent<Camera>();
        auto* layer = cam->AddComponent<UIGaussianBlurLayer>();
        layer->rawImage = m_Raw;
        Application::RunFrames(1);
        return layer;
    }

    static std::shared_ptr<Texture2D> Checkerboard(int width, int height, int cell)
    {
        auto t = std::make_shared<Texture2D>(width, height);
        // Integer division picks the cell, and the cell at the origin is black. With cells of 24,
        // pixel (24, 0) is the first white one in its row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                t->SetPixel(x, y, ((x / cell + y / cell) % 2) ? Color::White() : Color::Black());
        return t;
    }

    std::vector<Draw> m_Draws;
    RawImage* m_Raw = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(UIGaussianBlurLayerTests, BlursTheFirstImageOnceAndCleansUpWhenEnabledAgain)
{
    RecordDraws();
    UIGaussianBlurLayer* layer = MakeLayer();
    const auto frame = Checkerboard(1080, 2400, 24);
    RenderTexture screen(1080, 2400);

    ASSERT_TRUE(m_Camera->RenderImage(*frame, screen));
    // The default settings shrink by 4, from 1080x2400 to 270x600, in pass 0. Three iterations of
    // passes 1 and 2 follow at that size. The value starts at 3 / 4 = 0.75 and grows by 1 per
    // iteration, up to 2.75.
    const std::vector<Draw> blur{{0, 0.75f, 1080, 2400, 270, 600}, {1, 0.75f, 270, 600, 270, 600},
                                 {2, 0.75f, 270, 600, 270, 600},   {1, 1.75f, 270, 600, 270, 600},
                                 {2, 1.75f, 270, 600, 270, 600},   {1, 2.75f, 270, 600, 270, 600},
                                 {2, 2.75f, 270, 600, 270, 600}};
    EXPECT_EQ(m_Draws, blur);
    // Only the blurred image is still out of the pool, and the raw image shows it.
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 1);
    const auto blurred = layer->GetRenderTexture();
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->GetFormat(), RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(m_Raw->GetTexture(), blurred);
    EXPECT_EQ(m_Raw->GetColor(), Color(0.2f, 0.3f, 0.4f, 1.0f));
    // Camera and layer both switch themselves off after the blur, which is what limits it to one
    // image.
    EXPECT_FALSE(m_Camera->GetEnabled());
    EXPECT_FALSE(layer->GetEnabled());
    // The screen still receives the sharp source; only the raw image shows the blur.
    EXPECT_EQ(screen.GetPixel(0, 0), Color::Black());
    EXPECT_EQ(screen.GetPixel(24, 0), Color::White());

    // Another image only goes through unchanged.
    m_Draws.clear();
    const auto second = Checkerboard(1080, 2400, 10);
    // The camera is off by now, so the layer is called directly. Pixel (10, 0) was black in the
    // first image and is white in this one, which proves the copy took place.
    layer->OnFrameImage(*second, screen);
    EXPECT_TRUE(m_Draws.empty());
    EXPECT_EQ(screen.GetPixel(10, 0), Color::White());
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 1);

    // Enabled again: the image goes back to the pool and the raw image lets go of it.
    layer->SetEnabled(true);
    // The clean-up happens inside SetEnabled, with no frame in between.
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
    EXPECT_EQ(layer->GetRenderTexture(), nullptr);
    EXPECT_EQ(m_Raw->GetTexture(), nullptr);
    // Enabling the layer does not bring the camera back, so that is done separately.
    m_Camera->SetEnabled(true);
    ASSERT_TRUE(m_Camera->RenderImage(*frame, screen));
    // The list was cleared before the second image, so it holds this run alone. An equal list
    // shows that no blur value carries over from the first run.
    EXPECT_EQ(m_Draws, blur);
}

TEST_F(UIGaussianBlurLayerTests, CleanUpReleasesTheBlurWhateverTheRawImageShows)
{
    RecordDraws();
    UIGaussianBlurLayer* layer = MakeLayer();
    const auto frame = Checkerboard(64, 32, 8);
    RenderTexture screen(64, 32);

    // The game took the blurred image off the raw image: it is released all the same.
    m_Camera->RenderImage(*frame, screen);
    // The layer must release through its own reference, as the raw image no longer leads to the
    // texture.
    m_Raw->SetTexture(nullptr);
    layer->SetEnabled(true);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);

    // The game put a texture of its own there: that one stays.
    m_Camera->SetEnabled(true);
    m_Camera->RenderImage(*frame, screen);
    const auto own = std::make_shared<Texture2D>(4, 4);
    m_Raw->SetTexture(own);
    // Destroying the layer cleans up just as enabling does. The raw image is emptied only while it
    // still shows the blur.
    DestroyImmediate(layer);
    EXPECT_EQ(RenderTexture::GetLiveTemporaryCount(), 0);
    EXPECT_EQ(m_Raw->GetTexture(), own);
}

TEST_F(UIGaussianBlurLayerTests, DownSampleCountIsClampedToAValidShift)
{
    RecordDraws();
    struct Case
    {
        int DownSampleNum;
        int W, H;
        float Value;
    };
    // The shift is held to 0..30 and the value is 3 / 2^shift: -1 acts as 0 and 31 as 30, since 1
    // << 31 does not fit a positive int. Each side is at least 1 pixel: with a shift of 6, 64
    // becomes 1, and 32 would become 0 but is raised to 1.
    const Case cases[] = {{-1, 64, 32, 3.0f}, {0, 64, 32, 3.0f}, {3, 8, 4, 0.375f}, {6, 1, 1, 3.0f / 64}, {31, 1, 1, 3.0f / (1 << 30)}};
    const auto frame = Checkerboard(64, 32, 8);
    RenderTexture screen(64, 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DownSampleNum);
        UIGaussianBlurLayer* layer = MakeLayer();
        layer->DownSampleNum = c.DownSampleNum;
        // Without iterations only the shrinking draw of pass 0 is left, so one entry describes the
        // case.
        layer->BlurIterations = 0;
        m_Draws.clear();
        m_Camera->RenderImage(*frame, screen);
        EXPECT_EQ(m_Draws, (std::vector<Draw>{{0, c.Value, 64, 32, c.W, c.H}}));
        // MakeLayer creates new objects in each round, so both are removed before the next case.
        DestroyImmediate(m_Camera->gameObject());
        DestroyImmediate(m_Raw->gameObject());
    }
}

TEST_F(UIGaussianBlurLayerTests, BlurredCheckerboardIsSmooth)
{
    // RecordDraws is left out on purpose here: the pixels must come from the built-in shader.
    UIGaussianBlurLayer* layer = MakeLayer();
    const auto frame = Checkerboard(256, 256, 16);
    RenderTexture screen(256, 256);
    m_Camera->RenderImage(*frame, screen);
    ASSERT_NE(layer->GetRenderTexture(), nullptr);

    Testing::TempDir dir;
    ImageConversion::WritePNG(*layer->GetRenderTexture(), dir / "blur.png");
    const Testing::PngImage png = Testing::PngImage::Read(dir / "blur.png", 4);
    ASSERT_TRUE(png.Ok()) << png.Error;
    const int w = png.Width, h = png.Height;
    // 256 / 4 = 64, so a source cell of 16 pixels covers 4 in the result.
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    // The source jumps from 0 to 255 at every cell edge; the blur keeps neighbours close and the
    // average grey.
    int worst = 0;
    long sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The source is black and white, so one channel is enough to measure.
            const int r = png.At(x, y)[0];
            sum += r;
            // Comparing only with the next pixel in x and y covers each neighbouring pair once and
            // stays inside the image at the last column and row.
            if (x + 1 < w)
                worst = std::max(worst, std::abs(r - png.At(x + 1, y)[0]));
            if (y + 1 < h)
                worst = std::max(worst, std::abs(r - png.At(x, y + 1)[0]));
        }
    EXPECT_LT(worst, 24) << worst;
    // Black and white cover equal areas, so the mean should stay near 255 / 2; the tolerance of 8
    // leaves room for edges and rounding.
    EXPECT_NEAR(static_cast<double>(sum) / (w * h), 127.5, 8.0);
}

} // namespace
