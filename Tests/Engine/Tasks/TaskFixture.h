#pragma once
// Drives frames by hand and captures the console for the task runtime tests.

#include <gtest/gtest.h>

#include <coroutine>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Runtime/Time.h"
#include "Engine/Tasks/Tasks.h"

namespace TaskTestsNs {

struct LoggedMessage
{
    std::string Text;
    Corvel::LogType Type;
};

/// An awaiter owned by the caller, which resumes the coroutine it recorded by hand.
struct Gate
{
    std::coroutine_handle<> Waiting;
    int Value = 0;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { Waiting = handle; }
    [[nodiscard]] int await_resume() const noexcept { return Value; }
};

class TaskFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Corvel::internal::Scheduler_Reset();
        Corvel::Time::Internal::Reset();
        Corvel::MainThread::Clear();
        m_Listener = Corvel::Console::AddLogMessageListener(
            [this](const std::string& message, const std::string&, Corvel::LogType type) {
                Logged.push_back({message, type});
            });
    }
    void TearDown() override
    {
        Corvel::internal::Scheduler_Reset();
        Corvel::Console::RemoveLogMessageListener(m_Listener);
        Corvel::Time::Internal::Reset();
    }

    /// One frame of `dt` real seconds: begin, frame pass, end-of-frame pass.
    static void Frame(float dt = 0.25f)
    {
        Corvel::Time::Internal::BeginFrame(dt);
        Corvel::internal::Scheduler_ResumeFrameWaiters();
        Corvel::internal::Scheduler_ResumeEndOfFrameWaiters();
    }
    static void Frames(int n, float dt = 0.25f)
    {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }

    std::vector<LoggedMessage> Logged;

private:
    std::uint64_t m_Listener = 0;
};

} // namespace TaskTestsNs
