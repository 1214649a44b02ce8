#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "Engine/Packages/PackageAssets.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/Transform.h"
#include "GameFramework/Resource/AssetGroup.h"
#include "GameFramework/Resource/LruAssetGroup.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"
#include "Tests/Support/RealTimeFrames.h"

using namespace QEL;
using Corvel::AssetHandle;
using Corvel::GameObject;
using Corvel::TextAsset;

namespace {

template <class Group>
class AssetGroupTests : public QELTest::ResourceModuleFixture
{
protected:
    void TearDown() override
    {
        Group::Release(m_Group);
        ResourceModuleFixture::TearDown();
    }

    template <class T>
    static bool Finish(Corvel::Task<T>& task)
    {
        return Corvel::Testing::RunFramesUntil([&] { return task.IsCompleted(); }, 10.0);
    }
    /// Whether a synchronous load of `name` goes to the package (a miss reports its new handle).
    bool Misses(const std::string& name)
    {
        std::shared_ptr<AssetHandle> handle;
        (void)m_Group->template LoadAsset<TextAsset>(name, handle);
        return handle != nullptr;
    }

    static constexpr bool IsLru = std::is_same_v<Group, LruAssetGroup>;
    Group* m_Group = Group::Alloc();
};

using GroupKinds = ::testing::Types<AssetGroup, LruAssetGroup>;
TYPED_TEST_SUITE(AssetGroupTests, GroupKinds);

} // namespace

// Keys are addresses, lookups are names: the address hits, the path loads every time. Returning the
// group to the pool releases every handle and leaves the instances in the scene.
TYPED_TEST(AssetGroupTests, HitsByAddressAndReleasesEverythingWithTheGroup)
{
    auto* group = this->m_Group;
    auto* parent = GameObject::Create("Parent")->transform();
    std::shared_ptr<AssetHandle> handle;

    EXPECT_EQ(group->template LoadAsset<TextAsset>("", handle), nullptr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(this->Outstanding(), 0);

    Corvel::Ref<GameObject> first = group->template LoadAsset<GameObject>("Hero", parent, handle);
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(first->transform()->GetParent(), parent);
    Corvel::Ref<GameObject> second = group->template LoadAsset<GameObject>("Hero", handle);
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(handle, nullptr) << "a hit reports no handle";
    EXPECT_EQ(this->Outstanding(), 1) << "one package load for both";

    // The path is not a key: every load goes to the package and is recorded under the address. A
    // plain group keeps the records it replaces until it is cleared; an LRU group releases them.
    const int perPathLoad = this->IsLru ? 0 : 1;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NE(group->template LoadAsset<GameObject>("Prefabs/Hero.template.json", handle), nullptr);
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(this->Outstanding(), 1 + i * perPathLoad);
    }
    EXPECT_FALSE(this->Misses("Hero"));

    auto text = group->template LoadAsset<TextAsset>("Title", parent);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Hello");

    TypeParam::Release(group);
    this->m_Group = nullptr;
    EXPECT_EQ(this->Outstanding(), 0);
    EXPECT_EQ(this->template PoolUsing<AssetHandleData>(), 0);
    EXPECT_NE(first.Get(), nullptr);
    EXPECT_NE(second.Get(), nullptr);
}

// A hit on a load still in flight gives the asset: a synchronous hit finishes the load, an awaitable
// one waits for it. Either way the package loads once.
TYPED_TEST(AssetGroupTests, HitOnALoadInFlightGivesTheAsset)
{
    auto* group = this->m_Group;
    auto pending = group->template LoadAssetAsync<TextAsset>("Title", {});
    auto waiting = group->template LoadAssetAsync<TextAsset>("Title", {});
    ASSERT_FALSE(pending.IsCompleted());
    ASSERT_FALSE(waiting.IsCompleted());
    ASSERT_TRUE(this->Finish(waiting));
    ASSERT_TRUE(this->Finish(pending));
    ASSERT_NE(waiting.GetResult(), nullptr);
    EXPECT_EQ(waiting.GetResult()->GetText(), "Hello");
    EXPECT_EQ(pending.GetResult(), waiting.GetResult());
    EXPECT_EQ(this->Outstanding(), 1);

    auto inFlight = group->template LoadAssetAsync<GameObject>("Hero", {});
    ASSERT_FALSE(inFlight.IsCompleted());
    std::shared_ptr<AssetHandle> handle;
    GameObject* instance = group->template LoadAsset<GameObject>("Hero", handle);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(handle, nullptr);
    auto text = group->template LoadAsset<TextAsset>("Title", handle);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(this->Finish(inFlight));
    EXPECT_NE(inFlight.GetResult(), nullptr);
    EXPECT_EQ(this->Outstanding(), 2);
}

