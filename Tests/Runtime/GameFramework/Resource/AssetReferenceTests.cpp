/*
 * Checks who owns an asset handle once an AssetReference is involved, and when that handle is
 * given back. The tests bind references to scene objects, directly or through the resource
 * manager's loads, then remove, rebind or clear them and watch the number of outstanding handles.
 * Two kinds of ownership are covered: a reference that holds one handle of its own, and a
 * reference without one that loads through a pooled group, taken on first need. The counts are
 * exact, so handles loaded only for comparison are released by the tests themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Resource/AssetReference.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/RealTimeFrames.h"

using namespace QEL;
using Corvel::AssetHandle;
using Corvel::GameObject;
using Corvel::TextAsset;

namespace {

class AssetReferenceTests : public QELTest::ResourceModuleFixture
{
protected:
    void TearDown() override
    {
        // The flag belongs to the application, not to the fixture, so the test that turns it on
        // would otherwise affect the tests after it.
        Corvel::Application::Internal::SetDevelopmentBuild(false);
        ResourceModuleFixture::TearDown();
    }
};

} // namespace

// A template instance from the manager carries a reference that owns the load's handle; however the
// instance or the reference goes, that handle is released once and no other.
TEST_F(AssetReferenceTests, ManagerInstancesReleaseTheirHandleOnRemoval)
{
    // One way to obtain an object carrying a reference, paired with one way to get rid of the
    // object or of the reference. The loop below applies the same checks to each pair.
    struct Case
    {
        const char* Name;
        std::function<GameObject*()> Load;
        std::function<void(GameObject*)> Remove;
    };
    const auto sync = [this] { return m_Module->LoadAsset<GameObject>("Hero"); };
    const auto awaited = [this]() -> GameObject* {
        auto task = m_Module->GetResourceManager()->LoadAssetAsync<GameObject>("Hero", {});
        // An ASSERT macro returns without a value and would not compile in a lambda that returns a
        // pointer. The null check on the instance in the loop below ends the test if the load
        // gives nothing.
        EXPECT_TRUE(Corvel::Testing::RunFramesUntil([&] { return task.IsCompleted(); }, 10.0));
        return task.GetResult();
    };
    const Case cases[] = {
        {"sync, destroyed at once", sync, [](GameObject* go) { Corvel::DestroyImmediate(go); }},
        {"sync, destroyed at the end of the frame", sync,
         [](GameObject* go) {
             // This destruction is deferred, so a frame has to run before the handle count is
             // checked.
             Corvel::Destroy(go);
             Corvel::Application::RunFrames(1);
         }},
        {"sync, inactive, its parent destroyed", sync,
         [](GameObject* go) {
             // The instance is never destroyed directly here: it goes with its parent, and while
             // inactive, so the release must depend on neither.
             GameObject* parent = GameObject::Create("Holder");
             go->transform()->SetParent(parent->transform(), false);
             go->SetActive(false);
             Corvel::DestroyImmediate(parent);
         }},
        {"bound to an object never active", [this] {
             // The object is deactivated before the reference is added, so the component never
             // sees an active object and still has to release its handle.
             GameObject* go = GameObject::Create("Inactive");
             go->SetActive(false);
             AssetReference::BindAssetReference(go, m_Module->LoadAssetGetOperation("Hero"), "Hero");
             return go;
         },
         [](GameObject* go) { Corvel::DestroyImmediate(go); }},
        {"awaited, the reference alone removed", awaited,
         [](GameObject* go) { Corvel::DestroyImmediate(go->GetComponent<AssetReference>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A second, independent handle to the same asset. The count must fall from 2 to 1 with
        // this one still valid, which shows that the removal released the instance's own handle
        // and not merely some handle for "Hero".
        std::shared_ptr<AssetHandle> other = m_Module->LoadAssetGetOperation("Hero");
        GameObject* instance = c.Load();
        ASSERT_NE(instance, nullptr);
        auto* reference = instance->GetComponent<AssetReference>();
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(reference->assetHandle(), nullptr);
        EXPECT_EQ(reference->assetHandle()->GetAssetInfo().Address, "Hero");
        EXPECT_EQ(reference->AssetLocation(), "Hero");
        EXPECT_EQ(Outstanding(), 2);
        c.Remove(instance);
        EXPECT_EQ(Outstanding(), 1);
        EXPECT_TRUE(other->IsValid());
        // Brings the count back to zero, as the next case again expects exactly 2.
        other->Release();
    }
}

// Both checks run before a component is added.
TEST_F(AssetReferenceTests, InvalidBindsThrowBeforeAnyComponentIsAdded)
{
    GameObject* go = GameObject::Create("Target");
    std::shared_ptr<AssetHandle> handle = m_Module->LoadAssetGetOperation("Hero");
    // The first two binds cover the overload with a handle and the one with only a location; both
    // must reject a null object with the same message.
    QELTest::ExpectThrowMessage<GameFrameworkException>([&] { AssetReference::BindAssetReference(nullptr, handle); },
                                                        "BindAssetReference Failed => the scene object is null or destroyed.");
    QELTest::ExpectThrowMessage<GameFrameworkException>([&] { AssetReference::BindAssetReference(nullptr, "Hero"); },
                                                        "BindAssetReference Failed => the scene object is null or destroyed.");
    QELTest::ExpectThrowMessage<GameFrameworkException>(
        [&] { AssetReference::BindAssetReference(go, std::shared_ptr<AssetHandle>(), "Hero"); },
        "BindAssetReference Failed => the asset handle is null.");
    EXPECT_EQ(go->GetComponent<AssetReference>(), nullptr);
    // A failed bind does not take ownership: the handle passed along with the null object is still
    // valid, and releasing it stays the caller's job.
    EXPECT_TRUE(handle->IsValid());
    handle->Release();
}

// Binding again reuses the component and keeps `Parent` when none is given; a handle it replaces is
// released (and reported in development builds), the same handle again is kept.
TEST_F(AssetReferenceTests, BindingAgainReleasesTheReplacedHandle)
{
    // Must be on before the second bind, since the report checked below is made only in
    // development builds.
    Corvel::Application::Internal::SetDevelopmentBuild(true);
    Corvel::Testing::ConsoleCapture console;
    AssetReference* view = AssetReference::BindAssetReference(GameObject::Create("View"), "View");
    GameObject* go = GameObject::Create("Widget");
    auto first = m_Module->LoadAssetGetOperation("Hero");
    auto second = m_Module->LoadAssetGetOperation("Hero");

    AssetReference* reference = AssetReference::BindAssetReference(go, first, "Hero", view);
    EXPECT_EQ(reference->Parent(), view);
    // No parent is passed here, so `view` has to survive from the first bind, while handle and
    // location are replaced.
    EXPECT_EQ(AssetReference::BindAssetReference(go, second, "Hero/Again"), reference);
    EXPECT_EQ(reference->Parent(), view);
    EXPECT_EQ(reference->assetHandle(), second);
    EXPECT_EQ(reference->AssetLocation(), "Hero/Again");
    EXPECT_FALSE(first->IsValid());
    EXPECT_EQ(Outstanding(), 1);
    // Same handle, new location. Releasing the old handle without comparing it first would
    // invalidate the one just bound.
    AssetReference::BindAssetReference(go, second, "Hero");
    EXPECT_TRUE(second->IsValid());

    // Looks for part of the text in all captured messages, so neither their order nor other output
    // matters.
    bool reported = false;
    for (const auto& message : console.Messages())
        reported = reported || message.Message.find("AssetReference on 'Widget' was bound again") != std::string::npos;
    EXPECT_TRUE(reported);

    // The parent link does not keep the view alive and reads as null once it is gone; the widget's
    // own handle is unaffected until its object is destroyed.
    Corvel::DestroyImmediate(view->gameObject());
    EXPECT_EQ(reference->Parent(), nullptr);
    Corvel::DestroyImmediate(go);
    EXPECT_EQ(Outstanding(), 0);
}

// A view's reference (bound without a handle) owns what is loaded through it: clearing it releases
// the widgets' handles and leaves the widgets; removing the view returns its group to the pool.
TEST_F(AssetReferenceTests, ViewReferenceOwnsWhatItLoads)
{
    GameObject* window = GameObject::Create("Window");
    AssetReference* reference = AssetReference::BindAssetReference(window, "");
    // Pool counts are compared with this starting value, so groups acquired earlier do not matter.
    const int acquired = PoolAcquired<AssetGroup>();
    reference->Clear();
    EXPECT_EQ(PoolAcquired<AssetGroup>(), acquired) << "Clear takes no group";

    std::shared_ptr<AssetHandle> handle;
    Corvel::Ref<GameObject> widget = reference->LoadAsset<GameObject>("Hero", window->transform(), handle);
    ASSERT_NE(widget.Get(), nullptr);
    EXPECT_EQ(widget->transform()->GetParent(), window->transform());
    EXPECT_EQ(PoolAcquired<AssetGroup>(), acquired + 1);
    Corvel::Ref<GameObject> rootWidget = reference->LoadAsset<GameObject>("Hero");
    ASSERT_NE(rootWidget.Get(), nullptr);
    EXPECT_EQ(rootWidget->transform()->GetParent(), nullptr);
    EXPECT_NE(reference->LoadAsset<TextAsset>("Title"), nullptr);
    // Two handles for three loads: both "Hero" widgets share one record, and "Title" adds the
    // other.
    EXPECT_EQ(Outstanding(), 2);
    AssetReference* widgetReference = AssetReference::BindAssetReference(rootWidget.Get(), "", reference);
    EXPECT_EQ(widgetReference->Parent(), reference);
    // The first release removes the record shared by both widgets, so the second finds nothing and
    // only "Title" stays outstanding.
    EXPECT_TRUE(reference->Release(handle)) << "a widget's handle released through its view";
    EXPECT_FALSE(reference->Release(handle));
    EXPECT_EQ(Outstanding(), 1);

    reference->Clear();
    EXPECT_EQ(Outstanding(), 0);
    EXPECT_NE(widget.Get(), nullptr);
    EXPECT_NE(rootWidget.Get(), nullptr);
    EXPECT_EQ(reference->assetHandle(), nullptr);

    // A cleared reference remains usable: "Hero" is loaded afresh, which gives the destruction of
    // the window a handle to release.
    auto task = reference->LoadSceneNodeAsync("Hero", {});
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return task.IsCompleted(); }, 10.0));
    EXPECT_NE(task.GetResult(), nullptr);
    EXPECT_EQ(Outstanding(), 1);
    Corvel::DestroyImmediate(window);
    EXPECT_EQ(Outstanding(), 0);
    EXPECT_EQ(PoolUsing<AssetGroup>(), 0);
    EXPECT_EQ(PoolUsing<AssetHandleData>(), 0);
    // This widget was loaded without a parent, so it is not destroyed with the window, and its
    // reference can still be asked for its parent, now null.
    EXPECT_NE(rootWidget.Get(), nullptr);
    EXPECT_EQ(widgetReference->Parent(), nullptr);
}

// Every group operation but `Clear` takes a group first; a release without a record finds nothing.
TEST_F(AssetReferenceTests, ReleaseWithoutAGroupTakesAnEmptyOne)
{
    AssetReference* reference = AssetReference::BindAssetReference(GameObject::Create("Plain"));
    const int acquired = PoolAcquired<AssetGroup>();
    // The explicit string selects the release by name rather than by handle.
    EXPECT_FALSE(reference->Release(std::string("Hero")));
    EXPECT_EQ(PoolAcquired<AssetGroup>(), acquired + 1);
    EXPECT_FALSE(reference->ReleaseByTag("x"));
    // The group taken by the first call is used again, so the count does not rise further.
    EXPECT_EQ(PoolAcquired<AssetGroup>(), acquired + 1);
}
