#include "GameFramework/Log/GameFrameworkLog.h"

#include <atomic>

namespace QEL {
namespace {
// Read from any thread (timer callbacks log), replaced on the main thread.
std::atomic<std::shared_ptr<GameFrameworkLog::ILogHelper>> s_LogHelper;
} // namespace

void GameFrameworkLog::SetLogHelper(std::shared_ptr<ILogHelper> logHelper)
{
    s_LogHelper.store(std::move(logHelper));
}

std::shared_ptr<GameFrameworkLog::ILogHelper> GameFrameworkLog::GetLogHelper()
{
    return s_LogHelper.load();
}

void GameFrameworkLog::Write(GameFrameworkLogLevel level, const std::string& message)
{
    std::shared_ptr<ILogHelper> helper = GetLogHelper();
    if (helper)
        helper->Log(level, message);
}

} // namespace QEL
