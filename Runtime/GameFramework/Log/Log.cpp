/*
 * Adds two behaviours to plain forwarding: info messages get a prefix chosen from the runtime type
 * of the object passed with them, and debug messages pass only in the Debug application stage.
 * Both end in GameFrameworkLog, so nothing is written while no helper is installed.
 */
#include "GameFramework/Log/Log.h"

#include "GameSettings/SettingsUtils.h"

namespace QEL {
namespace {

// The kind is looked up by its registered name, so its header is not needed here; a name that is
// not found counts as no match.
bool IsKind(const Corvel::Type* type, const char* fullName)
{
    const Corvel::Type* kind = Corvel::Type::Find(fullName);
    return kind != nullptr && kind->IsAssignableFrom(type);
}

// Name "Main" and message "enter" with "流程{0}: {1}" give "流程Main: enter".
std::string Standard(std::string_view format, const std::string& name, const std::string& message)
{
    const Utility::FormatArg args[] = {Utility::MakeFormatArg(name), Utility::MakeFormatArg(message)};
    std::string out;
    Utility::Text::AppendFormat(out, format, args);
    return out;
}

} // namespace

void Log::Info(const Corvel::Object& t, const std::string& message)
{
    const Corvel::Type* type = t.GetType();
    // The first matching kind wins, so an object that fits several gets the prefix of the earliest
    // test; one that fits none is logged without a prefix.
    if (IsKind(type, "QEL.ProcedureBase"))
        GameFrameworkLog::Info(Standard("流程{0}: {1}", type->Name(), message));
    else if (IsKind(type, "QEL.IResourceManager"))
        GameFrameworkLog::Info(Standard("管理器{0}: {1}", type->Name(), message));
    else if (IsKind(type, "Corvel.ResourceDownloader"))
        GameFrameworkLog::Info(Standard("下载器{0}: {1}", type->Name(), message));
    else
        GameFrameworkLog::Info(message);
}

void Log::Debug(const std::string& message)
{
    if (SettingsUtils::GetAppStage() == AppStageEnum::Debug)
        GameFrameworkLog::Warning(message);
}

void Log::Debug(const Corvel::Object& message)
{
    // The text form is made only when it is written.
    if (SettingsUtils::GetAppStage() == AppStageEnum::Debug && GameFrameworkLog::GetLogHelper())
        GameFrameworkLog::Warning(message.ToString());
}

void Log::Assert(bool condition)
{
    (void)condition;
}

void Log::Assert(bool condition, const std::string& retStr)
{
    (void)condition;
    (void)retStr;
}

} // namespace QEL
