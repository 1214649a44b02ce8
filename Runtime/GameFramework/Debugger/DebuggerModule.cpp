/*
 * Drives the runtime debugger through the component hooks: creation fetches the debugger manager,
 * the first frame registers the built-in pages and applies the open policy, later frames feed the
 * FPS counter, and the GUI pass draws either the icon or the full window. The manager holds the
 * window tree, so the window calls here forward to it and do nothing, or answer false or null,
 * when it was not found. The console and settings pages are also kept as members, because the icon
 * reads the console's counts and teardown has the settings page write the layout.
 */
#include "GameFramework/Debugger/DebuggerModule.h"

#include <algorithm>
#include <cmath>

#include "Engine/Gui/Gui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Clipboard.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Debugger/DebuggerWindows.h"
#include "GameFramework/Debugger/IDebuggerWindowGroup.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Utility/UtilityFile.h"
#include "GameFramework/Utility/UtilityText.h"
#include "GameModule.h"

CORVEL_TYPE_FIELDS(QEL::DebuggerModule, "QEL.DebuggerModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("m_ShowFullWindow", &QEL::DebuggerModule::m_ShowFullWindow);
}

namespace QEL {


// An interval that is not above 0 becomes 0.5 seconds, so the countdown in Update gets a positive
// amount to add.
DebuggerModule::FpsCounter::FpsCounter(float updateInterval) : m_UpdateInterval(updateInterval > 0.0f ? updateInterval : 0.5f)
{
    Reset();
}

void DebuggerModule::FpsCounter::SetUpdateInterval(float value)
{
    if (value <= 0.0f)
        return;
    m_UpdateInterval = value;
    Reset();
}

void DebuggerModule::FpsCounter::Reset()
{
    m_CurrentFps = 0.0f;
    m_Frames = 0;
    m_Accumulator = 0.0f;
    // With no time left, the next Update ends the interval at once, so a reading appears after one
    // frame instead of after a full interval.
    m_TimeLeft = 0.0f;
}

// Counts frames and real seconds until the countdown runs out, then reports their quotient; the
// scaled time is ignored. With an interval of 0.5 and frames of 0.125 s, the first call reports 1
// / 0.125 = 8 and leaves 0.375, and three frames later 3 / 0.375 gives 8 again.
void DebuggerModule::FpsCounter::Update(float elapseSeconds, float realElapseSeconds)
{
    (void)elapseSeconds;
    m_Frames++;
    m_Accumulator += realElapseSeconds;
    m_TimeLeft -= realElapseSeconds;
    if (m_TimeLeft <= 0.0f) {
        // Frames that took no measurable time give 0 here instead of a division by zero.
        m_CurrentFps = m_Accumulator > 0.0f ? static_cast<float>(m_Frames) / m_Accumulator : 0.0f;
        m_Frames = 0;
        m_Accumulator = 0.0f;
        // Adding the interval, rather than assigning it, carries the overshoot over: a report that
        // comes 0.02 s late leaves 0.48 s until the next.
        m_TimeLeft += m_UpdateInterval;
    }
}

void DebuggerModule::ScrollableDebuggerWindowBase::OnDraw()
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    if (gui == nullptr)
        return;
    // The view hands back the position after scrolling, which has to be stored for the next pass
    // or the page would jump back. Derived pages supply just the content between begin and end.
    m_ScrollPosition = gui->BeginScrollView(m_ScrollPosition);
    OnDrawScrollableWindow();
    gui->EndScrollView();
}

void DebuggerModule::ScrollableDebuggerWindowBase::DrawItem(const std::string& title, const std::string& content)
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    if (gui == nullptr)
        return;
    gui->BeginHorizontal();
    gui->Label(title, Corvel::GuiOptions{240.0f, 0.0f});
    if (gui->LabelButton(content))
        CopyToClipboard(content);
    gui->EndHorizontal();
}

std::string DebuggerModule::ScrollableDebuggerWindowBase::GetByteLengthString(std::int64_t byteLength)
{
    return Utility::File::GetByteLengthString(byteLength);
}

