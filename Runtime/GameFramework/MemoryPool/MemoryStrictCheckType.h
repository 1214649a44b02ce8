#pragma once

#include <cstdint>

namespace QEL {

/// When `MemoryPool`'s strict checking is on.
enum class MemoryStrictCheckType : std::uint8_t
{
    AlwaysEnable = 0,
    OnlyEnableWhenDevelopment = 1,
    OnlyEnableInEditor = 2,
    AlwaysDisable = 3,
};

/// Whether strict checking is on under `type` in a build with these flags; false for unknown values.
[[nodiscard]] constexpr bool IsMemoryStrictCheckEnabled(MemoryStrictCheckType type, bool isDevelopmentBuild,
                                                        bool isEditor) noexcept
{
    switch (type) {
    case MemoryStrictCheckType::AlwaysEnable:
        return true;
    case MemoryStrictCheckType::OnlyEnableWhenDevelopment:
        return isDevelopmentBuild;
    case MemoryStrictCheckType::OnlyEnableInEditor:
        return isEditor;
    default:
        return false;
    }
}

} // namespace QEL
