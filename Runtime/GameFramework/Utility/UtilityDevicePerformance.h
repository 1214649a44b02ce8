#pragma once
/// The device's performance tier and the engine quality presets chosen from it.

#include <cstdint>
#include <functional>

namespace QEL::Utility {

enum class DevicePerformanceLevel
{
    Low = 0,
    Mid = 1,
    High = 2,
};

enum class QualityLevel
{
    Low = 0,
    Mid = 1,
    High = 2,
};

class DevicePerformance
{
public:
    /// The facts the tier is decided from, as the engine reports them.
    struct DeviceFacts
    {
        int GraphicsDeviceVendorId = 0;
        int ProcessorCount = 0;
        /// Megabytes.
        int GraphicsMemorySize = 0;
        /// Megabytes.
        int SystemMemorySize = 0;
    };

    enum class ShadowQuality
    {
        Disable,
        HardOnly,
        All,
    };

    /// The engine's quality switches as last set here; the engine applies them.
    struct QualitySettings
    {
        /// Index of the engine's quality preset.
        int QualityPresetIndex = 0;
        bool ApplyExpensiveChanges = false;
        int PixelLightCount = 4;
        /// 0 full resolution, 1 half, ...
        int GlobalTextureMipmapLimit = 0;
        int AntiAliasing = 0;
        bool SoftParticles = false;
        bool RealtimeReflectionProbes = true;
        bool BillboardsFaceCameraPosition = false;
        ShadowQuality Shadows = ShadowQuality::All;
        int VSyncCount = 1;
    };

    /// `Low` for an Intel graphics device (vendor 0x8086) or 4 processors or fewer; otherwise decided by
    /// graphics memory G and system memory S: G ≥ 6000 gives `High` with S ≥ 8000, `Mid` with S ≥ 4000,
    /// else `Low`; G < 6000 gives `Low` when G < 2000 or S < 4000, else `Mid`.
    [[nodiscard]] static DevicePerformanceLevel GetDevicePerformanceLevel();
    /// Switches to the quality preset with the index given for the device's tier, expensive changes
    /// included.
    static void ModifySettingsBasedOnPerformance(int lowQuality, int midQuality, int highQuality);
    /// `SetQualitySettings` with the level of the same number as the device's tier.
    static void ModifySettingsBasedOnPerformance();
    /// Sets the switches of the level's preset; other values change nothing.
    static void SetQualitySettings(QualityLevel qualityLevel);

    /// The device facts: from the provider when one is set, otherwise the host's processor count and
    /// memory with no graphics device (vendor 0, 0 MB).
    [[nodiscard]] static DeviceFacts GetDeviceFacts();
    /// Replaces where the facts come from (the engine, or a test); an empty function restores the default.
    static void SetDeviceFactsProvider(std::function<DeviceFacts()> provider);
    [[nodiscard]] static const QualitySettings& GetQualitySettings() noexcept;
    /// Back to the defaults above.
    static void ResetQualitySettings() noexcept;
};

} // namespace QEL::Utility