// Creates the pages without registering them; that waits for OnBegin, when the manager and the
// settings module can be reached.
DebuggerModule::DebuggerModule()
    : m_ConsoleWindow(std::make_shared<ConsoleWindow>()), m_SettingsWindow(std::make_shared<SettingsWindow>())
{
    using Corvel::ObjectKind;
    // One page class serves all the object kinds; the kind passed here decides what an instance
    // lists.
    auto memory = [](ObjectKind kind) { return std::make_shared<RuntimeMemoryInformationWindow>(kind); };
    // Pages are registered in this order, and the slashes in a path place a page inside nested
    // groups. The console and settings entries share their objects with the members, so both sides
    // see the same state.
    m_BuiltinWindows = {
        {"Console", m_ConsoleWindow},
        {"Information/System", std::make_shared<SystemInformationWindow>()},
        {"Information/Environment", std::make_shared<EnvironmentInformationWindow>()},
        {"Information/Screen", std::make_shared<ScreenInformationWindow>()},
        {"Information/Graphics", std::make_shared<GraphicsInformationWindow>()},
        {"Information/Input/Summary", std::make_shared<InputSummaryInformationWindow>()},
        {"Information/Input/Touch", std::make_shared<InputTouchInformationWindow>()},
        {"Information/Input/Location", std::make_shared<InputLocationInformationWindow>()},
        {"Information/Input/Acceleration", std::make_shared<InputAccelerationInformationWindow>()},
        {"Information/Input/Gyroscope", std::make_shared<InputGyroscopeInformationWindow>()},
        {"Information/Input/Compass", std::make_shared<InputCompassInformationWindow>()},
        {"Information/Other/Scene", std::make_shared<SceneInformationWindow>()},
        {"Information/Other/Path", std::make_shared<PathInformationWindow>()},
        {"Information/Other/Time", std::make_shared<TimeInformationWindow>()},
        {"Information/Other/Quality", std::make_shared<QualityInformationWindow>()},
        {"Profiler/Summary", std::make_shared<ProfilerInformationWindow>()},
        {"Profiler/Memory/Summary", std::make_shared<RuntimeMemorySummaryWindow>()},
        {"Profiler/Memory/All", memory(ObjectKind::Object)},
        {"Profiler/Memory/Texture", memory(ObjectKind::Texture)},
        {"Profiler/Memory/Mesh", memory(ObjectKind::Mesh)},
        {"Profiler/Memory/Material", memory(ObjectKind::Material)},
        {"Profiler/Memory/Shader", memory(ObjectKind::Shader)},
        {"Profiler/Memory/AnimationClip", memory(ObjectKind::AnimationClip)},
        {"Profiler/Memory/AudioClip", memory(ObjectKind::AudioClip)},
        {"Profiler/Memory/Font", memory(ObjectKind::Font)},
        {"Profiler/Memory/TextAsset", memory(ObjectKind::TextAsset)},
        {"Profiler/Memory/ScriptableObject", memory(ObjectKind::ScriptableObject)},
        {"Profiler/Object Pool", std::make_shared<ObjectPoolInformationWindow>()},
        {"Profiler/Reference Pool", std::make_shared<MemoryPoolPoolInformationWindow>()},
        {"Other/Settings", m_SettingsWindow},
        {"Other/Operations", std::make_shared<OperationsWindow>()},
    };
}

bool DebuggerModule::GetActiveWindow() const
{
    return m_DebuggerManager != nullptr && m_DebuggerManager->GetActiveWindow();
}

void DebuggerModule::SetActiveWindow(bool value)
{
    if (m_DebuggerManager != nullptr)
        m_DebuggerManager->SetActiveWindow(value);
    // Runs without a manager too, so the component follows the request even though GetActiveWindow
    // then still answers false.
    SetEnabled(value);
}

void DebuggerModule::RegisterDebuggerWindow(const std::string& path, std::shared_ptr<IDebuggerWindow> debuggerWindow,
                                            std::span<const std::any> args)
{
    // Without a manager the window is dropped and the caller gets no sign of it.
    if (m_DebuggerManager != nullptr)
        m_DebuggerManager->RegisterDebuggerWindow(path, std::move(debuggerWindow), args);
}

bool DebuggerModule::UnregisterDebuggerWindow(const std::string& path)
{
    return m_DebuggerManager != nullptr && m_DebuggerManager->UnregisterDebuggerWindow(path);
}

std::shared_ptr<IDebuggerWindow> DebuggerModule::GetDebuggerWindow(const std::string& path) const
{
    return m_DebuggerManager != nullptr ? m_DebuggerManager->GetDebuggerWindow(path) : nullptr;
}

