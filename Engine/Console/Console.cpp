#include "Engine/Console/Console.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"

// Minimal console; replaced by the full implementation.
namespace Corvel {
namespace {
struct State
{
    std::mutex Mutex;
    std::vector<std::pair<std::uint64_t, Console::Listener>> Listeners;
    std::uint64_t Next = 1;
    bool Stdio = false;
};
State& S()
{
    static State s;
    return s;
}
void Emit(const std::string& message, const std::string& stack, LogType type)
{
    State& s = S();
    if (s.Stdio)
        std::fprintf(type == LogType::Log ? stdout : stderr, "%s\n", message.c_str());
    auto deliver = [message, stack, type] {
        std::vector<std::pair<std::uint64_t, Console::Listener>> copy;
        {
            std::lock_guard lock(S().Mutex);
            copy = S().Listeners;
        }
        for (auto& l : copy)
            l.second(message, stack, type);
    };
    if (MainThread::IsCurrent())
        deliver();
    else
        MainThread::Post(deliver);
}
} // namespace

void Console::Log(const std::string& m) { Emit(m, {}, LogType::Log); }
void Console::LogWarning(const std::string& m) { Emit(m, {}, LogType::Warning); }
void Console::LogError(const std::string& m) { Emit(m, {}, LogType::Error); }
void Console::LogException(const std::exception_ptr& e) { Emit(ExceptionText(e), {}, LogType::Exception); }
std::uint64_t Console::AddLogMessageListener(Listener l)
{
    std::lock_guard lock(S().Mutex);
    S().Listeners.emplace_back(S().Next, std::move(l));
    return S().Next++;
}
void Console::RemoveLogMessageListener(std::uint64_t token)
{
    std::lock_guard lock(S().Mutex);
    auto& v = S().Listeners;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == token) {
            v.erase(it);
            return;
        }
}
void Console::SetWriteToStdio(bool enabled) { S().Stdio = enabled; }
} // namespace Corvel
