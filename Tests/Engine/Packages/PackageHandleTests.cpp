/*
 * Drives asset packages through their handles, from load to release and unload, with the frame
 * loop advanced by hand. The fixture gives each test an initialized offline package, and tests
 * that need all bundles at hand switch to editor mode first. Releasing a handle only drops a
 * reference; the bundle and its objects go at a later unload, or at once when an unload is forced.
 * Asynchronous loads progress while frames run, or inside the call when something waits for them.
 * The operation test also steps the scheduler directly under a fake clock, and the scene test
 * covers suspended loads.
 */
#include <gtest/gtest.h>

#include "Engine/Packages/PackageSystem.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Tasks/Scheduler.h"
#include "Engine/Tasks/Tasks.h"
#include "Tests/Support/PackageFixture.h"

using namespace Corvel;
using CorvelTest::TestPackage;

namespace PackageHandleTestsNs {
// The class behind the "Settings" data asset. Its field is registered by name below, which lets
// the loader turn the asset's data into a PackageSettings with Speed set.
struct PackageSettings : Object
{
    int Speed = 0;
};
} // namespace PackageHandleTestsNs

CORVEL_TYPE_FIELDS(PackageHandleTestsNs::PackageSettings, "Tests.PackageSettings", Corvel::Object)
{
    fields.Add("Speed", &PackageHandleTestsNs::PackageSettings::Speed);
}

namespace {

class PackageHandleTests : public CorvelTest::PackageFixture
{
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        m_Package = InitPackage(OfflineParams());
        // A fatal assertion, since the tests go on to use the package without checking it again.
        ASSERT_TRUE(m_Package->IsInitialized());
    }

    /// Editor mode: every bundle (the remote-only ones too) lies beside the manifest.
    void UseEditorMode()
    {
        // SetUp has already built an offline package, so the whole system is torn down and started
        // again before the package is initialized in another mode. Handles taken before this call
        // belong to the old system.
        PackageSystem::Destroy();
        PackageSystem::Initialize();
        EditorSimulateModeParameters params;
        params.PublicKey = TestPackage::Get().PublicKey;
        params.DecryptionServices = m_Decryption;
        params.SimulateManifestFilePath =
            TestPackage::Get().ServerDir + "/" + PackageManifest::ManifestFileName(TestPackage::Name, "1.0.0");
        m_Package = InitPackage(params);
        ASSERT_TRUE(m_Package->IsInitialized());
    }

    std::shared_ptr<AssetPackage> m_Package;
};

TEST_F(PackageHandleTests, AReleasedHandleReadsNullWhileItsAssetLivesUntilTheBundleIsUnloaded)
{
    // The text is fetched while the handle is valid and kept in a local pointer, because the
    // handle gives null once it is released.
    auto handle = m_Package->LoadAssetSync("Title");
    ASSERT_EQ(handle->Status(), OperationStatus::Succeed) << handle->LastError();
    auto text = handle->GetAssetObject<TextAsset>();
    ASSERT_TRUE(text);
    EXPECT_EQ(handle->GetAssetInfo().AssetPath, "Texts/Title.txt");
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 1);

    handle->Release();
    EXPECT_FALSE(handle->IsValid());
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->Status(), OperationStatus::None);
    EXPECT_EQ(handle->GetAssetObject(), nullptr);
    // The asset info survives the release, although the status and the object do not.
    EXPECT_EQ(handle->GetAssetInfo().Address, "Title");
    handle->Release(); // twice is harmless
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 0);

    // Released is not unloaded: the bundle and the object stay until the next unload.
    EXPECT_TRUE(m_Package->IsBundleLoaded("texts"));
    EXPECT_FALSE(text->IsDestroyed());
    EXPECT_EQ(text->GetText(), "Hello");
    m_Package->UnloadUnusedAssets();
    EXPECT_FALSE(m_Package->IsBundleLoaded("texts"));
    // The shared pointer keeps the C++ object in memory, but unloading marks it destroyed and
    // empties its text. Code that holds an asset past an unload must therefore check IsDestroyed
    // and not just the pointer.
    EXPECT_TRUE(text->IsDestroyed());
    EXPECT_EQ(text->GetText(), "");

    // A later load makes a fresh object.
    auto again = m_Package->LoadAssetSync("Title");
    // The old object is still held by "text", so its address cannot have been reused and the
    // comparison is a real proof of a new object.
    EXPECT_NE(again->GetAssetObject(), text);
    EXPECT_EQ(again->GetAssetObject<TextAsset>()->GetText(), "Hello");
}

