/*
 * Builds small UI scenes and checks the flat list of draw items that Player::CollectCanvasItems
 * returns for them: order, window rectangles, colours, visibility and text runs. The tests make
 * canvases with MakeCanvas, hang graphics under them with Make, adjust settings and then collect.
 * The collector takes no argument and reads whatever the scene holds, so the exact lists and
 * counts expected here rely on the scene being otherwise empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Apps/Player/CanvasView.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/RawImage.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;
using Player::CanvasItem;

class CanvasViewTests : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The corner test subtracts from this height of 600, so its expected y values change with
        // it.
        Screen::Internal::SetSize(800, 600);
    }

    /// A screen-sized root canvas, or a nested canvas under `parent`.
    static GameObject* MakeCanvas(const char* name, int order, GameObject* parent = nullptr, bool overrideSorting = false)
    {
        GameObject* object = GameObject::Create(name, parent ? parent->transform() : nullptr);
        auto* r = object->AddComponent<RectTransform>();
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        auto* canvas = object->AddComponent<Canvas>();
        canvas->SetSortingOrder(order);
        // The flag matters for nested canvases: without it a nested canvas keeps its own order
        // unused and draws with its root.
        canvas->SetOverrideSorting(overrideSorting);
        return object;
    }

    /// A `G` graphic with its lower-left corner at `at` (canvas pixels) under `parent`.
    template <class G>
    static G* Make(const char* name, GameObject* parent, Vector2 at = {}, Vector2 size = {10, 10})
    {
        GameObject* object = GameObject::Create(name, parent->transform());
        auto* r = object->AddComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, the anchored position is that
        // corner and the size delta is the full size. For {10, 20} and {100, 50} the box covers x
        // 10 to 110 and y 20 to 70.
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({0, 0});
        r->SetPivot({0, 0});
        r->SetAnchoredPosition(at);
        r->SetSizeDelta(size);
        return object->AddComponent<G>();
    }

    static std::vector<std::string> Names(const std::vector<CanvasItem>& items)
    {
        // Keeping the list's order lets one comparison check order, missing items and surplus
        // items together.
        std::vector<std::string> names;
        for (const CanvasItem& item : items)
            names.push_back(item.Object->GetName());
        return names;
    }
};

TEST_F(CanvasViewTests, DrawsBackToFrontBySortingOrderThenSceneOrder)
{
    GameObject* top = MakeCanvas("Top", 5);
    Make<Image>("TopImage", top);
    GameObject* back = MakeCanvas("Back", 0);
    Make<Image>("Background", back);
    Make<Image>("OverrideImage", MakeCanvas("Override", 10, back, true));
    Make<RawImage>("NestedImage", MakeCanvas("Nested", 20, back, false)); // draws with its root's order
    Make<Image>("Below", MakeCanvas("Low", -3));

    // The effective orders are -3, 0, 0, 5 and 10. Top was created before Back yet draws later, so
    // the sorting order wins over creation order; the tie at 0 falls back to scene order. If
    // Nested used its own 20, NestedImage would come last.
    EXPECT_EQ(Names(Player::CollectCanvasItems()),
              (std::vector<std::string>{"Below", "Background", "NestedImage", "TopImage", "OverrideImage"}));
}

TEST_F(CanvasViewTests, MapsCornersToTheWindowAndKeepsColours)
{
    GameObject* canvas = MakeCanvas("UICanvas", 0);
    Make<Image>("Box", canvas, {10, 20}, {100, 50})->SetColor({0.25f, 0.5f, 0.75f, 0.5f});

    const auto items = Player::CollectCanvasItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Type, CanvasItem::Kind::Rect);
    // y up from the bottom of a 600 pixel screen becomes y down from the top.
    EXPECT_FLOAT_EQ(items[0].Min.x, 10.0f);
    // The flip swaps the edges: the box's top at 20 + 50 = 70 becomes 600 - 70 = 530, and its
    // bottom at 20 becomes 580, so Min stays the upper-left corner.
    EXPECT_FLOAT_EQ(items[0].Min.y, 530.0f);
    EXPECT_FLOAT_EQ(items[0].Max.x, 110.0f);
    EXPECT_FLOAT_EQ(items[0].Max.y, 580.0f);
    EXPECT_FLOAT_EQ(items[0].Color.b, 0.75f);
    EXPECT_FLOAT_EQ(items[0].Color.a, 0.5f);
}

TEST_F(CanvasViewTests, LeavesOutWhatIsNotShown)
{
    GameObject* canvas = MakeCanvas("UICanvas", 0);
    Make<Image>("Shown", canvas);
    Make<Image>("Disabled", canvas)->SetEnabled(false);
    Make<Text>("EmptyText", canvas);
    Image* hidden = Make<Image>("Hidden", canvas);
    Make<Image>("UnderHidden", hidden->gameObject());
    // Deactivating the object also hides the graphic below it, although that child is itself
    // active.
    hidden->gameObject()->SetActive(false);
    GameObject* off = MakeCanvas("Off", 0);
    Make<Image>("OnDisabledCanvas", off);
    off->GetComponent<Canvas>()->SetEnabled(false);
    // A disabled nested canvas leaves its graphics to the canvas above.
    GameObject* nested = MakeCanvas("Nested", 9, canvas, true);
    Make<Image>("UnderDisabledNested", nested);
    // Only the component is switched off and its object stays active, so unlike the child of
    // Hidden this graphic still appears.
    nested->GetComponent<Canvas>()->SetEnabled(false);

    EXPECT_EQ(Names(Player::CollectCanvasItems()), (std::vector<std::string>{"Shown", "UnderDisabledNested"}));
}

TEST_F(CanvasViewTests, TextsKeepColourSizeAndRichTextRuns)
{
    GameObject* canvas = MakeCanvas("UICanvas", 0);
    canvas->GetComponent<Canvas>()->SetScaleFactor(2.0f);
    Text* rich = Make<Text>("Rich", canvas);
    rich->SetText("<color=#FF0000>正在</color>载入<b>...</b>\n100%");
    rich->SetColor({0, 1, 0, 1});
    rich->SetFontSize(22);
    Text* plain = Make<Text>("Plain", canvas);
    plain->SetText("<color=red>x</color>");
    // With rich text off the tags are ordinary characters, so the whole string comes back as a
    // single run.
    plain->SetRichText(false);

    const auto items = Player::CollectCanvasItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Type, CanvasItem::Kind::Text);
    EXPECT_FLOAT_EQ(items[0].FontSize, 44.0f); // canvas units times the root's scale factor
    ASSERT_EQ(items[0].Lines.size(), 2u);
    // A run ends wherever the style changes: the red part, the plain part and the bold dots. The
    // last two share a colour and are still separate.
    ASSERT_EQ(items[0].Lines[0].size(), 3u);
    EXPECT_EQ(items[0].Lines[0][0].Text, "正在");
    EXPECT_FLOAT_EQ(items[0].Lines[0][0].Color.r, 1.0f);
    EXPECT_FLOAT_EQ(items[0].Lines[0][0].Color.g, 0.0f);
    EXPECT_EQ(items[0].Lines[0][1].Text, "载入");
    // After the closing tag the run returns to the component's own green.
    EXPECT_FLOAT_EQ(items[0].Lines[0][1].Color.g, 1.0f);
    EXPECT_EQ(items[0].Lines[0][2].Text, "...");
    ASSERT_EQ(items[0].Lines[1].size(), 1u);
    EXPECT_EQ(items[0].Lines[1][0].Text, "100%");
    ASSERT_EQ(items[1].Lines.size(), 1u);
    ASSERT_EQ(items[1].Lines[0].size(), 1u);
    EXPECT_EQ(items[1].Lines[0][0].Text, "<color=red>x</color>");
}

} // namespace
} // namespace CorvelTest
