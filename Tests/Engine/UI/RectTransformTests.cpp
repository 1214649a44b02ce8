/*
 * Checks the layout arithmetic that turns anchors, pivot, anchored position and size delta into a
 * rectangle, a local position, edge offsets and world corners. Most tests hang a child under a
 * plain 400 x 200 parent and compare the getters with figures worked out by hand. The canvas test
 * swaps that parent for a root canvas, whose size comes from the screen and the scale factor. The
 * last test writes the same values through the reflected type, from JSON. Results are read
 * straight after the setters, with no frame run in between, so the layout has to be up to date on
 * every read.
 */
#include <gtest/gtest.h>

#include <array>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/RectTransform.h"
#include "Tests/Support/EngineFixture.h"

namespace CorvelTest {
namespace {

using namespace Corvel;

class RectTransformTests : public EngineFixture
{
protected:
    /// A parent rectangle of 400 x 200 centred on its origin (rect -200, -100, 400, 200).
    void SetUp() override
    {
        // Overriding SetUp hides the base version from the test runner, so it has to be called
        // here, before any object is created.
        EngineFixture::SetUp();
        m_Parent = GameObject::Create("Parent")->AddComponent<RectTransform>();
        // The parent has no rectangle above it for its anchors to span, so the size delta is its
        // whole size.
        m_Parent->SetSizeDelta({400.0f, 200.0f});
    }

    // Builds a rectangle under m_Parent from the five layout inputs. Repeated calls in one test
    // add siblings, which do not affect each other because each is laid out against the parent
    // alone.
    RectTransform* Child(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 sizeDelta)
    {
        auto* r = GameObject::Create("Child", m_Parent->transform())->AddComponent<RectTransform>();
        r->SetAnchorMin(anchorMin);
        r->SetAnchorMax(anchorMax);
        r->SetPivot(pivot);
        r->SetAnchoredPosition(position);
        r->SetSizeDelta(sizeDelta);
        return r;
    }

