/*
 * Keeps the debugger's layout in step with the settings store and draws the settings and
 * operations pages. Seven floats exist in three places: live in the debugger module, in the
 * settings module, and in m_Last as last loaded or written. Initialize fills the live values and
 * m_Last from the store, drawing edits only the live ones, and WriteLayout passes on what differs;
 * saving is a separate step, done on leaving the page and at teardown. The operations page holds
 * no state and calls straight into the pool, resource and framework modules.
 */
#include <algorithm>
#include <cmath>

#include "Engine/Core/MainThread.h"
#include "Engine/Gui/Gui.h"
#include "GameFramework/Debugger/DebuggerWindows.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/Setting/SettingModule.h"

namespace QEL {

namespace {

// The order is shared with LayoutOf, the defaults in Initialize, m_Last and ThresholdOf, so all
// must change together. Under a renamed key the value stored before is no longer found and the
// default applies.
constexpr const char* LayoutKeys[7] = {
    "Debugger.Icon.X",       "Debugger.Icon.Y",        "Debugger.Window.X",    "Debugger.Window.Y",
    "Debugger.Window.Width", "Debugger.Window.Height", "Debugger.Window.Scale",
};

struct Layout
{
    float Values[7];
};

// The icon's width and height are left out because they have no keys; Initialize always takes the
// default size.
Layout LayoutOf(const DebuggerModule& module)
{
    const Corvel::GuiRect icon = module.GetIconRect();
    const Corvel::GuiRect window = module.GetWindowRect();
    return {{icon.x, icon.y, window.x, window.y, window.width, window.height, module.GetWindowScale()}};
}

// Index 6 is the scale, which moves in steps of 0.01 while the sizes move in steps of 1, so it
// needs its own threshold.
float ThresholdOf(int index)
{
    return index == 6 ? DebuggerModule::SettingsWindow::ScaleThreshold : DebuggerModule::SettingsWindow::LayoutThreshold;
}

bool CanUse(SettingModule* setting)
{
    // A settings module on its way out has dropped its helper.
    return setting != nullptr && setting->GetSettingHelper() != nullptr;
}

// One row of "-", slider, "+": "-" starts the slider one step below the current value, "+" adds a step
// to the slider's result. Returns the new value in min ... max.
float DrawStepper(Corvel::Gui& gui, const char* title, float current, float min, float max, float step)
{
    gui.BeginHorizontal();
    gui.Label(title, Corvel::GuiOptions{60.0f, 0.0f});
    const bool minus = gui.RepeatButton("-", Corvel::GuiOptions{30.0f, 0.0f});
    // At 640 with step 1, "-" hands 639 to the slider.
    float value = gui.HorizontalSlider(minus ? current - step : current, min, max);
    if (gui.RepeatButton("+", Corvel::GuiOptions{30.0f, 0.0f}))
        value += step;
    gui.EndHorizontal();
    // Needed for "+" at the upper end: 4.0 + 0.01 comes back as 4.0. std::clamp requires min <=
    // max, which the callers have to guarantee.
    return std::clamp(value, min, max);
}

} // namespace

void DebuggerModule::SettingsWindow::Initialize(std::span<const std::any> args)
{
    (void)args;
    _mDebuggerModule = GameModuleSystem::GetModule<DebuggerModule>();
    _mSettingModule = GameModuleSystem::GetModule<SettingModule>();
    DebuggerModule* module = _mDebuggerModule.Get();
    SettingModule* setting = _mSettingModule.Get();
    // Without either module the live layout stays as it is, and WriteLayout stops at the same
    // test.
    if (module == nullptr || !CanUse(setting))
        return;
    const Layout defaults{{DefaultIconRect.x, DefaultIconRect.y, DefaultWindowRect.x, DefaultWindowRect.y,
                           DefaultWindowRect.width, DefaultWindowRect.height, DefaultWindowScale}};
    // A key that is not stored yet yields its default. Since m_Last then equals what is applied
    // below, the first WriteLayout finds nothing to write.
    for (int i = 0; i < 7; i++)
        m_Last[i] = setting->GetFloat(LayoutKeys[i], defaults.Values[i]);
    module->SetWindowScale(m_Last[6]);
    module->SetIconRect({m_Last[0], m_Last[1], DefaultIconRect.width, DefaultIconRect.height});
    module->SetWindowRect({m_Last[2], m_Last[3], m_Last[4], m_Last[5]});
}

void DebuggerModule::SettingsWindow::OnLeave()
{
    // Called when another tab is chosen; it saves what WriteLayout has handed over so far.
    if (SettingModule* setting = _mSettingModule.Get(); CanUse(setting))
        setting->Save();
}

void DebuggerModule::SettingsWindow::OnUpdate(float elapseSeconds, float realElapseSeconds)
{
    (void)elapseSeconds;
    (void)realElapseSeconds;
    // Dragging, the steppers and Reset Layout change only the module; this comparison picks their
    // changes up, so none of them has to write settings itself.
    WriteLayout();
}

void DebuggerModule::SettingsWindow::WriteLayout()
{
    DebuggerModule* module = _mDebuggerModule.Get();
    SettingModule* setting = _mSettingModule.Get();
    if (module == nullptr || !CanUse(setting))
        return;
    const Layout current = LayoutOf(*module);
    for (int i = 0; i < 7; i++) {
        // The comparison is with the last written value, not the last frame's, so a slow drag of
        // tiny moves adds up until it passes the threshold and is not lost.
        if (std::fabs(current.Values[i] - m_Last[i]) > ThresholdOf(i)) {
            setting->SetFloat(LayoutKeys[i], current.Values[i]);
            m_Last[i] = current.Values[i];
        }
    }
}

void DebuggerModule::SettingsWindow::OnDrawScrollableWindow()
{
    // The base class's OnDraw has already returned if there is no current GUI, so the pointer is
    // not tested again.
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Window Settings</b>");
    DebuggerModule* module = _mDebuggerModule.Get();
    if (module == nullptr)
        return;
    gui.BeginVertical(true);
    gui.BeginHorizontal();
    gui.Label("Position:", Corvel::GuiOptions{60.0f, 0.0f});
    gui.Label("Drag window caption to move position.");
    gui.EndHorizontal();

    const Corvel::Vector2 screen = gui.GetScreenSize();
    Corvel::GuiRect rect = module->GetWindowRect();
    // A screen narrower than the smallest window still gives a range that starts at its minimum.
    const float maxWidth = std::max(100.0f, screen.x - 20.0f);
    // A screen 720 high allows up to 700; one 110 high would give 90, so the limit becomes 100 and
    // the range shrinks to that single value. This also keeps the clamp in DrawStepper valid.
    const float maxHeight = std::max(100.0f, screen.y - 20.0f);
    const float width = DrawStepper(gui, "Width:", rect.width, 100.0f, maxWidth, 1.0f);
    // Differences within the threshold, such as slider rounding, do not count as an edit.
    if (std::fabs(width - rect.width) > LayoutThreshold)
        rect.width = width;
    const float height = DrawStepper(gui, "Height:", rect.height, 100.0f, maxHeight, 1.0f);
    if (std::fabs(height - rect.height) > LayoutThreshold)
        rect.height = height;
    // Setting an unchanged rectangle is harmless: OnDrawOverlay compares it with the one it passed
    // in and takes the drag result if they are equal.
    module->SetWindowRect(rect);
    // The GUI scale for this pass is already set, so a new value shows at the next one.
    const float currentScale = module->GetWindowScale();
    const float scale = DrawStepper(gui, "Scale:", currentScale, MinWindowScale, MaxWindowScale, 0.01f);
    if (std::fabs(scale - currentScale) > ScaleThreshold)
        module->SetWindowScale(scale);

    gui.BeginHorizontal();
    static constexpr float Presets[8] = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
    static constexpr const char* PresetTexts[8] = {"0.5x", "1.0x", "1.5x", "2.0x", "2.5x", "3.0x", "3.5x", "4.0x"};
    for (int i = 0; i < 8; i++) {
        // Kept in the scale's range at once: 0.5x gives the smallest scale, 1.
        if (gui.Button(PresetTexts[i], Corvel::GuiOptions{0.0f, 60.0f}))
            module->SetWindowScale(std::clamp(Presets[i], MinWindowScale, MaxWindowScale));
    }
    gui.EndHorizontal();
    // Has to come after the rectangle and scale are set above, or the local copy would overwrite
    // the defaults in the same pass.
    if (gui.Button("Reset Layout", Corvel::GuiOptions{0.0f, 30.0f}))
        module->ResetLayout();
    gui.EndVertical();
}

void DebuggerModule::OperationsWindow::OnDrawScrollableWindow()
{
    Corvel::Gui& gui = *Corvel::Gui::GetCurrent();
    gui.Label("<b>Operations</b>");
    gui.BeginVertical(true);
    const Corvel::GuiOptions button{0.0f, 30.0f};
    // Buttons appear only for modules that are present, so the page also works without pools or
    // resources.
    if (ObjectPoolModule* pools = GameModuleSystem::GetModule<ObjectPoolModule>()) {
        if (gui.Button("Object Pool Release", button))
            pools->Release();
        if (gui.Button("Object Pool Release All Unused", button))
            pools->ReleaseAllUnused();
    }
    if (ResourceModule* resources = GameModuleSystem::GetModule<ResourceModule>()) {
        if (gui.Button("Unload Unused Assets", button))
            resources->ForceUnloadUnusedAssets(false);
        if (gui.Button("Unload Unused Assets and Garbage Collect", button))
            resources->ForceUnloadUnusedAssets(true);
    }
    // The framework, this page included, is torn down at the start of the next frame, not in the
    // middle of drawing it.
    auto shutdown = [](ShutdownType type) { Corvel::MainThread::Post([type] { GameModuleSystem::Shutdown(type); }); };
    // The posted call carries its own copy of the type, because it runs after this method has
    // returned.
    if (gui.Button("Shutdown Game Framework (None)", button))
        shutdown(ShutdownType::None);
    if (gui.Button("Shutdown Game Framework (Restart)", button))
        shutdown(ShutdownType::Restart);
    if (gui.Button("Shutdown Game Framework (Quit)", button))
        shutdown(ShutdownType::Quit);
    // Still reached after a shutdown click, since the teardown is only posted; the group is closed
    // in the pass that opened it.
    gui.EndVertical();
}

} // namespace QEL
