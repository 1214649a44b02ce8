// Components of the shipped start scene: they show the frame loop, the hooks and the console at work.

#include <cfloat>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"

namespace Corvel::Demo {

/// Logs each hook the first time it runs.
class HookLogger final : public Component
{
    // Also gives the field table at the end of the file access to the private m_Label.
    CORVEL_REFLECT(HookLogger)

protected:
    // Hooks that call Say directly log each time they run; the ones that repeat every frame or
    // step go through Once.
    void OnCreate() override { Say("OnCreate"); }
    void OnEnabled() override { Say("OnEnabled"); }
    void OnBegin() override { Say("OnBegin"); }
    void OnFixedStep() override { Once(m_FixedStep, "OnFixedStep"); }
    void OnFrame() override { Once(m_Frame, "OnFrame"); }
    void OnLateFrame() override { Once(m_LateFrame, "OnLateFrame"); }
    void OnDrawOverlay() override { Once(m_Overlay, "OnDrawOverlay"); }
    void OnDisabled() override { Say("OnDisabled"); }
    void OnTeardown() override { Say("OnTeardown"); }
    void OnQuit() override { Say("OnQuit"); }

private:
    void Say(const char* hook)
    {
        Console::Log("[" + m_Label + "] " + hook + " (frame " + std::to_string(Time::GetFrameCount()) + ")");
    }
    // The flag is the caller's own, passed by reference. Nothing here clears it, so enabling the
    // component again does not repeat these lines.
    void Once(bool& done, const char* hook)
    {
        if (!done) {
            done = true;
            Say(hook);
        }
    }

    std::string m_Label = "HookLogger";
    bool m_FixedStep = false, m_Frame = false, m_LateFrame = false, m_Overlay = false;
};

/// Requests quitting once `m_Frames` frames have run.
class QuitAfterFrames final : public Component
{
    CORVEL_REFLECT(QuitAfterFrames)

protected:
    void OnFrame() override
    {
        // Equality makes this fire at one count only: with m_Frames at 30, the 30th call logs and
        // asks to quit. The count is already 1 at the first test, so m_Frames of 1 quits in the
        // first frame.
        if (++m_Seen == m_Frames) {
            Console::Log("Quitting after " + std::to_string(m_Seen) + " frames.");
            Application::Quit(0);
        }
    }

private:
    int m_Frames = 30;
    int m_Seen = 0;
};

/// Asks the application to open `m_URL` when it begins.
class OpenURLOnBegin final : public Component
{
    CORVEL_REFLECT(OpenURLOnBegin)

protected:
    void OnBegin() override { Application::OpenURL(m_URL); }

private:
    std::string m_URL;
};

/// Draws one scaled window with a magenta button in the GUI pass (what the window option shows).
class GuiProbe final : public Component
{
    CORVEL_REFLECT(GuiProbe)

protected:
    void OnDrawOverlay() override
    {
        Gui* gui = Gui::GetCurrent();
        if (gui == nullptr)
            return;
        // The skin is copied, changed and handed back whole, which keeps its other settings. Read
        // as red, green, blue and alpha, 0xFF00FFFF is opaque magenta.
        GuiSkin skin = gui->GetSkin();
        skin.Button = GuiColor::FromRgba(0xFF00FFFF);
        gui->SetSkin(skin);
        gui->SetMatrixScale(m_Scale);
        // The returned rectangle is stored, so the next pass starts from where a drag left the
        // window.
        m_Rect = gui->Window(0, m_Rect, "<b>GUI PROBE</b>", [&](int) {
            // The drag handle is the top strip, 25 units high; FLT_MAX lets it span whatever width
            // the window has.
            gui->DragWindow(GuiRect{0.0f, 0.0f, FLT_MAX, 25.0f});
            if (gui->Button("<color=#00ff00>Probe \u25BA \u4E2D\u6587</color>", GuiOptions{100.0f, 40.0f}))
                Console::Log("GuiProbe clicked");
        });
        // Puts the scale back to 1, so that GUI drawn after this component does not inherit
        // m_Scale.
        gui->SetMatrixScale(1.0f);
    }

private:
    float m_Scale = 1.0f;
    GuiRect m_Rect{10.0f, 10.0f, 300.0f, 200.0f};
};

} // namespace Corvel::Demo

CORVEL_TYPE_FIELDS(Corvel::Demo::HookLogger, "Corvel.Demo.HookLogger", Corvel::Component)
{
    fields.Add("m_Label", &Corvel::Demo::HookLogger::m_Label);
}
// m_Seen is left out of the table because it is the running count, not a setting.
CORVEL_TYPE_FIELDS(Corvel::Demo::QuitAfterFrames, "Corvel.Demo.QuitAfterFrames", Corvel::Component)
{
    fields.Add("m_Frames", &Corvel::Demo::QuitAfterFrames::m_Frames);
}
CORVEL_TYPE_FIELDS(Corvel::Demo::OpenURLOnBegin, "Corvel.Demo.OpenURLOnBegin", Corvel::Component)
{
    fields.Add("m_URL", &Corvel::Demo::OpenURLOnBegin::m_URL);
}

// Only the scale is registered; m_Rect starts from its default in the class.
CORVEL_TYPE_FIELDS(Corvel::Demo::GuiProbe, "Corvel.Demo.GuiProbe", Corvel::Component)
{
    fields.Add("m_Scale", &Corvel::Demo::GuiProbe::m_Scale);
}