    RectTransform* m_Parent = nullptr;
};

// Compares within a few units in the last place, not a fixed distance, so an expected 0 leaves
// practically no room for rounding. A failure is reported at the lines in here, which makes `what`
// the only clue to the case that failed.
void ExpectNear(Vector2 actual, Vector2 expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

TEST_F(RectTransformTests, RectLocalPositionAndOffsetsFollowAnchorsAndPivot)
{
    struct Case
    {
        const char* Name;
        Vector2 AnchorMin, AnchorMax, Pivot, Position, SizeDelta;
        Rect ExpectedRect;
        Vector2 ExpectedLocal, OffsetMin, OffsetMax;
    };
    // Size is the anchor span times the parent size plus the size delta: the top band is 400 - 40
    // = 360 wide and 0 + 50 = 50 high. The local position starts from the point between the
    // anchors picked by the pivot, here (0, 100), and adds the anchored position (0, -10) to give
    // (0, 90).
    const Case cases[] = {
        {"point anchor, centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50},
         {-50, -25, 100, 50}, {10, 20}, {-40, -5}, {60, 45}},
        {"full stretch with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10},
         {-190, -95, 380, 190}, {0, 0}, {10, 5}, {-10, -5}},
        {"full stretch, top-left pivot", {0, 0}, {1, 1}, {0, 1}, {5, -5}, {0, 0},
         {0, -200, 400, 200}, {-195, 95}, {5, -5}, {5, -5}},
        {"bottom-left anchor, right-bottom pivot", {0, 0}, {0, 0}, {1, 0}, {30, 40}, {60, 80},
         {-60, 0, 60, 80}, {-170, -60}, {-30, 40}, {30, 120}},
        {"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 50},
         {-180, -50, 360, 50}, {0, 90}, {20, -60}, {-20, -10}},
    };
    for (const Case& c : cases) {
        RectTransform* r = Child(c.AnchorMin, c.AnchorMax, c.Pivot, c.Position, c.SizeDelta);
        const Rect rect = r->GetRect();
        // The rectangle is relative to the child's own pivot, so its corner is minus pivot times
        // size: for the right-bottom pivot, -1 * 60 = -60 and 0.
        ExpectNear(rect.position(), c.ExpectedRect.position(), c.Name);
        ExpectNear(rect.size(), c.ExpectedRect.size(), c.Name);
        const Vector3 local = r->GetLocalPosition();
        ExpectNear({local.x, local.y}, c.ExpectedLocal, c.Name);
        // The offsets run from the anchors to the edges. In the first case the minimum is 10 - 0.5
        // * 100 = -40 and the maximum 10 + 0.5 * 100 = 60 in x.
        ExpectNear(r->GetOffsetMin(), c.OffsetMin, c.Name);
        ExpectNear(r->GetOffsetMax(), c.OffsetMax, c.Name);
    }
}

TEST_F(RectTransformTests, OffsetSettersPlaceTheEdgesWhateverThePivot)
{
    // Insets of 10 left, 20 bottom, 30 right, 40 top inside the 400 x 200 parent (edges -200..200, -100..100).
    for (Vector2 pivot : {Vector2(0.5f, 0.5f), Vector2(0, 1), Vector2(1, 0), Vector2(0.25f, 0.75f)}) {
        // The starting position and size delta are deliberately non-zero: both setters must
        // replace them fully, or the leftovers would shift the edges.
        RectTransform* r = Child({0, 0}, {1, 1}, pivot, {7, 9}, {13, 17});
        r->SetOffsetMin({10, 20});
        // Moving the upper right edges must leave the lower left ones where the previous call put
        // them, which the read back below confirms.
        r->SetOffsetMax({-30, -40});
        const Vector3 p = r->GetLocalPosition();
        const Rect rect = r->GetRect();
        // Adding the pivot's position to the pivot-relative rectangle gives edges in parent space,
        // where the pivot cancels out: -200 + 10 = -190 on the left, 200 - 30 = 170 on the right.
        EXPECT_FLOAT_EQ(p.x + rect.xMin(), -190.0f);
        EXPECT_FLOAT_EQ(p.x + rect.xMax(), 170.0f);
        EXPECT_FLOAT_EQ(p.y + rect.yMin(), -80.0f);
        EXPECT_FLOAT_EQ(p.y + rect.yMax(), 60.0f);
        ExpectNear(r->GetOffsetMin(), {10, 20}, "offsetMin read back");
        ExpectNear(r->GetOffsetMax(), {-30, -40}, "offsetMax read back");
    }
}

TEST_F(RectTransformTests, SetSizeWithCurrentAnchorsKeepsTheAnchors)
{
    RectTransform* stretched = Child({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretched->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100.0f);
    // The anchors already span the parent's 400, so a width of 100 needs a size delta of 100 - 400
    // = -300. The height is untouched.
    EXPECT_FLOAT_EQ(stretched->GetSizeDelta().x, -300.0f);
    EXPECT_FLOAT_EQ(stretched->GetRect().width, 100.0f);
    EXPECT_FLOAT_EQ(stretched->GetRect().height, 200.0f);

    RectTransform* point = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
    // Point anchors span nothing, so here the size delta equals the requested size, and x keeps
    // its 10.
    point->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 70.0f);
    ExpectNear(point->GetSizeDelta(), {10, 70}, "point anchors");
    EXPECT_EQ(point->GetAnchorMin(), Vector2(0.5f, 0.5f));
}

TEST_F(RectTransformTests, SetLocalPositionMovesTheAnchoredPosition)
{
    RectTransform* r = Child({0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 50});
    r->SetLocalPosition({0, 0, 3});
    // The anchor is the parent's top-left corner, (-200, 100). Reaching the origin from there
    // takes 0 + 200 in x and 0 - 100 in y. The z value has no anchored counterpart and passes
    // straight through.
    ExpectNear(r->GetAnchoredPosition(), {200, -100}, "anchored");
    EXPECT_FLOAT_EQ(r->GetLocalPosition().z, 3.0f);
}

TEST_F(RectTransformTests, CornersRunLeftBottomLeftTopRightTopRightBottom)
{
    RectTransform* r = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 20}, {100, 50});
    const auto local = r->GetLocalCorners();
    const std::array<Vector2, 4> expectedLocal{Vector2(-50, -25), Vector2(-50, 25), Vector2(50, 25), Vector2(50, -25)};
    const auto world = r->GetWorldCorners();
    // With the parent at the origin, unscaled and unturned, world corners are the local ones moved
    // by the child's position (10, 20).
    const std::array<Vector2, 4> expectedWorld{Vector2(-40, -5), Vector2(-40, 45), Vector2(60, 45), Vector2(60, -5)};
    for (std::size_t i = 0; i < 4; ++i) {
        ExpectNear({local[i].x, local[i].y}, expectedLocal[i], "local corner");
        ExpectNear({world[i].x, world[i].y}, expectedWorld[i], "world corner");
    }

