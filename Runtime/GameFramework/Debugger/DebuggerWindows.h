#pragma once
/// The debugger's built-in pages besides the console: settings and operations, the memory and pool
/// pages, and the information pages. Every page draws what the engine and the framework report at the
/// moment it is drawn; pages that need a module look it up and draw without it when it is missing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Clock.h"
#include "Engine/Core/LoadedObjects.h"
#include "GameFramework/Debugger/DebuggerModule.h"
#include "GameFramework/MemoryPool/MemoryPoolInfo.h"

namespace QEL {

class ObjectPoolModule;
class ResourceModule;
class RootModule;

/// "Other/Settings": applies the stored layout when registered, writes changes of position, size and
/// scale while selected and saves the store when left.
class DebuggerModule::SettingsWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
public:
    /// Smallest change of a position or size written or applied.
    static constexpr float LayoutThreshold = 0.01f;
    /// Smallest change of the scale written or applied: below its 0.01 step, which in float is a
    /// little less than 0.01.
    static constexpr float ScaleThreshold = 0.001f;

    void Initialize(std::span<const std::any> args) override;
    void OnLeave() override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    /// Writes each layout value that moved from the one last written (order: icon x, icon y, window
    /// x, y, width, height, scale).
    void WriteLayout();

protected:
    void OnDrawScrollableWindow() override;

private:
    Corvel::Ref<DebuggerModule> _mDebuggerModule;
    Corvel::Ref<SettingModule> _mSettingModule;
    // Icon x, y, window x, y, width, height, scale as last read or written.
    float m_Last[7] = {};
};

/// "Other/Operations": releases pools, unloads unused assets, shuts the framework down.
class DebuggerModule::OperationsWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

/// "Profiler/Memory/Summary": the loaded objects by type, sampled on request. Names here and on the
/// pages below sort by their bytes (ordinal), the same on every machine.
class DebuggerModule::RuntimeMemorySummaryWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
public:
    struct Record
    {
        std::string Name;
        int Count = 0;
        std::int64_t Size = 0;
    };

    void TakeSample();
    [[nodiscard]] const std::vector<Record>& GetRecords() const noexcept { return m_Records; }

protected:
    void OnDrawScrollableWindow() override;

private:
    std::vector<Record> m_Records;
    std::optional<Corvel::Clock::TimePoint> m_SampleTime;
    int m_SampleCount = 0;
    std::int64_t m_SampleSize = 0;
};

/// "Profiler/Memory/<Kind>": the loaded objects of one kind, largest first, with likely duplicates.
class DebuggerModule::RuntimeMemoryInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
public:
    static constexpr int ShowSampleCount = 300;

    struct Sample
    {
        std::string Name;
        std::string Type;
        std::int64_t Size = 0;
        bool Highlight = false;
    };

    explicit RuntimeMemoryInformationWindow(Corvel::ObjectKind kind) : m_Kind(kind) {}
    void TakeSample();
    [[nodiscard]] const std::vector<Sample>& GetSamples() const noexcept { return m_Samples; }

protected:
    void OnDrawScrollableWindow() override;

private:
    Corvel::ObjectKind m_Kind;
    std::vector<Sample> m_Samples;
    std::optional<Corvel::Clock::TimePoint> m_SampleTime;
    std::int64_t m_SampleSize = 0;
    std::int64_t m_DuplicateSampleSize = 0;
    int m_DuplicateSimpleCount = 0;
};

/// "Profiler/Object Pool": every pool and its objects.
class DebuggerModule::ObjectPoolInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
public:
    void Initialize(std::span<const std::any> args) override;

protected:
    void OnDrawScrollableWindow() override;

private:
    Corvel::Ref<ObjectPoolModule> _mObjectPoolModule;
};

/// "Profiler/Reference Pool": the memory pool's counters per pooled class, grouped by root namespace
/// (the stand-in for the code module a class comes from); names sort by their bytes.
class DebuggerModule::MemoryPoolPoolInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;

private:
    bool m_ShowFullClassName = false;
};

/// The information pages: rows of what the engine reports, drawn every time.
class DebuggerModule::SystemInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::EnvironmentInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
public:
    void Initialize(std::span<const std::any> args) override;

protected:
    void OnDrawScrollableWindow() override;

private:
    Corvel::Ref<RootModule> _mRootModule;
    Corvel::Ref<ResourceModule> _mResourceModule;
};

class DebuggerModule::ScreenInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::GraphicsInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputSummaryInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputTouchInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputLocationInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputAccelerationInformationWindow final
    : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputGyroscopeInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::InputCompassInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::SceneInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::PathInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::TimeInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

class DebuggerModule::QualityInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;

private:
    bool m_ApplyExpensiveChanges = false;
};

class DebuggerModule::ProfilerInformationWindow final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override;
};

/// The formatters of the information pages' rows.
namespace DebuggerText {

/// Rows the platform has no value for.
inline constexpr const char* Unsupported = "Unsupported";

/// "Unavailable" for a negative level, else a whole percentage ("50%").
[[nodiscard]] std::string BatteryLevel(float level);
/// "System Setting" (-2), "Never Sleep" (-1), else the number.
[[nodiscard]] std::string SleepTimeout(int timeout);
/// "{0} [Pause|Slower|Faster|Normal]".
[[nodiscard]] std::string TimeScale(float scale);
/// "Shader Model {level / 10}.{level % 10}".
[[nodiscard]] std::string ShaderLevel(int level);
/// "{0} px / {1:F2} in / {2:F2} cm" at `dpi` (0 or less: 96).
[[nodiscard]] std::string ScreenLength(int pixels, float dpi);
/// A moment as local "yyyy-MM-dd HH:mm:ss".
[[nodiscard]] std::string LocalTime(Corvel::Clock::TimePoint time);

} // namespace DebuggerText

} // namespace QEL
