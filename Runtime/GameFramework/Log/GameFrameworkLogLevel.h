/*
 * Severity levels, in ascending order, that a message carries to the helper.
 */
#pragma once

#include <cstdint>

namespace QEL {

enum class GameFrameworkLogLevel : std::uint8_t
{
    Info = 0,
    Warning = 1,
    Error = 2,
    Fatal = 3,
};

} // namespace QEL
