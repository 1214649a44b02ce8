/*
 * Opens the debugger's built-in pages and checks what they draw, what they store and what their
 * buttons do. A test starts the module, selects a page by its path, queues clicks or drags on a
 * recording GUI, runs frames and then reads the recorded labels and row values. Page updates are
 * ticked by hand, because stored settings change there and not while drawing. Resource unloading,
 * garbage collection and, where times are shown, the clock are replaced, so that calls can be
 * counted and text compared exactly. The last test uses the ImGui back end instead, to check real
 * layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Core/Clock.h"
#include "Engine/Core/LoadedObjects.h"
#include "Engine/Gui/Gui.h"
#include "Engine/Gui/ImGuiGui.h"
#include "Engine/Gui/RecordingGui.h"
#include "Engine/Render/Texture2D.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/DeviceInfo.h"
#include "Engine/Runtime/QualitySettings.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/SceneManager.h"
#include "GameFramework/Debugger/DebuggerWindows.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/ObjectPool/ObjectBase.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Utility/UtilityJson.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"
#include "Utility/DefaultJsonHelper.h"

namespace QELTest::Pages {

// An object for the pool tests. Its Release leaves the target alone, so the test that created the
// target keeps ownership of it.
class PooledThing final : public QEL::ObjectBase
{
public:
    static PooledThing* Create(const std::string& name, Corvel::Object* target)
    {
        // The object comes from the memory pool and not from new, and it is initialized before it
        // is handed to an object pool.
        auto* thing = QEL::MemoryPool::Acquire<PooledThing>();
        thing->Initialize(name, target);
        return thing;
    }

protected:
    void Release(bool isShutdown) override { (void)isShutdown; }
};

// Beta and Alpha are chosen for their order: by short name Alpha comes before Beta, but by full
// name QELTest.Beta comes before QELTest.Zed.Alpha. The memory pool test relies on this reversal.
class Beta final : public QEL::IMemory
{
public:
    void Clear() override {}
};

namespace Zed {
class Alpha final : public QEL::IMemory
{
public:
    void Clear() override {}
};
} // namespace Zed

} // namespace QELTest::Pages

// The names given here are the ones the pages show. They leave out the Pages namespace, so a pool
// titled "QELTest.PooledThing.multi" is the one named "multi" for this type.
CORVEL_TYPE(QELTest::Pages::PooledThing, "QELTest.PooledThing", QEL::ObjectBase)
CORVEL_TYPE(QELTest::Pages::Beta, "QELTest.Beta")
CORVEL_TYPE(QELTest::Pages::Zed::Alpha, "QELTest.Zed.Alpha")

namespace QELTest {
namespace {

using Corvel::GuiItemKind;
using QEL::DebuggerModule;
namespace DebuggerText = QEL::DebuggerText;

// Prepares the GUI, storage and time zone, and also replaces the resource module's unload and
// collection steps with counters. Start, Show and Update are the usual order in a test: create the
// module, draw a page, then let the page write its settings.
class DebuggerPagesTests : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        setenv("TZ", "UTC", 1);
        tzset();
        QEL::Utility::Json::SetJsonHelper(std::make_shared<QEL::DefaultJsonHelper>());
        m_Storage = std::make_unique<Corvel::Testing::TempStorageRoots>();
        Corvel::Gui::Internal::Install(&m_Gui);
        // Stands in for a real unload: it counts the request and returns a check that reports
        // completion on its first call, so an unload does not keep a test waiting.
        QEL::ResourceModule::Internal::SetUnloadStarter([this] {
            ++m_Unloads;
            return std::function<bool()>([] { return true; });
        });
        QEL::ResourceModule::Internal::SetGarbageCollector([this] { ++m_Collections; });
    }
    void TearDown() override
    {
        Corvel::Gui::Internal::Install(nullptr);
        // The framework is torn down while the two counters are still installed. They capture this
        // fixture, so they are removed straight after, and the clock is released for tests that
        // fixed it.
        FrameworkFixture::TearDown();
        QEL::ResourceModule::Internal::SetUnloadStarter(nullptr);
        QEL::ResourceModule::Internal::SetGarbageCollector(nullptr);
        Corvel::Clock::Internal::Reset();
        m_Storage.reset();
    }

    /// The settings module (when asked) and the debugger module after it, begun, full window shown.
    DebuggerModule* Start(bool withSettings = true)
    {
        if (withSettings)
            m_Setting = Corvel::GameObject::Create("Setting")->AddComponent<QEL::SettingModule>();
        auto* go = Corvel::GameObject::Create("Debugger");
        // As long as the object is inactive the module can be told to show the full window before
        // it begins.
        go->SetActive(false);
        m_Module = go->AddComponent<DebuggerModule>();
        m_Module->SetShowFullWindow(true);
        go->SetActive(true);
        Corvel::Application::RunFrames(1);
        return m_Module;
    }

    /// Selects the page and draws a frame of it.
    void Show(const std::string& path, int frames = 1)
    {
        // A failed ASSERT returns from this helper only. The test goes on, and the path in the
        // message tells which page could not be selected.
        ASSERT_TRUE(m_Module->SelectDebuggerWindow(path)) << path;
        Corvel::Application::RunFrames(frames);
    }

    /// The selected page's update (the root module ticks it in a full framework).
    static void Update() { QEL::GameFrameworkModuleSystem::Update(0.0f, 0.0f); }

    // -1 stands for a key that was never stored; the layout values used in these tests are not
    // negative.
    float Stored(const char* key) const { return m_Setting->GetFloat(key, -1.0f); }

    /// The label buttons (row values) that follow the label `title`.
    std::string RowValue(const std::string& title) const
    {
        // Looks at neighbouring items, since a row is recorded as a title label directly followed
        // by its value button. The first match wins. A missing row yields a marker text and not an
        // empty string, so tests can also assert that a row is absent.
        const auto& items = m_Gui.GetItems();
        // Written as i + 1 < size so that an empty list ends the loop; size() - 1 would wrap
        // around for an unsigned zero.
        for (std::size_t i = 0; i + 1 < items.size(); i++)
            if (items[i].Kind == GuiItemKind::Label && items[i].Text == title &&
                items[i + 1].Kind == GuiItemKind::LabelButton)
                return items[i + 1].Text;
        return "<no row " + title + ">";
    }

    std::vector<std::string> Labels() const { return m_Gui.GetTexts(GuiItemKind::Label); }

    std::unique_ptr<Corvel::Testing::TempStorageRoots> m_Storage;
    Corvel::RecordingGui m_Gui;
    QEL::SettingModule* m_Setting = nullptr;
    DebuggerModule* m_Module = nullptr;
    // Counts unload requests for the whole test, so a test compares against an earlier value when
    // other code may have asked for one before.
    int m_Unloads = 0;
    int m_Collections = 0;
};

TEST_F(DebuggerPagesTests, SettingsPageWritesMovesAboveTheThresholdWhileSelected)
{
    Start();
    EXPECT_EQ(m_Module->GetWindowRect(), DebuggerModule::DefaultWindowRect);
    EXPECT_EQ(m_Module->GetIconRect(), DebuggerModule::DefaultIconRect);
    EXPECT_EQ(m_Module->GetWindowScale(), 1.5f);

    // Moves the window from x 10 to x 11 while another page is selected, so the update below must
    // leave the key unwritten.
    m_Gui.Drag(0, 1.0f, 0.0f);
    Corvel::Application::RunFrames(1);
    Update();
    EXPECT_EQ(Stored("Debugger.Window.X"), -1.0f) << "written only while the settings page is selected";

    Show("Other/Settings");
    m_Gui.Drag(0, 0.005f, 0.0f);
    Corvel::Application::RunFrames(1);
    Update();
    // The page compares with the last stored value and not with the last frame: 10 to 11.005 is
    // over the threshold although the latest drag was only 0.005.
    EXPECT_FLOAT_EQ(Stored("Debugger.Window.X"), 11.005f) << "the earlier move, now selected";
    m_Gui.Drag(0, 0.005f, 0.0f);
    Corvel::Application::RunFrames(1);
    Update();
    EXPECT_FLOAT_EQ(Stored("Debugger.Window.X"), 11.005f) << "0.005 is below the threshold";
    // The y move from 10 to 11 is large enough to be stored, while the icon was never moved and
    // its key stays missing.
    m_Gui.Drag(0, 0.0f, 1.0f);
    Corvel::Application::RunFrames(1);
    Update();
    EXPECT_FLOAT_EQ(Stored("Debugger.Window.Y"), 11.0f);
    EXPECT_EQ(Stored("Debugger.Icon.X"), -1.0f) << "unchanged values are not written";
}

TEST_F(DebuggerPagesTests, SettingsPageSteppersPresetsAndReset)
{
    Start();
    Show("Other/Settings");
    ASSERT_TRUE(m_Gui.Has(GuiItemKind::Label, "<b>Window Settings</b>"));
    // Several buttons share the captions "-" and "+", so a case also names which one in drawing
    // order: 0 belongs to the width and 2 to the scale.
    struct Case
    {
        const char* Name;
        const char* Text;
        int Occurrence;
        Corvel::GuiRect Rect;
        float Scale;
        float Width;
        float ExpectedScale;
    };
    const Corvel::GuiRect rect = DebuggerModule::DefaultWindowRect;
    const Corvel::GuiRect wide{10.0f, 10.0f, 1260.0f, 680.0f}; // the screen is 1280 wide
    // The width moves by 1 and the scale by 0.01 per click. A width of 1260 is the most the 1280
    // screen allows, and a scale of 1.0 is the lowest, which is why the 0.5x preset also ends at
    // 1.0.
    const std::vector<Case> cases = {
        {"width -", "-", 0, rect, 1.5f, 639.0f, 1.5f},
        {"width + at the maximum", "+", 0, wide, 1.5f, 1260.0f, 1.5f},
        {"scale + from 1.5", "+", 2, rect, 1.5f, 640.0f, 1.51f},
        {"scale - from 1.5", "-", 2, rect, 1.5f, 640.0f, 1.49f},
        {"scale - at the minimum", "-", 2, rect, 1.0f, 640.0f, 1.0f},
        {"preset 0.5x", "0.5x", 0, rect, 2.0f, 640.0f, 1.0f},
        {"preset 4.0x", "4.0x", 0, rect, 2.0f, 640.0f, 4.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Both values are set afresh, so no case depends on the result of the one before.
        m_Module->SetWindowRect(test.Rect);
        m_Module->SetWindowScale(test.Scale);
        m_Gui.Click(test.Text, test.Occurrence);
        Corvel::Application::RunFrames(1);
        // No click left over means that the button was found and pressed. Without this check the
        // cases that expect no change would also pass if the button were missing.
        EXPECT_EQ(m_Gui.GetPendingClickCount(), 0);
        EXPECT_FLOAT_EQ(m_Module->GetWindowRect().width, test.Width);
        EXPECT_FLOAT_EQ(m_Module->GetWindowScale(), test.ExpectedScale);
    }

    // One scale step is stored at the next update, though in float it is a little less than 0.01.
    m_Module->SetWindowRect(rect);
    m_Module->SetWindowScale(1.5f);
    Corvel::Application::RunFrames(1);
    // Stores 1.5 first, so that the later update sees a difference of a single step.
    Update();
    m_Gui.Click("+", 2);
    Corvel::Application::RunFrames(1);
    Update();
    EXPECT_FLOAT_EQ(Stored("Debugger.Window.Scale"), 1.51f);

    // Stores a different layout before the reset, so the default values read at the end must have
    // been written again by the reset and are not left over from before.
    m_Module->SetWindowRect({30.0f, 40.0f, 700.0f, 500.0f});
    Update();
    m_Gui.Click("Reset Layout");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(m_Module->GetWindowRect(), DebuggerModule::DefaultWindowRect);
    EXPECT_EQ(m_Module->GetWindowScale(), 1.5f);
    Update();
    EXPECT_EQ(Stored("Debugger.Window.X"), 10.0f);
    EXPECT_EQ(Stored("Debugger.Window.Height"), 680.0f);
    EXPECT_EQ(Stored("Debugger.Window.Scale"), 1.5f);
    EXPECT_EQ(Stored("Debugger.Icon.X"), -1.0f);
}

// Update puts the new scale into the settings module; the click on another tab makes the page
// leave, and leaving writes the file. No module is destroyed here, so the file can only come from
// that step.
TEST_F(DebuggerPagesTests, LeavingTheSettingsPageSavesTheStore)
{
    Start();
    Show("Other/Settings");
    m_Module->SetWindowScale(3.0f);
    Update();
    m_Gui.Click("<b>Console</b>");
    Corvel::Application::RunFrames(1);
    // A fresh settings module reads the file the page saved.
    auto* other = Corvel::GameObject::Create("Setting2")->AddComponent<QEL::SettingModule>();
    Corvel::Application::RunFrames(1);
    // The fallback is 0, so reading 3 shows that the key was really in the file.
    EXPECT_EQ(other->GetFloat("Debugger.Window.Scale", 0.0f), 3.0f);
}

TEST_F(DebuggerPagesTests, PagesWithoutTheirModulesDrawWithoutThem)
{
    // Without the settings module the layout still changes; nothing is stored.
    Start(false);
    Show("Other/Settings");
    m_Gui.Click("+", 2);
    Corvel::Application::RunFrames(1);
    Update();
    EXPECT_FLOAT_EQ(m_Module->GetWindowScale(), 1.51f);
    m_Gui.Click("<b>Console</b>");
    Corvel::Application::RunFrames(1);

    // Without the debugger module: a page registered by game code on the bare window tree.
    auto manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IDebuggerManager>();
    Corvel::DestroyImmediate(m_Module->gameObject());
    auto settings = std::make_shared<DebuggerModule::SettingsWindow>();
    auto operations = std::make_shared<DebuggerModule::OperationsWindow>();
    manager->RegisterDebuggerWindow("Bare/Settings", settings);
    manager->RegisterDebuggerWindow("Bare/Operations", operations);
    // The page is called without being selected or entered first, to show that update and leave
    // cope without a debugger module.
    settings->OnUpdate(0.0f, 0.0f);
    settings->OnLeave();
    // With the component gone nothing draws these pages, so the test opens and closes a GUI pass
    // by hand around the two draw calls.
    Corvel::Gui::Internal::BeginPass();
    settings->OnDraw();
    operations->OnDraw();
    Corvel::Gui::Internal::EndPass();
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, "<b>Window Settings</b>"));
    EXPECT_FALSE(m_Gui.Has(GuiItemKind::Slider, ""));
    // No pool or resource module: only the shutdown buttons.
    EXPECT_EQ(m_Gui.GetTexts(GuiItemKind::Button),
              (std::vector<std::string>{"Shutdown Game Framework (None)", "Shutdown Game Framework (Restart)",
                                        "Shutdown Game Framework (Quit)"}));
}

TEST_F(DebuggerPagesTests, OperationsReleasePoolsAndUnloadAssets)
{
    auto* framework = Corvel::GameObject::Create("Framework");
    auto* pools = framework->AddComponent<QEL::ObjectPoolModule>();
    framework->AddComponent<QEL::ResourceModule>();
    Start();
    auto* pool = pools->CreateSingleSpawnObjectPool<Pages::PooledThing>("things");
    auto* target = new Corvel::Object();
    auto* thing = Pages::PooledThing::Create("idle", target);
    // The second argument leaves the object out of use. That makes it eligible for the release
    // button, which must bring the count from 1 to 0.
    pool->Register(thing, false);
    ASSERT_EQ(pool->Count(), 1);

    Show("Other/Operations");
    // The three shutdown buttons are joined by four more now that an object pool module and a
    // resource module exist.
    EXPECT_EQ(m_Gui.GetTexts(GuiItemKind::Button).size(), 7u);
    m_Gui.Click("Object Pool Release All Unused");
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(pool->Count(), 0);

    // Only the increase is compared, so unloads requested during start do not matter. The first
    // button raises both counters, the second only the unload counter, and the collection count
    // therefore stays at 1.
    const int unloads = m_Unloads;
    m_Gui.Click("Unload Unused Assets and Garbage Collect");
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(m_Unloads, unloads + 1);
    EXPECT_EQ(m_Collections, 1);
    m_Gui.Click("Unload Unused Assets");
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(m_Unloads, unloads + 2);
    EXPECT_EQ(m_Collections, 1);
    // The pool let go of its object without touching the target, so the test frees it.
    delete target;
}

// A shutdown button must not tear the framework down during the draw call that handles the click,
// because the page being drawn belongs to it. The modules are therefore still present after the
// first frame and gone after the second.
TEST_F(DebuggerPagesTests, OperationsShutDownAfterTheFrameThatDrewThem)
{
    struct Case
    {
        const char* Button;
        bool Quits;
        bool Reloads;
    };
    const std::vector<Case> cases = {
        {"Shutdown Game Framework (None)", false, false},
        {"Shutdown Game Framework (Restart)", false, true},
        {"Shutdown Game Framework (Quit)", true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Button);
        // Each case ends with the framework torn down, so framework and application are reset
        // before the next one starts.
        ResetFramework();
        Corvel::Application::Internal::Reset();
        // The restart has to find a scene to load. Its name, "Framework", is then used to tell
        // whether a reload took place.
        Corvel::SceneManager::SetBuildScenes({std::string(CORVEL_TEST_DATA_DIR) + "/Scenes/Framework.scene.json"});
        Start();
        Show("Other/Operations");
        m_Gui.Click(test.Button);
        Corvel::Application::RunFrames(1);
        EXPECT_FALSE(QEL::GameModuleSystem::GetModules().empty()) << "not in the middle of drawing";
        Corvel::Application::RunFrames(1);
        EXPECT_EQ(QEL::GameModuleSystem::GetModule<DebuggerModule>(), nullptr) << "the framework was torn down";
        EXPECT_EQ(Corvel::Application::IsQuitRequested(), test.Quits);
        EXPECT_EQ(Corvel::SceneManager::GetActiveScene().name == "Framework", test.Reloads);
        EXPECT_TRUE(Errors().empty()) << Errors().front();
    }
}

TEST_F(DebuggerPagesTests, MemorySummarySortsBySizeThenCount)
{
    // 1800000000 seconds after the epoch is 2027-01-15 08:00:00 UTC. The fixture's UTC zone makes
    // the page print that same time.
    Corvel::Clock::Internal::SetUtcNow(Corvel::Clock::TimePoint(std::chrono::seconds(1'800'000'000)));
    // Sizes far above anything else loaded, so these three lead the table.
    const std::int64_t big = std::int64_t{1} << 40;
    // The two halves add up to 1 TB, equal to the single texture, so two types tie on size. The
    // type with one object is expected ahead of the type with two, and the 3 TB type leads. The
    // handles stay alive until the sample has been read.
    Corvel::LoadedObjectHandle a1(Corvel::ObjectKind::Mesh, "ZTwoHalves", "a1", big / 2);
    Corvel::LoadedObjectHandle a2(Corvel::ObjectKind::Mesh, "ZTwoHalves", "a2", big / 2);
    Corvel::LoadedObjectHandle b(Corvel::ObjectKind::Texture, "YOneWhole", "b", big);
    Corvel::LoadedObjectHandle c(Corvel::ObjectKind::AudioClip, "XLargest", "c", big * 3);
    Start();
    Show("Profiler/Memory/Summary");
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, "<b>Please take sample first.</b>"));
    m_Gui.Click("Take Sample");
    Corvel::Application::RunFrames(1);
    const std::vector<std::string> labels = Labels();
    const auto header = std::find(labels.begin(), labels.end(), "<b>Type</b>");
    ASSERT_NE(header, labels.end());
    // The header takes three labels, so the cells begin at header + 3, and three rows of three
    // cells end at header + 12. The label just before the header is the summary line.
    const std::vector<std::string> rows(header + 3, header + 12);
    EXPECT_EQ(rows, (std::vector<std::string>{"XLargest", "1", "3.00 TB", "YOneWhole", "1", "1.00 TB", "ZTwoHalves",
                                              "2", "1.00 TB"}));
    const std::string& summary = *(header - 1);
    EXPECT_EQ(summary.rfind("<b>", 0), 0u);
    EXPECT_NE(summary.find(" obtained at 2027-01-15 08:00:00.</b>"), std::string::npos) << summary;
}

TEST_F(DebuggerPagesTests, KindPagesMarkDuplicatesAndShowAtMost300Rows)
{
    Corvel::Clock::Internal::SetUtcNow(Corvel::Clock::TimePoint(std::chrono::seconds(1'800'000'000)));
    std::vector<std::shared_ptr<Corvel::Texture2D>> textures;
    for (int i = 0; i < 3; i++) {
        // A 4 by 4 texture is counted as 64 bytes, so three make 192. The first of the equal
        // textures is the original and the other two count as duplicates, 128 bytes in total.
        textures.push_back(std::make_shared<Corvel::Texture2D>(4, 4));
        textures.back()->SetName("same {0} %s ##id"); // outside text: shown as it is
    }
    std::vector<std::unique_ptr<Corvel::LoadedObjectHandle>> meshes;
    // Sizes rise from 1000 to 1999 bytes, so the last mesh created must come first in the table.
    for (int i = 0; i < 1000; i++)
        meshes.push_back(std::make_unique<Corvel::LoadedObjectHandle>(Corvel::ObjectKind::Mesh, "Mesh",
                                                                       "mesh " + std::to_string(i), 1000 + i));
    Start();
    Show("Profiler/Memory/Texture");
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, "<b>Please take sample for Texture first.</b>"));
    m_Gui.Click("Take Sample for Texture");
    Corvel::Application::RunFrames(1);
    EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, "<b>3 Textures (192 Bytes) obtained at 2027-01-15 08:00:00, while 2 "
                                              "Textures (128 Bytes) might be duplicated.</b>"));
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "same {0} %s ##id"), 1);
    // A duplicate is coloured in each of its three cells, while the first texture of the group
    // keeps its plain name.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "<color=yellow>same {0} %s ##id</color>"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "<color=yellow>Texture2D</color>"), 2);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "<color=yellow>64 Bytes</color>"), 2);

    Show("Profiler/Memory/Mesh");
    m_Gui.Click("Take Sample for Mesh");
    Corvel::Application::RunFrames(1);
    const std::vector<std::string> meshLabels = Labels();
    // The table stops at 300 rows, but the summary checked below still counts all 1000. The prefix
    // has a lower-case m and a space, so the type cells and the headings are not counted.
    EXPECT_EQ(std::count_if(meshLabels.begin(), meshLabels.end(),
                            [](const std::string& text) { return text.rfind("mesh ", 0) == 0; }),
              300);
    const auto header = std::find(meshLabels.begin(), meshLabels.end(), "<b>Mesh Name</b>");
    ASSERT_NE(header, meshLabels.end());
    // Three column headings come first, so the cell at header + 3 is the name in the first row.
    EXPECT_EQ(*(header + 3), "mesh 999") << "largest first";
    EXPECT_EQ((header - 1)->rfind("<b>1000 Meshs (", 0), 0u) << *(header - 1);
}

TEST_F(DebuggerPagesTests, ObjectPoolPageColumnsAndNames)
{
    Corvel::Clock::Internal::SetUtcNow(Corvel::Clock::TimePoint(std::chrono::seconds(1'800'000'000)));
    auto* pools = Corvel::GameObject::Create("Pools")->AddComponent<QEL::ObjectPoolModule>();
    Start();
    Corvel::Object target1;
    Corvel::Object target2;
    // Registering as spawned counts one use and Spawn adds another, so the row must show 2. The
    // empty name is there to check that it is drawn as "<None>".
    auto* multi = pools->CreateMultiSpawnObjectPool<Pages::PooledThing>("multi");
    auto* nameless = Pages::PooledThing::Create("", &target1);
    multi->Register(nameless, true);
    (void)multi->Spawn("");
    auto* single = pools->CreateSingleSpawnObjectPool<Pages::PooledThing>("single");
    auto* named = Pages::PooledThing::Create("named", &target2);
    single->Register(named, true);
    pools->CreateSingleSpawnObjectPool<Pages::PooledThing>("empty");

    Show("Profiler/Object Pool");
    EXPECT_EQ(RowValue("Object Pool Count"), "3");
    const std::vector<std::string> labels = Labels();
    // Returns up to 21 labels starting at a title. The length is cut to what is left, so the copy
    // cannot run past the end, and an unknown title gives an empty list that the size check or
    // at() then reports.
    auto after = [&](const std::string& title) {
        const auto it = std::find(labels.begin(), labels.end(), title);
        return it == labels.end() ? std::vector<std::string>{}
                                  : std::vector<std::string>(it, it + std::min<std::ptrdiff_t>(21, labels.end() - it));
    };
    const std::vector<std::string> multiRows = after("<b>Object Pool: QELTest.PooledThing.multi</b>");
    // The title, eight row titles, the six column headers, then the objects' cells.
    ASSERT_EQ(multiRows.size(), 21u);
    // Index 0 is the title, 1 to 8 are row titles, 9 to 14 the headers and 15 to 20 the first
    // object's cells. The third header, index 11, depends on the pool: "Count" for multiple
    // spawning and "In Use" for single. Its cell is at index 17.
    EXPECT_EQ(multiRows[11], "<b>Count</b>");
    EXPECT_EQ(std::vector<std::string>(multiRows.begin() + 15, multiRows.begin() + 21),
              (std::vector<std::string>{"<None>", "False", "2", "True", "0", "2027-01-15 08:00:00"}));
    const std::vector<std::string> singleRows = after("<b>Object Pool: QELTest.PooledThing.single</b>");
    ASSERT_EQ(singleRows.size(), 21u);
    EXPECT_EQ(singleRows[11], "<b>In Use</b>");
    EXPECT_EQ(singleRows[15], "named");
    EXPECT_EQ(singleRows[17], "True");
    // An empty pool draws its notice in the place of the first object cell.
    EXPECT_EQ(after("<b>Object Pool: QELTest.PooledThing.empty</b>").at(15), "<i>Object Pool is Empty ...</i>");
}

TEST_F(DebuggerPagesTests, MemoryPoolPageGroupsByRootNamespaceAndSortsEitherName)
{
    Start();
    // Acquiring and releasing one object makes its type known to the memory pool, so that the page
    // has a row for it.
    QEL::MemoryPool::Release(QEL::MemoryPool::Acquire<Pages::Zed::Alpha>());
    QEL::MemoryPool::Release(QEL::MemoryPool::Acquire<Pages::Beta>());
    Show("Profiler/Reference Pool");
    // Collects the two names in drawing order, so the result shows the sorting. It also checks on
    // each call that the column heading fits the mode and that both types share one group, since
    // only the root namespace counts.
    auto names = [&](const char* header) {
        const std::vector<std::string> labels = Labels();
        std::vector<std::string> found;
        for (const std::string& text : labels)
            if (text.find("Alpha") != std::string::npos || text.find("Beta") != std::string::npos)
                found.push_back(text);
        EXPECT_NE(std::find(labels.begin(), labels.end(), header), labels.end()) << header;
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "<b>Assembly: QELTest</b>"), 1);
        return found;
    };
    EXPECT_EQ(names("<b>Class Name</b>"), (std::vector<std::string>{"Alpha", "Beta"}));
    m_Gui.Click("Show Full Class Name");
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(names("<b>Full Class Name</b>"), (std::vector<std::string>{"QELTest.Beta", "QELTest.Zed.Alpha"}));
    // Compared with the current setting and not with a fixed text, so the test holds whichever way
    // the strict check is configured.
    EXPECT_EQ(RowValue("Enable Strict Check"), QEL::MemoryPool::GetEnableStrictCheck() ? "True" : "False");
}

TEST_F(DebuggerPagesTests, InformationFormatters)
{
    struct Case
    {
        std::string Actual;
        std::string Expected;
    };
    // The cases sit on the borders: a negative battery level means unknown, -2 and -1 are special
    // sleep values, and a time scale changes its label at 0 and at 1. 960 px at 96 dpi is 10 in,
    // times 2.54 is 25.40 cm; a dpi of 0 gives the same result, so 96 is used in its place.
    const std::vector<Case> cases = {
        {DebuggerText::BatteryLevel(-1.0f), "Unavailable"},
        {DebuggerText::BatteryLevel(0.5f), QEL::Utility::Text::Format("{0:P0}", 0.5f)},
        {DebuggerText::SleepTimeout(-2), "System Setting"},
        {DebuggerText::SleepTimeout(-1), "Never Sleep"},
        {DebuggerText::SleepTimeout(30), "30"},
        {DebuggerText::TimeScale(0.0f), "0 [Pause]"},
        {DebuggerText::TimeScale(0.5f), "0.5 [Slower]"},
        {DebuggerText::TimeScale(1.0f), "1 [Normal]"},
        {DebuggerText::TimeScale(2.0f), "2 [Faster]"},
        {DebuggerText::ShaderLevel(45), "Shader Model 4.5"},
        {DebuggerText::ShaderLevel(50), "Shader Model 5.0"},
        {DebuggerText::ScreenLength(960, 96.0f), "960 px / 10.00 in / 25.40 cm"},
        {DebuggerText::ScreenLength(960, 0.0f), "960 px / 10.00 in / 25.40 cm"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.Actual, test.Expected);
    // The percentage case above uses the same formatter for both sides, so the digits are checked
    // here on their own.
    EXPECT_EQ(DebuggerText::BatteryLevel(0.5f).rfind("50", 0), 0u);
}

TEST_F(DebuggerPagesTests, EveryBuiltInPageDrawsItsRows)
{
    Corvel::GameObject::Create("Resource")->AddComponent<QEL::ResourceModule>();
    Start();
    // Sets an unknown battery so that the row checked below does not depend on the machine running
    // the test.
    Corvel::DeviceInfo::Internal::SetBattery(-1.0f, Corvel::BatteryStatus::Unknown);
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"Information/System", "<b>System Information</b>"},
        {"Information/Environment", "<b>Environment Information</b>"},
        {"Information/Screen", "<b>Screen Information</b>"},
        {"Information/Graphics", "<b>Graphics Information</b>"},
        {"Information/Input/Summary", "<b>Input Summary Information</b>"},
        {"Information/Input/Touch", "<b>Input Touch Information</b>"},
        {"Information/Input/Location", "<b>Input Location Information</b>"},
        {"Information/Input/Acceleration", "<b>Input Acceleration Information</b>"},
        {"Information/Input/Gyroscope", "<b>Input Gyroscope Information</b>"},
        {"Information/Input/Compass", "<b>Input Compass Information</b>"},
        {"Information/Other/Scene", "<b>Scene Information</b>"},
        {"Information/Other/Path", "<b>Path Information</b>"},
        {"Information/Other/Time", "<b>Time Information</b>"},
        {"Information/Other/Quality", "<b>Quality Level</b>"},
        {"Profiler/Summary", "<b>Profiler Information</b>"},
        {"Profiler/Memory/All", "<b>Object Runtime Memory Information</b>"},
        {"Profiler/Memory/ScriptableObject", "<b>ScriptableObject Runtime Memory Information</b>"},
    };
    // Only the page's heading is checked here; values are compared below for rows that are the
    // same on each run.
    for (const auto& [path, title] : pages) {
        Show(path);
        EXPECT_TRUE(m_Gui.Has(GuiItemKind::Label, title)) << path;
    }
    Show("Information/System");
    EXPECT_EQ(RowValue("Battery Level"), "Unavailable");
    EXPECT_EQ(RowValue("Operating System Family"), "Linux");
    Show("Information/Graphics");
    // Each value is recorded as one label button, so adding or removing a graphics row means
    // changing this number.
    EXPECT_EQ(m_Gui.GetTexts(GuiItemKind::LabelButton).size(), 70u);
    Show("Information/Environment");
    EXPECT_EQ(RowValue("Resource Version"), "Unknown (0)");
    EXPECT_EQ(RowValue("Game Framework Version"), "2023.04.31");
    Show("Information/Screen");
    EXPECT_EQ(RowValue("Current Resolution"), "1280 x 720 @ 60Hz"); // the engine's headless screen
    EXPECT_EQ(RowValue("Sleep Timeout"), "System Setting");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DebuggerPagesTests, SensorRowsFollowTheirSwitchAndQualityLevelsSwitch)
{
    Start();
    Show("Information/Input/Gyroscope");
    // The rows with readings exist only while the sensor is enabled. After the click a second
    // frame is run, so that the page is drawn with the new state before it is read.
    EXPECT_EQ(RowValue("Enabled"), "False");
    EXPECT_EQ(RowValue("Attitude"), "<no row Attitude>");
    m_Gui.Click("Enable");
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(RowValue("Enabled"), "True");
    EXPECT_NE(RowValue("Attitude"), "<no row Attitude>");
    m_Gui.Click("Disable");
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(RowValue("User Acceleration"), "<no row User Acceleration>");

    Show("Information/Input/Location");
    m_Gui.Click("Enable");
    Corvel::Application::RunFrames(2);
    // Asking for the service is not enough: when it fails to start, the status row says so and the
    // position rows stay hidden.
    EXPECT_EQ(RowValue("Status"), "Failed") << "a desktop has no location service";
    EXPECT_EQ(RowValue("Longitude"), "<no row Longitude>");

    Show("Information/Other/Quality");
    const std::vector<std::string> names = Corvel::QualitySettings::GetNames();
    m_Gui.Click(names.front());
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(Corvel::QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(Corvel::QualitySettings::GetLastAppliedExpensiveChanges());
    EXPECT_EQ(RowValue("Current Quality Level"), names.front());
    // Both clicks are queued before the frames run. The toggle must take effect ahead of the level
    // change for the last level to be applied with expensive changes, unlike the first one.
    m_Gui.Click("Apply expensive changes on quality level change.");
    m_Gui.Click(names.back());
    Corvel::Application::RunFrames(2);
    EXPECT_EQ(Corvel::QualitySettings::GetQualityLevel(), static_cast<int>(names.size()) - 1);
    EXPECT_TRUE(Corvel::QualitySettings::GetLastAppliedExpensiveChanges());
}

TEST_F(DebuggerPagesTests, FullWindowKeepsItsSizeOnImGui)
{
    // ImGui core with no backend: every page fits the window, so the window never grows to its content.
    Corvel::ImGuiGui::Options options;
    options.LoadFonts = false;
    Corvel::ImGuiGui gui(options);
    Corvel::Gui::Internal::Install(&gui);
    Start();
    // Fills the console with more lines than fit, so that a page which grew with its content would
    // show it.
    for (int i = 0; i < 200; i++)
        Corvel::Console::Log("line " + std::to_string(i));
    for (const char* path : {"Console", "Other/Settings", "Information/Graphics", "Profiler/Memory/Summary"}) {
        SCOPED_TRACE(path);
        // An ImGui window that sizes itself to its content needs more than one frame to settle, so
        // four frames are run before the rectangle is compared.
        Show(path, 4);
        EXPECT_EQ(m_Module->GetWindowRect(), DebuggerModule::DefaultWindowRect);
    }
    // The local GUI is destroyed at the end of this test, ahead of TearDown, so the fixture's own
    // one is installed again first.
    Corvel::Gui::Internal::Install(&m_Gui);
}

} // namespace
} // namespace QELTest
