#pragma once
/// A canvas: the root of a drawn UI tree and its draw order. A canvas with no canvas above it is a root
/// canvas: it covers the screen (its rectangle is the screen size divided by `scaleFactor`) and maps
/// its tree to screen pixels. A nested canvas draws with its root's order unless it overrides sorting.
/// Higher orders draw (and receive pointer events) above lower ones.

#include <cstdint>
#include <string>

#include "Engine/Scene/Component.h"

namespace Corvel {

class Canvas final : public Component
{
public:
    /// Draw order within the sorting layer; stored in 16 bits, so values beyond
    /// [-32768, 32767] are clamped.
    [[nodiscard]] int GetSortingOrder() const noexcept { return m_SortingOrder; }
    void SetSortingOrder(int order) noexcept;
    /// A nested canvas with this set sorts by its own order instead of its root's.
    [[nodiscard]] bool GetOverrideSorting() const noexcept { return m_OverrideSorting; }
    void SetOverrideSorting(bool value) noexcept { m_OverrideSorting = value; }
    [[nodiscard]] const std::string& GetSortingLayerName() const noexcept { return m_SortingLayerName; }
    void SetSortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
    /// Screen pixels per canvas unit of a root canvas; usually 1. Values that are not positive and finite
    /// are ignored.
    [[nodiscard]] float GetScaleFactor() const noexcept { return m_ScaleFactor; }
    void SetScaleFactor(float scale) noexcept;

    /// True when no enabled canvas lies above this one.
    [[nodiscard]] bool IsRootCanvas() const;
    /// The root canvas of this tree (this one when it is a root).
    [[nodiscard]] Canvas* GetRootCanvas() const;
    /// The order this canvas draws with: its own when it is a root or overrides sorting, else that of
    /// the nearest canvas above that does.
    [[nodiscard]] int GetEffectiveSortingOrder() const;

private:
    CORVEL_REFLECT(Canvas)

    std::int16_t m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    std::string m_SortingLayerName = "Default";
    float m_ScaleFactor = 1.0f;
};

/// The canvas that governs an object: the nearest enabled canvas on it or above it, or null.
[[nodiscard]] Canvas* FindCanvasOf(const GameObject* object);

} // namespace Corvel
