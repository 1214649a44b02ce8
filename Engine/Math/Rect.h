#pragma once
/// An axis-aligned rectangle by its minimum corner and size (UI geometry, screen areas).

#include "Engine/Math/Vector.h"

namespace Corvel {

struct Rect
{
    float x = 0.0f;      ///< left edge (xMin)
    float y = 0.0f;      ///< bottom edge (yMin)
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

    [[nodiscard]] constexpr float xMin() const noexcept { return x; }
    [[nodiscard]] constexpr float yMin() const noexcept { return y; }
    [[nodiscard]] constexpr float xMax() const noexcept { return x + width; }
    [[nodiscard]] constexpr float yMax() const noexcept { return y + height; }
    [[nodiscard]] constexpr Vector2 position() const noexcept { return {x, y}; }
    [[nodiscard]] constexpr Vector2 size() const noexcept { return {width, height}; }
    [[nodiscard]] constexpr Vector2 min() const noexcept { return {x, y}; }
    [[nodiscard]] constexpr Vector2 max() const noexcept { return {x + width, y + height}; }
    [[nodiscard]] constexpr Vector2 center() const noexcept { return {x + width * 0.5f, y + height * 0.5f}; }
    /// True when the point lies inside or on the edge (a rectangle of negative size contains nothing).
    [[nodiscard]] constexpr bool Contains(Vector2 p) const noexcept
    {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }

    friend constexpr bool operator==(const Rect& a, const Rect& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

} // namespace Corvel
