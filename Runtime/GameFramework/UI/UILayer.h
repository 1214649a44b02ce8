#pragma once
/// What a view is, and the layers windows are stacked in.

#include <cstdint>

namespace QEL {

enum class UIBaseType
{
    None = 0,
    Window = 1,
    Widget = 2,
};

/// Window layers, bottom to top: a higher layer lies above every window of a lower one.
enum class UILayer : std::int8_t
{
    Bottom = 0,
    UI = 1,
    System = 2,
    Tips = 3,
    Top = 4,
};

} // namespace QEL
