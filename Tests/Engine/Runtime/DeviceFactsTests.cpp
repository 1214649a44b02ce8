/*
 * Checks engine-wide state for time, display, quality, device and clipboard, which all sits behind
 * static calls. Both tests change that state through setters, frames or Internal hooks, read it
 * back, then call Application::Internal::Reset() and check what the values return to. The checks
 * after the reset rely on the changes made before it.
 */
#include <gtest/gtest.h>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Clipboard.h"
#include "Engine/Runtime/DeviceInfo.h"
#include "Engine/Runtime/Display.h"
#include "Engine/Runtime/QualitySettings.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/SceneManager.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TempDir.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

using DeviceFactsTests = EngineFixture;

TEST_F(DeviceFactsTests, TimeSinceLevelLoadRestartsWithEachLoadAndDeltaIsSmoothed)
{
    const Testing::TempDir dir;
    SceneManager::SetBuildScenes({dir.WriteFile("Empty.scene.json", R"({ "objects": [ { "name": "Empty" } ] })")});
    // Thirty steps of 0.1 s give 3.0 s. 0.1f is not exactly 0.1, so the sum is compared with a
    // tolerance.
    Application::RunFrames(30, 0.1f);
    EXPECT_NEAR(Time::GetTimeSinceLevelLoad(), 3.0, 1e-6) << "since start-up before any load";
    EXPECT_FLOAT_EQ(Time::GetSmoothDeltaTime(), 0.1f);
    ASSERT_TRUE(SceneManager::LoadScene(0));
    Application::RunFrames(3, 0.1f);
    // The load ran at the start of the first of the three frames, after that frame's clock step.
    EXPECT_NEAR(Time::GetTimeSinceLevelLoad(), 0.2, 1e-6);
    // A stall moves the smoothed value only part of the way.
    Application::RunFrames(1, 0.3f);
    // Strict bounds on both sides, the old value 0.1 and the raw step 0.3, keep the test free of
    // the exact smoothing factor.
    EXPECT_GT(Time::GetSmoothDeltaTime(), 0.1f);
    EXPECT_LT(Time::GetSmoothDeltaTime(), 0.3f);
    Application::Internal::Reset();
    EXPECT_EQ(Time::GetTimeSinceLevelLoad(), 0.0);
    EXPECT_EQ(Time::GetSmoothDeltaTime(), 0.0f);
}

TEST_F(DeviceFactsTests, DisplayQualityDeviceAndClipboardDefaultsAndReset)
{
    // 800 wide by 1200 high is taller than wide, hence Portrait below. Display takes its size from
    // Screen, and 60 is the refresh rate before one is set.
    Screen::Internal::SetSize(800, 1200);
    EXPECT_EQ(Display::GetCurrentResolution(), (Resolution{800, 1200, 60}));
    EXPECT_EQ(Display::GetResolutions(), (std::vector<Resolution>{{800, 1200, 60}}));
    EXPECT_EQ(Display::GetOrientation(), ScreenOrientation::Portrait);
    Display::Internal::SetResolutions({{1920, 1080, 144}});
    Display::Internal::SetRefreshRate(144);

    const int levels = static_cast<int>(QualitySettings::GetNames().size());
    ASSERT_GT(levels, 1);
    const int current = QualitySettings::GetQualityLevel();
    // Valid levels run from 0 to levels - 1, so this is one past the end and -1 is one before the
    // start.
    QualitySettings::SetQualityLevel(levels, false);
    QualitySettings::SetQualityLevel(-1, false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), current) << "out of range: ignored";
    QualitySettings::SetQualityLevel(0, false);
    EXPECT_EQ(QualitySettings::GetCurrent().Name, QualitySettings::GetNames()[0]);

    DeviceInfo::SetGyroscopeEnabled(true);
    DeviceInfo::StartLocationService();
    EXPECT_EQ(DeviceInfo::GetLocationStatus(), LocationServiceStatus::Failed);
    Clipboard::SetText("copied");
    EXPECT_EQ(Clipboard::GetText(), "copied");
    // Taken before the reset because, unlike the other values here, the identifier must survive it
    // unchanged.
    const std::string id = DeviceInfo::GetDeviceUniqueIdentifier();
    EXPECT_FALSE(id.empty());

    Application::Internal::Reset();
    EXPECT_EQ(Display::GetResolutions().size(), 1u);
    EXPECT_EQ(Display::GetCurrentResolution().refreshRate, 60);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), current);
    EXPECT_FALSE(DeviceInfo::IsGyroscopeEnabled());
    EXPECT_EQ(DeviceInfo::GetLocationStatus(), LocationServiceStatus::Stopped);
    EXPECT_EQ(Clipboard::GetText(), "");
    EXPECT_EQ(DeviceInfo::GetDeviceUniqueIdentifier(), id) << "stable";
}

} // namespace
} // namespace CorvelTest
