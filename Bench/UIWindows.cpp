// The window module over a real package: opening and closing 100 windows from a warm template (time
// per window through items_per_second, and heap allocations per window), and one frame with 50 open
// windows holding 500 widgets. Goal for the frame: the depth and visibility passes run only when a
// window is prepared or closed, so a frame in which nothing changed costs what the same scene costs
// without the window module (compare with the plain-scene frame).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "Engine/Packages/PackageSignature.h"
#include "Engine/Packages/PackageSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/GraphicRaycaster.h"
#include "Engine/UI/RectTransform.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Resource/AssetReference.h"
#include "GameFramework/UI/UIModule.h"
#include "GameFramework/UI/UIWidget.h"
#include "GameModule.h"

namespace {

constexpr int kWindows = 100;
constexpr int kFrameWindows = 50;
constexpr int kWidgetsPerWindow = 10;

class BenchWidget : public QEL::UIWidget {};

/// Creates its widgets over copies of `Prefab` (a rectangle with a canvas).
class BenchWindowBase : public QEL::UIWindow
{
public:
    // Both values are static in the common base, so one assignment in the `UIScene` constructor
    // serves each `BenchWindow<N>`. The pointer doesn't own the object and has to be set before a
    // window with widgets opens.
    static inline Corvel::GameObject* Prefab = nullptr;
    static inline int Widgets = 0;
    void BindMemberProperty() override
    {
        for (int i = 0; i < Widgets; ++i)
            CreateWidgetByPrefab<BenchWidget>(Prefab);
    }
};

// The window module is given a type to open or close, so each `N` yields a separate type and many
// windows can be open side by side.
template <int N>
class BenchWindow final : public BenchWindowBase {};

// The fold over the comma operator runs the lambda once for each `N`, from left to right, so entry
// `i` of the result is the type of `BenchWindow<i>`.
template <int... N>
std::vector<const Corvel::Type*> RegisterWindows(std::integer_sequence<int, N...>)
{
    std::vector<const Corvel::Type*> types;
    (
        [&] {
            const Corvel::Type* type = Corvel::Type::Register(
                Corvel::internal::MakeRegistration<BenchWindow<N>, QEL::UIWindow>("Bench.Window" + std::to_string(N),
                                                                                   Corvel::TypeKind::Class, nullptr));
            // Each type names the same address, "Window", which is the one template in the
            // package. Once that is loaded, opening a further window type needs no other asset.
            QEL::WindowAttribute::Register(type, QEL::WindowAttribute(QEL::UILayer::UI, false, "Window"));
            types.push_back(type);
        }(),
        ...);
    return types;
}

const std::vector<const Corvel::Type*>& WindowTypes()
{
    // A function-local static, so the types are registered once per process although several
    // benchmarks and each `UIScene` ask for them.
    static const std::vector<const Corvel::Type*> types = RegisterWindows(std::make_integer_sequence<int, kWindows>());
    return types;
}

void Run(const std::string& args)
{
    // The packing tool is looked up beside the running benchmark binary, so the working directory
    // doesn't matter.
    const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    // The arguments go through the shell as they are, so the caller passes them ready for it. The
    // tool's output is discarded; a non-zero status is the sign of failure.
    if (std::system((bin + "/qel-pack " + args + " > /dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("qel-pack failed: " + args);
}

/// The package "BenchUI" with one window template, built once into a temporary folder.
struct BuiltPackage
{
    std::string Root;
    std::string Buildin;
    Corvel::PackageSignature::Key PublicKey{};
};

const BuiltPackage& Package()
{
    static const BuiltPackage package = [] {
        BuiltPackage p;
        // `mkdtemp` replaces the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/bench_uiwindows_XXXXXX";
        p.Root = mkdtemp(pattern);
        std::filesystem::create_directories(p.Root + "/content");
        const char* rect = R"({"class": "Corvel.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})";
        // The stream is a temporary: it is closed at the end of the statement, so the file is
        // complete before the packing tool reads it. The same goes for the package description
        // below.
        std::ofstream(p.Root + "/content/Window.template.json")
            << R"({"name": "Window", "components": [)" << rect
            << R"(, {"class": "Corvel.Canvas"}, {"class": "Corvel.GraphicRaycaster"}], "children": [
                 {"name": "Nested", "components": [)" << rect << R"(, {"class": "Corvel.Canvas"}]},
                 {"name": "Body", "components": [)" << rect << R"(]}]})";
        std::ofstream(p.Root + "/package.json") << R"({"packageName": "BenchUI", "packageVersion": "1.0.0", "bundles": [
            {"name": "windows", "buildin": true, "assets": [{"file": "Window.template.json", "address": "Window"}]}]})";
        // The keys have to exist first: the build takes `key.key`, and `key.pub` is read back
        // afterwards as the public key that the scene hands to the package.
        Run("keygen --out " + p.Root + "/key");
        Run("build --content " + p.Root + "/content --description " + p.Root + "/package.json --key " + p.Root +
            "/key.key --out " + p.Root + "/server --buildin-out " + p.Root + "/buildin");
        p.Buildin = p.Root + "/buildin";
        p.PublicKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(p.Root + "/key.pub"), "public key");
        std::atexit([] { std::filesystem::remove_all(Package().Root); });
        return p;
    }();
    return package;
}

