/*
 * Checks how console messages travel from the thread that logs them to listeners and to the stdio
 * descriptors. Messages logged on the main thread reach listeners inside the call, while those
 * from other threads wait in a queue until the main thread logs or runs its pending work. The
 * console is shared by the whole process, so tests that add listeners directly remove them again,
 * and those that redirect the descriptors set them back to -1. A capture object records what
 * listeners get, and a pipe collects what is written to a descriptor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Core/MainThread.h"
#include "Tests/Support/ConsoleCapture.h"

using Corvel::Console;
using Corvel::LogType;
using Corvel::MainThread;
using Corvel::Testing::ConsoleCapture;

namespace {

class ConsoleTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The thread that runs the test becomes the main thread, and work left in the queue is run
        // before the test adds listeners that would hear it.
        MainThread::Bind();
        MainThread::RunPending();
    }
    void TearDown() override { MainThread::RunPending(); }
};

// Reads everything written to a pipe until its write end closes.
class PipeReader
{
public:
    // Reads on its own thread because a pipe holds a limited amount. The stdio test writes more
    // than 100 KB to each pipe and joins its writers before it calls Finish, so without a reader
    // they could block for good.
    PipeReader()
    {
        EXPECT_EQ(::pipe(m_Fds), 0);
        m_Thread = std::thread([this] {
            char buffer[4096];
            // read returns 0 once the write end is closed and the pipe is empty, and -1 on an
            // error; both end the loop.
            for (ssize_t n; (n = ::read(m_Fds[0], buffer, sizeof buffer)) > 0;)
                m_Text.append(buffer, static_cast<std::size_t>(n));
        });
    }
    int WriteFd() const { return m_Fds[1]; }
    // The order matters: closing the write end ends the read loop, the join waits until the last
    // bytes are stored, and only then can m_Text be read without a race. Call it exactly once,
    // after the last write, since destroying a thread that was not joined ends the program.
    std::string Finish()
    {
        ::close(m_Fds[1]);
        m_Thread.join();
        ::close(m_Fds[0]);
        return m_Text;
    }

private:
    int m_Fds[2] = {-1, -1};
    std::thread m_Thread;
    std::string m_Text;
};

// Splits at line feeds and drops them, so "a\nb\n" gives "a" and "b". A tail without a line feed
// is left out of the result and fails the expectation, because start then stops short of the text
// size. Empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text does not end with a line feed";
    return lines;
}

} // namespace

TEST_F(ConsoleTests, MainThreadMessagesReachListenersAtOnceWithTheirType)
{
    ConsoleCapture console;
    Console::Log("info");
    Console::LogWarning("warn");
    Console::LogError("error");
    Console::Write(LogType::Assert, "assert", "stack text");
    // The second exception is thrown inside the handler of the first, so std::current_exception()
    // hands it the inner one as its cause.
    try {
        try {
            throw Corvel::ArgumentException("inner");
        } catch (...) {
            throw Corvel::InvalidOperationException("outer", std::current_exception());
        }
    } catch (...) {
        Console::LogException(std::current_exception());
    }
    // A null pointer must still produce a message, the sixth one counted below.
    Console::LogException(nullptr);

    const auto messages = console.Messages();
    // Stops the test on a wrong count, since the indexes 3 to 5 below could otherwise lie past the
    // end.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[3].StackText, "stack text");
    EXPECT_EQ(messages[4].Type, LogType::Exception);
    EXPECT_EQ(messages[4].Message,
              "System.InvalidOperationException: outer\n ---> System.ArgumentException: inner");
    EXPECT_EQ(messages[5].Message, "Unknown exception.");
    EXPECT_EQ(console.Infos(), std::vector<std::string>{"info"});
    EXPECT_EQ(console.Warnings(), std::vector<std::string>{"warn"});
    EXPECT_EQ(console.Errors().size(), 4u); // error, assert and both exceptions
    // The type has to match as well as the text: "inner" was logged, but only as part of an
    // Exception message.
    EXPECT_TRUE(console.Contains("inner", LogType::Exception));
    EXPECT_FALSE(console.Contains("inner", LogType::Error));
}

TEST_F(ConsoleTests, OtherThreadsAreDeliveredOnTheMainThreadInLoggingOrder)
{
    ConsoleCapture console;
    // Needs no lock as long as listeners run only on the main thread, which is also the thread
    // that reads it.
    std::vector<std::thread::id> deliveredOn;
    const auto token = Console::AddLogMessageListener(
        [&](const std::string&, const std::string&, LogType) { deliveredOn.push_back(std::this_thread::get_id()); });

    // Joined at once, so all 50 messages are queued before the checks and no more can arrive.
    std::thread([] {
        for (int i = 0; i < 50; ++i)
            Console::Log("t" + std::to_string(i));
    }).join();
    EXPECT_EQ(console.Count(), 0u) << "nothing is delivered off the main thread";
    EXPECT_EQ(Console::Internal::PendingCount(), 50u);

    // A main-thread message logged now comes after the earlier ones from the other thread.
    Console::Log("main");
    // Logging on the main thread delivers the queue first, so "main" is the 51st message.
    ASSERT_EQ(console.Count(), 51u);
    EXPECT_EQ(console.Infos().front(), "t0");
    EXPECT_EQ(console.Infos()[49], "t49");
    EXPECT_EQ(console.Infos().back(), "main");
    EXPECT_TRUE(std::all_of(deliveredOn.begin(), deliveredOn.end(),
                            [](std::thread::id id) { return id == std::this_thread::get_id(); }));

    // Several threads at once, while the main thread delivers: each thread's order holds.
    console.Clear();
    constexpr int kThreads = 4, kEach = 300;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &done] {
            // Odd numbers are logged as warnings, so the text also tells which type to expect:
            // "2:7" must arrive as a warning.
            for (int i = 0; i < kEach; ++i)
                (i % 2 ? Console::LogWarning : Console::Log)(std::to_string(t) + ":" + std::to_string(i));
            ++done;
        });
    // Waits before the joins so that delivery can overlap with logging; 4 * 300 = 1200 messages
    // are due.
    EXPECT_TRUE(console.WaitFor(kThreads * kEach));
    for (auto& t : threads)
        t.join();
    console.Drain();
    // Holds the next number due from each thread, starting at 0 on first use. For "2:7" the loop
    // looks up thread 2 and expects 7, so a lost, repeated or swapped message shows as a mismatch.
    std::map<int, int> next;
    for (const auto& m : console.Messages()) {
        const int t = std::stoi(m.Message.substr(0, m.Message.find(':')));
        const int i = std::stoi(m.Message.substr(m.Message.find(':') + 1));
        EXPECT_EQ(i, next[t]++) << m.Message;
        EXPECT_EQ(m.Type, i % 2 ? LogType::Warning : LogType::Log);
    }
    EXPECT_EQ(console.Count(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(std::all_of(deliveredOn.begin(), deliveredOn.end(),
                            [](std::thread::id id) { return id == std::this_thread::get_id(); }));
    Console::RemoveLogMessageListener(token);
}

TEST_F(ConsoleTests, ListenersMayChangeListenersAndLogDuringDelivery)
{
    std::vector<std::string> heard;
    // Declared ahead of the listeners because the first lambda captures them by reference and
    // reads a and b only when it runs, after both tokens have been assigned.
    std::uint64_t a = 0, b = 0, c = 0;
    // The first listener removes itself, so this guard matters only if that removal fails: its own
    // "nested" message would then call it again and again without end.
    bool once = true;
    a = Console::AddLogMessageListener([&](const std::string& m, const std::string&, LogType) {
        heard.push_back("a:" + m);
        if (!once)
            return;
        once = false;
        Console::RemoveLogMessageListener(a); // itself
        Console::RemoveLogMessageListener(b); // one that has not run yet for this message
        // Added while "first" is being delivered, so it must not hear that message, but it does
        // hear "nested".
        c = Console::AddLogMessageListener(
            [&](const std::string& m2, const std::string&, LogType) { heard.push_back("c:" + m2); });
        Console::Log("nested"); // delivered after "first" has reached every listener
        heard.push_back("a returns");
    });
    b = Console::AddLogMessageListener([&](const std::string& m, const std::string&, LogType) { heard.push_back("b:" + m); });
    const auto d = Console::AddLogMessageListener(
        [&](const std::string& m, const std::string&, LogType) { heard.push_back("d:" + m); });

    Console::Log("first");
    Console::Log("second");
    // No "b:" entry appears, because b was removed before its turn. "a returns" stands before
    // "d:first", which shows that the nested Log call came back without delivering anything.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:first", "a returns", "d:first", "d:nested", "c:nested", "d:second",
                                               "c:second"}));
    Console::RemoveLogMessageListener(c);
    Console::RemoveLogMessageListener(d);
    Console::RemoveLogMessageListener(12345678); // unknown token: ignored
}

TEST_F(ConsoleTests, ThrowingListenerDoesNotStopOthers)
{
    PipeReader err;
    Console::Internal::SetStdioDescriptors(-1, err.WriteFd());
    // Added ahead of the capture, so an exception that stopped delivery would leave the capture
    // empty.
    const auto bad = Console::AddLogMessageListener(
        [](const std::string&, const std::string&, LogType) { throw Corvel::Exception("listener broke"); });
    ConsoleCapture console;
    Console::Log("x");
    Console::Log("y");
    Console::RemoveLogMessageListener(bad);
    // Taken back before Finish closes the descriptor, so the console does not keep a number that
    // the system may give to another file.
    Console::Internal::SetStdioDescriptors(-1, -1);
    EXPECT_EQ(console.Infos(), (std::vector<std::string>{"x", "y"}));
    EXPECT_NE(err.Finish().find("System.Exception: listener broke"), std::string::npos);
}

TEST_F(ConsoleTests, StdioSinkWritesWholeLinesPerChannel)
{
    PipeReader out, err;
    // Plain messages are expected on the first descriptor, warnings and errors on the second.
    Console::Internal::SetStdioDescriptors(out.WriteFd(), err.WriteFd());
    Console::SetWriteToStdio(true);
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // A line is the thread's digit, 300 copies of its letter and a counter, so thread 2
            // writes "2", 300 times "c" and then, say, "7". Bytes from another thread would break
            // the run of letters.
            const std::string body(300, static_cast<char>('a' + t));
            for (int i = 0; i < kEach; ++i) {
                const std::string text = std::to_string(t) + body + std::to_string(i);
                if (i % 2)
                    Console::LogError(text);
                else
                    Console::Log(text);
            }
        });
    for (auto& t : threads)
        t.join();
    // Logged after the joins, so these two must be the last line in their pipes.
    Console::Log("main info");
    Console::LogWarning("main warning");
    Console::SetWriteToStdio(false);
    Console::Log("not written");
    Console::Internal::SetStdioDescriptors(-1, -1);
    MainThread::RunPending();

    const auto outLines = Lines(out.Finish());
    const auto errLines = Lines(err.Finish());
    // The threads write 4 * 200 / 2 = 400 lines to each channel and the main thread adds one,
    // which gives 401. The exact count also shows that "not written" stayed out.
    ASSERT_EQ(outLines.size(), kThreads * kEach / 2 + 1u);
    ASSERT_EQ(errLines.size(), kThreads * kEach / 2 + 1u);
    EXPECT_EQ(outLines.back(), "main info");
    EXPECT_EQ(errLines.back(), "main warning");
    for (const auto* lines : {&outLines, &errLines})
        for (std::size_t i = 0; i + 1 < lines->size(); ++i) {
            const std::string& line = (*lines)[i];
            const int t = line[0] - '0';
            ASSERT_TRUE(t >= 0 && t < kThreads) << line;
            EXPECT_EQ(line.substr(1, 300), std::string(300, static_cast<char>('a' + t))) << "torn line: " << line;
            // Index 0 is the digit and 1 to 300 the letters, so the counter starts at 301. Odd
            // counters were logged as errors and belong in errLines.
            const int n = std::stoi(line.substr(301));
            EXPECT_EQ(n % 2 == 1, lines == &errLines) << line;
        }
}

TEST_F(ConsoleTests, ListenersComeAndGoFromOtherThreadsWhileMessagesFlow)
{
    ConsoleCapture console;
    std::atomic<bool> stop{false};
    std::atomic<int> heard{0};
    std::thread churn([&] {
        while (!stop) {
            const auto token = Console::AddLogMessageListener(
                [&, payload = std::string(64, 'p')](const std::string&, const std::string&, LogType) {
                    // Reads the captured string so that a call into a destroyed listener has a
                    // chance to show: a changed size adds 1000000, far more than the 4000 messages
                    // can add one at a time.
                    heard += payload.size() == 64 ? 1 : 1000000;
                });
            Console::RemoveLogMessageListener(token);
        }
    });
    std::thread logger([] {
        for (int i = 0; i < 2000; ++i)
            Console::Log("m");
    });
    for (int i = 0; i < 2000; ++i) {
        Console::LogWarning("w");
        MainThread::RunPending();
    }
    // The logger is joined before stop is set, so listeners keep changing for as long as it logs.
    logger.join();
    stop = true;
    churn.join();
    EXPECT_TRUE(console.WaitFor(4000));
    EXPECT_EQ(console.Count(), 4000u);
    EXPECT_LT(heard.load(), 1000000);
}
