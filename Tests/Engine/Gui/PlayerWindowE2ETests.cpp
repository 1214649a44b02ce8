#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Tests/Support/PngImage.h"
#include "Tests/Support/TempDir.h"

#include "Tests/Support/Shell.h"

namespace {

ShellResult Shell(const std::string& command)
{
    return RunShell(command + " 2>&1");
}

const std::string kPlayer = std::string(CORVEL_BINARY_DIR) + "/bin/qel-player";
const std::string kProbeScene = std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/GuiProbe.scene.json";

struct Pixel
{
    int r, g, b;
};

TEST(PlayerWindowE2ETests, ScreenshotShowsTheScaledGuiPass)
{
    if (Shell("command -v xvfb-run").exitCode != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    Corvel::Testing::TempDir dir;
    const std::string shot = (std::filesystem::path(dir.Path()) / "shot.png").string();
    // The display's system libraries (D-Bus, the GL driver, unloaded before exit) keep small blocks to
    // the end, which the sanitizer build would report as the player's leaks.
    const ShellResult r = Shell("ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' " + kPlayer + " --scene " +
                         kProbeScene + " --frames 3 --screenshot " + shot);
    if (r.output.find("Xvfb failed to start") != std::string::npos)
        GTEST_SKIP() << "Xvfb cannot start here: " << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const Corvel::Testing::PngImage image = Corvel::Testing::PngImage::Read(shot, 3);
    ASSERT_TRUE(image.Ok()) << image.Error;
    auto at = [&](int x, int y) {
        const std::uint8_t* p = image.At(x, y);
        return Pixel{p[0], p[1], p[2]};
    };
    ASSERT_EQ(image.Width, 1280);
    ASSERT_EQ(image.Height, 720);
    // The probe's window (10, 10, 300 x 200) and its 100 x 40 magenta button, at scale 2: the button's
    // lower left at (50, 140) and the window at (400, 300) lie outside both when unscaled.
    const Pixel button = at(50, 140);
    EXPECT_GT(button.r, 200);
    EXPECT_LT(button.g, 60);
    EXPECT_GT(button.b, 200);
    const Pixel window = at(400, 300);
    EXPECT_GT(window.r, 10);
    EXPECT_LT(window.r, 80);
    EXPECT_NEAR(window.r, window.b, 4);
    const Pixel outside = at(1000, 600);
    EXPECT_LT(outside.r + outside.g + outside.b, 10);
}

TEST(PlayerWindowE2ETests, ScreenshotShowsTheLoadingScreenUnderTheDebugger)
{
    if (Shell("command -v xvfb-run").exitCode != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    Corvel::Testing::TempDir dir;
    const std::string shot = (std::filesystem::path(dir.Path()) / "shot.png").string();
    // The start scene at its 230th frame: the loading screen counts the preload up, the debugger's
    // small window over it.
    const ShellResult r = Shell("ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' " +
                                kPlayer + " --data-root " + dir.Path() + " --frames 230 --screenshot " + shot);
    if (r.output.find("Xvfb failed to start") != std::string::npos)
        GTEST_SKIP() << "Xvfb cannot start here: " << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;

    const Corvel::Testing::PngImage image = Corvel::Testing::PngImage::Read(shot, 3);
    ASSERT_TRUE(image.Ok()) << image.Error;
    ASSERT_EQ(image.Width, 1280);
    ASSERT_EQ(image.Height, 720);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = image.At(x, y);
        return Pixel{p[0], p[1], p[2]};
    };
    auto near = [](Pixel p, Pixel want) {
        return std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 && std::abs(p.b - want.b) <= 3;
    };
    // The background image (0.08, 0.09, 0.12) fills the screen; the progress bar's fill (0.3, 0.8, 0.4)
    // lies 60 to 76 pixels above the bottom edge.
    const Pixel background{20, 23, 31};
    EXPECT_TRUE(near(at(300, 300), background));
    EXPECT_TRUE(near(at(640, 652), Pixel{77, 204, 102}));
    EXPECT_TRUE(near(at(640, 640), background));
    // The white preload line, centred 84 to 116 pixels above the bottom edge.
    int bright = 0;
    for (int y = 604; y < 636; ++y)
        for (int x = 440; x < 840; ++x)
            bright += at(x, y).r > 200 && at(x, y).g > 200 && at(x, y).b > 200;
    EXPECT_GT(bright, 50);
    // The debugger's window is drawn over the canvas.
    EXPECT_FALSE(near(at(960, 75), background));
}

TEST(PlayerWindowE2ETests, ScreenshotNeedsAFile)
{
    const ShellResult r = Shell(kPlayer + " --screenshot");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("option '--screenshot' needs a file"), std::string::npos) << r.output;
}

} // namespace