/// A scene with the package as the default one, a UI root, the window module and the facade; the
/// window template is loaded once (warm).
struct UIScene
{
    // The order matters: the storage root is set before the package system starts, the package is
    // ready before it becomes the default, and the module has its UI root before the first window
    // opens.
    explicit UIScene(int widgetsPerWindow)
    {
        const BuiltPackage& built = Package();
        Corvel::Storage::SetDataRoot(built.Root + "/data");
        Corvel::PackageSystem::Initialize();
        auto package = Corvel::PackageSystem::CreatePackage("BenchUI");
        Corvel::OfflinePlayModeParameters params;
        params.PublicKey = built.PublicKey;
        params.BuildinRootDirectory = built.Buildin;
        auto init = package->InitializeAsync(params);
        // Initialisation is asynchronous; the status is read only after this wait.
        init->WaitForAsyncComplete();
        if (init->Status() != Corvel::OperationStatus::Succeed)
            throw std::runtime_error("package: " + init->Error());
        Corvel::PackageSystem::SetDefaultPackage(package);

        // This gives the path "UI/UIRoot", by which the plain-scene benchmark finds the root
        // again.
        Corvel::GameObject* root = Corvel::GameObject::Create("UIRoot", Corvel::GameObject::Create("UI")->transform());
        root->AddComponent<Corvel::RectTransform>();
        root->AddComponent<Corvel::Canvas>();
        Corvel::GameObject* framework = Corvel::GameObject::Create("Framework");
        Module = framework->AddComponent<QEL::UIModule>();
        Module->SetUIRoot(root->transform());
        framework->AddComponent<::GameModule>();

        Corvel::GameObject* prefab = Corvel::GameObject::Create("WidgetPrefab");
        prefab->AddComponent<Corvel::RectTransform>();
        prefab->AddComponent<Corvel::Canvas>()->SetSortingOrder(3);
        // The prefab belongs to this scene, so the static pointer is good only while the scene
        // lives; the next `UIScene` replaces it.
        BenchWindowBase::Prefab = prefab;
        BenchWindowBase::Widgets = widgetsPerWindow;
        Corvel::Application::RunFrames(1);

        // Warm the template: open and close one window.
        Module->OpenUIAsync(WindowTypes()[0])->WaitForAsyncComplete();
        // The warm-up window is closed again, and the frame after it lets the closed instance go,
        // so a benchmark starts without open windows.
        Module->CloseWindow(WindowTypes()[0]);
        Corvel::Application::RunFrames(1);
    }
    // Takes things down roughly in the reverse order of the constructor: modules first, then the
    // scene, then the package system, and the storage paths last. This state is global, so the
    // next benchmark's scene in the same process needs it cleared.
    ~UIScene()
    {
        // A destructor is `noexcept` by default, so an exception that left it would end the
        // process; it is dropped here and the remaining steps still run.
        try {
            QEL::GameFrameworkModuleSystem::Shutdown();
        } catch (...) {
        }
        QEL::GameModuleSystem::Shutdown(QEL::ShutdownType::None);
        Corvel::Application::Internal::Reset();
        ::GameModule::Internal::Clear();
        Corvel::PackageSystem::Destroy();
        Corvel::Storage::ResetPaths();
    }

    // Not owned here: the component belongs to the "Framework" object.
    QEL::UIModule* Module = nullptr;
};

} // namespace

