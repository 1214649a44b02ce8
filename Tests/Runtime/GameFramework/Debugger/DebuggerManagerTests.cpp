/*
 * Tests a tree of debugger windows addressed by slash-separated paths, where inner segments are
 * groups and the last one is a page. Spy pages append each hook call to one log owned by the
 * fixture, so a test can compare which pages were reached, how often and in what order. The
 * fixture gets the manager from the module system, and ticks go through that system too, not
 * straight to the manager. Several tests clear the log after setting up, because registering a
 * page already writes an Initialize line.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFramework/Debugger/DebuggerManager.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using Log_t = std::vector<std::string>;

class SpyWindow final : public QEL::IDebuggerWindow
{
public:
    SpyWindow(std::string name, Log_t& log) : Name(std::move(name)), m_Log(log) {}

    void Initialize(std::span<const std::any> args) override
    {
        m_Log.push_back(Name + ":Initialize(" + std::to_string(args.size()) + ")");
        // Runs in the middle of registration, so a test can look at the manager's state at that
        // moment.
        if (OnInitialize)
            OnInitialize();
    }
    void Shutdown() override { m_Log.push_back(Name + ":Shutdown"); }
    void OnEnter() override { m_Log.push_back(Name + ":OnEnter"); }
    void OnLeave() override { m_Log.push_back(Name + ":OnLeave"); }
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override
    {
        // std::to_string prints six decimals, hence 0.500000 in the expected lines.
        m_Log.push_back(Name + ":OnUpdate(" + std::to_string(elapseSeconds) + "," + std::to_string(realElapseSeconds) + ")");
    }
    void OnDraw() override { m_Log.push_back(Name + ":OnDraw"); }

    std::string Name;
    std::function<void()> OnInitialize;

private:
    // Only a reference, so the log has to outlive the page.
    Log_t& m_Log;
};

std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    // The bar depends on the text so far, not on the position, so a leading empty name leaves no
    // trace: a group holding one unnamed child joins to the same text as an empty group.
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "|") + name;
    return joined;
}

class DebuggerManagerTests : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // The base set-up comes first, and the module is fetched anew for each test.
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IDebuggerManager>();
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override
    {
        // Lets go of the fixture's share of the manager before the base class tears down.
        m_Manager.reset();
        FrameworkFixture::TearDown();
    }

    std::shared_ptr<SpyWindow> Add(const std::string& path, std::string name = {})
    {
        // Without a name the page is called by its full path, so log lines show where in the tree
        // it sits.
        auto window = std::make_shared<SpyWindow>(name.empty() ? path : name, m_Log);
        m_Manager->RegisterDebuggerWindow(path, window);
        return window;
    }
    // "page:Name", "group:names", or "null".
    std::string Describe(const std::string& path) const
    {
        auto window = m_Manager->GetDebuggerWindow(path);
        if (window == nullptr)
            return "null";
        // Pages and groups come back through the same window interface, so the dynamic type
        // decides which one was found.
        if (auto* spy = dynamic_cast<SpyWindow*>(window.get()))
            return "page:" + spy->Name;
        auto* group = dynamic_cast<QEL::IDebuggerWindowGroup*>(window.get());
        return group != nullptr ? "group:" + Join(group->GetDebuggerWindowNames()) : "other";
    }
    QEL::IDebuggerWindowGroup& Group(const std::string& path) const
    {
        // The shared pointer used for the lookup is gone after this line, so the returned
        // reference is good only while the tree still holds the group.
        auto* group = dynamic_cast<QEL::IDebuggerWindowGroup*>(m_Manager->GetDebuggerWindow(path).get());
        EXPECT_NE(group, nullptr) << path;
        return *group;
    }
    // The two times differ so that swapped arguments would show, and both are exact in binary, so
    // their text is predictable.
    static void Tick() { QEL::GameFrameworkModuleSystem::Update(0.5f, 0.25f); }

    // Declared before the manager and therefore destroyed after it, which keeps the log alive for
    // pages the manager still holds.
    Log_t m_Log;
    std::shared_ptr<QEL::IDebuggerManager> m_Manager;
};

TEST_F(DebuggerManagerTests, PathsBuildTheTree)
{
    // The priority is read through the concrete class, so the interface pointer is cast first.
    auto manager = std::dynamic_pointer_cast<QEL::DebuggerManager>(m_Manager);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Priority(), -1);
    EXPECT_FALSE(m_Manager->GetActiveWindow());

    for (const char* path : {"Console", "Information/System", "Information/Input/Touch", "Information/Input/Gyroscope",
                             "Profiler/Memory/Summary", "Other/", "A//B"})
        Add(path);
    // Two arguments passed at registration must reach the page, while pages added through the
    // helper get none.
    const std::vector<std::any> args{1, std::string("x")};
    m_Manager->RegisterDebuggerWindow("Information/Other/Scene", std::make_shared<SpyWindow>("Scene", m_Log), args);
    EXPECT_EQ(m_Log.back(), "Scene:Initialize(2)");

    // Names keep the order of first registration, and paths sharing a first segment add it once.
    // The group "Other" under "Information" is separate from the root's page "Other/".
    EXPECT_EQ(Join(m_Manager->DebuggerWindowRoot()->GetDebuggerWindowNames()), "Console|Information|Profiler|Other/|A");
    const struct
    {
        const char* Path;
        const char* Expected;
    } gets[] = {
        {"Console", "page:Console"},
        {"Information", "group:System|Input|Other"},
        {"Information/Input", "group:Touch|Gyroscope"},
        {"Information/Input/Touch", "page:Information/Input/Touch"},
        {"Profiler/Memory", "group:Summary"},
        {"Other/", "page:Other/"}, // a trailing "/" stays in the leaf name
        {"Other", "null"},
        {"A", "group:"}, // "A//B": group "A", inside it a group named ""
        {"A/", "null"},
        {"A//B", "page:A//B"},
        {"information", "null"},
        {"Information/Missing", "null"},
        {"Console/Sub", "null"},
        {"Missing/Sub", "null"},
        {"", "null"},
    };
    for (const auto& g : gets)
        EXPECT_EQ(Describe(g.Path), g.Expected) << g.Path;

    const char* const registered = "Debugger window has been registered.";
    const char* const pageAsGroup = "Debugger window has been registered, can not create debugger window group.";
    // A taken leaf name gives the first error, whether a page or a group holds it. A page standing
    // where a group is needed gives the second. With both path and page bad, the path is reported,
    // so it is checked first.
    const struct
    {
        const char* Path;
        bool NullPage;
        const char* Error;
    } failures[] = {
        {"Profiler/Memory/Summary", false, registered},
        {"Information", false, registered},
        {"Other/", false, registered},
        {"Console/Sub", false, pageAsGroup},
        {"Information/System/Deep", false, pageAsGroup},
        {"", false, "Path is invalid."},
        {"", true, "Path is invalid."},
        {"New", true, "Debugger window is invalid."},
    };
    for (const auto& f : failures) {
        std::shared_ptr<SpyWindow> page = f.NullPage ? nullptr : std::make_shared<SpyWindow>("dup", m_Log);
        EXPECT_EQ(FrameworkError([&] { m_Manager->RegisterDebuggerWindow(f.Path, page); }), f.Error) << f.Path;
    }
    // The groups check the page too: a null entry would fail every later update of its group.
    EXPECT_EQ(FrameworkError([&] { m_Manager->DebuggerWindowRoot()->RegisterDebuggerWindow("New", nullptr); }),
              "Debugger window is invalid.");
    // Nothing of the failures was added or initialised.
    EXPECT_EQ(Describe("New"), "null");
    // The log still ends with the last successful registration, so none of the refused "dup" pages
    // was initialised.
    EXPECT_EQ(m_Log.back(), "Scene:Initialize(2)");
}

TEST_F(DebuggerManagerTests, RegistrationAddsBeforeInitialize)
{
    auto page = std::make_shared<SpyWindow>("Page", m_Log);
    bool foundDuringInitialize = false;
    // The lookup runs inside RegisterDebuggerWindow, so it succeeds only if group and page are in
    // the tree before Initialize is called.
    page->OnInitialize = [&] { foundDuringInitialize = m_Manager->GetDebuggerWindow("G/Page") == page; };
    m_Manager->RegisterDebuggerWindow("G/Page", page);
    EXPECT_TRUE(foundDuringInitialize);
    EXPECT_EQ(m_Log, (Log_t{"Page:Initialize(0)"}));
}

TEST_F(DebuggerManagerTests, SelectSetsEveryLevelAndKeepsPartialSelections)
{
    for (const char* path : {"Console", "Information/System", "Information/Input/Touch", "Information/Input/Gyroscope",
                             "Profiler/Summary"})
        Add(path);
    auto root = m_Manager->DebuggerWindowRoot();

    // Indices follow registration order: "Information" is 1 in the root, "Input" is 1 in it, and
    // "Gyroscope" is 1 in that.
    EXPECT_TRUE(m_Manager->SelectDebuggerWindow("Information/Input/Gyroscope"));
    EXPECT_EQ(root->GetSelectedIndex(), 1);
    EXPECT_EQ(Group("Information").GetSelectedIndex(), 1);
    EXPECT_EQ(Group("Information/Input").GetSelectedIndex(), 1);

    // The rows run in order and build on each other. Selection moves level by level, so a path
    // that fails deeper down has already moved the root: "Profiler/Nothing" leaves it at 2. An
    // unknown first segment or an empty path changes nothing, so the index from the row before
    // remains.
    const struct
    {
        const char* Path;
        bool Result;
        int RootIndex;
    } cases[] = {
        {"Profiler/Nothing", false, 2}, // the root moved to "Profiler"
        {"Nothing/Summary", false, 2},
        {"Console/Sub", false, 0},      // a page as a group segment
        {"", false, 0},
        {"Information", true, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_Manager->SelectDebuggerWindow(c.Path), c.Result) << c.Path;
        EXPECT_EQ(root->GetSelectedIndex(), c.RootIndex) << c.Path;
    }
    // The inner selections made before stay.
    EXPECT_EQ(Group("Information/Input").GetSelectedIndex(), 1);
    // Selecting runs no page hooks.
    for (const std::string& line : m_Log)
        EXPECT_NE(line.find(":Initialize"), std::string::npos) << line;
}

TEST_F(DebuggerManagerTests, HooksReachTheSelectedPathOnly)
{
    Add("Console");
    Add("Information/System");
    Add("Information/Input/Touch");
    Add("Empty/Only");
    // Removing the only page leaves its group in the tree, which gives the empty group needed
    // below.
    ASSERT_TRUE(m_Manager->UnregisterDebuggerWindow("Empty/Only"));
    m_Log.clear();

    Tick(); // inactive: nothing
    EXPECT_TRUE(m_Log.empty());

    m_Manager->SetActiveWindow(true);
    ASSERT_TRUE(m_Manager->SelectDebuggerWindow("Information/Input/Touch"));
    auto root = m_Manager->DebuggerWindowRoot();
    // The tick passes down from the root through "Information" and "Input" to the selected page,
    // and "Console" and "System" stay silent.
    Tick();
    root->OnEnter();
    root->OnLeave();
    root->OnDraw(); // groups draw nothing themselves
    EXPECT_EQ(m_Log, (Log_t{"Information/Input/Touch:OnUpdate(0.500000,0.250000)", "Information/Input/Touch:OnEnter",
                            "Information/Input/Touch:OnLeave"}));

    // An empty group, or an index out of range, forwards nothing.
    m_Log.clear();
    ASSERT_TRUE(m_Manager->SelectDebuggerWindow("Empty"));
    EXPECT_EQ(Group("Empty").DebuggerWindowCount(), 0);
    EXPECT_EQ(Group("Empty").SelectedWindow(), nullptr);
    Tick();
    root->OnEnter();
    // The root has three entries, so 4 lies past the end and -1 before the start. Both are
    // accepted as an index but select nothing.
    for (int index : {4, -1}) {
        root->SetSelectedIndex(index);
        EXPECT_EQ(root->SelectedWindow(), nullptr);
        Tick();
        root->OnEnter();
        root->OnLeave();
    }
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(DebuggerManagerTests, UnregisterShutsDownOnceAndKeepsAValidSelection)
{
    auto a = Add("A");
    auto b = Add("B");
    auto c = Add("C");
    auto root = m_Manager->DebuggerWindowRoot();
    m_Log.clear();

    // The selected last tab removed: the selection moves to the new last tab (a stale index would equal
    // the count, which the root's tab bar reads as Close).
    root->SetSelectedIndex(2);
    EXPECT_TRUE(m_Manager->UnregisterDebuggerWindow("C"));
    EXPECT_FALSE(m_Manager->UnregisterDebuggerWindow("C"));
    // One line after two calls: the second finds no such page and shuts nothing down.
    EXPECT_EQ(m_Log, (Log_t{"C:Shutdown"}));
    EXPECT_EQ(Join(root->GetDebuggerWindowNames()), "A|B");
    EXPECT_EQ(root->SelectedWindow(), b);

    // An entry before the selection removed: the same page stays selected.
    Add("C");
    // With A, B and C present, index 2 is C. Once A is gone C sits at 1, so the index must drop by
    // one to stay on it.
    root->SetSelectedIndex(2);
    EXPECT_TRUE(m_Manager->UnregisterDebuggerWindow("A"));
    EXPECT_EQ(root->GetSelectedIndex(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<SpyWindow>(root->SelectedWindow())->Name, "C");

    // Emptied: index 0, nothing selected.
    EXPECT_TRUE(m_Manager->UnregisterDebuggerWindow("B"));
    EXPECT_TRUE(m_Manager->UnregisterDebuggerWindow("C"));
    EXPECT_EQ(root->DebuggerWindowCount(), 0);
    EXPECT_EQ(root->GetSelectedIndex(), 0);
    EXPECT_EQ(root->SelectedWindow(), nullptr);

    // Bad paths; a group removed as a whole shuts its pages down.
    Add("G/One");
    Add("G/Two");
    m_Log.clear();
    // In turn: no path, an unknown name, an unknown group, a page used as a group, and a missing
    // page in a real group. The log checked below shows that none of them shut a page down.
    for (const char* path : {"", "Missing", "Missing/One", "G/One/Deeper", "G/Three"})
        EXPECT_FALSE(m_Manager->UnregisterDebuggerWindow(path)) << path;
    EXPECT_TRUE(m_Manager->UnregisterDebuggerWindow("G"));
    EXPECT_EQ(m_Log, (Log_t{"G/One:Shutdown", "G/Two:Shutdown"}));
}

TEST_F(DebuggerManagerTests, FrameworkShutdownShutsEveryPageDownInOrder)
{
    Add("Console");
    Add("Information/System");
    Add("Information/Input/Touch");
    Add("Other/Settings");
    // Switched on first, so that finding it off afterwards proves the shutdown reset it.
    m_Manager->SetActiveWindow(true);
    auto root = m_Manager->DebuggerWindowRoot();
    m_Log.clear();

    QEL::GameFrameworkModuleSystem::Shutdown();
    // Pages go down in registration order, with each group finished before its next sibling: all
    // of "Information" comes before "Other".
    EXPECT_EQ(m_Log, (Log_t{"Console:Shutdown", "Information/System:Shutdown", "Information/Input/Touch:Shutdown",
                            "Other/Settings:Shutdown"}));
    // The fixture still shares ownership of the manager, so its state can be read after the module
    // system has shut down.
    EXPECT_FALSE(m_Manager->GetActiveWindow());
    EXPECT_EQ(root->DebuggerWindowCount(), 0);
    EXPECT_TRUE(root->GetDebuggerWindowNames().empty());
}

} // namespace
} // namespace QELTest
