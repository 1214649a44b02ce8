/*
 * Answers questions about the device from Linux system files, and keeps the values that a driver
 * or test sets. Battery queries prefer a set value and otherwise read /sys afresh on each call,
 * while the identifier and processor frequency are worked out once and cached. One mutex guards
 * the settable state; the file reads happen outside it.
 */
#include "Engine/Runtime/DeviceInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "Engine/Packages/Sha256.h"

namespace Corvel {
namespace {

// Default values are the start state, which Reset restores by assigning a new State.
struct State
{
    GraphicsDeviceInfo Graphics;
    // Having a value here is what switches both battery getters from /sys to the set values.
    std::optional<float> BatteryLevel;
    BatteryStatus Battery = BatteryStatus::Unknown;
    LocationServiceStatus Location = LocationServiceStatus::Stopped;
    bool Gyroscope = false;
    bool Compass = false;
};

// Not recursive: code that holds it must not call another function here that locks it.
std::mutex g_Mutex;

State& S()
{
    static State state;
    return state;
}

// A missing or unreadable file gives an empty string, which callers treat as "not available".
std::string ReadFirstLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The first battery under /sys/class/power_supply, or an empty path.
std::filesystem::path BatteryFolder()
{
    std::error_code error;
    // With the error argument, a missing folder gives an empty range instead of an exception, so
    // machines without this folder fall through to the empty path.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/power_supply", error))
        if (ReadFirstLine(entry.path() / "type") == "Battery")
            return entry.path();
    return {};
}

} // namespace

std::string_view ToString(DeviceType value) noexcept
{
    switch (value) {
    case DeviceType::Handheld: return "Handheld";
    case DeviceType::Console: return "Console";
    case DeviceType::Desktop: return "Desktop";
    // Leaves the switch for the shared return below, which also covers values outside the
    // enumeration.
    case DeviceType::Unknown: break;
    }
    return "Unknown";
}

std::string_view ToString(BatteryStatus value) noexcept
{
    switch (value) {
    case BatteryStatus::Charging: return "Charging";
    case BatteryStatus::Discharging: return "Discharging";
    case BatteryStatus::NotCharging: return "NotCharging";
    case BatteryStatus::Full: return "Full";
    case BatteryStatus::Unknown: break;
    }
    return "Unknown";
}

std::string_view ToString(OperatingSystemFamily value) noexcept
{
    switch (value) {
    case OperatingSystemFamily::MacOSX: return "MacOSX";
    case OperatingSystemFamily::Windows: return "Windows";
    case OperatingSystemFamily::Linux: return "Linux";
    case OperatingSystemFamily::Other: break;
    }
    return "Other";
}

std::string_view ToString(LocationServiceStatus value) noexcept
{
    switch (value) {
    case LocationServiceStatus::Initializing: return "Initializing";
    case LocationServiceStatus::Running: return "Running";
    case LocationServiceStatus::Failed: return "Failed";
    case LocationServiceStatus::Stopped: break;
    }
    return "Stopped";
}

// Stable for as long as the machine id is: the same id gives the same result in each run. Without
// a machine id the result is "n/a", which is then not unique to the device.
const std::string& DeviceInfo::GetDeviceUniqueIdentifier()
{
    static const std::string id = [] {
        std::string machine = ReadFirstLine("/etc/machine-id");
        if (machine.empty())
            machine = ReadFirstLine("/var/lib/dbus/machine-id");
        if (machine.empty())
            return std::string("n/a");
        // The prefix makes the result differ from a plain hash of the machine id. Changing it
        // changes the identifier of every device.
        const std::string salted = "corvel-device:" + machine;
        Sha256 hash;
        hash.Update({reinterpret_cast<const std::uint8_t*>(salted.data()), salted.size()});
        // Keeps the first 40 of the digest's 64 hex digits, which is 160 bits.
        return Sha256::ToHex(hash.Final()).substr(0, 40);
    }();
    return id;
}

DeviceType DeviceInfo::GetDeviceType() noexcept { return DeviceType::Desktop; }

OperatingSystemFamily DeviceInfo::GetOperatingSystemFamily() noexcept { return OperatingSystemFamily::Linux; }

int DeviceInfo::GetProcessorFrequency()
{
    static const int mhz = [] {
        // The highest clock the first core reaches, else the clock /proc reports now.
        const std::string khz = ReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        // The file holds kHz, so 3600000 gives 3600 MHz.
        if (!khz.empty())
            return static_cast<int>(std::strtoll(khz.c_str(), nullptr, 10) / 1000);
        std::ifstream in("/proc/cpuinfo");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("cpu MHz", 0) == 0) {
                const auto colon = line.find(':');
                // Parses from just after the colon and cuts off the fraction: "cpu MHz : 2400.12"
                // gives 2400. When neither source has a number, the result is 0.
                if (colon != std::string::npos)
                    return static_cast<int>(std::strtod(line.c_str() + colon + 1, nullptr));
            }
        }
        return 0;
    }();
    return mhz;
}

