#pragma once
/// Captures every console message for the lifetime of the object, with its type:
///
///     Corvel::Testing::ConsoleCapture console;
///     DoWork();
///     EXPECT_EQ(console.Errors(), std::vector<std::string>{"boom"});
///
/// Messages logged from other threads reach the capture when the main thread runs its posted work;
/// `Drain` and `WaitFor` do that.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"

namespace Corvel::Testing {

struct CapturedMessage
{
    std::string Message;
    std::string StackText;
    LogType Type = LogType::Log;
};

class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    /// Every message captured so far, oldest first.
    [[nodiscard]] std::vector<CapturedMessage> Messages() const;
    /// The texts of the messages of exactly this type.
    [[nodiscard]] std::vector<std::string> OfType(LogType type) const;
    /// Info channel (type Log).
    [[nodiscard]] std::vector<std::string> Infos() const { return OfType(LogType::Log); }
    /// Warning channel.
    [[nodiscard]] std::vector<std::string> Warnings() const { return OfType(LogType::Warning); }
    /// Error channel: errors, assertions and exceptions, in logging order.
    [[nodiscard]] std::vector<std::string> Errors() const;
    /// Number of messages captured.
    [[nodiscard]] std::size_t Count() const;
    /// True when a captured message of this type (any type when omitted) contains `text`.
    [[nodiscard]] bool Contains(const std::string& text) const;
    [[nodiscard]] bool Contains(const std::string& text, LogType type) const;
    /// Forgets the messages captured so far.
    void Clear();

    /// Runs the main thread's posted work until none is left (so messages logged on other threads
    /// before this call are delivered). Returns how many work items ran.
    int Drain();
    /// Runs posted work until at least `count` messages are captured or the time-out passes.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Runs posted work until `condition` holds or the time-out passes.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    mutable std::mutex m_Mutex;
    std::vector<CapturedMessage> m_Messages;
    std::uint64_t m_Token = 0;
};

} // namespace Corvel::Testing
