/*
 * Checks when a component sees a GUI during a frame. A probe component notes in each hook whether
 * a current Gui exists, first with none installed and then with a recording one. The overlay hook
 * runs either way, but finds a Gui only while one is installed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gui/RecordingGui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

class OverlayProbe : public Component
{
public:
    std::vector<const char*> Seen;

protected:
    void OnFrame() override { Seen.push_back(Gui::GetCurrent() == nullptr ? "frame:none" : "frame:gui"); }
    void OnDrawOverlay() override
    {
        Gui* gui = Gui::GetCurrent();
        Seen.push_back(gui == nullptr ? "overlay:none" : "overlay:gui");
        if (gui != nullptr)
            gui->Label("probe");
    }
};

using GuiPassTests = CorvelTest::EngineFixture;

TEST_F(GuiPassTests, OverlayHooksDrawIntoTheInstalledGuiOnly)
{
    OverlayProbe* probe = GameObject::Create("Probe")->AddComponent<OverlayProbe>();
    Application::RunFrames(1);
    EXPECT_EQ(probe->Seen, (std::vector<const char*>{"frame:none", "overlay:none"}));

    RecordingGui gui;
    Gui::Internal::Install(&gui);
    probe->Seen.clear();
    Application::RunFrames(2);
    // The Gui is a local variable, so it is uninstalled before it goes out of scope.
    Gui::Internal::Install(nullptr);
    // Even with a Gui installed, OnFrame sees none: it is current only during the overlay pass.
    EXPECT_EQ(probe->Seen, (std::vector<const char*>{"frame:none", "overlay:gui", "frame:none", "overlay:gui"}));
    EXPECT_EQ(gui.GetFrameCount(), 2);
    EXPECT_EQ(gui.GetTexts(GuiItemKind::Label), (std::vector<std::string>{"probe"}));
}

} // namespace
