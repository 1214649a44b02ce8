/*
 * Tests the two helpers of the scrolling list. ItemPosMgr keeps item sizes in groups of 100 and
 * turns indices into positions and back; a size change leaves later group starts stale until an
 * update or a query repairs them. ItemPool hands out copies of a template, takes them back into a
 * temporary list during a pass, and turns them into inactive spares when the pass ends.
 */
#include <gtest/gtest.h>

#include "Engine/Scene/GameObject.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/ItemPool.h"
#include "Extension/UI/ItemPosMgr.h"
#include "Extension/UI/LoopListViewItem.h"
#include "Tests/Support/EngineFixture.h"

using QEL::ItemPool;
using QEL::ItemPosMgr;
using QEL::LoopListViewItem;

TEST(ItemPosMgrTests, GroupsHoldAHundredItemsAndTheLastTheRest)
{
    struct Case
    {
        int Count;
        int Groups;
        int LastCount;
    };
    // A full last group must not open an empty one: 200 gives two groups of 100, while 250 gives
    // 100, 100 and 50.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {100, 1, 100}, {101, 2, 1}, {200, 2, 100}, {250, 3, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        ItemPosMgr mgr(10.0f);
        mgr.SetItemMaxCount(c.Count);
        ASSERT_EQ(mgr.GroupCount(), c.Groups);
        if (c.Groups > 0) {
            EXPECT_EQ(mgr.GetGroup(c.Groups - 1).ItemCount, c.LastCount);
            for (int g = 0; g + 1 < c.Groups; ++g)
                EXPECT_EQ(mgr.GetGroup(g).ItemCount, 100);
        }
        EXPECT_FLOAT_EQ(mgr.TotalSize, 10.0f * static_cast<float>(c.Count));
    }
    // Shrinking and growing again keeps the sizes already recorded.
    ItemPosMgr mgr(10.0f);
    mgr.SetItemMaxCount(250);
    // Item 120 lies outside a count of 101, so the total drops to 101 * 10 = 1010. Back at 250 its
    // 30 counts again: 249 * 10 + 30 = 2520, and item 121 starts at 120 * 10 + 30 = 1230.
    mgr.SetItemSize(120, 30.0f);
    mgr.SetItemMaxCount(101);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 1010.0f);
    mgr.SetItemMaxCount(250);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 2520.0f);
    EXPECT_FLOAT_EQ(mgr.GetItemPos(121), 1230.0f);
}

TEST(ItemPosMgrTests, ADefaultSizeOfZeroStartsEmpty)
{
    ItemPosMgr mgr(0.0f);
    mgr.SetItemMaxCount(150);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 0.0f);
    EXPECT_FLOAT_EQ(mgr.GetItemPos(149), 0.0f);
    // Item 149 is in the second group, so the 7 must reach it through that group's start.
    mgr.SetItemSize(3, 7.0f);
    EXPECT_FLOAT_EQ(mgr.GetItemPos(149), 7.0f);
}

TEST(ItemPosMgrTests, ChangesBelowAThousandthAreIgnored)
{
    ItemPosMgr mgr(10.0f);
    mgr.SetItemMaxCount(300);
    // The difference of 0.0009 is under the threshold, so item 6 still starts at 60. The later
    // 10.5 differs by 0.5 and moves it to 60.5.
    mgr.SetItemSize(5, 10.0009f);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 3000.0f);
    EXPECT_FLOAT_EQ(mgr.GetItemPos(6), 60.0f);
    mgr.SetItemSize(5, 10.5f);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 3000.5f);
    EXPECT_FLOAT_EQ(mgr.GetItemPos(6), 60.5f);
    // Indices outside the groups are ignored.
    mgr.SetItemSize(-1, 50.0f);
    // With 300 items the three groups are full and 299 is the last valid index.
    mgr.SetItemSize(300, 50.0f);
    EXPECT_FLOAT_EQ(mgr.TotalSize, 3000.5f);
}

TEST(ItemPosMgrTests, TheFrameUpdateDoesTwoStaleGroupsAtATime)
{
    ItemPosMgr mgr(10.0f);
    mgr.SetItemMaxCount(500);
    // Brings the starts up to date first, so that only the next size change leaves stale groups.
    // Group 0, whose item changed, takes one of the two places: the first frame update gets as far
    // as group 1, the second as far as group 3.
    mgr.Update(true);
    mgr.SetItemSize(0, 20.0f);
    mgr.Update(false);
    EXPECT_FLOAT_EQ(mgr.GetGroup(1).GroupStartPos, 1010.0f);
    EXPECT_FLOAT_EQ(mgr.GetGroup(2).GroupStartPos, 2000.0f); // not yet
    mgr.Update(false);
    EXPECT_FLOAT_EQ(mgr.GetGroup(3).GroupStartPos, 3010.0f);
    EXPECT_FLOAT_EQ(mgr.GetGroup(4).GroupStartPos, 4000.0f);
    // A query brings every group up to date first.
    EXPECT_FLOAT_EQ(mgr.GetItemPos(499), 4990.0f + 10.0f);
}

