#pragma once
// The window's plain view of the UI toolkit's canvases: flat rectangles for images and raw images
// (textures are not shown), centred lines for texts, drawn under the GUI pass in the toolkit's order.
// Rich-text colour tags colour their runs; bold and italic tags are dropped.

#include <string>
#include <vector>

#include "Engine/Math/Color.h"
#include "Engine/Math/Vector.h"

struct ImDrawList;

namespace Corvel {
class GameObject;
}

namespace Player {

/// One run of a text's line in one colour.
struct CanvasTextRun
{
    std::string Text;
    Corvel::Color Color;
};

/// One graphic to draw. Positions are window pixels from the top left.
struct CanvasItem
{
    enum class Kind
    {
        Rect,
        Text,
    };
    Kind Type = Kind::Rect;
    const Corvel::GameObject* Object = nullptr;
    Corvel::Vector2 Min;
    Corvel::Vector2 Max;
    Corvel::Color Color;
    /// Texts: the font size in window pixels and the lines, each a list of coloured runs.
    float FontSize = 0.0f;
    std::vector<std::vector<CanvasTextRun>> Lines;
};

/// What the scene's canvases show, back to front: graphics of enabled canvases by their canvas's
/// effective sorting order, then in scene order. Inactive objects, disabled graphics and empty texts
/// are left out.
[[nodiscard]] std::vector<CanvasItem> CollectCanvasItems();

/// Adds `items` to `list` (in GUI units: window pixels divided by `guiScale`) with the current font.
void DrawCanvasItems(const std::vector<CanvasItem>& items, ImDrawList& list, float guiScale);

} // namespace Player
