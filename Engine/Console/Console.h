#pragma once
/// The engine console: info, warning and error channels, callable from any thread. Every message is
/// handed to the log-message listeners on the main thread (at once when logged there, otherwise at the
/// start of the next frame) and written by the active sinks (the player's stdout/stderr writer).

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace Corvel {

enum class LogType
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

class Console
{
public:
    /// condition (the message), stack text, type.
    using Listener = std::function<void(const std::string&, const std::string&, LogType)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    /// Writes an error's full text (type, message, inner causes) to the error channel as an exception.
    static void LogException(const std::exception_ptr& error);

    /// Adds a log-message listener; returns its token. Listeners run on the main thread.
    static std::uint64_t AddLogMessageListener(Listener listener);
    static void RemoveLogMessageListener(std::uint64_t token);

    /// Whether messages are written to stdout (info) and stderr (warning, error). Off by default.
    static void SetWriteToStdio(bool enabled);
};

} // namespace Corvel