bool DebuggerModule::SelectDebuggerWindow(const std::string& path)
{
    return m_DebuggerManager != nullptr && m_DebuggerManager->SelectDebuggerWindow(path);
}

// Changes only the live values; the settings page's WriteLayout later finds the difference and
// hands it to the settings.
void DebuggerModule::ResetLayout()
{
    m_IconRect = DefaultIconRect;
    m_WindowRect = DefaultWindowRect;
    m_WindowScale = DefaultWindowScale;
}

void DebuggerModule::CopyToClipboard(const std::string& content)
{
    // The GUI's clipboard reaches the platform's through its backend; the engine's serves the rest.
    if (Corvel::Gui* gui = Corvel::Gui::GetCurrent())
        gui->SetClipboardText(content);
    else
        Corvel::Clipboard::SetText(content);
}

void DebuggerModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    m_DebuggerManager = GameFrameworkModuleSystem::GetModule<IDebuggerManager>();
    // Leaving here keeps the FPS counter null, which is what makes OnFrame idle; the other hooks
    // test the manager or the settings reference themselves.
    if (m_DebuggerManager == nullptr)
        return;
    m_FpsCounter = std::make_unique<FpsCounter>(0.5f);
    _mSettingModule = ::GameModule::Get<SettingModule>();
}

void DebuggerModule::OnBegin()
{
    if (m_DebuggerManager == nullptr)
        return;
    // The settings module loads its file on its own first frame, which comes before this one when it
    // is listed first in the scene: the settings page reads the stored layout as it is registered.
    for (const auto& [path, window] : m_BuiltinWindows)
        m_DebuggerManager->RegisterDebuggerWindow(path, window);
    // The policy comes after registration, so the tree is filled before the overlay can be drawn.
    // OnlyOpenInEditor outside the editor, for example, ends in SetActiveWindow(false), which
    // disables this component as well; values without a case do the same.
    switch (m_ActiveWindow) {
    case DebuggerActiveWindowType::AlwaysOpen: SetActiveWindow(true); break;
    case DebuggerActiveWindowType::OnlyOpenWhenDevelopment: SetActiveWindow(Corvel::Application::IsDevelopmentBuild()); break;
    case DebuggerActiveWindowType::OnlyOpenInEditor: SetActiveWindow(Corvel::Application::IsEditor()); break;
    default: SetActiveWindow(false); break;
    }
}

void DebuggerModule::OnFrame()
{
    if (m_FpsCounter == nullptr)
        return;
    // Unscaled time keeps the reading true when the game is slowed down or paused through its time
    // scale.
    const float delta = Corvel::Time::GetUnscaledDeltaTime();
    m_FpsCounter->Update(delta, delta);
}

void DebuggerModule::OnDrawOverlay()
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    if (m_DebuggerManager == nullptr || !GetActiveWindow() || gui == nullptr)
        return;
    // Skin and scale belong to the shared GUI, so both are saved here and put back at the end;
    // otherwise the overlay's look would leak into whatever is drawn after it.
    const Corvel::GuiSkin skin = gui->GetSkin();
    const float matrix = gui->GetMatrixScale();
    if (m_Skin.has_value())
        gui->SetSkin(*m_Skin);
    gui->SetMatrixScale(m_WindowScale);
    // The window's answer is the rectangle it was given, moved by a drag; a rectangle the content set
    // meanwhile (the settings page's size, Reset Layout) is kept, with the drag added.
    auto draw = [gui](Corvel::GuiRect& rect, const char* title, const Corvel::Gui::WindowFunction& content) {
        // The copy is needed because rect refers to a member that the content may change through
        // the module while the window is being drawn.
        const Corvel::GuiRect given = rect;
        const Corvel::GuiRect result = gui->Window(0, given, title, content);
        if (rect == given) {
            rect = result;
        } else {
            // Dragging from x 10 to 15 while the width goes from 640 to 641 gives x = 10 + (15 -
            // 10) = 15 and keeps 641. Assigning the result would bring back the old width.
            rect.x += result.x - given.x;
            rect.y += result.y - given.y;
        }
    };
    // The flag is read before the content runs, so a click on the icon or on Close changes the
    // view at the next pass.
    if (m_ShowFullWindow)
        draw(m_WindowRect, "<b>QEL DEBUGGER</b>", [this](int) { DrawWindow(); });
    else
        draw(m_IconRect, "<b>DEBUGGER</b>", [this](int) { DrawDebuggerWindowIcon(); });
    gui->SetMatrixScale(matrix);
    gui->SetSkin(skin);
}

