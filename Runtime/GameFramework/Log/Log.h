#pragma once
/// The logging facade used by the framework and the game code: forwards to `GameFrameworkLog`.

#include <exception>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "GameFramework/Log/GameFrameworkLog.h"

namespace QEL {

class Log
{
public:
    static void Info(const std::string& message) { GameFrameworkLog::Info(message); }
    static void Warning(const std::string& message) { GameFrameworkLog::Warning(message); }
    static void Error(const std::string& message) { GameFrameworkLog::Error(message); }
    static void Fatal(const std::string& message) { GameFrameworkLog::Fatal(message); }

    /// Object forms: the object's text form is the message; it is not made when no helper is installed.
    static void Info(const Corvel::Object& message) { WriteObject(GameFrameworkLogLevel::Info, message); }
    static void Warning(const Corvel::Object& message) { WriteObject(GameFrameworkLogLevel::Warning, message); }
    static void Error(const Corvel::Object& message) { WriteObject(GameFrameworkLogLevel::Error, message); }
    static void Fatal(const Corvel::Object& message) { WriteObject(GameFrameworkLogLevel::Fatal, message); }

    /// An error's text (type, message, inner causes) at error level.
    static void Error(const std::exception_ptr& exception)
    {
        if (GameFrameworkLog::GetLogHelper())
            GameFrameworkLog::Error(Corvel::ExceptionText(exception));
    }

    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Info(Utility::FormatText format, const Args&... args)
    {
        GameFrameworkLog::Info(format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Warning(Utility::FormatText format, const Args&... args)
    {
        GameFrameworkLog::Warning(format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Error(Utility::FormatText format, const Args&... args)
    {
        GameFrameworkLog::Error(format, args...);
    }
    template <class... Args>
        requires(sizeof...(Args) >= 1)
    static void Fatal(Utility::FormatText format, const Args&... args)
    {
        GameFrameworkLog::Fatal(format, args...);
    }

    /// Info tagged by the kind of `t`: procedures ("流程{0}: {1}"), resource managers ("管理器{0}: {1}")
    /// and package downloaders ("下载器{0}: {1}") get their short class name as a prefix.
    static void Info(const Corvel::Object& t, const std::string& message);

    /// At warning level, and only while the application stage of the global settings is Debug.
    static void Debug(const std::string& message);
    static void Debug(const Corvel::Object& message);

    /// Assertion failures are composed but not written.
    static void Assert(bool condition);
    static void Assert(bool condition, const std::string& retStr);

private:
    static void WriteObject(GameFrameworkLogLevel level, const Corvel::Object& message)
    {
        if (std::shared_ptr<GameFrameworkLog::ILogHelper> helper = GameFrameworkLog::GetLogHelper())
            helper->Log(level, message.ToString());
    }
};

} // namespace QEL