float DeviceInfo::GetBatteryLevel()
{
    {
        // The lock covers only the look at the set value, so reading the files below does not
        // block other callers.
        std::lock_guard lock(g_Mutex);
        if (S().BatteryLevel.has_value())
            return *S().BatteryLevel;
    }
    const std::filesystem::path folder = BatteryFolder();
    const std::string capacity = folder.empty() ? std::string() : ReadFirstLine(folder / "capacity");
    char* end = nullptr;
    const long percent = std::strtol(capacity.c_str(), &end, 10);
    // Rejects a missing battery, text without leading digits and values outside 0 to 100, and
    // reports them as -1. A reading of 57 becomes 0.57.
    if (capacity.empty() || end == capacity.c_str() || percent < 0 || percent > 100)
        return -1.0f;
    return static_cast<float>(percent) / 100.0f;
}

BatteryStatus DeviceInfo::GetBatteryStatus()
{
    {
        std::lock_guard lock(g_Mutex);
        // Tests the level, not the status, so a status set as Unknown is returned as such and does
        // not fall back to /sys.
        if (S().BatteryLevel.has_value())
            return S().Battery;
    }
    const std::filesystem::path folder = BatteryFolder();
    const std::string status = folder.empty() ? std::string() : ReadFirstLine(folder / "status");
    // The comparison is exact, so other text, or no battery at all, gives Unknown.
    if (status == "Charging")
        return BatteryStatus::Charging;
    if (status == "Discharging")
        return BatteryStatus::Discharging;
    if (status == "Not charging")
        return BatteryStatus::NotCharging;
    if (status == "Full")
        return BatteryStatus::Full;
    return BatteryStatus::Unknown;
}

GraphicsDeviceInfo DeviceInfo::GetGraphicsDevice()
{
    std::lock_guard lock(g_Mutex);
    return S().Graphics;
}

void DeviceInfo::StartLocationService() noexcept
{
    std::lock_guard lock(g_Mutex);
    // The status goes straight to Running or Failed, without passing through Initializing.
    // IsLocationEnabledByUser is called with the mutex held, so it must not lock it.
    S().Location = IsLocationEnabledByUser() ? LocationServiceStatus::Running : LocationServiceStatus::Failed;
}

void DeviceInfo::StopLocationService() noexcept
{
    std::lock_guard lock(g_Mutex);
    S().Location = LocationServiceStatus::Stopped;
}

LocationServiceStatus DeviceInfo::GetLocationStatus() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().Location;
}

bool DeviceInfo::IsGyroscopeEnabled() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().Gyroscope;
}

void DeviceInfo::SetGyroscopeEnabled(bool enabled) noexcept
{
    std::lock_guard lock(g_Mutex);
    S().Gyroscope = enabled;
}

bool DeviceInfo::IsCompassEnabled() noexcept
{
    std::lock_guard lock(g_Mutex);
    return S().Compass;
}

void DeviceInfo::SetCompassEnabled(bool enabled) noexcept
{
    std::lock_guard lock(g_Mutex);
    S().Compass = enabled;
}

void DeviceInfo::Internal::SetGraphicsDevice(GraphicsDeviceInfo info)
{
    std::lock_guard lock(g_Mutex);
    S().Graphics = std::move(info);
}

// Sets level and status under one lock, so they change together. The level is stored as given,
// without a range check.
void DeviceInfo::Internal::SetBattery(float level, BatteryStatus status)
{
    std::lock_guard lock(g_Mutex);
    S().BatteryLevel = level;
    S().Battery = status;
}

void DeviceInfo::Internal::Reset()
{
    std::lock_guard lock(g_Mutex);
    // Clears the set battery level too, so battery queries read /sys again. The cached identifier
    // and frequency are kept.
    S() = State();
}

} // namespace Corvel