TEST_F(PackageHandleTests, BundlesGoAtTheFirstUnloadAfterTheirLastHandleIsReleased)
{
    // Hero's bundle depends on the texts bundle.
    auto hero = m_Package->LoadAssetSync("Hero");
    auto hero2 = m_Package->LoadAssetSync("Hero");
    auto title = m_Package->LoadAssetSync("Title");
    auto prototype = hero->GetAssetObject<GameObjectAsset>();
    ASSERT_TRUE(prototype);
    EXPECT_EQ(hero2->GetAssetObject(), prototype); // one load, shared
    // References are counted per handle and not per asset: two for Hero and one for Title.
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 3);

    // One release, then the bundles expected to be loaded after the unload that follows it. A null
    // handle makes a step that only unloads.
    struct Step
    {
        std::shared_ptr<AssetHandle> Release;
        bool Prefabs, Texts;
    };
    const Step steps[] = {
        {nullptr, true, true},
        {hero, true, true},    // hero2 still holds the load
        {hero2, false, true},  // title still holds the texts bundle
        {title, false, false},
    };
    int i = 0;
    // These hold what was loaded after the previous step. Comparing with them between the release
    // and the unload proves that the release alone changes nothing.
    bool prefabs = true, texts = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        if (step.Release)
            step.Release->Release();
        // Never at the release itself.
        EXPECT_EQ(m_Package->IsBundleLoaded("prefabs"), prefabs);
        EXPECT_EQ(m_Package->IsBundleLoaded("texts"), texts);
        // In the third step this drops the prefabs bundle, while texts stays because title still
        // holds it. Only when title goes as well does texts follow.
        m_Package->UnloadUnusedAssets();
        prefabs = m_Package->IsBundleLoaded("prefabs");
        texts = m_Package->IsBundleLoaded("texts");
        EXPECT_EQ(prefabs, step.Prefabs);
        EXPECT_EQ(texts, step.Texts);
    }
    EXPECT_TRUE(prototype->IsDestroyed());
    EXPECT_FALSE(prototype->GetTemplate());
    // The prototype pointer outlives its bundle, but its template is gone, so instantiating throws
    // instead of giving null.
    EXPECT_THROW(prototype->Instantiate(), InvalidOperationException);
    EXPECT_EQ(m_Package->GetLoadedBundleCount(), 0);
}

TEST_F(PackageHandleTests, AnUnfinishedReleasedLoadGoesOnAndIsDroppedOnceDone)
{
    auto handle = m_Package->LoadAssetAsync("GameConfig");
    // The reference goes at once, but the load that was started is not cancelled.
    handle->Release();
    m_Package->UnloadUnusedAssets(); // the load is still running: kept
    Application::RunFrames(3);
    EXPECT_TRUE(m_Package->IsBundleLoaded("config"));
    // The load has finished by now and nobody holds it, so the same call that kept the bundle
    // before now drops it.
    m_Package->UnloadUnusedAssets();
    EXPECT_FALSE(m_Package->IsBundleLoaded("config"));
}

