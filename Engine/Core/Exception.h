#pragma once
/// The engine's exception family. Every exception carries a message (`what()`) and an optional inner
/// cause. The framework's own `QEL::GameFrameworkException` derives from `Corvel::Exception`.

#include <exception>
#include <stdexcept>
#include <string>

namespace Corvel {

/// The general exception type.
class Exception : public std::exception
{
public:
    Exception() = default;
    explicit Exception(std::string message) : m_Message(std::move(message)) {}
    Exception(std::string message, std::exception_ptr innerException)
        : m_Message(std::move(message)), m_InnerException(std::move(innerException)) {}

    const char* what() const noexcept override { return m_Message.c_str(); }
    const std::string& Message() const noexcept { return m_Message; }
    /// The cause this exception wraps, or null.
    const std::exception_ptr& InnerException() const noexcept { return m_InnerException; }
    /// Name of the exception class in dotted form ("System.Exception", "QEL.GameFrameworkException").
    virtual const char* TypeName() const noexcept { return "System.Exception"; }

private:
    std::string m_Message;
    std::exception_ptr m_InnerException;
};

#define CORVEL_DECLARE_EXCEPTION(Name, Base, DottedName)                                             \
    class Name : public Base                                                                         \
    {                                                                                                \
    public:                                                                                          \
        using Base::Base;                                                                            \
        const char* TypeName() const noexcept override { return DottedName; }                        \
    };

/// A value of the wrong type (a failed cast).
CORVEL_DECLARE_EXCEPTION(InvalidCastException, Exception, "System.InvalidCastException")
/// Text that does not follow the expected format.
CORVEL_DECLARE_EXCEPTION(FormatException, Exception, "System.FormatException")
CORVEL_DECLARE_EXCEPTION(InvalidOperationException, Exception, "System.InvalidOperationException")
CORVEL_DECLARE_EXCEPTION(NotSupportedException, Exception, "System.NotSupportedException")
CORVEL_DECLARE_EXCEPTION(IndexOutOfRangeException, Exception, "System.IndexOutOfRangeException")
/// Work that stopped because its cancellation token fired.
CORVEL_DECLARE_EXCEPTION(OperationCanceledException, Exception, "System.OperationCanceledException")
CORVEL_DECLARE_EXCEPTION(IOException, Exception, "System.IO.IOException")
/// A component that another one requires is not on its scene object.
CORVEL_DECLARE_EXCEPTION(MissingComponentException, Exception, "Corvel.MissingComponentException")

/// An operation this implementation does not provide.
class NotImplementedException : public Exception
{
public:
    NotImplementedException() : Exception("The method or operation is not implemented.") {}
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.NotImplementedException"; }
};

/// A value outside the range of the type it is converted to or computed in.
class OverflowException : public Exception
{
public:
    OverflowException() : Exception("Arithmetic operation resulted in an overflow.") {}
    using Exception::Exception;
    const char* TypeName() const noexcept override { return "System.OverflowException"; }
};

/// A bad argument; carries the parameter's name.
class ArgumentException : public Exception
{
public:
    ArgumentException() = default;
    explicit ArgumentException(std::string message) : Exception(std::move(message)) {}
    ArgumentException(std::string message, std::string paramName)
        : Exception(std::move(message)), m_ParamName(std::move(paramName)) {}
    ArgumentException(std::string message, std::string paramName, std::exception_ptr inner)
        : Exception(std::move(message), std::move(inner)), m_ParamName(std::move(paramName)) {}
    const std::string& ParamName() const noexcept { return m_ParamName; }
    const char* TypeName() const noexcept override { return "System.ArgumentException"; }

private:
    std::string m_ParamName;
};

/// A null argument. Constructed with the parameter's name only; the message
/// is then "Value cannot be null." followed by the parameter name.
class ArgumentNullException : public ArgumentException
{
public:
    ArgumentNullException() : ArgumentException("Value cannot be null.") {}
    explicit ArgumentNullException(const std::string& paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
    ArgumentNullException(const std::string& paramName, std::string message)
        : ArgumentException(std::move(message), paramName) {}
    const char* TypeName() const noexcept override { return "System.ArgumentNullException"; }
};

/// An argument outside its valid range.
class ArgumentOutOfRangeException : public ArgumentException
{
public:
    ArgumentOutOfRangeException() : ArgumentException("Specified argument was out of the range of valid values.") {}
    explicit ArgumentOutOfRangeException(const std::string& paramName)
        : ArgumentException("Specified argument was out of the range of valid values. (Parameter '" + paramName + "')",
                            paramName) {}
    ArgumentOutOfRangeException(const std::string& paramName, std::string message)
        : ArgumentException(std::move(message), paramName) {}
    const char* TypeName() const noexcept override { return "System.ArgumentOutOfRangeException"; }
};

/// The message of any exception: `Exception::Message()` or `std::exception::what()`.
std::string ExceptionMessage(const std::exception_ptr& error);
/// A multi-line account of an error: its type and message, then each inner cause, as a console shows it.
std::string ExceptionText(const std::exception_ptr& error);

} // namespace Corvel
