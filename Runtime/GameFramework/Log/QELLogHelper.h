#pragma once
/// The framework's log helper: sends each level to the console logger.

#include "Engine/Core/Type.h"
#include "GameFramework/Log/GameFrameworkLog.h"

namespace QEL {

class QELLogHelper : public Corvel::Object, public GameFrameworkLog::ILogHelper
{
public:
    /// Info, Warning, Error and Fatal go to the logger's info, warning, error and exception lines; any
    /// other level throws `GameFrameworkException` with the message.
    void Log(GameFrameworkLogLevel level, const std::string& message) override;
};

} // namespace QEL
