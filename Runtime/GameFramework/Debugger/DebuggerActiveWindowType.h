#pragma once
/// When the runtime debugger is active.

#include <cstdint>

namespace QEL {

enum class DebuggerActiveWindowType : std::uint8_t
{
    AlwaysOpen = 0,
    /// Active in a development build.
    OnlyOpenWhenDevelopment = 1,
    /// Active when running in the editor.
    OnlyOpenInEditor = 2,
    AlwaysClose = 3,
};

} // namespace QEL
