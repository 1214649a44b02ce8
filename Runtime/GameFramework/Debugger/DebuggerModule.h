#pragma once
/// The runtime debugger's component: registers the built-in pages in the window tree, decides by its
/// open policy whether the debugger is active, counts frames per second and draws the overlay in the
/// GUI pass: a small draggable FPS button coloured by the worst message the console holds, or the full
/// draggable, scaled window with nested tab bars over the selected page. The layout is kept in the
/// settings store (the settings module must come before this one in the scene to restore it).

#include <any>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Gui/GuiTypes.h"
#include "Engine/Math/Vector.h"
#include "Engine/Scene/Ref.h"
#include "GameFramework/Debugger/DebuggerActiveWindowType.h"
#include "GameFramework/Debugger/IDebuggerManager.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/MemoryPool/IMemory.h"

namespace QEL {

class SettingModule;
class IDebuggerWindowGroup;

class DebuggerModule final : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(DebuggerModule)

public:
    static constexpr Corvel::GuiRect DefaultIconRect{600.0f, 10.0f, 60.0f, 60.0f};
    static constexpr Corvel::GuiRect DefaultWindowRect{10.0f, 10.0f, 640.0f, 680.0f};
    static constexpr float DefaultWindowScale = 1.5f;
    static constexpr float MinWindowScale = 1.0f;
    static constexpr float MaxWindowScale = 4.0f;

    /// Frames per second over an interval of real time.
    class FpsCounter
    {
    public:
        explicit FpsCounter(float updateInterval);
        [[nodiscard]] float GetUpdateInterval() const noexcept { return m_UpdateInterval; }
        /// A value of 0 or less is ignored; any other is stored and resets the counter.
        void SetUpdateInterval(float value);
        [[nodiscard]] float GetCurrentFps() const noexcept { return m_CurrentFps; }
        void Reset();
        /// Reports on the first call, then once every interval.
        void Update(float elapseSeconds, float realElapseSeconds);

    private:
        float m_UpdateInterval;
        float m_CurrentFps = 0.0f;
        int m_Frames = 0;
        float m_Accumulator = 0.0f;
        float m_TimeLeft = 0.0f;
    };

    /// A page drawn inside a scroll view that keeps its position.
    class ScrollableDebuggerWindowBase : public IDebuggerWindow
    {
    public:
        void Initialize(std::span<const std::any> args) override { (void)args; }
        void Shutdown() override {}
        void OnEnter() override {}
        void OnLeave() override {}
        void OnUpdate(float elapseSeconds, float realElapseSeconds) override
        {
            (void)elapseSeconds;
            (void)realElapseSeconds;
        }
        void OnDraw() final;

        /// One row: the title as a label 240 units wide, then the content as a label-looking button
        /// whose click copies the content to the clipboard.
        static void DrawItem(const std::string& title, const std::string& content);
        /// "{0} Bytes" below 1,024, else two decimals of KB, MB, GB, TB, PB or EB.
        [[nodiscard]] static std::string GetByteLengthString(std::int64_t byteLength);

    protected:
        virtual void OnDrawScrollableWindow() = 0;

    private:
        Corvel::Vector2 m_ScrollPosition{};
    };

    class SettingsWindow;
    class OperationsWindow;
    class RuntimeMemorySummaryWindow;
    class RuntimeMemoryInformationWindow;
    class ObjectPoolInformationWindow;
    class MemoryPoolPoolInformationWindow;
    class SystemInformationWindow;
    class EnvironmentInformationWindow;
    class ScreenInformationWindow;
    class GraphicsInformationWindow;
    class InputSummaryInformationWindow;
    class InputTouchInformationWindow;
    class InputLocationInformationWindow;
    class InputAccelerationInformationWindow;
    class InputGyroscopeInformationWindow;
    class InputCompassInformationWindow;
    class SceneInformationWindow;
    class PathInformationWindow;
    class TimeInformationWindow;
    class QualityInformationWindow;
    class ProfilerInformationWindow;

    /// One captured console message.
    class LogNode final : public IMemory
    {
    public:
        using TimePoint = std::chrono::system_clock::time_point;

        /// A record from the memory pool, filled; the time (UTC) and frame count are taken now.
        [[nodiscard]] static LogNode* Create(Corvel::LogType logType, const std::string& logMessage,
                                             const std::string& stackTrack);
        [[nodiscard]] TimePoint GetLogTime() const noexcept { return m_LogTime; }
        [[nodiscard]] std::int64_t GetLogFrameCount() const noexcept { return m_LogFrameCount; }
        [[nodiscard]] Corvel::LogType GetLogType() const noexcept { return m_LogType; }
        [[nodiscard]] const std::string& GetLogMessage() const noexcept { return m_LogMessage; }
        [[nodiscard]] const std::string& GetStackTrack() const noexcept { return m_StackTrack; }
        void Clear() override;

