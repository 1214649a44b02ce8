// Components of the shipped start scene: they show the frame loop, the hooks and the console at work.

#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"

namespace Corvel::Demo {

/// Logs each hook the first time it runs.
class HookLogger final : public Component
{
    CORVEL_REFLECT(HookLogger)

protected:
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

} // namespace Corvel::Demo

CORVEL_TYPE_FIELDS(Corvel::Demo::HookLogger, "Corvel.Demo.HookLogger", Corvel::Component)
{
    fields.Add("m_Label", &Corvel::Demo::HookLogger::m_Label);
}
CORVEL_TYPE_FIELDS(Corvel::Demo::QuitAfterFrames, "Corvel.Demo.QuitAfterFrames", Corvel::Component)
{
    fields.Add("m_Frames", &Corvel::Demo::QuitAfterFrames::m_Frames);
}
CORVEL_TYPE_FIELDS(Corvel::Demo::OpenURLOnBegin, "Corvel.Demo.OpenURLOnBegin", Corvel::Component)
{
    fields.Add("m_URL", &Corvel::Demo::OpenURLOnBegin::m_URL);
}
