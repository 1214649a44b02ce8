/*
 * Drives a looping scroll list through a small scene and checks which entries own cells, where
 * those cells sit and how large the content is. A test builds the scene, gives the list its entry
 * count and cell size, then moves the content or adds and deletes entries. Scrolling takes effect
 * after one frame, while the results of initialising, adding and deleting are checked at once. The
 * helpers share three pointers that the build step fills, so it has to come first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Extension/UI/LoopScrollSuper.h"
#include "Tests/Support/EngineFixture.h"

using namespace Corvel;

namespace {

/// A list of 300 x 500 on a 1000 x 1000 screen with a content and a cell template.
class LoopScrollSuperTests : public CorvelTest::EngineFixture
{
protected:
    // The list object is inactive while the component is added and configured, so direction and
    // content are set before it is activated; the frame at the end runs before a test calls Init.
    // The cell template hangs under the canvas rather than the content, which keeps it out of the
    // child counts.
    void Build(bool horizontal, Vector2 viewSize = {300.0f, 500.0f})
    {
        Screen::Internal::SetSize(1000, 1000);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        GameObject* go = GameObject::Create("List", canvas->transform());
        go->AddComponent<RectTransform>()->SetSizeDelta(viewSize);
        GameObject* content = GameObject::Create("Content", go->transform());
        m_Content = content->AddComponent<RectTransform>();
        m_Cell = GameObject::Create("Cell", canvas->transform());
        m_Cell->AddComponent<RectTransform>();
        m_Cell->SetActive(false);
        go->SetActive(false);
        m_List = go->AddComponent<LoopScrollSuper>();
        m_List->SetHorizontal(horizontal);
        // Tests place the content far outside its bounds, up to 1e30, and need it to stay there.
        m_List->SetMovementType(ScrollRect::MovementType::Unrestricted);
        m_List->SetContent(m_Content);
        go->SetActive(true);
        Application::RunFrames(1);
    }

    /// Moves the content to `pos` (anchored) and lets the late pass report it.
    void ScrollTo(Vector2 pos)
    {
        m_Content->SetAnchoredPosition(pos);
        Application::RunFrames(1);
    }

    [[nodiscard]] int ActiveCells() const
    {
        int n = 0;
        // Inactive children are skipped, so only cells in use count.
        for (int i = 0; i < m_Content->transform()->childCount(); ++i)
            n += m_Content->transform()->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }

    /// Every entry in [first, last] has an active cell at its position.
    void ExpectCells(int first, int last)
    {
        EXPECT_EQ(m_List->GetStartIdx(), first);
        EXPECT_EQ(m_List->GetEndIdx(), last);
        // With the loop below, the exact count rules out stray active cells: for 9 to 15 there
        // must be 7, one for each index.
        EXPECT_EQ(ActiveCells(), last - first + 1);
        for (int i = first; i <= last; ++i) {
            GameObject* cell = m_List->GetCellObject(i);
            // ASSERT leaves only this helper, so the calling test carries on after a missing cell.
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_TRUE(cell->activeSelf()) << i;
            EXPECT_EQ(cell->GetComponent<RectTransform>()->GetAnchoredPosition3D(), m_List->GetPosByIndex(i)) << i;
        }
    }

    LoopScrollSuper* m_List = nullptr;
    RectTransform* m_Content = nullptr;
    GameObject* m_Cell = nullptr;
};

} // namespace

TEST_F(LoopScrollSuperTests, CellsAndContentFollowTheSizesAndPaddings)
{
    struct Case
    {
        bool Horizontal;
        float PadTop, PadLeft, PadRight, PadDown, Spacing;
        int Count;
        // Position of index 4, four steps from the start: with top padding 5, size 100 and spacing
        // 10, y is -(5 + 4 * 110) = -445. Padding across the scroll direction widens the content
        // but leaves the entry alone: left 7 and right 11 give width 118 with x still 0.
        Vector3 Entry4;
        Vector2 Content;
    };
    const Case cases[] = {
        {false, 5, 0, 0, 0, 10, 20, {0, -445, 0}, {100, 5 + 20 * 110 - 20}},
        {false, 0, 0, 0, 0, 10, 20, {0, -440, 0}, {100, 2180}},
        {false, 3, 7, 11, 13, 0, 5, {0, -403, 0}, {7 + 100 + 11, 3 + 500 + 13}},
        {true, 0, 5, 0, 0, 10, 20, {445, 0, 0}, {5 + 20 * 110 - 20, 100}},
        {true, 2, 0, 4, 6, 0, 5, {400, 0, 0}, {500 + 4, 2 + 100 + 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Horizontal ? "horizontal" : "vertical") + " count " + std::to_string(c.Count));
        Application::Internal::Reset();
        Build(c.Horizontal);
        m_List->PaddingTop = c.PadTop;
        m_List->PaddingLeft = c.PadLeft;
        m_List->PaddingRight = c.PadRight;
        m_List->PaddingDown = c.PadDown;
        m_List->Spacing = c.Spacing;
        m_List->Init(c.Count, m_Cell, 100.0f, 100.0f);
        EXPECT_EQ(m_List->GetPosByIndex(4), c.Entry4);
        EXPECT_EQ(m_Content->GetSizeDelta(), c.Content);
        EXPECT_EQ(m_Content->GetPivot(), Vector2(0.0f, 1.0f));
        // Build sets only the horizontal flag, so the vertical one must follow as its opposite.
        EXPECT_EQ(m_List->GetVertical(), !c.Horizontal);
    }
}

TEST_F(LoopScrollSuperTests, KeepsAViewportOfCellsPlusTwo)
{
    Build(false, {300.0f, 1000.0f});
    m_List->Init(3, m_Cell, 100.0f, 100.0f);
    // 1000 / 100 + 2 = 12, independent of the entry count: three entries still report 12 but get
    // only three cells.
    EXPECT_EQ(m_List->GetShowCount(), 12);
    ExpectCells(0, 2);
    m_List->Init(40, m_Cell, 100.0f, 100.0f);
    ExpectCells(0, 11);
    // Counts inactive children too, so the second Init may leave no surplus objects from the
    // first.
    EXPECT_EQ(m_Content->transform()->childCount(), 12);
}

TEST_F(LoopScrollSuperTests, ScrollingMovesTheCellThatLeftToTheOtherEnd)
{
    // 7 cells for a viewport of 500; an entry counts as in view while it touches the viewport.
    Build(false);
    m_List->Init(20, m_Cell, 100.0f, 100.0f);
    ExpectCells(0, 6);
    GameObject* top = m_List->GetCellObject(0);
    ScrollTo({0.0f, 100.0f}); // entry 7 only reaches the bottom edge at 200
    ExpectCells(0, 6);
    ScrollTo({0.0f, 200.0f});
    ExpectCells(1, 7);
    // The same object must come back, not a new one: the cell of entry 0 now serves entry 7, and
    // returns to entry 0 after scrolling back.
    EXPECT_EQ(m_List->GetCellObject(7), top);
    EXPECT_EQ(m_List->GetDragDir(), LoopScrollSuper::DragDir::DownToTop);
    ScrollTo({0.0f, 0.0f});
    ExpectCells(0, 6);
    EXPECT_EQ(m_List->GetCellObject(0), top);
    EXPECT_EQ(m_List->GetDragDir(), LoopScrollSuper::DragDir::TopToDown);
}

TEST_F(LoopScrollSuperTests, AJumpOfManyCellsFillsTheViewport)
{
    struct Case
    {
        bool Horizontal;
        Vector2 Pos;
        int First, Last;
    };
    // Seven cells serve a view of 500. At 1000 the view spans 1000 to 1500, touched by entry 9
    // (ending at 1000) through entry 15 (starting at 1500). At 1500 only 14 to 19 touch it, so 13
    // fills the set: 20 - 7 = 13. Horizontal lists scroll forward with negative x.
    const Case cases[] = {
        {false, {0.0f, 1000.0f}, 9, 15},   // entries 9..15 touch the viewport: all have cells
        {false, {0.0f, 1500.0f}, 13, 19},  // the end: the last cells
        {false, {0.0f, 1e30f}, 0, 6},      // nothing in view: the cells stay
        {true, {-1000.0f, 0.0f}, 9, 15},
        {true, {-1500.0f, 0.0f}, 13, 19},
        {true, {-1e30f, 0.0f}, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Horizontal ? "horizontal " : "vertical ") + std::to_string(c.Pos.x + c.Pos.y));
        Application::Internal::Reset();
        Build(c.Horizontal, c.Horizontal ? Vector2(500.0f, 300.0f) : Vector2(300.0f, 500.0f));
        m_List->Init(20, m_Cell, 100.0f, 100.0f);
        ScrollTo(c.Pos);
        ExpectCells(c.First, c.Last);
        // And back to the start in one jump.
        ScrollTo({0.0f, 0.0f});
        ExpectCells(0, 6);
    }
}

TEST_F(LoopScrollSuperTests, CellsOfNoSizeGiveEveryEntryACell)
{
    Build(false);
    m_List->Init(5, m_Cell, 100.0f, 0.0f);
    // A height of 0 cannot be divided into the viewport, so the test asks only for enough cells,
    // not an exact number.
    EXPECT_GE(m_List->GetShowCount(), 5);
    ExpectCells(0, 4);
    ScrollTo({0.0f, 50.0f});
    ExpectCells(0, 4);
}

TEST_F(LoopScrollSuperTests, AddAndDeleteKeepTheCellsOnTheEntries)
{
    enum class Op { Add, Delete };
    struct Case
    {
        const char* Name;
        int Count;
        float Scroll;
        Op Operation;
        int Index;
        int First, Last;
        float ContentHeight;
    };
    // Adding at index 5 to three entries extends the list to six, hence cells 0 to 5 and height
    // 600; deleting index 3 of three changes nothing. At scroll 1300 the cells are 12 to 18, so
    // removing entry 19 leaves them in place and only shortens the content to 1900.
    const Case cases[] = {
        {"short: add in the middle", 3, 0, Op::Add, 1, 0, 3, 400},
        {"short: add past the end", 3, 0, Op::Add, 5, 0, 5, 600},
        {"short: delete the last", 3, 0, Op::Delete, 2, 0, 1, 200},
        {"short: delete the first", 3, 0, Op::Delete, 0, 0, 1, 200},
        {"short: delete beyond", 3, 0, Op::Delete, 3, 0, 2, 300},
        {"long: add before the cells", 20, 1000, Op::Add, 2, 9, 15, 2100},
        {"long: add after the cells", 20, 0, Op::Add, 15, 0, 6, 2100},
        {"long: delete after the cells", 20, 0, Op::Delete, 15, 0, 6, 1900},
        {"long: delete in the cells", 20, 0, Op::Delete, 3, 0, 6, 1900},
        {"long: delete at the end", 20, 1300, Op::Delete, 19, 12, 18, 1900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Application::Internal::Reset();
        Build(false);
        m_List->Init(c.Count, m_Cell, 100.0f, 100.0f);
        if (c.Scroll != 0.0f)
            ScrollTo({0.0f, c.Scroll});
        if (c.Operation == Op::Add)
            m_List->Add(c.Index);
        else
            m_List->Delete(c.Index);
        // No frame runs after Add or Delete, so the cells must already be right when the call
        // returns.
        ExpectCells(c.First, c.Last);
        EXPECT_FLOAT_EQ(m_Content->GetSizeDelta().y, c.ContentHeight);
    }
}
