/*
 * Sorts the device into a low, mid or high tier and records quality settings to match. Facts come
 * from an installed provider or, without one, from the host; the tier is worked out from them on
 * each request, and the result goes into one static settings record that callers read back. The
 * provider and the record are shared by all callers with no lock. One path records a preset index,
 * the other the individual switches, and neither touches the other's fields.
 */
#include "GameFramework/Utility/UtilityDevicePerformance.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <thread>

namespace QEL::Utility {

namespace {

std::function<DevicePerformance::DeviceFacts()> s_Provider;
DevicePerformance::QualitySettings s_Quality;

DevicePerformance::DeviceFacts HostFacts()
{
    DevicePerformance::DeviceFacts facts;
    // hardware_concurrency may return 0 when the count is unknown; the tier check then yields Low.
    facts.ProcessorCount = static_cast<int>(std::min<unsigned>(std::thread::hardware_concurrency(), INT_MAX));
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 on failure, so the memory size then stays 0, which also leads to Low.
    if (pages > 0 && pageSize > 0) {
        // Widened before multiplying so that a 32-bit long cannot overflow: 2097152 pages of 4096
        // bytes give 8192 MB.
        std::int64_t megabytes = static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024);
        facts.SystemMemorySize = static_cast<int>(std::min<std::int64_t>(megabytes, INT_MAX));
    }
    return facts;
}

} // namespace

DevicePerformance::DeviceFacts DevicePerformance::GetDeviceFacts()
{
    return s_Provider ? s_Provider() : HostFacts();
}

void DevicePerformance::SetDeviceFactsProvider(std::function<DeviceFacts()> provider)
{
    s_Provider = std::move(provider);
}

const DevicePerformance::QualitySettings& DevicePerformance::GetQualitySettings() noexcept
{
    return s_Quality;
}

void DevicePerformance::ResetQualitySettings() noexcept
{
    s_Quality = QualitySettings();
}

DevicePerformanceLevel DevicePerformance::GetDevicePerformanceLevel()
{
    DeviceFacts facts = GetDeviceFacts();
    // Host facts carry 0 MB of graphics memory, so without a provider the result is Low however
    // many processors there are.
    if (facts.GraphicsDeviceVendorId == 0x8086 || facts.ProcessorCount <= 4)
        return DevicePerformanceLevel::Low;
    int g = facts.GraphicsMemorySize;
    int s = facts.SystemMemorySize;
    if (g >= 6000) {
        if (s >= 8000)
            return DevicePerformanceLevel::High;
        if (s >= 4000)
            return DevicePerformanceLevel::Mid;
        return DevicePerformanceLevel::Low;
    }
    // Here g is below 6000, so High is out of reach: 5999 with 16000 gives Mid, 1999 with 16000
    // gives Low.
    if (g < 2000 || s < 4000)
        return DevicePerformanceLevel::Low;
    return DevicePerformanceLevel::Mid;
}

void DevicePerformance::ModifySettingsBasedOnPerformance(int lowQuality, int midQuality, int highQuality)
{
    // Low has no case below; its index is the starting value.
    int index = lowQuality;
    switch (GetDevicePerformanceLevel()) {
    case DevicePerformanceLevel::Mid:
        index = midQuality;
        break;
    case DevicePerformanceLevel::High:
        index = highQuality;
        break;
    default:
        break;
    }
    s_Quality.QualityPresetIndex = index;
    s_Quality.ApplyExpensiveChanges = true;
}

void DevicePerformance::ModifySettingsBasedOnPerformance()
{
    // The cast relies on both enums numbering their levels alike, so change them together.
    SetQualitySettings(static_cast<QualityLevel>(GetDevicePerformanceLevel()));
}

void DevicePerformance::SetQualitySettings(QualityLevel qualityLevel)
{
    QualitySettings& q = s_Quality;
    switch (qualityLevel) {
    case QualityLevel::High:
        q.PixelLightCount = 4;
        q.AntiAliasing = 8;
        q.SoftParticles = true;
        q.RealtimeReflectionProbes = true;
        q.BillboardsFaceCameraPosition = true;
        q.Shadows = ShadowQuality::All;
        q.VSyncCount = 2;
        break;
    case QualityLevel::Mid:
        q.PixelLightCount = 4;
        q.AntiAliasing = 2;
        q.SoftParticles = false;
        q.RealtimeReflectionProbes = true;
        q.BillboardsFaceCameraPosition = true;
        q.Shadows = ShadowQuality::HardOnly;
        q.VSyncCount = 2;
        break;
    case QualityLevel::Low:
        q.PixelLightCount = 2;
        q.GlobalTextureMipmapLimit = 1;
        q.AntiAliasing = 0;
        q.SoftParticles = false;
        q.RealtimeReflectionProbes = false;
        q.BillboardsFaceCameraPosition = false;
        q.Shadows = ShadowQuality::Disable;
        q.VSyncCount = 0;
        break;
    default:
        break;
    }
}

} // namespace QEL::Utility
