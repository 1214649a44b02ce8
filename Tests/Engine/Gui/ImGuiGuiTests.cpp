/*
 * Drives the ImGui-backed Gui through real frames with simulated mouse input and checks layout,
 * clicks, dragging, scaling and scrolling. A test sets the mouse, runs a frame with its draw
 * function and reads what the widgets returned. Most tests draw once first, because the rectangles
 * to aim at are known only after layout. Draw functions run again on each frame, so the variables
 * they capture hold the latest frame's results.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Gui/ImGuiGui.h"

using namespace Corvel;

namespace {

struct ItemRect
{
    ImVec2 Min;
    ImVec2 Max;
    [[nodiscard]] ImVec2 Center() const { return ImVec2((Min.x + Max.x) * 0.5f, (Min.y + Max.y) * 0.5f); }
};

// ImGui remembers only the most recent item, so this has to be called directly after the widget
// and inside the draw callback.
ItemRect LastItem()
{
    return {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

// ImGui core with no backend: input is set frame by frame, nothing is shown.
class ImGuiGuiTests : public ::testing::Test
{
protected:
    ImGuiGuiTests() : m_Gui(Options()) {}
    // Static because it runs in the constructor's initializer list, before m_Gui exists. Without
    // font loading the fixture does not depend on the fonts installed on the machine.
    static ImGuiGui::Options Options()
    {
        ImGuiGui::Options options;
        options.LoadFonts = false;
        return options;
    }
    void SetUp() override { Gui::Internal::Install(&m_Gui); }
    void TearDown() override { Gui::Internal::Install(nullptr); }

    // Runs one complete pass. Widgets react to the input as it stands at BeginPass, so Mouse has
    // to be called before Frame.
    void Frame(const std::function<void(Gui&)>& draw)
    {
        Gui::Internal::BeginPass();
        ASSERT_EQ(Gui::GetCurrent(), &m_Gui);
        draw(m_Gui);
        Gui::Internal::EndPass();
    }
    // Only stores the state, which stays in force for later frames until it is set again.
    void Mouse(float x, float y, bool down)
    {
        m_Gui.GetInput().MousePosition = Vector2(x, y);
        m_Gui.GetInput().MouseDown[0] = down;
    }

    ImGuiGui m_Gui;
};

TEST_F(ImGuiGuiTests, ClickIsPressThenReleaseOverTheButton)
{
    ItemRect ok;
    bool clicked = false;
    auto draw = [&](Gui& gui) {
        gui.Window(0, GuiRect{10, 10, 300, 200}, "<b>Test</b>", [&](int) {
            clicked = gui.Button("OK", GuiOptions{100, 40});
            ok = LastItem();
        });
    };
    Frame(draw);
    EXPECT_FLOAT_EQ(ok.Max.x - ok.Min.x, 100.0f);
    // The window starts at y = 10 and its title bar comes first, so the content cannot begin
    // higher than the two together.
    EXPECT_GE(ok.Min.y, 10.0f + m_Gui.GetSkin().WindowTitleHeight);
    const ImVec2 c = ok.Center();

    // Press, hold, release: only the release frame clicks.
    const bool downs[] = {false, true, true, false, false};
    std::vector<bool> results;
    for (bool down : downs) {
        Mouse(c.x, c.y, down);
        Frame(draw);
        results.push_back(clicked);
    }
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, true, false}));

    // Pressed on the button, released elsewhere: no click.
    Mouse(c.x, c.y, true);
    Frame(draw);
    // The button is 100 x 40, so from its centre anything beyond 50 across or 20 down is already
    // outside.
    Mouse(c.x + 200, c.y + 100, true);
    Frame(draw);
    Mouse(c.x + 200, c.y + 100, false);
    Frame(draw);
    EXPECT_FALSE(clicked);
}

TEST_F(ImGuiGuiTests, DragAreaMovesTheWindowWhileHeld)
{
    GuiRect rect{600, 10, 60, 60};
    ItemRect button;
    auto draw = [&](Gui& gui) {
        // The returned rectangle is passed in again on the next frame. That loop is what carries a
        // drag forward; with a constant rectangle the window would jump back.
        rect = gui.Window(0, rect, "<b>DEBUGGER</b>", [&](int) {
            // The largest float as width is clipped to the window.
            gui.DragWindow(GuiRect{0, 0, FLT_MAX, 25});
            gui.Space(5);
            gui.Button("FPS", GuiOptions{100, 40});
            button = LastItem();
        });
    };
    Frame(draw);
    // The content is larger than the icon rectangle: the window grows to it.
    EXPECT_GE(rect.width, 100.0f);
    EXPECT_GT(rect.height, 25.0f + 5.0f + 40.0f);
    const float width = rect.width;

    // One frame with the button up at the new place, so that the press that follows begins over
    // the drag area.
    Mouse(630, 20, false);
    Frame(draw);
    Mouse(630, 20, true);
    Frame(draw);
    for (int i = 1; i <= 3; ++i) {
        // Three steps of (-10, +5) add up to (-30, +15), which takes the window from (600, 10) to
        // (570, 25).
        Mouse(630.0f - 10.0f * i, 20.0f + 5.0f * i, true);
        Frame(draw);
    }
    EXPECT_FLOAT_EQ(rect.x, 570.0f);
    EXPECT_FLOAT_EQ(rect.y, 25.0f);
    EXPECT_FLOAT_EQ(rect.width, width);
    // Released: moving the mouse moves nothing; the drag took no layout room from the button.
    Mouse(600, 45, false);
    Frame(draw);
    Mouse(500, 100, false);
    Frame(draw);
    EXPECT_FLOAT_EQ(rect.x, 570.0f);
    EXPECT_FLOAT_EQ(rect.y, 25.0f);
    EXPECT_GE(button.Min.y, rect.y + 25.0f + 5.0f);

    // A press below the drag area (on the button) does not drag.
    const ImVec2 c = button.Center();
    // The mouse is up again and moved onto the button first, so the press counts as starting there
    // and not in the drag area.
    Mouse(c.x, c.y, false);
    Frame(draw);
    Mouse(c.x, c.y, true);
    Frame(draw);
    Mouse(c.x + 40, c.y + 40, true);
    Frame(draw);
    EXPECT_FLOAT_EQ(rect.x, 570.0f);
}

TEST_F(ImGuiGuiTests, ClickAtAScaledPositionHitsTheScaledWidget)
{
    ItemRect a;
    ItemRect b;
    bool clickedA = false;
    bool clickedB = false;
    auto draw = [&](Gui& gui) {
        gui.SetMatrixScale(2.0f);
        gui.Window(0, GuiRect{0, 0, 300, 300}, "", [&](int) {
            clickedA = gui.Button("A", GuiOptions{50, 30});
            a = LastItem();
            gui.BeginHorizontal();
            gui.Space(40);
            clickedB = gui.Button("B", GuiOptions{100, 60});
            b = LastItem();
            gui.EndHorizontal();
        });
        gui.SetMatrixScale(1.0f);
    };
    Frame(draw);
    Frame(draw); // the scale applies from the frame after the window used it
    EXPECT_FLOAT_EQ(m_Gui.GetFrameScale(), 2.0f);
    // In screen pixels A's centre is twice its GUI position; unscaled, that point lies on B.
    const ImVec2 screen(a.Center().x * 2.0f, a.Center().y * 2.0f);
    ASSERT_GE(screen.y / 2.0f, a.Min.y);
    // Guards the test itself: if a layout change moved B away, the check that B was not clicked
    // would prove nothing.
    ASSERT_TRUE(screen.x >= b.Min.x && screen.x <= b.Max.x && screen.y >= b.Min.y && screen.y <= b.Max.y)
        << "the fixture must put B under A's unscaled point";
    bool any = false;
    for (bool down : {false, true, false}) {
        Mouse(screen.x, screen.y, down);
        Frame(draw);
        // Collected over all three frames, since clickedB is overwritten on each. clickedA needs
        // no such care, because the release that sets it is the last frame.
        any = any || clickedB;
    }
    EXPECT_TRUE(clickedA);
    EXPECT_FALSE(any);
    // The screen size is in pixels, whatever the scale.
    EXPECT_FLOAT_EQ(m_Gui.GetScreenSize().x, 1280.0f);
}

TEST_F(ImGuiGuiTests, WidgetsAnswerClicks)
{
    const std::vector<std::string> tabs{"<b>Console</b>", "<b>Information</b>", "<b>Close</b>"};
    std::vector<ItemRect> rects;
    int selected = 0;
    bool toggle = false;
    bool held = false;
    auto draw = [&](Gui& gui) {
        gui.Window(0, GuiRect{0, 0, 600, 400}, "", [&](int) {
            selected = gui.Toolbar(selected, tabs, GuiOptions{0, 30});
            // Starts the list anew on each frame, which keeps the indices fixed: 0 toolbar, 1
            // toggle, 2 repeat button.
            rects.assign(1, LastItem());
            toggle = gui.Toggle(toggle, "Lock Scroll", GuiOptions{90, 0});
            rects.push_back(LastItem());
            held = gui.RepeatButton("+", GuiOptions{30, 0});
            rects.push_back(LastItem());
        });
    };
    // Ends on the release frame, so the captured results can be read directly after the call.
    auto click = [&](ImVec2 p) {
        for (bool down : {false, true, false}) {
            Mouse(p.x, p.y, down);
            Frame(draw);
        }
    };
    Frame(draw);
    const ItemRect bar = rects[0];
    // Equal thirds of the row: the last one returns index 2, the first 0 again.
    click(ImVec2(bar.Max.x - 5, bar.Center().y));
    EXPECT_EQ(selected, 2);
    EXPECT_NEAR(bar.Max.y - bar.Min.y, 30.0f, 0.01f);
    click(ImVec2(bar.Min.x + 5, bar.Center().y));
    EXPECT_EQ(selected, 0);

    click(rects[1].Center());
    EXPECT_TRUE(toggle);
    // The draw function feeds the toggle's result back in, so a second click turns it off again.
    click(rects[1].Center());
    EXPECT_FALSE(toggle);

    // A repeat button reads true on every frame it is held.
    const ImVec2 plus = rects[2].Center();
    std::vector<bool> states;
    for (bool down : {false, true, true, true, false}) {
        Mouse(plus.x, plus.y, down);
        Frame(draw);
        states.push_back(held);
    }
    EXPECT_EQ(states, (std::vector<bool>{false, true, true, true, false}));
}

TEST_F(ImGuiGuiTests, OutsideTextIsNeitherFormatNorIdentity)
{
    // Printf directives and ImGui's id separators in texts: drawn as they are, and two buttons of the
    // same text stay two buttons.
    const std::string text = "%s%n%d ##row ###Window0";
    std::vector<ItemRect> rects;
    // Sized in advance because the draw function assigns by index.
    std::vector<bool> clicks(2);
    auto draw = [&](Gui& gui) {
        rects.clear();
        gui.Window(0, GuiRect{0, 0, 400, 300}, text, [&](int) {
            gui.Label(text);
            for (int i = 0; i < 2; ++i) {
                clicks[i] = gui.Button(text, GuiOptions{200, 30});
                rects.push_back(LastItem());
            }
        });
    };
    Frame(draw);
    std::vector<bool> seen(2, false);
    const ImVec2 second = rects[1].Center();
    for (bool down : {false, true, false}) {
        Mouse(second.x, second.y, down);
        Frame(draw);
        // Both buttons are followed over the whole click. If they shared one identity, the first
        // could answer for the second.
        seen[0] = seen[0] || clicks[0];
        seen[1] = seen[1] || clicks[1];
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(ImGuiGuiTests, ScrollViewAtTheLargestFloatStaysAtTheEnd)
{
    Vector2 scroll(0.0f, 0.0f);
    float maxY = 0.0f;
    auto draw = [&](Gui& gui) {
        gui.Window(0, GuiRect{0, 0, 400, 300}, "", [&](int) {
            // Asks for the end again on each frame; BeginScrollView then returns the position
            // really in use, which replaces the oversized value.
            scroll.y = FLT_MAX;
            scroll = gui.BeginScrollView(scroll, GuiOptions{0, 100}, true);
            for (int i = 0; i < 50; ++i)
                gui.Label("line");
            // Read before EndScrollView, while the scrolling region is still ImGui's current
            // window.
            maxY = ImGui::GetScrollMaxY();
            gui.EndScrollView();
        });
    };
    // ImGui learns the content height only by drawing it, so the scroll range and the position
    // need some frames to settle.
    for (int i = 0; i < 4; ++i)
        Frame(draw);
    EXPECT_GT(maxY, 0.0f);
    EXPECT_FLOAT_EQ(scroll.y, maxY);
}

TEST_F(ImGuiGuiTests, FlexibleSpacePushesTheRestToTheRowEnd)
{
    ItemRect right;
    float contentRight = 0.0f;
    GuiRect result;
    auto draw = [&](Gui& gui) {
        result = gui.Window(0, GuiRect{0, 0, 500, 200}, "", [&](int) {
            // The content region is given relative to the window, so the window's position is
            // added to compare it with item rectangles in screen coordinates.
            contentRight = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
            gui.BeginHorizontal();
            gui.Button("Clear All", GuiOptions{100, 0});
            gui.FlexibleSpace();
            gui.Toggle(true, "Info (1)", GuiOptions{90, 0});
            gui.Toggle(true, "Error (0)", GuiOptions{90, 0});
            right = LastItem();
            gui.EndHorizontal();
        });
    };
    Frame(draw);
    EXPECT_EQ(result.width, 500.0f) << "the first frame, before the trailing width is known, fits the window";
    // The second frame can use the width of the two toggles measured in the first, which moves
    // them to the right edge.
    Frame(draw);
    EXPECT_NEAR(right.Max.x, contentRight, 0.5f);
    EXPECT_EQ(result.width, 500.0f);
}

TEST_F(ImGuiGuiTests, AnExceptionInAWindowLeavesTheFrameUsable)
{
    auto failing = [&](Gui& gui) {
        // Caught inside the draw function, so Frame still reaches EndPass and the pass is closed.
        EXPECT_THROW(gui.Window(0, GuiRect{0, 0, 200, 200}, "",
                                [&](int) {
                                    gui.BeginScrollView(Vector2());
                                    gui.BeginHorizontal();
                                    // Thrown with a scroll view and a row still open. Window has
                                    // to unwind both, or the next frame would start with
                                    // unbalanced ImGui state.
                                    throw std::runtime_error("page failed");
                                }),
                     std::runtime_error);
    };
    Frame(failing);
    bool drawn = false;
    Frame([&](Gui& gui) { gui.Window(0, GuiRect{0, 0, 200, 200}, "", [&](int) { drawn = true; }); });
    EXPECT_TRUE(drawn);
}

// Uses no fixture, as it needs its own options. What it expects of the default fonts depends on
// whether their files exist on this machine.
TEST(ImGuiGuiFontTests, DebianFontsCarryTheArrowAndChineseOrFallBack)
{
    {
        ImGuiGui gui;
        const bool haveFonts = std::filesystem::exists(ImGuiGui::Options{}.FontFile);
        EXPECT_EQ(gui.UsesBuiltinFont(), !haveFonts);
        if (haveFonts) {
            // No pass is running here to select the context, and ImGui::GetIO reads the current
            // one.
            ImGui::SetCurrentContext(gui.GetContext());
            ImFont* font = ImGui::GetIO().FontDefault;
            ASSERT_NE(font, nullptr);
            // The lookup without fallback returns null for a missing glyph; the ordinary one would
            // hand back a substitute and hide the gap.
            EXPECT_NE(font->FindGlyphNoFallback(0x25BA), nullptr);
            if (std::filesystem::exists(ImGuiGui::Options{}.CjkFontFile)) {
                EXPECT_TRUE(gui.HasCjkGlyphs());
                EXPECT_NE(font->FindGlyphNoFallback(0x4E2D), nullptr); // 中
            }
        }
    }
    ImGuiGui::Options missing;
    missing.FontFile = "/nonexistent/font.ttf";
    missing.CjkFontFile = "/nonexistent/cjk.ttc";
    ImGuiGui fallback(missing);
    EXPECT_TRUE(fallback.UsesBuiltinFont());
    EXPECT_FALSE(fallback.HasCjkGlyphs());
}

} // namespace