    private:
        TimePoint m_LogTime{};
        std::int64_t m_LogFrameCount = 0;
        Corvel::LogType m_LogType = Corvel::LogType::Error;
        std::string m_LogMessage;
        std::string m_StackTrack;
    };

    /// The "Console" page: the newest messages of the engine console, filtered by severity.
    class ConsoleWindow final : public IDebuggerWindow
    {
    public:
        ConsoleWindow() = default;
        ~ConsoleWindow() override;
        ConsoleWindow(const ConsoleWindow&) = delete;
        ConsoleWindow& operator=(const ConsoleWindow&) = delete;

        /// Finds the settings module; without it nothing is captured. Subscribes to the console's log
        /// messages and reads the stored flags.
        void Initialize(std::span<const std::any> args) override;
        void Shutdown() override;
        void OnEnter() override {}
        void OnLeave() override {}
        /// Writes the flags that changed to the settings.
        void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
        void OnDraw() override;

        /// Releases every held record; the selection goes with them.
        void Clear();
        void RefreshCount();
        /// Copies of the held records, oldest first (a null list: nothing).
        void GetRecentLogs(std::vector<LogNode>* results) const;
        /// Copies of the newest `count` held records, oldest first (a null list or count <= 0: nothing).
        void GetRecentLogs(std::vector<LogNode>* results, int count) const;

        [[nodiscard]] bool GetLockScroll() const noexcept { return m_LockScroll; }
        void SetLockScroll(bool value) noexcept { m_LockScroll = value; }
        [[nodiscard]] int GetMaxLine() const noexcept { return m_MaxLine; }
        /// A negative value counts as 0; held records beyond the limit go at the next message.
        void SetMaxLine(int value) noexcept { m_MaxLine = value < 0 ? 0 : value; }
        [[nodiscard]] bool GetInfoFilter() const noexcept { return m_InfoFilter; }
        void SetInfoFilter(bool value) noexcept { m_InfoFilter = value; }
        [[nodiscard]] bool GetWarningFilter() const noexcept { return m_WarningFilter; }
        void SetWarningFilter(bool value) noexcept { m_WarningFilter = value; }
        [[nodiscard]] bool GetErrorFilter() const noexcept { return m_ErrorFilter; }
        void SetErrorFilter(bool value) noexcept { m_ErrorFilter = value; }
        [[nodiscard]] bool GetFatalFilter() const noexcept { return m_FatalFilter; }
        void SetFatalFilter(bool value) noexcept { m_FatalFilter = value; }
        [[nodiscard]] int GetInfoCount() const noexcept { return m_InfoCount; }
        [[nodiscard]] int GetWarningCount() const noexcept { return m_WarningCount; }
        [[nodiscard]] int GetErrorCount() const noexcept { return m_ErrorCount; }
        [[nodiscard]] int GetFatalCount() const noexcept { return m_FatalCount; }
        /// Colours as 0xRRGGBBAA.
        [[nodiscard]] std::uint32_t GetInfoColor() const noexcept { return m_InfoColor; }
        void SetInfoColor(std::uint32_t value) noexcept { m_InfoColor = value; }
        [[nodiscard]] std::uint32_t GetWarningColor() const noexcept { return m_WarningColor; }
        void SetWarningColor(std::uint32_t value) noexcept { m_WarningColor = value; }
        [[nodiscard]] std::uint32_t GetErrorColor() const noexcept { return m_ErrorColor; }
        void SetErrorColor(std::uint32_t value) noexcept { m_ErrorColor = value; }
        [[nodiscard]] std::uint32_t GetFatalColor() const noexcept { return m_FatalColor; }
        void SetFatalColor(std::uint32_t value) noexcept { m_FatalColor = value; }

        [[nodiscard]] std::uint32_t GetLogStringColor(Corvel::LogType logType) const;
        /// "<color=#rrggbbaa>[HH:mm:ss.fff][frame] message</color>", the time in local time.
        [[nodiscard]] std::string GetLogString(const LogNode& node) const;
        /// The record shown in the detail view, or null.
        [[nodiscard]] const LogNode* GetSelectedNode() const noexcept { return m_SelectedNode; }
        [[nodiscard]] std::size_t GetHeldCount() const noexcept { return m_LogNodes.size(); }

    private:
        void OnLogMessageReceived(const std::string& logMessage, const std::string& stackTrace,
                                  Corvel::LogType logType);
        [[nodiscard]] unsigned FilterMask() const;
        [[nodiscard]] static bool Shows(Corvel::LogType logType, unsigned mask);
        void WriteFlag(const char* key, bool value, bool& lastValue);