// Times only the opening and closing. All 100 windows are open at once before the first is closed,
// and they close in the order in which they were opened.
static void BM_UIWindows_OpenClose100(benchmark::State& state)
{
    UIScene scene(0);
    const auto& types = WindowTypes();
    long long allocations = 0;
    for (auto _ : state) {
        // Counted inside each pass rather than around the whole loop, because the untimed frame at
        // the end of the pass may allocate as well and must not be charged to the windows.
        const long long before = AllocationCount();
        for (int i = 0; i < kWindows; ++i)
            scene.Module->OpenUIAsync(types[static_cast<std::size_t>(i)])->WaitForAsyncComplete();
        for (int i = 0; i < kWindows; ++i)
            scene.Module->CloseWindow(types[static_cast<std::size_t>(i)]);
        allocations += AllocationCount() - before;
        // Closed instances go at the end of the frame; the operations leave the scheduler.
        state.PauseTiming();
        Corvel::Application::RunFrames(1);
        state.ResumeTiming();
    }
    // Counting windows rather than passes makes items_per_second the number of windows opened and
    // closed per second.
    state.SetItemsProcessed(state.iterations() * kWindows);
    // The total is divided by the windows here and by the iterations through the flag: 60,000
    // allocations in 3 iterations give 600, then 200 per window.
    state.counters["allocs_per_window"] =
        benchmark::Counter(static_cast<double>(allocations) / kWindows, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UIWindows_OpenClose100)->Unit(benchmark::kMicrosecond);

/// One frame with 50 open windows of 10 widgets each.
static void BM_UIWindows_Frame50Windows500Widgets(benchmark::State& state)
{
    UIScene scene(kWidgetsPerWindow);
    const auto& types = WindowTypes();
    // Uses the first 50 of the 100 types; with 10 widgets each, that makes the 500 widgets.
    for (int i = 0; i < kFrameWindows; ++i)
        scene.Module->OpenUIAsync(types[static_cast<std::size_t>(i)])->WaitForAsyncComplete();
    // These frames take up the work left over from opening, so that the timed loop sees a scene in
    // which nothing changes.
    Corvel::Application::RunFrames(2);
    const long long before = AllocationCount();
    for (auto _ : state)
        Corvel::Application::RunFrames(1);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
    // A plain value without the averaging flag: the size of the window stack after the timed
    // frames, which shows that the windows were still there.
    state.counters["windows"] = static_cast<double>(scene.Module->GetStack().size());
}
BENCHMARK(BM_UIWindows_Frame50Windows500Widgets)->Unit(benchmark::kMicrosecond);

/// Objects like those of the 50 windows and their widgets (asset references included), without the
/// window module: the frame cost of the objects alone.
static void BM_UIWindows_FramePlainScene(benchmark::State& state)
{
    UIScene scene(0);
    // Removed at once rather than at the end of a frame, so that the module takes no part in the
    // frames below. `scene.Module` dangles from here on and must not be used; the destructor of
    // `UIScene` doesn't touch it.
    Corvel::DestroyImmediate(scene.Module);
    Corvel::Transform* root = Corvel::GameObject::Find("UI/UIRoot")->transform();
    // Each pass builds 13 objects: the window, two children and 10 widget copies. That makes 650
    // for the 50 windows, and the layout has to follow the template in `Package()` for the
    // comparison to hold.
    for (int i = 0; i < kFrameWindows; ++i) {
        Corvel::GameObject* window = Corvel::GameObject::Create("Window", root);
        window->AddComponent<Corvel::RectTransform>();
        window->AddComponent<Corvel::Canvas>();
        window->AddComponent<Corvel::GraphicRaycaster>();
        QEL::AssetReference::BindAssetReference(window);
        for (const char* child : {"Nested", "Body"})
            Corvel::GameObject::Create(child, window->transform())->AddComponent<Corvel::RectTransform>();
        // Only "Nested" carries a canvas in the template; "Body" is a bare rectangle.
        window->transform()->Find("Nested")->gameObject()->AddComponent<Corvel::Canvas>();
        for (int w = 0; w < kWidgetsPerWindow; ++w)
            QEL::AssetReference::BindAssetReference(Corvel::Instantiate(BenchWindowBase::Prefab, window->transform()));
    }
    // The same two settling frames as in the window benchmark, so both loops start from a
    // comparable state.
    Corvel::Application::RunFrames(2);
    for (auto _ : state)
        Corvel::Application::RunFrames(1);
}
BENCHMARK(BM_UIWindows_FramePlainScene)->Unit(benchmark::kMicrosecond);