void DebuggerModule::OnTeardown()
{
    SettingModule* setting = _mSettingModule.Get();
    // A settings module removed before this one has saved already and lost its helper.
    if (setting == nullptr || setting->GetSettingHelper() == nullptr)
        return;
    // The layout as it is now, also when it changed while another page was selected.
    m_SettingsWindow->WriteLayout();
    // Saving has to follow WriteLayout, which only hands changed values to the settings module.
    setting->Save();
}

void DebuggerModule::DrawWindow()
{
    // The drag strip is 25 units high and far wider than the window, so the caption drags it at
    // whatever width is set.
    Corvel::Gui::GetCurrent()->DragWindow(m_DragRect);
    DrawDebuggerWindowGroup(*m_DebuggerManager->DebuggerWindowRoot(), true);
}

// Draws one tab bar per level and recurses while the selected entry is itself a group. The root
// bar gets an extra Close tab.
void DebuggerModule::DrawDebuggerWindowGroup(IDebuggerWindowGroup& debuggerWindowGroup, bool root)
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    std::vector<std::string> names;
    for (const std::string& name : debuggerWindowGroup.GetDebuggerWindowNames())
        names.push_back(Utility::Text::Format("<b>{0}</b>", name));
    if (root)
        names.emplace_back("<b>Close</b>");
    // Close is not part of this count and stands last, so its index equals the count: with four
    // root entries it is 4, and 4 >= 4 closes the window.
    const int count = debuggerWindowGroup.DebuggerWindowCount();
    const int index = gui->Toolbar(debuggerWindowGroup.GetSelectedIndex(), names,
                                   Corvel::GuiOptions{gui->GetScreenSize().x, 30.0f});
    if (index >= count) {
        m_ShowFullWindow = false;
        return;
    }
    if (debuggerWindowGroup.SelectedWindow() == nullptr)
        return;
    // SelectedWindow follows the selected index, so the old page must be left before the index
    // changes and the new one entered after. The settings page relies on OnLeave to save.
    if (index != debuggerWindowGroup.GetSelectedIndex()) {
        debuggerWindowGroup.SelectedWindow()->OnLeave();
        debuggerWindowGroup.SetSelectedIndex(index);
        debuggerWindowGroup.SelectedWindow()->OnEnter();
    }
    // The local shared pointer keeps the page alive while it draws, even if its own content
    // unregisters it.
    std::shared_ptr<IDebuggerWindow> selected = debuggerWindowGroup.SelectedWindow();
    if (selected == nullptr)
        return;
    if (auto* group = dynamic_cast<IDebuggerWindowGroup*>(selected.get()))
        DrawDebuggerWindowGroup(*group, false);
    // Groups get this call too, after their nested bar and page.
    selected->OnDraw();
}

void DebuggerModule::DrawDebuggerWindowIcon()
{
    Corvel::Gui* gui = Corvel::Gui::GetCurrent();
    gui->DragWindow(m_DragRect);
    gui->Space(5.0f);
    ConsoleWindow& console = *m_ConsoleWindow;
    // The counts must be refreshed before the colour is chosen from them.
    console.RefreshCount();
    // Tested from worst to mildest, so one error among three warnings gives the error colour; with
    // none of them the info colour stays.
    std::uint32_t color = console.GetInfoColor();
    if (console.GetFatalCount() > 0)
        color = console.GetFatalColor();
    else if (console.GetErrorCount() > 0)
        color = console.GetErrorColor();
    else if (console.GetWarningCount() > 0)
        color = console.GetWarningColor();
    // The colour is split into bytes from the top: 0xFFEB04FF becomes ff, eb, 04 and ff. Padding
    // to two digits matters, since a bare 4 would shorten the tag and shift the digits after it.
    const std::string text = Utility::Text::Format(
        "<color=#{0:x2}{1:x2}{2:x2}{3:x2}><b>FPS: {4:F2}</b></color>", static_cast<int>((color >> 24) & 0xFF),
        static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF),
        m_FpsCounter != nullptr ? m_FpsCounter->GetCurrentFps() : 0.0f);
    if (gui->Button(text, Corvel::GuiOptions{100.0f, 40.0f}))
        m_ShowFullWindow = true;
}

} // namespace QEL
