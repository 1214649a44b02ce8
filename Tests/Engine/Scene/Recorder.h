#pragma once
// A component that writes every hook into a shared log ("name:Hook"), with optional actions.

#include <functional>
#include <string>
#include <vector>

#include "Engine/Scene/GameObject.h"

namespace SceneTestsNs {

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

class Recorder : public Corvel::Component
{
public:
    std::string m_Tag;
    int m_Count = 0;
    std::vector<int> m_Values;
    std::function<void(Recorder&)> onFrame, onBegin, onCreate, onDisabled, onTeardown, onLateFrame;
    bool m_LogFixed = true;

    void OnCreate() override { Note("OnCreate", onCreate); }
    void OnEnabled() override { Note("OnEnabled"); }
    void OnBegin() override { Note("OnBegin", onBegin); }
    void OnFixedStep() override
    {
        if (m_LogFixed)
            Note("OnFixedStep");
    }
    void OnFrame() override { Note("OnFrame", onFrame); }
    void OnLateFrame() override { Note("OnLateFrame", onLateFrame); }
    void OnDrawOverlay() override { Note("OnDrawOverlay"); }
    void OnDisabled() override { Note("OnDisabled", onDisabled); }
    void OnTeardown() override { Note("OnTeardown", onTeardown); }
    void OnQuit() override { Note("OnQuit"); }
    void OnPause(bool p) override { Note(p ? "OnPause(true)" : "OnPause(false)"); }
    void OnFocus(bool f) override { Note(f ? "OnFocus(true)" : "OnFocus(false)"); }

    std::string Label() const { return m_Tag.empty() ? GetName() : m_Tag; }

private:
    void Note(const char* hook, const std::function<void(Recorder&)>& action = {})
    {
        Log().push_back(Label() + ":" + hook);
        if (action) {
            auto copy = action; // the action may destroy this component's own handlers
            copy(*this);
        }
    }
};

/// A second component class, for lookups by class.
class Plain : public Corvel::Component
{
public:
    int m_Number = 0;
};

/// Not registered with the class registry: cannot be copied.
class Unregistered : public Corvel::Component
{
};

} // namespace SceneTestsNs