TEST_F(PackageHandleTests, CompletedFiresOnceAtCompletionOrAtOnceWhenDone)
{
    auto handle = m_Package->LoadAssetAsync("Hero");
    int a = 0, b = 0, c = 0;
    // Kept in a variable because adding and removing must be given the same callback.
    const AssetHandle::CompletedCallback removed(&b, 1, [&](AssetHandle&) { ++b; });
    handle->AddCompleted(AssetHandle::CompletedCallback(&a, 1, [&](AssetHandle& h) {
        ++a;
        EXPECT_EQ(h.Status(), OperationStatus::Succeed);
    }));
    handle->AddCompleted(removed);
    handle->RemoveCompleted(removed);
    EXPECT_FALSE(handle->IsDone());
    Application::RunUntil([&] { return handle->IsDone(); }, 100);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    handle->AddCompleted(AssetHandle::CompletedCallback(&c, 1, [&](AssetHandle&) { ++c; }));
    // The handle is already done, so the callback runs inside AddCompleted with no frame in
    // between.
    EXPECT_EQ(c, 1);
    Application::RunFrames(2);
    // More frames do not raise the first callback again.
    EXPECT_EQ(a, 1);

    // A failed load completes too, and a released handle hears nothing more.
    auto missing = m_Package->LoadAssetAsync("NoSuchAsset");
    int failed = 0;
    missing->AddCompleted(AssetHandle::CompletedCallback(&failed, 1, [&](AssetHandle& h) {
        ++failed;
        EXPECT_EQ(h.LastError(), "The asset 'NoSuchAsset' is not in the package 'TestPackage'.");
    }));
    // No frame has run since the load was requested: an unknown address fails at once, and the
    // callback is told so immediately.
    EXPECT_EQ(failed, 1);
    auto late = m_Package->LoadAssetAsync("GameConfig");
    int heard = 0;
    late->AddCompleted(AssetHandle::CompletedCallback(&heard, 1, [&](AssetHandle&) { ++heard; }));
    // Released before completion, so the callback added earlier is dropped. The one added after
    // the frames stays silent too, although a live finished handle would call it on the spot.
    late->Release();
    Application::RunFrames(5);
    late->AddCompleted(AssetHandle::CompletedCallback(&heard, 2, [&](AssetHandle&) { ++heard; }));
    EXPECT_EQ(heard, 0);
}

TEST_F(PackageHandleTests, WaitForAsyncCompleteAndASyncLoadFinishAnAsyncLoadInTheCall)
{
    auto async = m_Package->LoadAssetAsync("Hero");
    int completed = 0;
    async->AddCompleted(AssetHandle::CompletedCallback(&completed, 1, [&](AssetHandle&) { ++completed; }));
    ASSERT_FALSE(async->IsDone());
    // Both handles share one load of Hero, so the sync call has to finish the async one before it
    // can return.
    auto sync = m_Package->LoadAssetSync("Hero");
    EXPECT_TRUE(async->IsDone());
    EXPECT_EQ(completed, 1); // raised before the sync load returned
    EXPECT_EQ(sync->GetAssetObject(), async->GetAssetObject());
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 2);

    auto other = m_Package->LoadAssetAsync("GameConfig");
    int otherCompleted = 0;
    other->AddCompleted(AssetHandle::CompletedCallback(&otherCompleted, 1, [&](AssetHandle&) { ++otherCompleted; }));
    // No frame runs here. The wait itself carries the load to its end and raises the callback
    // before returning.
    other->WaitForAsyncComplete();
    EXPECT_EQ(otherCompleted, 1);
    EXPECT_EQ(other->Status(), OperationStatus::Succeed);
    EXPECT_EQ(other->Progress(), 1.0f);
}

// Loads an asset and gives back its object, or null when the wait is cancelled. The location is
// taken by value so that it lives in the coroutine's frame across the wait; the package is a
// reference and must outlive the task.
Task<std::shared_ptr<AssetObject>> LoadAwaited(AssetPackage& package, std::string location, CancellationToken token)
{
    auto handle = package.LoadAssetAsync(location);
    const bool loaded = co_await WaitForHandle(handle, token);
    // The object must be read before the release below, since a released handle gives null. The
    // release runs on both outcomes, so a cancelled wait leaves no reference behind.
    std::shared_ptr<AssetObject> result = loaded ? handle->GetAssetObject() : nullptr;
    handle->Release();
    co_return result;
}

