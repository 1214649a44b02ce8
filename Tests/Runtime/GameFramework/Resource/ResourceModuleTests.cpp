/*
 * Tests the resource module as a component driven by frames: it configures the manager in the
 * first frame, loads assets, and schedules the unloading of unused ones. The fixture replaces the
 * engine's unload and the garbage collector with counters, so a test can tell in which frame an
 * unload starts, ends and is followed by a collection. A test creates the module, sets its fields
 * before the first RunFrames and afterwards reads the counters or the package's reference count.
 * The replacements and the time scale are process-wide and are put back in TearDown.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageAssets.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameModule.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/RealTimeFrames.h"

using namespace QEL;

namespace {

class ResourceModuleTests : public QELTest::ResourceManagerFixture
{
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        ResourceModule::Internal::SetUnloadStarter([this] {
            ++m_Starts;
            // Copied at the start, so an unload that is running keeps its length even if the field
            // changes. With 3 polls the countdown goes 2, 1, 0, which means false, false and then
            // done at the third poll.
            const int polls = m_PollsUntilDone;
            return std::function<bool()>([this, left = polls]() mutable {
                if (--left > 0)
                    return false;
                ++m_Completions;
                return true;
            });
        });
        ResourceModule::Internal::SetGarbageCollector([this] { ++m_Collections; });
    }
    void TearDown() override
    {
        // Both replacements hold a pointer to this fixture, so they must be gone before it is.
        ResourceModule::Internal::SetUnloadStarter(nullptr);
        ResourceModule::Internal::SetGarbageCollector(nullptr);
        Corvel::Time::SetTimeScale(1.0f);
        ResourceManagerFixture::TearDown();
    }

    /// A framework object with the root module (unless `withRoot` is false) and the resource module.
    ResourceModule* CreateModule(bool withRoot = true)
    {
        auto* go = Corvel::GameObject::Create("Framework");
        if (withRoot)
            go->AddComponent<RootModule>();
        auto* module = go->AddComponent<ResourceModule>();
        // Set after AddComponent, as callers do with further fields; that works because the
        // manager is configured in the first frame and not when the component is added.
        module->packageName = CorvelTest::TestPackage::Name;
        return module;
    }

    int m_Starts = 0;
    int m_Completions = 0;
    int m_Collections = 0;
    /// How many times the engine's unload is asked before it reports done (1: in the frame it starts).
    int m_PollsUntilDone = 1;
};

} // namespace

TEST_F(ResourceModuleTests, FirstFrameConfiguresTheManager)
{
    auto* facade = Corvel::GameObject::Create("Facade")->AddComponent<GameModule>();
    (void)facade;
    ResourceModule* module = CreateModule();
    module->milliseconds = 12;
    module->verifyLevel = CacheVerifyLevel::High;
    // 0 and 1 are the numbers of the editor-simulate and offline modes; the first frame moves the
    // module from one to the other, following the manager's mode.
    EXPECT_EQ(SettingsUtils::GetPlayMode(), 0);
    Corvel::Application::RunFrames(1);

    EXPECT_EQ(module->playMode, PackagePlayMode::OfflinePlayMode);
    EXPECT_EQ(SettingsUtils::GetPlayMode(), 1);
    // Too late to have an effect: the getter on the next line still reports the offline mode.
    module->PlayMode(PackagePlayMode::HostPlayMode);
    EXPECT_EQ(module->PlayMode(), PackagePlayMode::OfflinePlayMode);
    EXPECT_EQ(module->GetReadWritePathType(), ReadWritePathType::PersistentData);
    EXPECT_EQ(module->ReadWritePath(), Corvel::Storage::GetPersistentDataPath());
    EXPECT_EQ(module->ReadOnlyPath(), Corvel::Storage::GetStreamingAssetsPath());
    EXPECT_EQ(module->GetResourceManager(), m_Manager);
    EXPECT_EQ(m_Manager->PackageName(), CorvelTest::TestPackage::Name);
    EXPECT_EQ(m_Manager->PlayMode(), PackagePlayMode::OfflinePlayMode);
    EXPECT_EQ(Corvel::PackageSystem::GetOperationSystemMaxTimeSlice(), 12);
    EXPECT_EQ(Corvel::PackageSystem::GetCacheVerifyLevel(), CacheVerifyLevel::High);
    EXPECT_EQ(module->ApplicableGameVersion(), "Unknown");
    EXPECT_EQ(module->InternalResourceVersion(), 0);
    EXPECT_EQ(::GameModule::Resource(), module);
    EXPECT_EQ(Resource::Instance(), module);

    // The launcher's initialisation, then the version of the package.
    EXPECT_EQ(module->GetPackageVersion(), "");
    auto init = module->InitPackage();
    ASSERT_TRUE(RunUntilDone(*init));
    EXPECT_EQ(init->Status(), Corvel::OperationStatus::Succeed) << init->Error();
    EXPECT_EQ(module->GetPackageVersion(), "1.0.0");
    // The name is looked up at each call, and one that no package has gives an empty version
    // instead of an exception.
    module->packageName = "Unknown";
    EXPECT_EQ(module->GetPackageVersion(), "");

    // Removing the module removes its play-mode reader.
    Corvel::DestroyImmediate(module->gameObject());
    EXPECT_EQ(SettingsUtils::GetPlayMode(), SettingsUtils::OfflinePlayMode);
}

TEST_F(ResourceModuleTests, LoadsTheModuleOffersOnlyAsynchronously)
{
    ResourceModule* module = CreateModule();
    Corvel::Application::RunFrames(1);
    ASSERT_TRUE(RunUntilDone(*module->InitPackage()));

    // These two synchronous forms refuse with a message that says to load asynchronously.
    // LoadAsset, used further down, is not among them.
    QELTest::ExpectThrowMessage<Corvel::Exception>([&] { (void)module->LoadSubAssetsSync("Levels"); }, "统一使用异步方式加载");
    QELTest::ExpectThrowMessage<Corvel::Exception>([&] { (void)module->LoadRawAssetSync("Readme"); }, "统一使用异步方式加载");

    // Without a callback nobody owns the handle: it goes once the load is done.
    module->LoadAssetAsync("Title");
    // Outstanding is -1 when the package is missing, so waiting for 0 also shows that the package
    // is still there.
    EXPECT_TRUE(Corvel::Testing::RunFramesUntil([&] { return Outstanding() == 0; }, 5.0));
    EXPECT_EQ(Outstanding(), 0);

    // With one, the callback owns it.
    std::shared_ptr<Corvel::TextAsset> text;
    Corvel::AssetHandle* received = nullptr;
    // OnLoaded only stores the handle's address and releases nothing, so the count of 1 can be
    // seen before the explicit Release brings it to 0. The callback points to this local object,
    // so the load has to finish within the test.
    struct Receiver
    {
        Corvel::AssetHandle** Received;
        void OnLoaded(Corvel::AssetHandle& handle) { *Received = &handle; }
    } receiver{&received};
    module->LoadAssetAsync("Title", Corvel::AssetHandle::CompletedCallback(&receiver, &Receiver::OnLoaded));
    EXPECT_TRUE(Corvel::Testing::RunFramesUntil([&] { return received != nullptr; }, 5.0));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(Outstanding(), 1);
    received->Release();
    EXPECT_EQ(Outstanding(), 0);

    // The token of the awaitable form is not used: a cancelled one still loads.
    Corvel::CancellationTokenSource source;
    source.Cancel();
    auto loaded = module->LoadAssetAsync<Corvel::TextAsset>("Title", source.Token());
    // No frame has run since the call: the awaitable form is complete on return. Its handle is
    // released as well, since the count below is 0 while the text is still held.
    ASSERT_TRUE(loaded.IsCompleted());
    ASSERT_NE(loaded.GetResult(), nullptr);
    EXPECT_EQ(loaded.GetResult()->GetText(), "Hello");
    EXPECT_EQ(Outstanding(), 0);
}

TEST_F(ResourceModuleTests, UnloadSchedule)
{
    enum Request
    {
        None,
        Collect,
        NoCollect,
        Both,
    };
    // Before is applied ahead of the frame. The three numbers are totals since the start of the
    // case, read after the frame, not changes made by it.
    struct Step
    {
        Request Before;
        int Starts;
        int Completions;
        int Collections;
    };
    struct Case
    {
        const char* Name;
        // Seconds between unloads that nobody asked for. 300 keeps them out of play, as the
        // longest of those cases runs 6 frames of 0.25 s, 1.5 s in all.
        float Interval;
        float TimeScale;
        int PollsUntilDone;
        std::vector<Step> Steps;
    };
    // The poll in the starting frame counts. In the second case frame 1 starts and polls once,
    // frame 2 polls again while a new request comes in, and frame 3 polls for the third time:
    // done, with the collection asked for in frame 1. The waiting request starts its own unload in
    // frame 4, which ends in frame 6 without a collection.
    const Case cases[] = {
        {"(true, false) in one frame: one unload, one collection", 300, 1, 1,
         {{Both, 1, 1, 1}, {None, 1, 1, 1}}},
        {"a request while one runs: it completes, the next frame starts another", 300, 1, 3,
         {{Collect, 1, 0, 0}, {NoCollect, 1, 0, 0}, {None, 1, 1, 1}, {None, 2, 1, 1}, {None, 2, 1, 1}, {None, 2, 2, 1}}},
        {"the interval counts unscaled time, in flight too", 1.0f, 0, 2,
         {{None, 0, 0, 0}, {None, 0, 0, 0}, {None, 0, 0, 0}, {None, 1, 0, 0}, {None, 1, 1, 0}, {None, 1, 1, 0},
          {None, 1, 1, 0}, {None, 2, 1, 0}}},
        {"a collection request waits for the unload to complete", 300, 1, 2,
         {{Collect, 1, 0, 0}, {None, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Elapsed time and open requests must not carry over, so each case gets a reset framework
        // and a new module.
        QELTest::ResetFramework();
        m_Starts = m_Completions = m_Collections = 0;
        m_PollsUntilDone = c.PollsUntilDone;
        ResourceModule* module = CreateModule();
        module->MaxUnloadUnusedAssetsInterval(c.Interval);
        Corvel::Time::SetTimeScale(c.TimeScale);
        int frame = 0;
        for (const Step& s : c.Steps) {
            SCOPED_TRACE(++frame);
            if (s.Before == Both) {
                // The second call must not withdraw the collection asked for by the first;
                // together they give one unload and one collection.
                module->ForceUnloadUnusedAssets(true);
                module->ForceUnloadUnusedAssets(false);
            } else if (s.Before != None) {
                module->ForceUnloadUnusedAssets(s.Before == Collect);
            }
            // Quarter seconds add up exactly. With an interval of 1.0 the fourth frame reaches 4 *
            // 0.25 and starts an unload, which ends at its second poll in frame 5. The next one
            // starts in frame 8, four frames after the previous start and not after its
            // completion. The time scale of 0 in that case shows that scaled time is not used.
            Corvel::Application::RunFrames(1, 0.25f);
            EXPECT_EQ(m_Starts, s.Starts);
            EXPECT_EQ(m_Completions, s.Completions);
            EXPECT_EQ(m_Collections, s.Collections);
        }
        Corvel::Time::SetTimeScale(1.0f);
        Corvel::DestroyImmediate(module->gameObject());
    }
}

TEST_F(ResourceModuleTests, UnusedBundlesGoAtTheScheduledUnload)
{
    ResourceModule* module = CreateModule();
    Corvel::Application::RunFrames(1);
    ASSERT_TRUE(RunUntilDone(*module->InitPackage()));
    auto package = Corvel::PackageSystem::GetPackage(CorvelTest::TestPackage::Name);
    (void)module->LoadAsset<Corvel::TextAsset>("Title");
    ASSERT_TRUE(package->IsBundleLoaded("texts"));
    // Two polls put the completion one frame after the start. The bundle is still loaded after the
    // first frame and gone after the second, so bundles are released when the unload completes,
    // not when it begins.
    m_PollsUntilDone = 2;
    module->ForceUnloadUnusedAssets(false);
    Corvel::Application::RunFrames(1);
    EXPECT_TRUE(package->IsBundleLoaded("texts"));
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(package->IsBundleLoaded("texts"));
}

TEST_F(ResourceModuleTests, WithoutRootModuleNothingIsConfiguredAndTheScheduleStillRuns)
{
    ResourceModule* module = CreateModule(false);
    module->MaxUnloadUnusedAssetsInterval(0.5f);
    module->ForceUnloadUnusedAssets(true);
    // The request starts an unload with a collection in frame 1. The interval of 0.5 is reached
    // again two frames later, in frame 3, and that unload asks for no collection; the next would
    // be due in frame 5. Hence 2 starts and 1 collection.
    Corvel::Application::RunFrames(4, 0.25f);
    EXPECT_EQ(module->GetResourceManager(), nullptr);
    EXPECT_EQ(module->playMode, PackagePlayMode::EditorSimulateMode);
    EXPECT_EQ(m_Starts, 2);
    EXPECT_EQ(m_Collections, 1);
    EXPECT_EQ(module->ApplicableGameVersion(), "Unknown");
}

TEST_F(ResourceModuleTests, LowMemorySetsBothRequests)
{
    ResourceModule* module = CreateModule();
    Corvel::Application::RunFrames(1);
    // Counts as one forced unload with a collection, as ForceUnloadUnusedAssets(true) would; the
    // totals below also show that the frame before it started nothing.
    Corvel::Application::Internal::RaiseLowMemory();
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(m_Starts, 1);
    EXPECT_EQ(m_Collections, 1);
    (void)module;
}
