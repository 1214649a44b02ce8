/*
 * Checks the Gui that draws nothing, but records its items and answers widgets from a script.
 * Clicks, a slider value and a drag are queued before the first frame, and the matching widgets
 * use them up. A second, identical frame shows that nothing is left over and that each widget
 * returns its plain input again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gui/RecordingGui.h"

using namespace Corvel;

namespace {

TEST(RecordingGuiTests, ScriptedInputIsMatchedByTextAndUsedOnce)
{
    RecordingGui gui;
    const std::vector<std::string> tabs{"<b>Console</b>", "<b>Close</b>"};
    gui.Click("<b>Close</b>");
    gui.Click("Clear All");
    gui.Click("Lock Scroll");
    gui.SetNextSliderValue(5000.0f);
    gui.Drag(0, 3.0f, -2.0f);

    struct Frame
    {
        int Tab;
        bool Clear;
        bool Lock;
        float Width;
        GuiRect Rect;
    };
    auto frame = [&] {
        Frame f{};
        gui.BeginFrame();
        f.Rect = gui.Window(0, GuiRect{10, 10, 640, 680}, "<b>QEL DEBUGGER</b>", [&](int) {
            gui.DragWindow(GuiRect{0, 0, 1e9f, 25});
            // The selected index passed in is always 0, so a result of 1 can come only from the
            // scripted click on the second tab.
            f.Tab = gui.Toolbar(0, tabs, GuiOptions{0, 30});
            gui.BeginHorizontal();
            f.Clear = gui.Button("Clear All", GuiOptions{100, 0});
            f.Lock = gui.Toggle(true, "Lock Scroll", GuiOptions{90, 0});
            gui.EndHorizontal();
            f.Width = gui.HorizontalSlider(640.0f, 100.0f, 1260.0f);
        });
        gui.EndFrame();
        return f;
    };
    const Frame first = frame();
    EXPECT_EQ(first.Tab, 1);
    EXPECT_TRUE(first.Clear);
    EXPECT_FALSE(first.Lock); // flipped
    EXPECT_FLOAT_EQ(first.Width, 1260.0f); // within the slider's range
    // The drag is added to the position passed in: 10 + 3 = 13 and 10 - 2 = 8.
    EXPECT_EQ(first.Rect, (GuiRect{13, 8, 640, 680}));
    EXPECT_EQ(gui.GetPendingClickCount(), 0);
    EXPECT_EQ(gui.GetItems()[0].Kind, GuiItemKind::Window);
    // A toolbar is recorded as one item, its texts joined by a bar.
    EXPECT_EQ(gui.GetTexts(GuiItemKind::Toolbar), (std::vector<std::string>{"<b>Console</b>|<b>Close</b>"}));
    EXPECT_EQ(gui.GetItems().back().Depth, 1);

    const Frame second = frame();
    EXPECT_EQ(second.Tab, 0);
    EXPECT_FALSE(second.Clear);
    EXPECT_TRUE(second.Lock);
    EXPECT_FLOAT_EQ(second.Width, 640.0f);
    EXPECT_EQ(second.Rect, (GuiRect{10, 10, 640, 680}));
    EXPECT_EQ(gui.GetFrameCount(), 2);
}

} // namespace