TEST_F(PackageHandleTests, AnAwaitedLoadEndsWithNullWhenCancelledAndItsHandleIsReleased)
{
    CancellationTokenSource source;
    auto cancelled = LoadAwaited(*m_Package, "Hero", source.Token());
    auto completed = LoadAwaited(*m_Package, "GameConfig", {});
    // Cancelled before any frame has run, so neither load has had the chance to finish. The second
    // task has an empty token and is not affected.
    source.Cancel();
    Application::RunUntil([&] { return cancelled.IsCompleted() && completed.IsCompleted(); }, 100);
    ASSERT_TRUE(cancelled.IsCompleted());
    EXPECT_EQ(cancelled.GetResult(), nullptr);
    ASSERT_TRUE(completed.IsCompleted());
    ASSERT_TRUE(std::dynamic_pointer_cast<DataAsset>(completed.GetResult()));
    // Both tasks released their handles, including the cancelled one.
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 0);
    Application::RunFrames(5); // the cancelled load went on
    EXPECT_TRUE(m_Package->IsBundleLoaded("prefabs"));
}

TEST_F(PackageHandleTests, TemplatesInstantiateIntoTheSceneAndInstancesOutliveTheirBundle)
{
    auto handle = m_Package->LoadAssetAsync("Hero");
    GameObject* parent = GameObject::Create("Parent");
    GameObject* hero = handle->InstantiateSync(parent->transform()); // finishes the load first
    ASSERT_NE(hero, nullptr) << handle->LastError();
    EXPECT_TRUE(hero->IsInScene());
    // The path uses the name the instance really got, so the check does not depend on how
    // instances are named. It shows that the children were copied and that the parent was applied.
    EXPECT_NE(GameObject::Find("Parent/" + hero->GetName() + "/Weapon"), nullptr);
    // The check after the unload goes through this reference and not the raw pointer, which could
    // not tell whether the object still exists.
    Ref<GameObject> instance = hero;
    handle->Release();
    EXPECT_EQ(handle->InstantiateSync(), nullptr);
    m_Package->UnloadUnusedAssets();
    // An instance belongs to the scene and not to the bundle, so it stays when the bundle of its
    // template is unloaded.
    EXPECT_TRUE(instance);
    // A non-template gives no instance.
    auto title = m_Package->LoadAssetSync("Title");
    EXPECT_EQ(title->InstantiateSync(), nullptr);
}

TEST_F(PackageHandleTests, AnExceptionFromAHookFailsTheLoadWithItsMessage)
{
    // Makes the decryption hook throw while the bundle is being opened. The load catches this: the
    // caller sees a failed handle and not an exception.
    m_Decryption->Throw = true;
    auto failed = m_Package->LoadAssetSync("GameConfig");
    EXPECT_EQ(failed->Status(), OperationStatus::Failed);
    EXPECT_EQ(failed->LastError(), "No key for config.");
    EXPECT_EQ(failed->GetAssetObject(), nullptr);
    m_Decryption->Throw = false;
    auto retried = m_Package->LoadAssetSync("GameConfig"); // a failed load is not reused
    EXPECT_EQ(retried->Status(), OperationStatus::Succeed) << retried->LastError();
    // Failed handles hold their reference like any other, until released.
    auto missing = m_Package->LoadAssetSync("NoSuchAsset");
    // Three handles are outstanding: failed, retried and missing. Releasing the two failed ones
    // leaves 1.
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 3);
    failed->Release();
    missing->Release();
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 1);
    m_Package->UnloadUnusedAssets();
    // The retried handle still holds the config bundle, so the release of the failed handle for
    // the same asset must not take it away.
    EXPECT_TRUE(m_Package->IsBundleLoaded("config"));
}

// A memory bundle is opened from the bytes the decryption services hand over, once per bundle.
TEST_F(PackageHandleTests, MemoryBundlesLoadFromTheBytesOfTheDecryptionServices)
{
    auto sync = m_Package->LoadAssetSync("Vault");
    ASSERT_EQ(sync->Status(), OperationStatus::Succeed) << sync->LastError();
    auto text = sync->GetAssetObject<TextAsset>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "kept in memory");
    auto async = m_Package->LoadAssetAsync("Vault");
    Application::RunUntil([&] { return async->IsDone(); }, 100);
    EXPECT_EQ(async->GetAssetObject(), sync->GetAssetObject());
    // The second load was asynchronous but found the bundle already open, so the services were
    // asked for its bytes once and not twice.
    EXPECT_EQ(m_Decryption->MemoryLoads, 1);
    sync->Release();
    async->Release();
    m_Package->UnloadUnusedAssets();
    EXPECT_FALSE(m_Package->IsBundleLoaded("vault"));

    // The bundle had to be unloaded first. With it still loaded, the services would not be asked
    // again and the hook could not fail.
    m_Decryption->Throw = true;
    auto failed = m_Package->LoadAssetSync("Vault");
    EXPECT_EQ(failed->Status(), OperationStatus::Failed);
    EXPECT_EQ(failed->LastError(), "No key for vault.");
    failed->Release();
}

