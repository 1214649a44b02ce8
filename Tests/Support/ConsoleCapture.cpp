/*
 * Collects console messages in a list that a mutex guards, through a listener registered for the
 * object's lifetime. Queries work on that list under the lock and return copies. The waiting
 * methods alternate between running the main thread's posted work, which delivers messages from
 * other threads, and testing a condition.
 */
#include "Tests/Support/ConsoleCapture.h"

#include <thread>

#include "Engine/Core/MainThread.h"

namespace Corvel::Testing {

ConsoleCapture::ConsoleCapture()
{
    m_Token = Console::AddLogMessageListener([this](const std::string& message, const std::string& stack, LogType type) {
        std::lock_guard lock(m_Mutex);
        m_Messages.push_back({message, stack, type});
    });
}

ConsoleCapture::~ConsoleCapture() { Console::RemoveLogMessageListener(m_Token); }

std::vector<CapturedMessage> ConsoleCapture::Messages() const
{
    std::lock_guard lock(m_Mutex);
    return m_Messages;
}

std::vector<std::string> ConsoleCapture::OfType(LogType type) const
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> result;
    for (const auto& m : m_Messages)
        if (m.Type == type)
            result.push_back(m.Message);
    return result;
}

// A single pass over the list keeps the three types in logging order, which joining three OfType
// results would not.
std::vector<std::string> ConsoleCapture::Errors() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> result;
    for (const auto& m : m_Messages)
        if (m.Type == LogType::Error || m.Type == LogType::Assert || m.Type == LogType::Exception)
            result.push_back(m.Message);
    return result;
}

std::size_t ConsoleCapture::Count() const
{
    std::lock_guard lock(m_Mutex);
    return m_Messages.size();
}

bool ConsoleCapture::Contains(const std::string& text) const
{
    std::lock_guard lock(m_Mutex);
    for (const auto& m : m_Messages)
        if (m.Message.find(text) != std::string::npos)
            return true;
    return false;
}

bool ConsoleCapture::Contains(const std::string& text, LogType type) const
{
    std::lock_guard lock(m_Mutex);
    for (const auto& m : m_Messages)
        if (m.Type == type && m.Message.find(text) != std::string::npos)
            return true;
    return false;
}

void ConsoleCapture::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Messages.clear();
}

int ConsoleCapture::Drain()
{
    int total = 0;
    // Repeats because a work item may post more; a round that ran nothing ends it.
    for (int ran; (ran = MainThread::RunPending()) > 0;)
        total += ran;
    return total;
}

bool ConsoleCapture::WaitFor(std::size_t count, std::chrono::milliseconds timeout)
{
    // Count takes and releases the lock itself. Holding it across Drain would deadlock, since the
    // listener locks the same mutex.
    return WaitUntil([&] { return Count() >= count; }, timeout);
}

bool ConsoleCapture::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Draining and testing come before the deadline check, so a zero time-out still gets one
        // full attempt.
        Drain();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace Corvel::Testing
