/*
 * Checks how hardware facts are turned into a performance tier and how a tier changes the quality
 * settings. Tests inject facts through a provider, then read the tier or the shared settings. Both
 * are static state, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "GameFramework/Utility/UtilityDevicePerformance.h"

using QEL::Utility::DevicePerformance;
using QEL::Utility::DevicePerformanceLevel;
using QEL::Utility::QualityLevel;

namespace {

class DevicePerformanceTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        DevicePerformance::SetDeviceFactsProvider(nullptr);
        DevicePerformance::ResetQualitySettings();
    }
    // The facts are captured by value, because the provider outlives this call.
    static void Use(DevicePerformance::DeviceFacts facts)
    {
        DevicePerformance::SetDeviceFactsProvider([facts] { return facts; });
    }
};

TEST_F(DevicePerformanceTests, TierTable)
{
    using L = DevicePerformanceLevel;
    struct Case
    {
        int Vendor, Cpus, Graphics, System;
        L Expected;
    };
    // Rows sit on both sides of the limits. With 6000 graphics memory, system memory of 3999 gives
    // Low, 7999 Mid and 8000 High. Four processors or the other vendor number give Low however
    // much memory there is.
    const Case cases[] = {
        {0x10DE, 8, 6000, 7999, L::Mid}, {0x10DE, 8, 6000, 8000, L::High}, {0x10DE, 8, 6000, 3999, L::Low},
        {0x10DE, 4, 8000, 16000, L::Low}, {0x8086, 16, 8000, 16000, L::Low}, {0x10DE, 8, 5999, 16000, L::Mid},
        {0x10DE, 8, 1999, 16000, L::Low}, {0x10DE, 8, 2000, 4000, L::Mid},   {0x10DE, 8, 3000, 3999, L::Low},
    };
    for (const Case& c : cases) {
        Use({c.Vendor, c.Cpus, c.Graphics, c.System});
        EXPECT_EQ(DevicePerformance::GetDevicePerformanceLevel(), c.Expected)
            << c.Vendor << " " << c.Cpus << " " << c.Graphics << " " << c.System;
    }
}

TEST_F(DevicePerformanceTests, PresetsFollowTheTier)
{
    Use({0x10DE, 8, 8000, 16000});
    // The arguments are the presets for Low, Mid and High; these facts rate High, so 5 is taken.
    DevicePerformance::ModifySettingsBasedOnPerformance(3, 4, 5);
    EXPECT_EQ(DevicePerformance::GetQualitySettings().QualityPresetIndex, 5);
    EXPECT_TRUE(DevicePerformance::GetQualitySettings().ApplyExpensiveChanges);

    // Low goes first so that a setting High does not write stays visible afterwards.
    DevicePerformance::SetQualitySettings(QualityLevel::Low);
    DevicePerformance::ModifySettingsBasedOnPerformance();  // High
    // Refers to the live settings, so the later changes show through it.
    const auto& q = DevicePerformance::GetQualitySettings();
    EXPECT_EQ(q.AntiAliasing, 8);
    EXPECT_TRUE(q.SoftParticles);
    EXPECT_EQ(q.Shadows, DevicePerformance::ShadowQuality::All);
    EXPECT_EQ(q.VSyncCount, 2);
    EXPECT_EQ(q.GlobalTextureMipmapLimit, 1) << "High leaves the mipmap limit unchanged";

    DevicePerformance::SetQualitySettings(QualityLevel::Mid);
    EXPECT_EQ(q.AntiAliasing, 2);
    EXPECT_FALSE(q.SoftParticles);
    EXPECT_EQ(q.Shadows, DevicePerformance::ShadowQuality::HardOnly);
    // A value outside the enum changes nothing: anti-aliasing stays at Mid's 2.
    DevicePerformance::SetQualitySettings(static_cast<QualityLevel>(7));
    EXPECT_EQ(q.AntiAliasing, 2);
    DevicePerformance::SetQualitySettings(QualityLevel::Low);
    EXPECT_EQ(q.PixelLightCount, 2);
    EXPECT_FALSE(q.RealtimeReflectionProbes);
    EXPECT_EQ(q.Shadows, DevicePerformance::ShadowQuality::Disable);
    EXPECT_EQ(q.VSyncCount, 0);
}

TEST_F(DevicePerformanceTests, HostFactsByDefault)
{
    // With no provider set, the facts come from the host, which reports zero graphics memory.
    DevicePerformance::DeviceFacts facts = DevicePerformance::GetDeviceFacts();
    EXPECT_GT(facts.ProcessorCount, 0);
    EXPECT_GT(facts.SystemMemorySize, 0);
    EXPECT_EQ(facts.GraphicsMemorySize, 0);
}

} // namespace