TEST_F(PackageHandleTests, SubAssetsAndRawFiles)
{
    UseEditorMode();
    auto sub = m_Package->LoadSubAssetsAsync("Levels");
    sub->WaitForAsyncComplete();
    ASSERT_EQ(sub->Status(), OperationStatus::Succeed) << sub->LastError();
    ASSERT_TRUE(sub->GetSubAssetObject<TextAsset>("Level2"));
    EXPECT_EQ(sub->GetSubAssetObject<TextAsset>("Level2")->GetText(), "two");
    // An unknown sub-asset name gives null, although the handle as a whole has succeeded.
    EXPECT_EQ(sub->GetSubAssetObject("Level3"), nullptr);
    EXPECT_EQ(sub->GetSubAssetObjects<TextAsset>().size(), 2u);
    sub->Release();
    // A released handle lists no objects at all, in line with the null of a released asset handle.
    EXPECT_TRUE(sub->AllAssetObjects().empty());

    auto raw = m_Package->LoadRawFileAsync("Readme");
    Application::RunUntil([&] { return raw->IsDone(); }, 100);
    EXPECT_EQ(raw->GetRawFileText(), "read me\n") << raw->LastError();
    EXPECT_FALSE(raw->GetRawFilePath().empty());
    // Raw files and ordinary assets have separate load calls. Using the wrong one gives a failed
    // handle with a message, not an exception.
    EXPECT_EQ(m_Package->LoadAssetSync("Readme")->LastError(), "The asset 'Readme' is a raw file; load it as one.");
    EXPECT_EQ(m_Package->LoadRawFileSync("Title")->LastError(), "The asset 'Title' is not a raw file.");
}

TEST_F(PackageHandleTests, ScenesLoadAdditiveOrSingleAndWaitWhileSuspended)
{
    UseEditorMode();
    // A marker in the current scene: an additive load must keep it and a single load must remove
    // it.
    GameObject::Create("Old");
    auto additive = m_Package->LoadSceneAsync("Arena", LoadSceneMode::Additive);
    Application::RunUntil([&] { return additive->IsDone(); }, 100);
    ASSERT_EQ(additive->Status(), OperationStatus::Succeed) << additive->LastError();
    EXPECT_EQ(additive->SceneObject().name, "Arena");
    EXPECT_TRUE(additive->SceneObject().IsValid());
    EXPECT_NE(GameObject::Find("ArenaRoot"), nullptr);
    EXPECT_NE(GameObject::Find("Old"), nullptr);

    // The last argument starts the load suspended. Ten frames go by without it completing, and the
    // current scene stays untouched until UnSuspend is called.
    auto single = m_Package->LoadSceneAsync("Arena", LoadSceneMode::Single, true);
    Application::RunFrames(10);
    EXPECT_FALSE(single->IsDone());
    EXPECT_FALSE(single->SceneObject().IsValid());
    EXPECT_NE(GameObject::Find("Old"), nullptr);
    EXPECT_TRUE(single->UnSuspend());
    Application::RunUntil([&] { return single->IsDone(); }, 100);
    ASSERT_EQ(single->Status(), OperationStatus::Succeed) << single->LastError();
    // One more frame runs before the old objects are looked up, so the test does not demand that
    // they are gone the moment the handle is done.
    Application::RunFrames(1);
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_NE(GameObject::Find("ArenaLight"), nullptr);
    // UnSuspend returns true when it lets a waiting load go on, and false here because the load is
    // already over.
    EXPECT_FALSE(single->UnSuspend());
}