// A cancelled miss releases its record and gives null; a cancelled wait on another load's record
// leaves that record alone.
TYPED_TEST(AssetGroupTests, CancelledMissLeavesNoRecord)
{
    auto* group = this->m_Group;
    Corvel::CancellationTokenSource source;
    auto cancelled = group->template LoadAssetAsync<GameObject>("Hero", source.Token());
    auto waiter = group->template LoadAssetAsync<GameObject>("Hero", source.Token());
    source.Cancel();
    ASSERT_TRUE(this->Finish(cancelled));
    ASSERT_TRUE(this->Finish(waiter));
    EXPECT_EQ(cancelled.GetResult(), nullptr);
    EXPECT_EQ(waiter.GetResult(), nullptr);
    EXPECT_EQ(this->Outstanding(), 0);
    EXPECT_TRUE(this->Misses("Hero"));

    auto loaded = group->template LoadAssetAsync<GameObject>("Title", {});
    ASSERT_TRUE(this->Finish(loaded));
    EXPECT_EQ(loaded.GetResult(), nullptr) << "Title is no template";
    EXPECT_EQ(this->Outstanding(), 2);
}

// An await whose group is returned to the pool meanwhile gives null and touches nothing.
TYPED_TEST(AssetGroupTests, AwaitOutlivesItsGroup)
{
    auto task = this->m_Group->template LoadAssetAsync<TextAsset>("Title", {});
    TypeParam::Release(this->m_Group);
    this->m_Group = nullptr;
    ASSERT_TRUE(this->Finish(task));
    EXPECT_EQ(task.GetResult(), nullptr);
    EXPECT_EQ(this->Outstanding(), 0);
}

namespace {

class PlainAssetGroupTests : public AssetGroupTests<AssetGroup>
{
protected:
    std::shared_ptr<AssetHandle> Load(const char* name) { return m_Module->LoadAssetGetOperation(name); }
};

class LruGroupTests : public AssetGroupTests<LruAssetGroup>
{
};

} // namespace

// Releases by tag, address and identity; "first" is the dictionary's order, where a freed slot is
// taken again by the next record.
TEST_F(PlainAssetGroupTests, ReleasesFindTheirRecord)
{
    auto a = Load("Title"), b = Load("Title"), c = Load("Title"), d = Load("Title");
    EXPECT_TRUE(m_Group->Reference("a", a, "x"));
    EXPECT_TRUE(m_Group->Reference("b", b, "y"));
    EXPECT_TRUE(m_Group->Reference("c", c, "x"));
    EXPECT_TRUE(m_Group->Release("a"));
    EXPECT_FALSE(a->IsValid());
    EXPECT_FALSE(m_Group->Release("a"));
    EXPECT_TRUE(m_Group->Reference("d", d, "x")); // takes a's slot: order d, b, c

    EXPECT_TRUE(m_Group->ReleaseByTag("x"));
    EXPECT_FALSE(d->IsValid());
    EXPECT_TRUE(c->IsValid());
    EXPECT_TRUE(m_Group->ReleaseByTag("x"));
    EXPECT_FALSE(c->IsValid());
    EXPECT_FALSE(m_Group->ReleaseByTag("x"));

    auto e = Load("Title");
    EXPECT_FALSE(m_Group->Release(e)) << "not recorded";
    EXPECT_TRUE(m_Group->Reference(e, ""));
    EXPECT_TRUE(m_Group->Release(e));
    EXPECT_FALSE(e->IsValid());
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(Outstanding(), 1);
}

