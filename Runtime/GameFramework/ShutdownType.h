#pragma once

#include <cstdint>

namespace QEL {

/// What `GameModuleSystem::Shutdown` does after tearing the framework down.
enum class ShutdownType : std::uint8_t
{
    /// Only shut down.
    None = 0,
    /// Shut down and load the first scene again.
    Restart = 1,
    /// Shut down and quit the application.
    Quit = 2,
};

} // namespace QEL
