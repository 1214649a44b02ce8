#pragma once
/// Raising `QEL::GameFrameworkException` from header-only code without pulling the exception header
/// into every includer.

#include <string>

namespace QEL::internal {

/// Throws `QEL::GameFrameworkException` with `message`.
[[noreturn]] void ThrowGameFrameworkException(const std::string& message);

} // namespace QEL::internal
