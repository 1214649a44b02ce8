/*
 * Tests the resource manager's loads of assets, templates, sub-assets and scenes against an
 * initialised package, above all who holds a reference afterwards. Asynchronous loads make
 * progress only while frames run, so the tests start a task, perhaps cancel it, run frames until
 * it completes and then read its result. The package's count of outstanding references is compared
 * after the load and, where something was handed out, again once that is dropped.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/RealTimeFrames.h"

using namespace QEL;
using Corvel::GameObject;
using Corvel::TextAsset;

namespace {

// Each test starts with a manager whose package has been initialised.
class ResourceManagerLoadTests : public QELTest::ResourceManagerFixture
{
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running on a manager that is not
        // ready.
        ASSERT_EQ(InitManager()->Status(), Corvel::OperationStatus::Succeed);
    }

    template <class T>
    static bool Finish(Corvel::Task<T>& task)
    {
        // Gives up at the limit and returns false instead of hanging, so callers check the return
        // value before they read the task's result.
        return Corvel::Testing::RunFramesUntil([&] { return task.IsCompleted(); }, 10.0);
    }
};

} // namespace

// Every load form, with a template (Hero) and another asset (Title), cancelled or not: the package's
// outstanding references once the load has returned, and again once its result is gone.
TEST_F(ResourceManagerLoadTests, OwnershipOfEveryLoadForm)
{
    struct Case
    {
        const char* Form;
        /// Runs the load; returns what stays to drop (the instance or the caller's handle).
        std::function<std::function<void()>()> Load;
        int Outstanding;
    };
    // Shared by the cases that let the caller hold the handle; each one stores its own here before
    // it returns its drop function.
    std::shared_ptr<Corvel::AssetHandle> handle;
    // The returned function looks at the variable when it runs, so it releases the handle that the
    // current case stored.
    const auto releaseHandle = [&] { return [&] { handle->Release(); }; };
    // The instance is captured by value because the parameter is gone by the time the drop
    // function runs.
    const auto destroyInstance = [](GameObject* instance) {
        return [instance] { Corvel::DestroyImmediate(instance); };
    };
    const auto awaitAsset = [&](bool cancel) {
        // Returning a closure delays the load until the case runs; loading while the table is
        // being built would mix up the reference counts. The flag is copied because the outer
        // parameter no longer exists then.
        return [this, cancel]() -> std::function<void()> {
            Corvel::CancellationTokenSource source;
            auto task = m_Manager->LoadAssetAsync<TextAsset>("Title", source.Token());
            // Cancelled before any frame has run here, so the token is already set when the wait
            // goes on.
            if (cancel)
                source.Cancel();
            EXPECT_TRUE(Finish(task));
            // Cancellation ends in a null result, not in an exception, so null is expected exactly
            // when the load was cancelled.
            EXPECT_EQ(task.GetResult() == nullptr, cancel);
            return [] {};
        };
    };
    const auto awaitTemplate = [&](bool cancel) {
        return [this, cancel, destroyInstance]() -> std::function<void()> {
            Corvel::CancellationTokenSource source;
            auto task = m_Manager->LoadAssetAsync<GameObject>("Hero", source.Token());
            if (cancel)
                source.Cancel();
            EXPECT_TRUE(Finish(task));
            GameObject* instance = task.GetResult();
            EXPECT_EQ(instance == nullptr, cancel);
            // A cancelled load made no instance, so there is nothing to destroy and the count must
            // already be 0.
            if (instance == nullptr)
                return [] {};
            return destroyInstance(instance);
        };
    };
    // The expected counts follow one pattern. A plain asset returned without a handle leaves no
    // reference, a template leaves one for as long as its instance exists, and a handle given to
    // the caller leaves one until it is released.
    const Case cases[] = {
        {"sync asset",
         [&]() -> std::function<void()> {
             auto text = m_Manager->LoadAsset<TextAsset>("Title");
             EXPECT_EQ(text ? text->GetText() : "", "Hello");
             return [] {};
         },
         0},
        {"sync template",
         [&] {
             GameObject* instance = m_Manager->LoadAsset<GameObject>("Hero");
             EXPECT_NE(instance, nullptr);
             return destroyInstance(instance);
         },
         1},
        {"sync asset, caller's handle",
         [&] {
             EXPECT_NE(m_Manager->LoadAsset<TextAsset>("Title", handle), nullptr);
             return releaseHandle();
         },
         1},
        {"sync template, caller's handle",
         [&] {
             GameObject* instance = m_Manager->LoadAsset<GameObject>("Hero", handle);
             EXPECT_NE(instance, nullptr);
             // One reference is expected in all, although the caller has both an instance and a
             // handle. The drop function gives up both, the instance first.
             return [&, instance] {
                 Corvel::DestroyImmediate(instance);
                 handle->Release();
             };
         },
         1},
        {"handle, sync",
         [&] {
             handle = m_Manager->LoadAssetGetOperation("Title");
             return releaseHandle();
         },
         1},
        {"handle, async",
         [&] {
             // The load is not awaited: the reference counts from the call on, and the handle is
             // released without a frame being run in this case.
             handle = m_Manager->LoadAssetAsyncHandle("Hero");
             return releaseHandle();
         },
         1},
        {"await asset", awaitAsset(false), 0},
        {"await asset, cancelled", awaitAsset(true), 0},
        {"await template", awaitTemplate(false), 1},
        {"await template, cancelled", awaitTemplate(true), 0},
        {"await sub-asset",
         [&]() -> std::function<void()> {
             auto task = m_Manager->LoadSubAssetAsync<TextAsset>("Levels", "Level2", {});
             EXPECT_TRUE(Finish(task));
             auto level = task.GetResult();
             EXPECT_EQ(level ? level->GetText() : "", "two");
             return [] {};
         },
         0},
        {"await all sub-assets, cancelled",
         [&]() -> std::function<void()> {
             Corvel::CancellationTokenSource source;
             auto task = m_Manager->LoadAllSubAssetAsync<TextAsset>("Levels", source.Token());
             source.Cancel();
             EXPECT_TRUE(Finish(task));
             // For a list of sub-assets, cancellation shows as an empty list where the single
             // loads give null.
             EXPECT_TRUE(task.GetResult().empty());
             return [] {};
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Form);
        std::function<void()> drop = c.Load();
        EXPECT_EQ(Outstanding(), c.Outstanding);
        drop();
        EXPECT_EQ(Outstanding(), 0);
        // A cancelled wait leaves the load running in the package: let it end, and unload, so that the
        // next case's load does not find the asset loaded already.
        Corvel::Application::RunFrames(3);
        m_Manager->UnloadUnusedAssets();
    }
}

TEST_F(ResourceManagerLoadTests, AnEmptyNameLoadsNothing)
{
    // Fills the handle variable first, so the check below proves that an empty name overwrites it
    // with null and does not just leave it as it was.
    std::shared_ptr<Corvel::AssetHandle> handle = m_Manager->LoadAssetGetOperation("Title");
    EXPECT_EQ(m_Manager->LoadAsset<TextAsset>("", handle), nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(m_Manager->LoadAsset<GameObject>(""), nullptr);
    // The released handle was the only reference; the empty name added none.
    EXPECT_EQ(Outstanding(), 1);
}

TEST_F(ResourceManagerLoadTests, AFailedTemplateLoadThrowsAndKeepsNoReference)
{
    // "Title" is a text, so it gives no instance; "Missing" is not in the package.
    for (const char* name : {"Title", "Missing"}) {
        SCOPED_TRACE(name);
        // The synchronous load throws from the call itself. The awaited one below completes as
        // faulted and throws the same exception type when its result is read.
        EXPECT_THROW((void)m_Manager->LoadAsset<GameObject>(name), GameFrameworkException);
        EXPECT_EQ(Outstanding(), 0);
        auto task = m_Manager->LoadAssetAsync<GameObject>(name, {});
        ASSERT_TRUE(Finish(task));
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_THROW(task.GetResult(), GameFrameworkException);
        EXPECT_EQ(Outstanding(), 0);
    }
}

TEST_F(ResourceManagerLoadTests, AwaitsDroppedByThePackageSystemsDestructionFail)
{
    auto asset = m_Manager->LoadAssetAsync<TextAsset>("Title", {});
    auto node = m_Manager->LoadSceneNodeAsync("Hero", {});
    // Both loads must still be under way when the package system goes, otherwise the test would
    // only see ordinary results.
    ASSERT_FALSE(asset.IsCompleted());
    Corvel::PackageSystem::Destroy();
    // The waiting tasks learn of the destruction while frames run, so they are driven to their end
    // before their state is checked.
    ASSERT_TRUE(Finish(asset));
    ASSERT_TRUE(Finish(node));
    EXPECT_TRUE(asset.IsFaulted());
    EXPECT_TRUE(node.IsFaulted());
    (void)asset.GetException();
    (void)node.GetException();
}

TEST_F(ResourceManagerLoadTests, AwaitedNodeGoesUnderTheParentUnlessCancelled)
{
    GameObject* parent = GameObject::Create("Parent");
    Corvel::CancellationTokenSource source;
    // Started with the same parent as the load further down, so the missing child can only be due
    // to the cancellation.
    auto cancelled = m_Manager->LoadSceneNodeAsync("Hero", parent->transform(), source.Token());
    source.Cancel();
    ASSERT_TRUE(Finish(cancelled));
    EXPECT_EQ(cancelled.GetResult(), nullptr);
    EXPECT_EQ(parent->transform()->childCount(), 0);

    auto placed = m_Manager->LoadSceneNodeAsync("Hero", parent->transform(), {});
    ASSERT_TRUE(Finish(placed));
    GameObject* instance = placed.GetResult();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->transform()->GetParent(), parent->transform());
    // Removing the parent removes the instance, which releases its handle.
    Corvel::DestroyImmediate(parent);
    // Covers both loads: the cancelled one must not have kept a reference either.
    EXPECT_EQ(Outstanding(), 0);
}

// `activateOnLoad` false holds the scene before activation until it is resumed; true activates it.
TEST_F(ResourceManagerLoadTests, SceneLoadsActivateUnlessToldNotTo)
{
    for (const bool activateOnLoad : {false, true}) {
        SCOPED_TRACE(activateOnLoad ? "activate on load" : "suspended");
        auto handle = m_Manager->LoadSceneAsync("Lobby", Corvel::LoadSceneMode::Additive, activateOnLoad);
        // A fixed number of frames, because a suspended load does not finish by itself and waiting
        // for it would only reach the limit.
        Corvel::Application::RunFrames(10);
        EXPECT_EQ(handle->IsDone(), activateOnLoad) << handle->LastError();
        EXPECT_EQ(GameObject::Find("LobbyRoot") != nullptr, activateOnLoad);
        // Returns true only when there was something to resume, so it is false for the scene that
        // has already been activated.
        EXPECT_EQ(handle->UnSuspend(), !activateOnLoad);
        ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return handle->IsDone(); }, 10.0));
        ASSERT_EQ(handle->Status(), Corvel::OperationStatus::Succeed) << handle->LastError();
        Corvel::Application::RunFrames(1);
        GameObject* root = GameObject::Find("LobbyRoot");
        ASSERT_NE(root, nullptr);
        // The scene was loaded additively, so its root is removed by hand. Left in place, it would
        // be found in the next round and make the activation check there pass for the wrong scene.
        Corvel::DestroyImmediate(root);
        handle->Release();
    }
}