    // The parent's transform scales and turns the child's corners (a half turn about z).
    m_Parent->transform()->SetLocalScale({2, 2, 1});
    // The quaternion (0, 0, 1, 0) negates x and y. The left-bottom corner (-40, -5) doubles to
    // (-80, -10) and turns to (80, 10), so it ends up at the right and above.
    m_Parent->transform()->SetLocalRotation({0, 0, 1, 0});
    const auto turned = r->GetWorldCorners();
    ExpectNear({turned[0].x, turned[0].y}, {80, 10}, "turned LB");
    ExpectNear({turned[2].x, turned[2].y}, {-120, -90}, "turned RT");
}

TEST_F(RectTransformTests, RootCanvasCoversTheScreenInPixels)
{
    Screen::Internal::SetSize(800, 600);
    GameObject* canvasObject = GameObject::Create("UICanvas");
    auto* canvasRect = canvasObject->AddComponent<RectTransform>();
    auto* canvas = canvasObject->AddComponent<Canvas>();
    const Rect screen = canvasRect->GetRect();
    // The canvas rectangle is centred on its pivot, yet world positions count pixels from the
    // lower-left screen corner, as the child's corners below show.
    ExpectNear(screen.position(), {-400, -300}, "root canvas rect");
    ExpectNear(screen.size(), {800, 600}, "root canvas size");

    auto* child = GameObject::Create("Panel", canvasObject->transform())->AddComponent<RectTransform>();
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({0, 0});
    child->SetPivot({0, 0});
    child->SetAnchoredPosition({10, 20});
    child->SetSizeDelta({100, 50});
    auto corners = child->GetWorldCorners();
    ExpectNear({corners[0].x, corners[0].y}, {10, 20}, "LB in pixels");
    ExpectNear({corners[2].x, corners[2].y}, {110, 70}, "RT in pixels");

    // Two pixels per canvas unit: the canvas is 400 x 300 units, everything drawn twice as large.
    canvas->SetScaleFactor(2.0f);
    ExpectNear(canvasRect->GetRect().size(), {400, 300}, "scaled canvas size");
    // World corners stay in pixels while the child's own values are in canvas units, so (10, 20)
    // becomes (20, 40) and (110, 70) becomes (220, 140).
    corners = child->GetWorldCorners();
    ExpectNear({corners[0].x, corners[0].y}, {20, 40}, "scaled LB");
    ExpectNear({corners[2].x, corners[2].y}, {220, 140}, "scaled RT");

    // A stretched child of the canvas follows the screen size.
    auto* full = GameObject::Create("Full", canvasObject->transform())->AddComponent<RectTransform>();
    full->SetAnchorMin({0, 0});
    full->SetAnchorMax({1, 1});
    full->SetSizeDelta({0, 0});
    Screen::Internal::SetSize(1000, 500);
    // The scale factor of 2 still applies: 1000 / 2 = 500 and 500 / 2 = 250.
    ExpectNear(full->GetRect().size(), {500, 250}, "stretched to the resized screen");
}

TEST_F(RectTransformTests, FieldsLoadFromJsonAndBadVectorsAreRefused)
{
    const Type* type = Type::Find("Corvel.RectTransform");
    ASSERT_NE(type, nullptr);
    RectTransform* r = Child({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Mixed integer and fractional numbers are both accepted as vector components.
    type->SetField(*r, "anchorMax", nlohmann::json::array({1, 0.5}));
    type->SetField(*r, "sizeDelta", nlohmann::json::array({-8, 12}));
    EXPECT_EQ(r->GetAnchorMax(), Vector2(1, 0.5f));
    EXPECT_EQ(r->GetSizeDelta(), Vector2(-8, 12));
    // Wrong length, a non-number, a value beyond the range of float (about 3.4e38) and an object
    // in place of an array must each throw.
    for (const char* bad : {"[1]", "[1, 2, 3]", "[\"a\", 1]", "[1e39, 0]", "{\"x\": 1}"})
        EXPECT_ANY_THROW(type->SetField(*r, "pivot", nlohmann::json::parse(bad))) << bad;
    // A refused value must leave the field as it was, with no component half written.
    EXPECT_EQ(r->GetPivot(), Vector2(0.5f, 0.5f));
}

} // namespace
} // namespace CorvelTest
