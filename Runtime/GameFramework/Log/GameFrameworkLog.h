#pragma once
/// The log dispatcher: one pluggable helper receives every message. Without a helper every call is
/// dropped (and a format is not evaluated).

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "GameFramework/Log/GameFrameworkLogLevel.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL {

class GameFrameworkLog
{
public:
    class ILogHelper
    {
    public:
        virtual ~ILogHelper() = default;
        /// Writes one message of a level.
        virtual void Log(GameFrameworkLogLevel level, const std::string& message) = 0;
    };

    /// Installs the helper; null removes it.
    static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);
    [[nodiscard]] static std::shared_ptr<ILogHelper> GetLogHelper();

    static void Info(const std::string& message) { Write(GameFrameworkLogLevel::Info, message); }
    static void Warning(const std::string& message) { Write(GameFrameworkLogLevel::Warning, message); }
    static void Error(const std::string& message) { Write(GameFrameworkLogLevel::Error, message); }
    static void Fatal(const std::string& message) { Write(GameFrameworkLogLevel::Fatal, message); }

    /// Format forms: the message is `Utility::Text::Format(format, args...)`.
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Info(Utility::FormatText format, const Args&... args)
    {
        WriteFormat(GameFrameworkLogLevel::Info, format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Warning(Utility::FormatText format, const Args&... args)
    {
        WriteFormat(GameFrameworkLogLevel::Warning, format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Error(Utility::FormatText format, const Args&... args)
    {
        WriteFormat(GameFrameworkLogLevel::Error, format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Fatal(Utility::FormatText format, const Args&... args)
    {
        WriteFormat(GameFrameworkLogLevel::Fatal, format, args...);
    }

    /// Sends a message of a level to the helper, if any.
    static void Write(GameFrameworkLogLevel level, const std::string& message);

private:
    template <class... Args>
    static void WriteFormat(GameFrameworkLogLevel level, Utility::FormatText format, const Args&... args)
    {
        std::shared_ptr<ILogHelper> helper = GetLogHelper();
        if (helper)
            helper->Log(level, Utility::Text::Format(format, args...));
    }
};

} // namespace QEL
