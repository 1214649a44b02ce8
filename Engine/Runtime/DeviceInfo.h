#pragma once
/// Facts about the device beyond `SystemInfo`: its identity and type, the processor's clock, the
/// battery, the graphics device, and the sensors a handheld has (location, gyroscope, compass). On a
/// Linux desktop they come from /etc/machine-id, /proc and /sys; a desktop has no sensors, so their
/// switches only record the request and their readings stay zero. The driver that opens a graphics
/// context describes it with `Internal::SetGraphicsDevice`.

#include <string>
#include <string_view>

#include "Engine/Math/Vector.h"

namespace Corvel {

enum class DeviceType
{
    Unknown = 0,
    Handheld = 1,
    Console = 2,
    Desktop = 3,
};

enum class BatteryStatus
{
    Unknown = 0,
    Charging = 1,
    Discharging = 2,
    NotCharging = 3,
    Full = 4,
};

enum class OperatingSystemFamily
{
    Other = 0,
    MacOSX = 1,
    Windows = 2,
    Linux = 3,
};

enum class LocationServiceStatus
{
    Stopped = 0,
    Initializing = 1,
    Running = 2,
    Failed = 3,
};

[[nodiscard]] std::string_view ToString(DeviceType value) noexcept;
[[nodiscard]] std::string_view ToString(BatteryStatus value) noexcept;
[[nodiscard]] std::string_view ToString(OperatingSystemFamily value) noexcept;
[[nodiscard]] std::string_view ToString(LocationServiceStatus value) noexcept;

/// The graphics device as its driver reports it.
struct GraphicsDeviceInfo
{
    std::string Name = "Corvel Software Renderer";
    std::string Vendor = "Corvel";
    std::string Version = "Software";
    /// The kind of interface ("Null" for the software renderer, "OpenGLCore" for a GL context).
    std::string Type = "Null";
    int DeviceId = 0;
    int VendorId = 0;
    /// Megabytes of video memory (0: unknown).
    int MemorySize = 0;
    /// Shader model times ten (45 is 4.5).
    int ShaderLevel = 0;
    int MaxTextureSize = 16384;
    bool MultiThreaded = false;
};

/// One reading of the location service.
struct LocationInfo
{
    float HorizontalAccuracy = 0.0f;
    float VerticalAccuracy = 0.0f;
    float Longitude = 0.0f;
    float Latitude = 0.0f;
    float Altitude = 0.0f;
    double Timestamp = 0.0;
};

class DeviceInfo
{
public:
    /// A hash of the machine's id: stable per machine, and not the id itself.
    [[nodiscard]] static const std::string& GetDeviceUniqueIdentifier();
    [[nodiscard]] static DeviceType GetDeviceType() noexcept;
    [[nodiscard]] static OperatingSystemFamily GetOperatingSystemFamily() noexcept;
    /// The processor's clock in MHz (0 when unknown).
    [[nodiscard]] static int GetProcessorFrequency();
    /// 0 ... 1, or -1 without a battery.
    [[nodiscard]] static float GetBatteryLevel();
    [[nodiscard]] static BatteryStatus GetBatteryStatus();
    [[nodiscard]] static bool SupportsAudio() noexcept { return true; }
    [[nodiscard]] static bool SupportsLocationService() noexcept { return false; }
    [[nodiscard]] static bool SupportsAccelerometer() noexcept { return false; }
    [[nodiscard]] static bool SupportsGyroscope() noexcept { return false; }
    [[nodiscard]] static bool SupportsVibration() noexcept { return false; }

    [[nodiscard]] static GraphicsDeviceInfo GetGraphicsDevice();

    /// The location service: started on request; without a user's permission (always, on a desktop)
    /// it fails at once.
    [[nodiscard]] static bool IsLocationEnabledByUser() noexcept { return false; }
    static void StartLocationService() noexcept;
    static void StopLocationService() noexcept;
    [[nodiscard]] static LocationServiceStatus GetLocationStatus() noexcept;
    [[nodiscard]] static LocationInfo GetLastLocation() noexcept { return {}; }

    [[nodiscard]] static bool IsGyroscopeEnabled() noexcept;
    static void SetGyroscopeEnabled(bool enabled) noexcept;
    [[nodiscard]] static bool IsCompassEnabled() noexcept;
    static void SetCompassEnabled(bool enabled) noexcept;
    /// Last acceleration reading (zero without a sensor).
    [[nodiscard]] static Vector3 GetAcceleration() noexcept { return {}; }

    struct Internal
    {
        static void SetGraphicsDevice(GraphicsDeviceInfo info);
        /// Replaces what /sys reports (level -1: no battery).
        static void SetBattery(float level, BatteryStatus status);
        static void Reset();
    };
};

} // namespace Corvel
