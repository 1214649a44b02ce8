#pragma once
/// Value types of the immediate-mode GUI layer: rectangles and colours in GUI units, layout options
/// and the skin.

#include <cstdint>

namespace Corvel {

/// A rectangle in GUI units (screen pixels divided by the GUI scale); y grows downwards.
struct GuiRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    friend constexpr bool operator==(const GuiRect&, const GuiRect&) = default;
};

/// A colour with components in 0 ... 1.
struct GuiColor
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    /// From 0xRRGGBBAA.
    [[nodiscard]] static constexpr GuiColor FromRgba(std::uint32_t rgba)
    {
        return {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
    }
    friend constexpr bool operator==(const GuiColor&, const GuiColor&) = default;
};

/// Size options of one item; 0 means "as the content needs" (a slider or scroll view then fills the
/// space left in its row or window). A scroll view's negative size fills the space left but that much,
/// leaving room for the items after it.
struct GuiOptions
{
    float Width = 0.0f;
    float Height = 0.0f;
};

/// The look of the GUI. Font size and font files are read when an implementation is created.
struct GuiSkin
{
    float FontSize = 15.0f;
    /// Height of the title band at the top of a window; window content starts below it.
    float WindowTitleHeight = 25.0f;
    GuiColor Text = GuiColor::FromRgba(0xE6E6E6FF);
    GuiColor WindowBackground = GuiColor::FromRgba(0x1E1E1EE6);
    GuiColor Box = GuiColor::FromRgba(0x2A2A2ACC);
    GuiColor Button = GuiColor::FromRgba(0x3C3C3CFF);
    GuiColor ButtonHovered = GuiColor::FromRgba(0x505050FF);
    GuiColor ButtonActive = GuiColor::FromRgba(0x2D6EB4FF);
};

} // namespace Corvel
