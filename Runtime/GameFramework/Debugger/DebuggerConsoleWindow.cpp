/*
 * Keeps the most recent log messages and draws them as a filtered list with a detail view. The log
 * listener turns each message into a pooled record and queues it; a second list holds the same
 * pointers for the records that pass the filters, and both must drop a record before it is
 * released. Drawing changes the filter and scroll toggles, and the update step saves changed
 * toggles to the settings. Initialize loads the toggles and starts listening; Shutdown stops
 * listening and then empties the lists.
 */
#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "Engine/Gui/Gui.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Debugger/DebuggerModule.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameModule.h"


namespace QEL {

namespace {

// These keys are used both for loading in Initialize and for saving in OnUpdate. A renamed key no
// longer finds the saved choice, and the toggle starts as true.
constexpr const char* LockScrollKey = "Debugger.Console.LockScroll";
constexpr const char* InfoFilterKey = "Debugger.Console.InfoFilter";
constexpr const char* WarningFilterKey = "Debugger.Console.WarningFilter";
constexpr const char* ErrorFilterKey = "Debugger.Console.ErrorFilter";
constexpr const char* FatalFilterKey = "Debugger.Console.FatalFilter";

// Takes one 8-bit part out of a packed colour: for 0xFF8000FF a shift of 16 gives 0x80, which is
// 128.
int Byte(std::uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}

} // namespace

// The record comes from the pool and may have been used before, so each field is set here. Time
// and frame are those of the moment of arrival, not of drawing.
DebuggerModule::LogNode* DebuggerModule::LogNode::Create(Corvel::LogType logType, const std::string& logMessage,
                                                         const std::string& stackTrack)
{
    LogNode* node = MemoryPool::Acquire<LogNode>();
    node->m_LogTime = std::chrono::system_clock::now();
    node->m_LogFrameCount = Corvel::Time::GetFrameCount();
    node->m_LogType = logType;
    node->m_LogMessage = logMessage;
    node->m_StackTrack = stackTrack;
    return node;
}

void DebuggerModule::LogNode::Clear()
{
    m_LogTime = {};
    m_LogFrameCount = 0;
    m_LogType = Corvel::LogType::Error;
    m_LogMessage.clear();
    m_StackTrack.clear();
}

// After Shutdown the token is 0 and the queue is empty, so neither step has anything left to do.
DebuggerModule::ConsoleWindow::~ConsoleWindow()
{
    if (m_ListenerToken != 0)
        Corvel::Console::RemoveLogMessageListener(m_ListenerToken);
    for (LogNode* node : m_LogNodes)
        delete node;
}

void DebuggerModule::ConsoleWindow::Initialize(std::span<const std::any> args)
{
    (void)args;
    _mSettingModule = ::GameModule::Get<SettingModule>();
    SettingModule* setting = _mSettingModule.Get();
    // Without a settings module the window does not listen at all, and the toggles keep the values
    // they had.
    if (setting == nullptr)
        return;
    // The listener captures this, so it must be removed before the window goes away. The token
    // check keeps a second Initialize from registering twice, which would record each message
    // twice.
    if (m_ListenerToken == 0) {
        m_ListenerToken = Corvel::Console::AddLogMessageListener(
            [this](const std::string& message, const std::string& stack, Corvel::LogType type) {
                OnLogMessageReceived(message, stack, type);
            });
    }
    // The last-written values start equal to the loaded ones, so the first OnUpdate writes nothing
    // back.
    m_LastLockScroll = m_LockScroll = setting->GetBool(LockScrollKey, true);
    m_LastInfoFilter = m_InfoFilter = setting->GetBool(InfoFilterKey, true);
    m_LastWarningFilter = m_WarningFilter = setting->GetBool(WarningFilterKey, true);
    m_LastErrorFilter = m_ErrorFilter = setting->GetBool(ErrorFilterKey, true);
    m_LastFatalFilter = m_FatalFilter = setting->GetBool(FatalFilterKey, true);
}

void DebuggerModule::ConsoleWindow::Shutdown()
{
    // Listening stops before the records are released, so that no message refills the queue
    // afterwards. The zero token lets a later Initialize register again.
    if (m_ListenerToken != 0) {
        Corvel::Console::RemoveLogMessageListener(m_ListenerToken);
        m_ListenerToken = 0;
    }
    Clear();
}

void DebuggerModule::ConsoleWindow::WriteFlag(const char* key, bool value, bool& lastValue)
{
    if (value == lastValue)
        return;
    // A settings module removed since initialisation: nothing is written.
    SettingModule* setting = _mSettingModule.Get();
    if (setting == nullptr)
        return;
    setting->SetBool(key, value);
    // Updated only after a write, so a change made while the module is absent is tried again at
    // the next update.
    lastValue = value;
}

void DebuggerModule::ConsoleWindow::OnUpdate(float elapseSeconds, float realElapseSeconds)
{
    (void)elapseSeconds;
    (void)realElapseSeconds;
    WriteFlag(LockScrollKey, m_LockScroll, m_LastLockScroll);
    WriteFlag(InfoFilterKey, m_InfoFilter, m_LastInfoFilter);
    WriteFlag(WarningFilterKey, m_WarningFilter, m_LastWarningFilter);
    WriteFlag(ErrorFilterKey, m_ErrorFilter, m_LastErrorFilter);
    WriteFlag(FatalFilterKey, m_FatalFilter, m_LastFatalFilter);
}

void DebuggerModule::ConsoleWindow::Clear()
{
    // The selection and m_Shown point to the same records as the queue, so they are emptied along
    // with it; a pointer left behind would refer to a pooled record.
    m_SelectedNode = nullptr;
    for (LogNode* node : m_LogNodes)
        MemoryPool::Release(node);
    m_LogNodes.clear();
    m_Shown.clear();
    for (int& count : m_HeldCounts)
        count = 0;
}

void DebuggerModule::ConsoleWindow::RefreshCount()
{
    // The held counts are kept up to date as records come and go; an assertion is never held.
    m_ErrorCount = m_HeldCounts[static_cast<int>(Corvel::LogType::Error)];
    m_WarningCount = m_HeldCounts[static_cast<int>(Corvel::LogType::Warning)];
    m_InfoCount = m_HeldCounts[static_cast<int>(Corvel::LogType::Log)];
    m_FatalCount = m_HeldCounts[static_cast<int>(Corvel::LogType::Exception)];
}

void DebuggerModule::ConsoleWindow::GetRecentLogs(std::vector<LogNode>* results) const
{
    if (results == nullptr)
        return;
    results->clear();
    // Records are copied by value, so the caller's list stays valid after the originals return to
    // the pool.
    for (const LogNode* node : m_LogNodes)
        results->push_back(*node);
}

void DebuggerModule::ConsoleWindow::GetRecentLogs(std::vector<LogNode>* results, int count) const
{
    // With a count of zero or less the caller's list is left as it was, not emptied.
    if (results == nullptr || count <= 0)
        return;
    results->clear();
    // Takes the newest records, oldest of them first. With 5 held and a count of 3, take is 3 and
    // the loop copies indexes 2, 3 and 4; with a count of 10 it copies all 5.
    const std::size_t take = std::min(m_LogNodes.size(), static_cast<std::size_t>(count));
    for (std::size_t i = m_LogNodes.size() - take; i < m_LogNodes.size(); i++)
        results->push_back(*m_LogNodes[i]);
}

std::uint32_t DebuggerModule::ConsoleWindow::GetLogStringColor(Corvel::LogType logType) const
{
    switch (logType) {
    case Corvel::LogType::Error: return m_ErrorColor;
    case Corvel::LogType::Warning: return m_WarningColor;
    case Corvel::LogType::Log: return m_InfoColor;
    case Corvel::LogType::Exception: return m_FatalColor;
    default: return 0xFFFFFFFF;
    }
}

std::string DebuggerModule::ConsoleWindow::GetLogString(const LogNode& node) const
{
    const std::uint32_t color = GetLogStringColor(node.GetLogType());
    const auto time = node.GetLogTime();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The remainder is negative for a time before the epoch, so 1000 is added below: -250 becomes
    // 750.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
    const std::string clock = Utility::Text::Format("{0:D2}:{1:D2}:{2:D2}.{3:D3}", local.tm_hour, local.tm_min,
                                                    local.tm_sec, static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return Utility::Text::Format("<color=#{0:x2}{1:x2}{2:x2}{3:x2}>[{4}][{5}] {6}</color>", Byte(color, 24),
                                 Byte(color, 16), Byte(color, 8), Byte(color, 0), clock, node.GetLogFrameCount(),
                                 node.GetLogMessage());
}

// Packs the toggles into bits that Shows tests, so the two must agree. Info and error alone give 1
// + 4 = 5.
unsigned DebuggerModule::ConsoleWindow::FilterMask() const
{
    return (m_InfoFilter ? 1u : 0u) | (m_WarningFilter ? 2u : 0u) | (m_ErrorFilter ? 4u : 0u) |
           (m_FatalFilter ? 8u : 0u);
}

bool DebuggerModule::ConsoleWindow::Shows(Corvel::LogType logType, unsigned mask)
{
    switch (logType) {
    case Corvel::LogType::Log: return (mask & 1u) != 0;
    case Corvel::LogType::Warning: return (mask & 2u) != 0;
    case Corvel::LogType::Error: return (mask & 4u) != 0;
    case Corvel::LogType::Exception: return (mask & 8u) != 0;
    default: return false;
    }
}

void DebuggerModule::ConsoleWindow::OnLogMessageReceived(const std::string& logMessage, const std::string& stackTrace,
                                                         Corvel::LogType logType)
{
    // Assertions are filed as errors, so they are counted, coloured and filtered as such.
    if (logType == Corvel::LogType::Assert)
        logType = Corvel::LogType::Error;
    LogNode* node = LogNode::Create(logType, logMessage, stackTrace);
    m_LogNodes.push_back(node);
    m_HeldCounts[static_cast<int>(logType)]++;
    // Tests the mask m_Shown was built with, not the current toggles; if those differ, OnDraw
    // rebuilds the list anyway.
    if (Shows(logType, m_ShownMask))
        m_Shown.push_back(node);
    while (m_LogNodes.size() > static_cast<std::size_t>(m_MaxLine)) {
        LogNode* oldest = m_LogNodes.front();
        m_LogNodes.pop_front();
        // The type is read before the release, while the record still belongs to the queue.
        m_HeldCounts[static_cast<int>(oldest->GetLogType())]--;
        // m_Shown keeps the order of the queue, so the oldest record, if shown at all, can only be
        // at its front.
        if (!m_Shown.empty() && m_Shown.front() == oldest)
            m_Shown.pop_front();
        // The detail view must not keep a record that goes back to the pool and is reused.
        if (oldest == m_SelectedNode)
            m_SelectedNode = nullptr;
        MemoryPool::Release(oldest);
    }
}

void DebuggerModule::ConsoleWindow::OnDraw()
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    if (gui == nullptr)
        return;
    RefreshCount();

    gui->BeginHorizontal();
    // Clearing happens before the list is laid out, so the rows below are already gone in this
    // draw; the counts in the labels were taken earlier and follow at the next one.
    if (gui->Button("Clear All", Corvel::GuiOptions{100.0f, 0.0f}))
        Clear();
    m_LockScroll = gui->Toggle(m_LockScroll, "Lock Scroll", Corvel::GuiOptions{90.0f, 0.0f});
    gui->FlexibleSpace();
    m_InfoFilter = gui->Toggle(m_InfoFilter, Utility::Text::Format("Info ({0})", m_InfoCount), {90.0f, 0.0f});
    m_WarningFilter =
        gui->Toggle(m_WarningFilter, Utility::Text::Format("Warning ({0})", m_WarningCount), {90.0f, 0.0f});
    m_ErrorFilter = gui->Toggle(m_ErrorFilter, Utility::Text::Format("Error ({0})", m_ErrorCount), {90.0f, 0.0f});
    m_FatalFilter = gui->Toggle(m_FatalFilter, Utility::Text::Format("Fatal ({0})", m_FatalCount), {90.0f, 0.0f});
    gui->EndHorizontal();

    // Only the rows that can be in view are laid out: rows have a fixed height, the rows above and
    // below the visible band are stood in for by empty space.
    // The shown records follow the queue; they are rebuilt only when the filters change.
    if (const unsigned mask = FilterMask(); mask != m_ShownMask) {
        m_ShownMask = mask;
        m_Shown.clear();
        for (LogNode* node : m_LogNodes)
            if (Shows(node->GetLogType(), mask))
                m_Shown.push_back(node);
    }
    if (m_SelectedNode != nullptr && !Shows(m_SelectedNode->GetLogType(), m_ShownMask))
        m_SelectedNode = nullptr;

    const float fontSize = gui->GetSkin().FontSize;
    const float rowHeight = fontSize + 2.0f;
    const float pitch = rowHeight + 4.0f;
    const float scale = gui->GetMatrixScale() > 0.0f ? gui->GetMatrixScale() : 1.0f;
    // The number of rows laid out. With a font size of 14 the pitch is 20, so a height of 1080 at
    // scale 1 gives 54, plus 2 for rows cut off at the edges. The clamp keeps the conversion to an
    // integer in range.
    const std::size_t band = static_cast<std::size_t>(std::clamp(gui->GetScreenSize().y / scale / pitch, 0.0f, 4096.0f)) + 2;
    const std::size_t total = m_Shown.size();

    Corvel::Vector2 position = m_LogScrollPosition;
    // A position past any content asks for the end of the list; it is clamped below before being
    // stored.
    if (m_LockScroll)
        position.y = std::numeric_limits<float>::max();
    // The list fills the window but the room of the detail view below it (its height and a gap).
    position = gui->BeginScrollView(position, Corvel::GuiOptions{0.0f, -(100.0f + 8.0f)}, true);
    // The band never starts past the last full band, so a position beyond the end shows the end.
    const std::size_t lastFirst = total > band ? total - band : 0;
    std::size_t first = lastFirst;
    // With 200 records and a band of 56, lastFirst is 144. At y = 1000 and pitch 20 the first row
    // is 50 and the last bound 106, leaving 1000 of space above and 1880 below.
    if (!m_LockScroll)
        first = position.y > 0.0f ? static_cast<std::size_t>(std::min(position.y / pitch, static_cast<float>(lastFirst)))
                                  : 0;
    position.y = std::clamp(position.y, 0.0f, static_cast<float>(total) * pitch);
    m_LogScrollPosition = position;
    const std::size_t last = std::min(total, first + band);
    if (first > 0)
        gui->Space(static_cast<float>(first) * pitch);
    // The selection at the start of the loop is kept apart, because m_SelectedNode may change
    // while rows are still being drawn.
    LogNode* selected = m_SelectedNode;
    bool selectionDrawnOn = false;
    for (std::size_t row = first; row < last; row++) {
        LogNode* node = m_Shown[row];
        const bool wasOn = node == selected;
        const bool on = gui->Toggle(wasOn, GetLogString(*node), Corvel::GuiOptions{0.0f, rowHeight});
        // A newly switched-on row wins over the old selection wherever it stands. With row 7
        // selected and row 3 clicked, row 3 is taken first and row 7, still on, no longer takes it
        // back. A selected row outside the band is not visited and stays selected.
        if (on && (!wasOn || !selectionDrawnOn)) {
            if (node != m_SelectedNode)
                m_StackScrollPosition = {};
            m_SelectedNode = node;
            selectionDrawnOn = true;
        } else if (!on && wasOn && m_SelectedNode == node) {
            m_SelectedNode = nullptr;
        }
    }
    if (last < total)
        gui->Space(static_cast<float>(total - last) * pitch);
    gui->EndScrollView();

    // Opened even without a selection, so the room reserved below the list stays occupied.
    m_StackScrollPosition = gui->BeginScrollView(m_StackScrollPosition, Corvel::GuiOptions{0.0f, 100.0f}, true);
    if (m_SelectedNode != nullptr) {
        const std::uint32_t color = GetLogStringColor(m_SelectedNode->GetLogType());
        const std::string detail = Utility::Text::Format(
            "<color=#{0:x2}{1:x2}{2:x2}{3:x2}><b>{4}</b></color>{6}{6}{5}", Byte(color, 24), Byte(color, 16),
            Byte(color, 8), Byte(color, 0), m_SelectedNode->GetLogMessage(), m_SelectedNode->GetStackTrack(), "\n");
        // A click copies the message, an empty line and the stack as plain text, without the
        // colour and bold tags.
        if (gui->LabelButton(detail)) {
            CopyToClipboard(Utility::Text::Format("{0}{2}{2}{1}", m_SelectedNode->GetLogMessage(),
                                                  m_SelectedNode->GetStackTrack(), "\n"));
        }
    }
    gui->EndScrollView();
}

} // namespace QEL