// Reports the type name "DataAsset" but is a class of its own, so a cast to it succeeds only if
// the registered factory made the object. It keeps the number of bytes the factory was given.
class CustomAsset final : public AssetObject
{
public:
    CustomAsset(std::string name, std::size_t size) : AssetObject(std::move(name), "DataAsset"), Size(size) {}
    std::size_t Size;
};

TEST_F(PackageHandleTests, QueriesAndRegisteredAssetFactories)
{
    std::vector<std::string> addresses;
    // An asset needs only one of the tags asked for: "levels" alone matches one asset, both tags
    // together match two.
    for (const auto& info : m_Package->GetAssetInfos(std::vector<std::string>{"levels", "ui"}))
        addresses.push_back(info.Address);
    EXPECT_EQ(addresses, (std::vector<std::string>{"Title", "Levels"}));
    EXPECT_EQ(m_Package->GetAssetInfos("levels").size(), 1u);
    EXPECT_EQ(m_Package->GetAssetInfo("Config/GameConfig.asset.json")->Address, "GameConfig"); // by path too
    EXPECT_FALSE(m_Package->GetAssetInfo("Nothing"));
    // This check does not look the location up. "Nothing" passes although the package has no such
    // asset, while an empty location is refused.
    EXPECT_TRUE(m_Package->CheckLocationValid("Nothing"));
    EXPECT_FALSE(m_Package->CheckLocationValid(""));

    RegisterAssetFactory("DataAsset", [](const std::string& name, const std::string&, std::vector<std::uint8_t> bytes) {
        return std::make_shared<CustomAsset>(name, bytes.size());
    });
    auto custom = m_Package->LoadAssetSync("GameConfig");
    ASSERT_TRUE(custom->GetAssetObject<CustomAsset>()) << custom->LastError();
    EXPECT_GT(custom->GetAssetObject<CustomAsset>()->Size, 0u);
    // The release and the unload come before the next factory is registered. A load still in
    // memory would be shared, and the new factory would never be called.
    custom->Release();
    m_Package->UnloadUnusedAssets();
    RegisterAssetFactory("DataAsset", [](const std::string&, const std::string&, std::vector<std::uint8_t>) -> std::shared_ptr<AssetObject> {
        throw FormatException("not a clip");
    });
    EXPECT_EQ(m_Package->LoadAssetSync("GameConfig")->LastError(), "not a clip");
    // A null factory removes the custom one, so the data assets loaded below are DataAsset objects
    // again. The registration is not tied to one package, so leaving it in place could affect
    // other tests.
    RegisterAssetFactory("DataAsset", nullptr);

    // A data asset of a registered class is also that object.
    auto settings = m_Package->LoadAssetSync("Settings")->GetAssetObject<DataAsset>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->GetObject<PackageHandleTestsNs::PackageSettings>());
    EXPECT_EQ(settings->GetObject<PackageHandleTestsNs::PackageSettings>()->Speed, 7);
    // The object is created once per asset: both calls give the same pointer.
    EXPECT_EQ(settings->GetObject(), settings->GetObject());
    m_Package->ForceUnloadAllAssets();
    EXPECT_EQ(settings->GetObject(), nullptr);
    auto config = m_Package->LoadAssetSync("GameConfig")->GetAssetObject<DataAsset>();
    ASSERT_TRUE(config);
    EXPECT_THROW((void)config->GetObject(), FormatException); // names no class
}

// Counts its calls and succeeds in the update whose number equals FinishAfter. The test for
// equality follows the increment, so 3 ends it in the third update, while -1 is never reached and
// makes an operation without end.
class CountingOperation final : public GameAsyncOperation
{
public:
    int Starts = 0, Updates = 0, FinishAfter = 3;

protected:
    void OnStart() override { ++Starts; }
    void OnUpdate() override
    {
        if (++Updates == FinishAfter)
            Succeed();
    }
};