// A record replaced under its key keeps its handle (no reference is dropped early) and releases it
// at `Clear`, or when it is released by identity.
TEST_F(PlainAssetGroupTests, ReplacedRecordsAreReleasedAtClear)
{
    auto first = Load("Title"), second = Load("Title"), third = Load("Title");
    m_Group->Reference("k", first, "");
    m_Group->Reference("k", second, "");
    m_Group->Reference("k", third, "");
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(Outstanding(), 3);
    EXPECT_TRUE(m_Group->Release(second));
    EXPECT_FALSE(second->IsValid());
    EXPECT_TRUE(m_Group->Release("k"));
    EXPECT_FALSE(third->IsValid());
    EXPECT_TRUE(first->IsValid());
    m_Group->Clear();
    EXPECT_EQ(Outstanding(), 0);
    EXPECT_EQ(PoolUsing<AssetHandleData>(), 0);
}

// 48 records fill the table; a hit counts as a use, so the 49th address evicts the least recently
// used other record. Failed loads of unknown names stand in for distinct addresses.
TEST_F(LruGroupTests, FortyNinthAddressEvictsTheLeastRecentlyUsed)
{
    std::shared_ptr<AssetHandle> title;
    ASSERT_NE(m_Group->LoadAsset<TextAsset>("Title", title), nullptr);
    std::vector<std::shared_ptr<AssetHandle>> handles{title};
    for (int i = 1; i < LruAssetGroup::DefaultCapacity; ++i) {
        std::shared_ptr<AssetHandle> handle;
        EXPECT_EQ(m_Group->LoadAsset<TextAsset>("Missing" + std::to_string(i), handle), nullptr);
        ASSERT_NE(handle, nullptr);
        handles.push_back(handle);
    }
    EXPECT_EQ(Outstanding(), 48);
    EXPECT_FALSE(Misses("Title")); // a use: Missing1 is now the least recently used

    EXPECT_TRUE(Misses("Missing48"));
    EXPECT_EQ(Outstanding(), 48);
    EXPECT_TRUE(title->IsValid());
    EXPECT_FALSE(handles[1]->IsValid());
    EXPECT_TRUE(handles[2]->IsValid());
    EXPECT_FALSE(Misses("Title"));

    EXPECT_TRUE(m_Group->Release(handles[5]));
    EXPECT_FALSE(handles[5]->IsValid());
    EXPECT_TRUE(m_Group->Release(handles[5])) << "true also when nothing is kept";
    m_Group->Clear();
    EXPECT_EQ(Outstanding(), 0);
}

// An await whose record is evicted or replaced meanwhile gives null; cancelling it then leaves the
// record that replaced it alone.
TEST_F(LruGroupTests, AwaitAfterItsRecordLeftTheTable)
{
    auto evicted = m_Group->LoadAssetAsync<TextAsset>("Title", {});
    for (int i = 0; i < LruAssetGroup::DefaultCapacity; ++i)
        (void)Misses("Missing" + std::to_string(i));
    ASSERT_TRUE(Finish(evicted));
    EXPECT_EQ(evicted.GetResult(), nullptr);
    EXPECT_EQ(Outstanding(), 48);
    m_Group->Clear();

    Corvel::CancellationTokenSource source;
    auto replaced = m_Group->LoadAssetAsync<GameObject>("Prefabs/Hero.template.json", source.Token());
    std::shared_ptr<AssetHandle> replacement;
    ASSERT_NE(m_Group->LoadAsset<GameObject>("Prefabs/Hero.template.json", replacement), nullptr);
    source.Cancel();
    ASSERT_TRUE(Finish(replaced));
    EXPECT_EQ(replaced.GetResult(), nullptr);
    EXPECT_TRUE(replacement->IsValid());
    EXPECT_EQ(Outstanding(), 1);
    EXPECT_FALSE(Misses("Hero"));
}
