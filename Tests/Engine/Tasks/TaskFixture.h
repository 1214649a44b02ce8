#pragma once
// Drives frames by hand and captures the console for the task runtime tests.

#include <gtest/gtest.h>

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
