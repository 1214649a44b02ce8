#pragma once
/// The engine console: info, warning and error channels, callable from any thread. Every message is
/// handed to the log-message listeners on the main thread (at once when logged there, otherwise at the
/// start of the next frame) and written by the active sinks (the player's stdout/stderr writer).
///
/// Messages reach listeners one at a time and in logging order: a message logged from inside a listener
/// (or from another thread while the main thread is delivering) is delivered after the current one has
/// reached every listener. No lock is held while a listener runs, so listeners may log, add or remove
/// listeners. A listener added during a delivery first hears the next message; one removed during a
/// delivery is not called again, not even for the current message.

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

    /// Writes a message to the info channel.
    static void Log(const std::string& message);
    /// Writes a message to the warning channel.
    static void LogWarning(const std::string& message);
    /// Writes a message to the error channel.
    static void LogError(const std::string& message);
    /// Writes an error's full text (type, message, inner causes) to the error channel as an exception.
    static void LogException(const std::exception_ptr& error);
    /// Writes a message of any type with its stack text (Log, Warning, Error, Assert or Exception).
    static void Write(LogType type, const std::string& message, const std::string& stackText);

    /// Adds a log-message listener; returns its token (never 0). Listeners run on the main thread.
    static std::uint64_t AddLogMessageListener(Listener listener);
    /// Removes a listener by its token; unknown tokens are ignored. Safe from inside a listener.
    static void RemoveLogMessageListener(std::uint64_t token);

    /// Whether messages are written to stdout (info) and stderr (warning, error, assert, exception).
    /// Off by default. Each message is one write of its text and a line feed.
    static void SetWriteToStdio(bool enabled);
    [[nodiscard]] static bool GetWriteToStdio() noexcept;

    /// Test access.
    struct Internal
    {
        /// Redirects the stdio sink to other descriptors (-1 restores stdout/stderr).
        static void SetStdioDescriptors(int outFd, int errFd);
        /// Messages logged off the main thread and not yet delivered.
        [[nodiscard]] static std::size_t PendingCount();
    };
};

} // namespace Corvel
