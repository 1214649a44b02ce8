/*
 * Registers the helper with the Corvel type system and turns each framework level into the
 * matching QELLogger call.
 */
#include "GameFramework/Log/QELLogHelper.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Log/QELLogger.h"

CORVEL_INTERFACE(QEL::GameFrameworkLog::ILogHelper, "QEL.GameFrameworkLog.ILogHelper")
CORVEL_TYPE(QEL::QELLogHelper, "QEL.QELLogHelper", Corvel::Object, QEL::GameFrameworkLog::ILogHelper)

namespace QEL {

void QELLogHelper::Log(GameFrameworkLogLevel level, const std::string& message)
{
    switch (level) {
    case GameFrameworkLogLevel::Info:
        QELLogger::LogInfo(message);
        return;
    case GameFrameworkLogLevel::Warning:
        QELLogger::LogWarning(message);
        return;
    case GameFrameworkLogLevel::Error:
        QELLogger::LogError(message);
        return;
    case GameFrameworkLogLevel::Fatal:
        // LogException throws once the line is written, so with this helper installed a fatal log
        // call leaves by exception.
        QELLogger::LogException(message);
        return;
    }
    // Reached only by a value outside the four enumerators, such as an integer 4 cast to the
    // level.
    throw GameFrameworkException(message);
}

} // namespace QEL
