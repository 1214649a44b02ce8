#pragma once
/// The console logger: wraps each message in the framework's rich-text line (orange "[QEL] ► " tag and
/// a coloured level tag) and writes it to the console channel of its level. An exception-level line is
/// written to the error channel and then thrown.

#include <string>
#include <string_view>

namespace QEL {

class QELLogger
{
public:
    enum class LogLevel
    {
        INFO = 0,
        Successd = 1,
        ASSERT = 2,
        WARNING = 3,
        ERROR = 4,
        EXCEPTION = 5,
    };

    enum class OutputType
    {
        NONE = 0,
        EDITOR = 1,
        GUI = 2,
        FILE = 4,
    };

    static void LogInfo(std::string_view logStr) { Log(LogLevel::INFO, logStr); }
    static void LogSuccess(std::string_view logStr) { Log(LogLevel::Successd, logStr); }
    static void LogAssert(std::string_view logStr) { Log(LogLevel::ASSERT, logStr); }
    static void LogWarning(std::string_view logStr) { Log(LogLevel::WARNING, logStr); }
    static void LogError(std::string_view logStr) { Log(LogLevel::ERROR, logStr); }
    /// Writes to the error channel, then throws `Corvel::Exception` with the line.
    static void LogException(std::string_view logStr) { Log(LogLevel::EXCEPTION, logStr); }

    static void Log(LogLevel type, std::string_view logString);
    /// The formatted line of a level; empty for a level outside the table.
    [[nodiscard]] static std::string GetFormatString(LogLevel logLevel, std::string_view logString);

private:
    // Neither has a setter: every level passes and output is on.
    static constexpr LogLevel s_FilterLevel = LogLevel::INFO;
    static constexpr OutputType s_OutputType = OutputType::EDITOR;
};

} // namespace QEL
