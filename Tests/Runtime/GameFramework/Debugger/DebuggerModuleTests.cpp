/*
 * Drives the in-game debugger module from the outside: each test starts it in a small scene, runs
 * frames and compares what was drawn with what the module reports. Input and output share one
 * recording GUI, where a test queues clicks by their visible text and later reads back the drawn
 * items and the clipboard. Log messages go in through the engine console and come out as console
 * lines, counters, a selected record or copied log nodes. Settings live in temporary storage
 * roots, so a value written in one start can be read in the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Gui/RecordingGui.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Debugger/DebuggerModule.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"
#include "Utility/DefaultJsonHelper.h"

namespace QELTest {
namespace {

using Corvel::GuiItemKind;
using QEL::DebuggerModule;

// Adds a recording GUI, a JSON helper, temporary storage and a fixed time zone to the framework
// fixture. Nothing is started in SetUp: a test calls Start itself, so it can choose the settings
// module, the window policy and the window mode.
class DebuggerModuleTests : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        setenv("TZ", "UTC", 1);
        // The C library keeps the zone it has already read, so it is told to read TZ again after
        // the change.
        tzset();
        QEL::Utility::Json::SetJsonHelper(std::make_shared<QEL::DefaultJsonHelper>());
        // The storage roots are in place before Start creates a settings module, so its files go
        // to the temporary folders.
        m_Storage = std::make_unique<Corvel::Testing::TempStorageRoots>();
        Corvel::Gui::Internal::Install(&m_Gui);
    }
    void TearDown() override
    {
        // The installed GUI is a member of this fixture, so the global pointer is cleared before
        // the member goes away. The storage goes last, so the framework is torn down while its
        // folders still exist.
        Corvel::Gui::Internal::Install(nullptr);
        FrameworkFixture::TearDown();
        m_Storage.reset();
    }

    /// A scene with the settings module first (when asked) and the debugger module after it, begun.
    DebuggerModule* Start(bool withSettings = true,
                          QEL::DebuggerActiveWindowType policy = QEL::DebuggerActiveWindowType::AlwaysOpen,
                          bool fullWindow = true)
    {
        // The settings object comes first, so its module already exists when the debugger module
        // starts. Without it m_Setting stays null and must not be read.
        if (withSettings)
            m_Setting = Corvel::GameObject::Create("Setting")->AddComponent<QEL::SettingModule>();
        auto* go = Corvel::GameObject::Create("Debugger");
        // The object is inactive while the component is added and configured, so the policy and
        // the window mode are already set when it becomes active.
        go->SetActive(false);
        auto* module = go->AddComponent<DebuggerModule>();
        module->SetActiveWindowType(policy);
        module->SetShowFullWindow(fullWindow);
        go->SetActive(true);
        // One frame lets the module start and draw, so a test finds recorded items as soon as
        // Start returns.
        Corvel::Application::RunFrames(1);
        return module;
    }

    // Returns the console's log lines in drawing order. They are toggles, but so are the filters
    // and the scroll lock, such as "Warning (0)"; only log lines open with a colour tag, and rfind
    // with position 0 tests for that prefix.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const std::string& text : m_Gui.GetTexts(GuiItemKind::Toggle))
            if (text.rfind("<color=", 0) == 0)
                lines.push_back(text);
        return lines;
    }

    std::unique_ptr<Corvel::Testing::TempStorageRoots> m_Storage;
    Corvel::RecordingGui m_Gui;
    // Set by Start. After a test destroys the settings object the pointer is stale until the next
    // Start with settings.
    QEL::SettingModule* m_Setting = nullptr;
};

TEST_F(DebuggerModuleTests, FacadeAndConsolePageRegistered)
{
    auto* module = Start();
    Corvel::GameObject::Create("Facade")->AddComponent<::GameModule>();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Debugger(), module);
    EXPECT_NE(module->GetDebuggerWindow("Console"), nullptr);
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Window, "<b>QEL DEBUGGER</b>"));
    // A toolbar is recorded as one item with its captions joined by "|", so this checks the tabs,
    // their order and the Close entry together.
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Toolbar,
                          "<b>Console</b>|<b>Information</b>|<b>Profiler</b>|<b>Other</b>|<b>Close</b>"));
}

TEST_F(DebuggerModuleTests, CloseShowsTheFpsButtonAndItsClickTheFullWindow)
{
    auto* module = Start();
    m_Gui.Click("<b>Close</b>");
    // The click is only queued; a frame has to draw the toolbar to take it. The second frame then
    // draws the small window that results.
    Corvel::Application::RunFrames(2);
    EXPECT_FALSE(module->GetShowFullWindow());
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Window, "<b>DEBUGGER</b>"));
    const std::vector<std::string> buttons = m_Gui.GetTexts(GuiItemKind::Button);
    ASSERT_EQ(buttons.size(), 1u);
    // The frame rate in the caption varies, so only the part before the number is compared. The
    // click below uses the recorded caption itself, because a click has to match the text.
    EXPECT_EQ(buttons[0].rfind("<color=#ffffffff><b>FPS: ", 0), 0u) << buttons[0];
    m_Gui.Click(buttons[0]);
    Corvel::Application::RunFrames(2);
    EXPECT_TRUE(module->GetShowFullWindow());
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Window, "<b>QEL DEBUGGER</b>"));
}

TEST_F(DebuggerModuleTests, FpsButtonTakesTheColourOfTheWorstHeldMessage)
{
    struct Case
    {
        std::vector<Corvel::LogType> Types;
        std::string Color;
    };
    // The last two cases show that the order of messages does not matter: an assertion after a
    // warning gives the error colour, and an exception logged first still wins over a later error
    // and warning.
    const std::vector<Case> cases = {
        {{Corvel::LogType::Log}, "ffffffff"},
        {{Corvel::LogType::Log, Corvel::LogType::Warning}, "ffeb04ff"},
        {{Corvel::LogType::Warning, Corvel::LogType::Assert}, "ff0000ff"},
        {{Corvel::LogType::Exception, Corvel::LogType::Error, Corvel::LogType::Warning}, "b23333ff"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Color);
        // Each case needs an empty console, or a worse message from the case before would decide
        // the colour.
        ResetFramework();
        auto* module = Start(true, QEL::DebuggerActiveWindowType::AlwaysOpen, false);
        for (Corvel::LogType type : test.Types)
            Corvel::Console::Write(type, "m", "");
        // A fixed step of 1/60 second makes the counter show exactly 60.00, so the whole caption
        // can be compared.
        Corvel::Application::RunFrames(1, 1.0f / 60.0f);
        const std::vector<std::string> buttons = m_Gui.GetTexts(GuiItemKind::Button);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0], "<color=#" + test.Color + "><b>FPS: 60.00</b></color>");
        (void)module;
    }
}

// With this policy the module switches itself off, so the frames run here neither draw an item nor
// advance the counter, which stays at its initial 0.
TEST_F(DebuggerModuleTests, AlwaysCloseDrawsNothingAndFreezesTheCounter)
{
    auto* module = Start(true, QEL::DebuggerActiveWindowType::AlwaysClose);
    Corvel::Application::RunFrames(3);
    EXPECT_FALSE(module->GetActiveWindow());
    EXPECT_FALSE(module->GetEnabled());
    EXPECT_TRUE(m_Gui.GetItems().empty());
    EXPECT_EQ(module->GetFpsCounter()->GetCurrentFps(), 0.0f);
}

// Changes the layout through the module and the filters through clicks, destroys both modules and
// starts again. The settings page is never selected here, so the layout has to reach the store
// without that page's update.
TEST_F(DebuggerModuleTests, LayoutAndFiltersComeBackOnTheNextStart)
{
    {
        auto* module = Start();
        module->SetWindowRect({20.0f, 30.0f, 700.0f, 500.0f});
        module->SetIconRect({100.0f, 5.0f, 60.0f, 60.0f});
        module->SetWindowScale(2.0f);
        DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
        m_Gui.Click("Warning (0)");
        m_Gui.Click("Lock Scroll");
        Corvel::Application::RunFrames(1);
        QEL::GameFrameworkModuleSystem::Update(0.0f, 0.0f); // the selected page's update writes the flags
        EXPECT_FALSE(console.GetWarningFilter());
        EXPECT_FALSE(m_Setting->GetBool("Debugger.Console.WarningFilter", true));
        // The debugger object goes first, while the settings module is still there to take the
        // values it stores. The temporary roots are kept through the reset below, so the second
        // start reads what the first one saved.
        Corvel::DestroyImmediate(module->gameObject());
        Corvel::DestroyImmediate(m_Setting->gameObject());
    }
    ResetFramework();
    auto* module = Start();
    EXPECT_EQ(module->GetWindowRect(), (Corvel::GuiRect{20.0f, 30.0f, 700.0f, 500.0f}));
    EXPECT_EQ(module->GetIconRect(), (Corvel::GuiRect{100.0f, 5.0f, 60.0f, 60.0f}));
    EXPECT_EQ(module->GetWindowScale(), 2.0f);
    const DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    EXPECT_FALSE(console.GetWarningFilter());
    EXPECT_FALSE(console.GetLockScroll());
    // The info filter was not clicked, so it shows that an untouched flag stays on while its
    // neighbours come back switched off.
    EXPECT_TRUE(console.GetInfoFilter());
    module->ResetLayout();
    EXPECT_EQ(module->GetWindowRect(), DebuggerModule::DefaultWindowRect);
    EXPECT_EQ(module->GetWindowScale(), 1.5f);
}

// The settings object is destroyed ahead of the debugger, with a changed scale still pending. The
// debugger must cope with the missing module during its own removal and log no error.
TEST_F(DebuggerModuleTests, RemovedTogetherWithTheSettingsModuleQuietly)
{
    auto* module = Start();
    module->SetWindowScale(2.5f);
    Corvel::Destroy(m_Setting->gameObject());
    Corvel::Destroy(module->gameObject());
    Corvel::Application::RunFrames(2);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Draws a single row whose value contains a format placeholder, to show that the value is drawn
// and copied literally.
class ItemsPage final : public DebuggerModule::ScrollableDebuggerWindowBase
{
protected:
    void OnDrawScrollableWindow() override { DrawItem("Title", "value {0}"); }
};

TEST_F(DebuggerModuleTests, ScrollablePageRowsCopyTheirContent)
{
    auto* module = Start();
    module->RegisterDebuggerWindow("Extra/Items", std::make_shared<ItemsPage>());
    m_Gui.Click("<b>Extra</b>");
    Corvel::Application::RunFrames(1);
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, "Title"));
    m_Gui.Click("value {0}");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(m_Gui.GetClipboardText(), "value {0}");

    using Base = DebuggerModule::ScrollableDebuggerWindowBase;
    // The unit is chosen before rounding. 1048575 is one byte short of a megabyte, so it stays in
    // KB; 1048575 / 1024 is 1023.999, which prints as 1024.00.
    EXPECT_EQ(Base::GetByteLengthString(1023), "1023 Bytes");
    EXPECT_EQ(Base::GetByteLengthString(1024), "1.00 KB");
    EXPECT_EQ(Base::GetByteLengthString(1048575), "1024.00 KB");
    EXPECT_EQ(Base::GetByteLengthString(std::int64_t{1} << 30), "1.00 GB");
}

// Writes its enter, leave and draw calls to a log shared by several pages, so one list shows the
// order across pages. The other callbacks stay silent to keep frame updates out of the comparison.
class HookPage final : public QEL::IDebuggerWindow
{
public:
    HookPage(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    void Initialize(std::span<const std::any>) override {}
    void Shutdown() override {}
    void OnEnter() override { m_Log.push_back("enter " + m_Name); }
    void OnLeave() override { m_Log.push_back("leave " + m_Name); }
    void OnUpdate(float, float) override {}
    void OnDraw() override { m_Log.push_back("draw " + m_Name); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

TEST_F(DebuggerModuleTests, TabChangesLeaveThenEnterAndDrawTheNestedBar)
{
    auto* module = Start();
    std::vector<std::string> hooks;
    module->RegisterDebuggerWindow("Extra/A", std::make_shared<HookPage>("A", hooks));
    module->RegisterDebuggerWindow("Extra/B", std::make_shared<HookPage>("B", hooks));
    // Opening the group selects its first registered page, so A is entered without a click of its
    // own.
    m_Gui.Click("<b>Extra</b>");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"enter A", "draw A"}));
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Toolbar, "<b>A</b>|<b>B</b>")) << "no Close below the root";
    hooks.clear();
    m_Gui.Click("<b>B</b>");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"leave A", "enter B", "draw B"}));

    // Close, then the FPS button: back on the same page with no enter.
    m_Gui.Click("<b>Close</b>");
    Corvel::Application::RunFrames(2);
    m_Gui.Click(m_Gui.GetTexts(GuiItemKind::Button).at(0));
    Corvel::Application::RunFrames(1);
    // Cleared after the frame that took the click, so the list holds just what the following frame
    // adds.
    hooks.clear();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"draw B"}));
}

// Without a settings module the console holds no messages and the scale keeps its default. The
// debugger itself still starts and draws.
TEST_F(DebuggerModuleTests, WithoutSettingsTheConsoleCapturesNothing)
{
    auto* module = Start(false);
    Corvel::Console::Log("lost");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(module->GetConsoleWindow().GetHeldCount(), 0u);
    EXPECT_EQ(module->GetWindowScale(), 1.5f);
}

TEST_F(DebuggerModuleTests, ConsoleCountsFiltersAndLineText)
{
    auto* module = Start();
    // The text carries a format placeholder, a printf specifier and the "##" marker that Dear
    // ImGui treats as the start of a hidden id. None of them may change the drawn line.
    Corvel::Console::Log("info {0} %s ##id");
    Corvel::Console::LogWarning("careful");
    Corvel::Console::Write(Corvel::LogType::Assert, "assert", "stack");
    Corvel::Console::Write(Corvel::LogType::Exception, "boom", "");
    // A line shows the number of the frame in which it was logged, so the number is read before
    // RunFrames moves it on.
    const auto frame = Corvel::Time::GetFrameCount();
    Corvel::Application::RunFrames(1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // Outside text is drawn as it is: never read as a format.
    EXPECT_NE(lines[0].find("][" + std::to_string(frame) + "] info {0} %s ##id</color>"), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].rfind("<color=#ffffffff>[", 0), 0u);
    EXPECT_EQ(lines[2].rfind("<color=#ff0000ff>[", 0), 0u) << "an assertion is held as an error";
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Toggle, "Error (1)"));
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Toggle, "Fatal (1)"));

    m_Gui.Click("Warning (1)");
    Corvel::Application::RunFrames(2);
    // The filter changes when the click is taken, but the stored flag is written by the console
    // page's update, so the module system is ticked before the setting is read.
    QEL::GameFrameworkModuleSystem::Update(0.0f, 0.0f);
    EXPECT_FALSE(m_Setting->GetBool("Debugger.Console.WarningFilter", true));
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Toggle, "Warning (1)")) << "the count stays in the toggle";
    EXPECT_EQ(module->GetConsoleWindow().GetWarningCount(), 1);
}

TEST_F(DebuggerModuleTests, LineLimitReleasesTheOldestAndDropsItsSelection)
{
    auto* module = Start();
    DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    console.SetLockScroll(false);
    Corvel::Console::Log("first");
    Corvel::Application::RunFrames(1);
    m_Gui.Click(Lines().at(0));
    Corvel::Application::RunFrames(1);
    ASSERT_NE(console.GetSelectedNode(), nullptr);
    EXPECT_EQ(console.GetSelectedNode()->GetLogMessage(), "first");

    // With "first" that makes 101 messages against a limit of 100, so exactly one, the oldest, is
    // released. The count is checked without running a frame: for messages from the main thread
    // the limit is applied while they are logged.
    for (int i = 0; i < 100; i++)
        Corvel::Console::Log("line " + std::to_string(i));
    EXPECT_EQ(console.GetHeldCount(), 100u);
    EXPECT_EQ(console.GetSelectedNode(), nullptr) << "the selection went with its record";
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(m_Gui.Has(GuiItemKind::LabelButton, "")) ;

    // A negative limit is raised to 0, and with 0 even a new message is released at once.
    console.SetMaxLine(-5);
    EXPECT_EQ(console.GetMaxLine(), 0);
    Corvel::Console::Log("gone at once");
    EXPECT_EQ(console.GetHeldCount(), 0u);
}

TEST_F(DebuggerModuleTests, SelectionShowsAndCopiesTheDetailAndAClickClearsIt)
{
    auto* module = Start();
    DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    Corvel::Console::Write(Corvel::LogType::Warning, "msg", "at here");
    Corvel::Application::RunFrames(1);
    const std::string line = Lines().at(0);
    m_Gui.Click(line);
    Corvel::Application::RunFrames(2);
    // The drawn detail has the colour tag, the bold message, a blank line and the stack text. The
    // clipboard gets the same content without the tags.
    const std::string detail = "<color=#ffeb04ff><b>msg</b></color>\n\nat here";
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::LabelButton, detail));
    m_Gui.Click(detail);
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(m_Gui.GetClipboardText(), "msg\n\nat here");
    m_Gui.Click(line);
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(console.GetSelectedNode(), nullptr);
    EXPECT_TRUE(m_Gui.GetTexts(GuiItemKind::LabelButton).empty());
}

TEST_F(DebuggerModuleTests, LockToEndLaysOutOnlyTheNewestVisibleRows)
{
    auto* module = Start();
    DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    // The limit must be raised before logging; at 100 rows the oldest would be released and "row
    // 0" could not be drawn.
    console.SetMaxLine(10000);
    console.SetLockScroll(false);
    for (int i = 0; i < 10000; i++)
        Corvel::Console::Log("row " + std::to_string(i));
    Corvel::Application::RunFrames(1);
    // Unlocked at the top: the oldest rows, and only a screenful of them.
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    // Bounds the cost of a frame: of 10000 held rows only those in view are laid out, here fewer
    // than 100.
    EXPECT_LT(lines.size(), 100u);
    EXPECT_NE(lines.front().find("] row 0</color>"), std::string::npos);

    // Locked: the newest rows.
    m_Gui.Click("Lock Scroll");
    Corvel::Application::RunFrames(2);
    lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 100u);
    EXPECT_NE(lines.back().find("] row 9999</color>"), std::string::npos);
}

TEST_F(DebuggerModuleTests, RecentLogsAreCopiesOfTheNewest)
{
    auto* module = Start();
    DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    struct Case
    {
        int Held;
        int Count;
        std::vector<std::string> Expected;
    };
    // Asking for more than is held returns everything, and 3 of 30 returns the last three, oldest
    // first. A count of 0 or -1 leaves the caller's list as it was.
    const std::vector<Case> cases = {
        {4, 10, {"0", "1", "2", "3"}},
        {30, 3, {"27", "28", "29"}},
        {4, 0, {"untouched"}},
        {4, -1, {"untouched"}},
    };
    for (const Case& test : cases) {
        console.Clear();
        for (int i = 0; i < test.Held; i++)
            Corvel::Console::Log(std::to_string(i));
        // The list starts with one blank node. Its empty message is reported as "untouched", which
        // tells a list left alone from one that was replaced.
        std::vector<DebuggerModule::LogNode> results(1);
        std::vector<std::string> messages;
        results[0] = DebuggerModule::LogNode();
        module->GetRecentLogs(&results, test.Count);
        for (const auto& node : results)
            messages.push_back(node.GetLogMessage().empty() ? "untouched" : node.GetLogMessage());
        EXPECT_EQ(messages, test.Expected) << test.Held << " " << test.Count;
    }
    std::vector<DebuggerModule::LogNode> all;
    module->GetRecentLogs(&all);
    // Four messages are still held from the last case, and the overload without a count returns
    // them all.
    EXPECT_EQ(all.size(), 4u);
    console.Clear(); // the copies stay intact when the records go back to the pool
    EXPECT_EQ(all[3].GetLogMessage(), "3");
    module->GetRecentLogs(nullptr, 3);
}

TEST_F(DebuggerModuleTests, MessagesFromOtherThreadsArriveOnTheMainThread)
{
    auto* module = Start();
    std::thread worker([] { Corvel::Console::LogWarning("from worker"); });
    // Joining first proves that the message was written before the count is read. It is still 0,
    // because messages from other threads wait for a frame, unlike those logged on the main
    // thread.
    worker.join();
    DebuggerModule::ConsoleWindow& console = module->GetConsoleWindow();
    EXPECT_EQ(console.GetHeldCount(), 0u);
    Corvel::Application::RunFrames(1);
    std::vector<DebuggerModule::LogNode> all;
    module->GetRecentLogs(&all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].GetLogMessage(), "from worker");
}

} // namespace
} // namespace QELTest