TEST_F(PackageHandleTests, CustomOperationsRunInStartOrderWithinTheTimeSlice)
{
    auto op = std::make_shared<CountingOperation>();
    PackageSystem::StartOperation(op);
    // Starting only queues the operation; its status stays None until the scheduler gets to it.
    EXPECT_EQ(op->Status(), OperationStatus::None);
    Application::RunUntil([&] { return op->IsDone(); }, 20);
    EXPECT_EQ(op->Starts, 1);
    EXPECT_EQ(op->Updates, 3);
    EXPECT_EQ(op->Status(), OperationStatus::Succeed);
    EXPECT_EQ(op->Progress(), 0.0f); // the base never sets it

    // Waiting synchronously runs the updates in the call; one that never ends fails instead of hanging.
    auto quick = std::make_shared<CountingOperation>();
    // This operation was never handed to StartOperation. Waiting is enough to start it and run it
    // to its end.
    quick->WaitForAsyncComplete();
    EXPECT_EQ(quick->Status(), OperationStatus::Succeed);
    auto endless = std::make_shared<CountingOperation>();
    endless->FinishAfter = -1;
    endless->WaitForAsyncComplete();
    EXPECT_EQ(endless->Error(), "The operation cannot complete synchronously.");

    // The task runtime dropping every wait (an engine reset) does not stop the scheduler for good.
    internal::Scheduler_Reset();
    auto after = std::make_shared<CountingOperation>();
    PackageSystem::StartOperation(after);
    Application::RunUntil([&] { return after->IsDone(); }, 20);
    EXPECT_EQ(after->Updates, 3);

    // The clock moves 10 ms per reading; a 25 ms slice updates three operations, then stops.
    std::int64_t now = 0;
    PackageSystem::Internal::SetClock([&] { return now += 10; });
    PackageSystem::SetOperationSystemMaxTimeSlice(25);
    std::vector<std::shared_ptr<CountingOperation>> ops;
    for (int i = 0; i < 5; ++i) {
        ops.push_back(std::make_shared<CountingOperation>());
        // High enough that no operation finishes in the passes below, so they are all still
        // running when the system is destroyed.
        ops.back()->FinishAfter = 100;
        PackageSystem::StartOperation(ops.back());
    }
    PackageSystem::Update();
    std::vector<int> updates;
    for (auto& o : ops)
        updates.push_back(o->Updates);
    EXPECT_EQ(updates, (std::vector<int>{1, 1, 1, 0, 0}));
    // A slice of 0 still makes progress: one operation a pass.
    PackageSystem::SetOperationSystemMaxTimeSlice(0);
    PackageSystem::Update();
    // The next pass begins at the front again and does not resume where the last one stopped: the
    // first operation goes from 1 to 2 while the second stays at 1.
    EXPECT_EQ(ops[0]->Updates, 2);
    EXPECT_EQ(ops[1]->Updates, 1);

    // Destroy ends what still runs.
    PackageSystem::Destroy();
    // The last operation never got an update, yet it is ended as failed too, so whoever waits for
    // it is not left hanging.
    EXPECT_EQ(ops[4]->Status(), OperationStatus::Failed);
    EXPECT_EQ(ops[4]->Error(), "The package system was destroyed.");
    EXPECT_THROW(PackageSystem::StartOperation(std::make_shared<CountingOperation>()), InvalidOperationException);
}

TEST_F(PackageHandleTests, ForceUnloadEndsEveryHandleAndTheSystemCanBeRebuilt)
{
    auto done = m_Package->LoadAssetSync("Title");
    // No frame has run, so this load is still under way when the unload is forced. An ordinary
    // unload would have kept it.
    auto running = m_Package->LoadAssetAsync("Hero");
    auto text = done->GetAssetObject<TextAsset>();
    PackageSystem::ForceUnloadAllAssets();
    EXPECT_FALSE(done->IsValid());
    EXPECT_FALSE(running->IsValid());
    EXPECT_TRUE(running->IsDone());
    EXPECT_TRUE(text->IsDestroyed());
    EXPECT_EQ(m_Package->GetLoadedBundleCount(), 0);
    EXPECT_EQ(m_Package->GetOutstandingReferenceCount(), 0);
    done->Release(); // still harmless
    // Gives anything left of the interrupted load the chance to run before the package is used
    // again.
    Application::RunFrames(3);
    // The package object stays usable after a forced unload and loads the asset anew without being
    // initialized again.
    EXPECT_EQ(m_Package->LoadAssetSync("Title")->GetAssetObject<TextAsset>()->GetText(), "Hello");
}

} // namespace
