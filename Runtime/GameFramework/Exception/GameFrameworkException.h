#pragma once
/// The framework's own error type: every framework argument and state check throws it.

#include <exception>
#include <string>

#include "Engine/Core/Exception.h"

namespace QEL {

class GameFrameworkException : public Corvel::Exception
{
public:
    GameFrameworkException() = default;
    explicit GameFrameworkException(std::string message) : Corvel::Exception(std::move(message)) {}
    /// Wraps the failure of a plugged-in helper; `innerException` is kept as the cause.
    GameFrameworkException(std::string message, std::exception_ptr innerException)
        : Corvel::Exception(std::move(message), std::move(innerException)) {}

    const char* TypeName() const noexcept override { return "QEL.GameFrameworkException"; }
};

} // namespace QEL