        std::deque<LogNode*> m_LogNodes;
        Corvel::Ref<SettingModule> _mSettingModule;
        std::uint64_t m_ListenerToken = 0;
        Corvel::Vector2 m_LogScrollPosition{};
        Corvel::Vector2 m_StackScrollPosition{};
        int m_InfoCount = 0;
        int m_WarningCount = 0;
        int m_ErrorCount = 0;
        int m_FatalCount = 0;
        LogNode* m_SelectedNode = nullptr;
        bool m_LastLockScroll = true;
        bool m_LastInfoFilter = true;
        bool m_LastWarningFilter = true;
        bool m_LastErrorFilter = true;
        bool m_LastFatalFilter = true;
        bool m_LockScroll = true;
        int m_MaxLine = 100;
        bool m_InfoFilter = true;
        bool m_WarningFilter = true;
        bool m_ErrorFilter = true;
        bool m_FatalFilter = true;
        std::uint32_t m_InfoColor = 0xFFFFFFFF;
        std::uint32_t m_WarningColor = 0xFFEB04FF;
        std::uint32_t m_ErrorColor = 0xFF0000FF;
        std::uint32_t m_FatalColor = 0xB23333FF;
        // The held records that pass the filters of `m_ShownMask`, oldest first.
        std::deque<LogNode*> m_Shown;
        unsigned m_ShownMask = 0xFu;
        // Held records per log type.
        int m_HeldCounts[5] = {};
    };

    DebuggerModule();

    [[nodiscard]] bool GetActiveWindow() const;
    /// Also enables or disables the component, so its frame and GUI hooks stop while inactive.
    void SetActiveWindow(bool value);
    [[nodiscard]] bool GetShowFullWindow() const noexcept { return m_ShowFullWindow; }
    void SetShowFullWindow(bool value) noexcept { m_ShowFullWindow = value; }
    [[nodiscard]] Corvel::GuiRect GetIconRect() const noexcept { return m_IconRect; }
    void SetIconRect(const Corvel::GuiRect& value) noexcept { m_IconRect = value; }
    [[nodiscard]] Corvel::GuiRect GetWindowRect() const noexcept { return m_WindowRect; }
    void SetWindowRect(const Corvel::GuiRect& value) noexcept { m_WindowRect = value; }
    [[nodiscard]] float GetWindowScale() const noexcept { return m_WindowScale; }
    void SetWindowScale(float value) noexcept { m_WindowScale = value; }
    [[nodiscard]] DebuggerActiveWindowType GetActiveWindowType() const noexcept { return m_ActiveWindow; }
    /// The open policy; applied at the first frame.
    void SetActiveWindowType(DebuggerActiveWindowType value) noexcept { m_ActiveWindow = value; }
    /// The skin used for the overlay (none: the GUI's own).
    void SetSkin(std::optional<Corvel::GuiSkin> skin) { m_Skin = std::move(skin); }
    [[nodiscard]] const FpsCounter* GetFpsCounter() const noexcept { return m_FpsCounter.get(); }

    void RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                std::span<const std::any> args = {});
    bool UnregisterDebuggerWindow(const std::string& path);
    [[nodiscard]] std::shared_ptr<IDebuggerWindow> GetDebuggerWindow(const std::string& path) const;
    bool SelectDebuggerWindow(const std::string& path);
    /// Icon rectangle, window rectangle and scale back to the defaults.
    void ResetLayout();
    void GetRecentLogs(std::vector<LogNode>* results) const { m_ConsoleWindow->GetRecentLogs(results); }
    void GetRecentLogs(std::vector<LogNode>* results, int count) const
    {
        m_ConsoleWindow->GetRecentLogs(results, count);
    }
    [[nodiscard]] ConsoleWindow& GetConsoleWindow() const noexcept { return *m_ConsoleWindow; }

    /// Puts the text on the clipboard.
    static void CopyToClipboard(const std::string& content);

protected:
    void OnCreate() override;
    void OnBegin() override;
    void OnFrame() override;
    void OnDrawOverlay() override;
    void OnTeardown() override;

private:
    void DrawWindow();
    void DrawDebuggerWindowGroup(IDebuggerWindowGroup& debuggerWindowGroup, bool root);
    void DrawDebuggerWindowIcon();

    std::shared_ptr<IDebuggerManager> m_DebuggerManager;
    Corvel::GuiRect m_DragRect{0.0f, 0.0f, 1.0e6f, 25.0f};
    Corvel::GuiRect m_IconRect = DefaultIconRect;
    Corvel::GuiRect m_WindowRect = DefaultWindowRect;
    float m_WindowScale = DefaultWindowScale;
    std::optional<Corvel::GuiSkin> m_Skin;
    DebuggerActiveWindowType m_ActiveWindow = DebuggerActiveWindowType::AlwaysOpen;
    bool m_ShowFullWindow = false;
    std::shared_ptr<ConsoleWindow> m_ConsoleWindow;
    std::shared_ptr<SettingsWindow> m_SettingsWindow;
    // The built-in pages in registration order, with their paths (the console is the first).
    std::vector<std::pair<std::string, std::shared_ptr<IDebuggerWindow>>> m_BuiltinWindows;
    std::unique_ptr<FpsCounter> m_FpsCounter;
    Corvel::Ref<SettingModule> _mSettingModule;
};

} // namespace QEL
