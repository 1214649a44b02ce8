/*
 * Turns the scene's UI graphics into a flat list of rectangles and text blocks and paints that
 * list with ImGui. CollectCanvasItems walks the object tree from the world's roots through
 * Collect, which converts graphics to items in top-left window pixels and pairs them with their
 * canvas's sorting order; a stable sort then gives the back-to-front order. DrawCanvasItems takes
 * the finished list, divides by the GUI scale and fills the caller's draw list. Nothing is kept
 * between calls, but items hold plain pointers to scene objects, which are valid only while those
 * objects live.
 */
#include "Apps/Player/CanvasView.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string_view>

#include "Engine/Gui/RichText.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Scene/World.h"
#include "Engine/UI/Canvas.h"
#include "Engine/UI/Graphic.h"
#include "Engine/UI/RectTransform.h"
#include "Engine/UI/Text.h"

namespace Player {

namespace {

using Corvel::Color;

struct Sorted
{
    int Order;
    CanvasItem Item;
};

/// The text's lines of coloured runs; tags are read only when the text is rich.
std::vector<std::vector<CanvasTextRun>> LinesOf(const Corvel::Text& text)
{
    std::vector<CanvasTextRun> runs;
    if (text.GetRichText()) {
        for (const Corvel::RichTextSpan& span : Corvel::ParseRichText(text.GetText()))
            runs.push_back({span.Text, span.HasColor ? Color(span.Color.r, span.Color.g, span.Color.b, span.Color.a)
                                                     : text.GetColor()});
    } else {
        runs.push_back({text.GetText(), text.GetColor()});
    }
    // One line is open from the start and each newline opens another: "a\n\nb" gives three lines,
    // the middle one without runs but still taking its height when drawn. A run without a newline
    // continues the line the run before it left open.
    std::vector<std::vector<CanvasTextRun>> lines(1);
    for (const CanvasTextRun& run : runs) {
        std::string_view rest = run.Text;
        for (;;) {
            const std::size_t end = rest.find('\n');
            // Without a newline, find gives npos and substr takes the whole rest. Empty pieces add
            // no run.
            if (end != 0 && !rest.empty())
                lines.back().push_back({std::string(rest.substr(0, end)), run.Color});
            if (end == std::string_view::npos)
                break;
            lines.emplace_back();
            rest.remove_prefix(end + 1);
        }
    }
    return lines;
}

void Collect(const Corvel::GameObject& object, float screenHeight, std::vector<Sorted>& out)
{
    // Returning here skips the children as well.
    if (!object.activeInHierarchy())
        return;
    const Corvel::RectTransform* rect = object.GetComponent<Corvel::RectTransform>();
    for (const Corvel::Graphic* graphic : object.GetComponents<Corvel::Graphic>()) {
        const Corvel::Canvas* canvas = graphic->GetCanvas();
        // A skipped graphic does not end the walk: the children below are visited even when this
        // object has no RectTransform.
        if (rect == nullptr || !graphic->IsActiveAndEnabled() || canvas == nullptr || !canvas->IsActiveAndEnabled())
            continue;
        // World corners are screen pixels from the bottom left (LB, LT, RT, RB).
        const auto corners = rect->GetWorldCorners();
        CanvasItem item;
        item.Object = &object;
        // Flips y: on a screen 600 high, corners at y 100 and 150 become Min.y 450 and Max.y 500.
        // The min and max keep Min at the upper left if the corners come swapped.
        item.Min = {std::min(corners[0].x, corners[2].x), screenHeight - std::max(corners[0].y, corners[2].y)};
        item.Max = {std::max(corners[0].x, corners[2].x), screenHeight - std::min(corners[0].y, corners[2].y)};
        item.Color = graphic->GetColor();
        if (const auto* text = dynamic_cast<const Corvel::Text*>(graphic)) {
            item.Type = CanvasItem::Kind::Text;
            item.FontSize = static_cast<float>(text->GetFontSize()) * canvas->GetRootCanvas()->GetScaleFactor();
            item.Lines = LinesOf(*text);
            // A text of newlines alone has lines but no runs, so it counts as empty too.
            const bool empty = std::all_of(item.Lines.begin(), item.Lines.end(),
                                           [](const auto& line) { return line.empty(); });
            if (empty || item.FontSize <= 0.0f)
                continue;
        }
        out.push_back({canvas->GetEffectiveSortingOrder(), std::move(item)});
    }
    const Corvel::Transform* t = object.transform();
    // Children follow their parent in the list, and so are drawn over it when their sorting orders
    // are equal.
    for (int i = 0; i < t->childCount(); ++i)
        Collect(*t->GetChild(i)->gameObject(), screenHeight, out);
}

ImU32 ToImColor(Color c)
{
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

} // namespace

std::vector<CanvasItem> CollectCanvasItems()
{
    std::vector<Sorted> sorted;
    const float height = static_cast<float>(Corvel::Screen::GetHeight());
    for (const Corvel::GameObject* root : Corvel::internal::World::Roots())
        Collect(*root, height, sorted);
    // The sort must be stable, or graphics of equal order would lose the scene order Collect gave
    // them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) { return a.Order < b.Order; });
    std::vector<CanvasItem> items;
    items.reserve(sorted.size());
    for (Sorted& s : sorted)
        items.push_back(std::move(s.Item));
    return items;
}

void DrawCanvasItems(const std::vector<CanvasItem>& items, ImDrawList& list, float guiScale)
{
    // The scale is a divisor below, so zero or less falls back to 1.
    const float s = guiScale > 0.0f ? guiScale : 1.0f;
    ImFont* font = ImGui::GetFont();
    for (const CanvasItem& item : items) {
        const ImVec2 min(item.Min.x / s, item.Min.y / s);
        const ImVec2 max(item.Max.x / s, item.Max.y / s);
        if (item.Type == CanvasItem::Kind::Rect) {
            list.AddRectFilled(min, max, ToImColor(item.Color));
            continue;
        }
        // Each line centred in the rectangle, the block centred vertically.
        const float size = item.FontSize / s;
        // For a rectangle from y 100 to 200 and three lines of size 20, this is (300 - 60) / 2 =
        // 120, so the lines start at 120, 140 and 160.
        float y = (min.y + max.y - size * static_cast<float>(item.Lines.size())) * 0.5f;
        for (const auto& line : item.Lines) {
            // The full width is summed first, because centring needs it before the first run can
            // be placed.
            float width = 0.0f;
            for (const CanvasTextRun& run : line)
                width += font->CalcTextSizeA(size, FLT_MAX, 0.0f, run.Text.c_str()).x;
            float x = (min.x + max.x - width) * 0.5f;
            for (const CanvasTextRun& run : line) {
                list.AddText(font, size, ImVec2(x, y), ToImColor(run.Color), run.Text.c_str());
                x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, run.Text.c_str()).x;
            }
            y += size;
        }
    }
}

} // namespace Player