TEST(ItemPosMgrTests, PositionsTurnIntoItemsAtGroupBoundariesOf100000Items)
{
    ItemPosMgr mgr(10.0f);
    mgr.SetItemMaxCount(100000);
    mgr.SetItemSize(99, 15.0f); // the last item of group 0: groups 1 on start 5 later
    struct Case
    {
        float Pos;
        int Index;
        float Start;
    };
    // Item k from 100 on starts at 10 k + 5, so item 50000 starts at 500005. The list ends at
    // 999995 + 10 = 1000005.
    const Case cases[] = {
        {0.0f, 0, 0.0f},
        {994.0f, 99, 990.0f},
        {1004.999f, 99, 990.0f},
        {1005.0f, 100, 1005.0f}, // a shared edge belongs to the later item
        {1014.0f, 100, 1005.0f},
        {1015.0f, 101, 1015.0f},
        {500005.0f, 50000, 500005.0f},
        {999999.0f, 99999, 999995.0f},
        {1000005.0f, 99999, 999995.0f}, // the very end is the last item's
        {1000006.0f, 0, 0.0f},          // beyond it
        {-1.0f, 0, 0.0f},               // before the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pos);
        const auto [index, start] = mgr.GetItemIndexAndPosAtGivenPos(c.Pos);
        EXPECT_EQ(index, c.Index);
        EXPECT_FLOAT_EQ(start, c.Start);
        // Index 0 with start 0 is also the answer for positions outside the list, so that result
        // alone does not tell a caller that an item was hit.
        if (c.Index > 0) {
            EXPECT_FLOAT_EQ(mgr.GetItemPos(c.Index), c.Start);
        }
    }
}

namespace {

class ItemPoolTests : public CorvelTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Parent = Corvel::GameObject::Create("Content")->AddComponent<Corvel::RectTransform>();
        m_Template = Corvel::GameObject::Create("Row");
        m_Template->AddComponent<Corvel::RectTransform>();
        m_Template->AddComponent<LoopListViewItem>();
    }
    Corvel::RectTransform* m_Parent = nullptr;
    Corvel::GameObject* m_Template = nullptr;
};

} // namespace

TEST_F(ItemPoolTests, ItemsAreReusedLastInFirstOut)
{
    ItemPool pool;
    pool.Init(m_Template, 12.0f, 2, m_Parent);
    EXPECT_FALSE(m_Template->activeSelf());
    EXPECT_EQ(pool.GetPooledCount(), 2);
    EXPECT_EQ(m_Parent->transform()->childCount(), 2);

    LoopListViewItem* a = pool.GetItem();
    LoopListViewItem* b = pool.GetItem();
    LoopListViewItem* c = pool.GetItem(); // the spares are used up: a new one
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(m_Parent->transform()->childCount(), 3);
    EXPECT_EQ(a->GetItemPrefabName(), "Row");
    EXPECT_FLOAT_EQ(a->GetStartPosOffset(), 12.0f);
    EXPECT_EQ(a->GetGoId(), a->gameObject()->GetInstanceID());
    // Ids rise with every hand-out, not with every new object: a reused item gets a fresh id too,
    // as the check against oldId shows.
    EXPECT_LT(a->GetItemId(), b->GetItemId());
    EXPECT_LT(b->GetItemId(), c->GetItemId());

    // Recycled in this pass: still active, and handed out again first, last in first out.
    pool.RecycleItem(a);
    pool.RecycleItem(b);
    EXPECT_TRUE(b->gameObject()->activeSelf());
    const int oldId = b->GetItemId();
    LoopListViewItem* again = pool.GetItem();
    EXPECT_EQ(again, b);
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_GT(again->GetItemId(), oldId);

    // The end of the pass deactivates what is left and makes it a spare.
    pool.ClearTmpRecycledItem();
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(pool.GetTmpPooledCount(), 0);
    // With b and c still handed out, a is the only spare left.
    EXPECT_EQ(pool.GetItem(), a);

    pool.RecycleItem(a);
    // Here a has been recycled but the pass has not ended, so the call must destroy items in the
    // temporary list as well as the spares.
    pool.DestroyAllItem();
    EXPECT_EQ(pool.GetPooledCount(), 0);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_FALSE(b->IsDestroyed()); // still handed out
}
