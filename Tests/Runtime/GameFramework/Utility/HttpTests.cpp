/*
 * Downloads from a real server on the loopback interface and checks the text, error or time-out
 * that ends each task. The test thread steps engine frames, with 1 ms real pauses that give the
 * server's threads time to answer. Two clocks are involved: scaled game time drives the time-out
 * under test, and the wall clock merely stops a loop that would otherwise wait forever. For the
 * time-out tests, the hanging route holds a request open and counts it, so frames with a length
 * start only after the request has arrived.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Engine/Runtime/Application.h"
#include "Engine/Runtime/Time.h"
#include "GameFramework/Utility/UtilityHttp.h"
#include "Tests/Support/EngineFixture.h"

using QEL::Utility::Http;
using namespace std::chrono_literals;

namespace {

// A cpp-httplib server on an ephemeral loopback port, on its own thread. "/hang" never answers until
// the server is stopped.
class LoopbackServer
{
public:
    // Routes are registered and the port is bound before the thread starts, so m_Port is final
    // before a test can build a URL from it. The constructor returns only once the server is
    // running.
    LoopbackServer()
    {
        m_Server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello 世界", "text/plain; charset=utf-8");
        });
        m_Server.Get("/bom", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\xEF\xBB\xBF{\"CurrentVersion\":\"1.0\"}", "application/json");
        });
        m_Server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("the error page", "text/plain");
        });
        m_Server.Get("/redirect-http", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        m_Server.Get("/redirect-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        m_Server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte more than the cap, the smallest body that must be refused.
            res.set_content(std::string(Http::MaxBodySize + 1, 'x'), "application/octet-stream");
        });
        m_Server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // The count goes up before the handler blocks, which lets a test wait until its
            // request has reached this point.
            ++m_Hung;
            std::unique_lock lock(m_Mutex);
            // The predicate covers spurious wake-ups and the case where stopping was set before
            // this wait began.
            m_Release.wait(lock, [this] { return m_Stopping; });
            res.set_content("too late", "text/plain");
        });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // A stop before the loop runs would be missed.
        while (!m_Server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    // Hanging handlers are released first, since one that still waited would keep the server from
    // finishing and the join from returning. The flag is set under the mutex so that a handler
    // between its check and its wait cannot miss the notification.
    ~LoopbackServer()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Stopping = true;
        }
        m_Release.notify_all();
        m_Server.stop();
        m_Thread.join();
    }

    [[nodiscard]] std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    [[nodiscard]] int Hung() const { return m_Hung.load(); }

private:
    httplib::Server m_Server;
    int m_Port = 0;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Release;
    bool m_Stopping = false;
    // Atomic because handler threads increment it while the test thread polls it.
    std::atomic<int> m_Hung{0};
};

class HttpTests : public CorvelTest::EngineFixture
{
protected:
    // Runs frames of `dt` (with a short real pause each, so the server gets to answer) until the task
    // ends or `wallLimit` passed.
    static void RunUntilDone(Corvel::Task<std::string>& task, float dt = 1.0f / 60.0f,
                             std::chrono::seconds wallLimit = 20s)
    {
        // Running out of wall time ends the loop without a failure of its own, so callers assert
        // completion afterwards.
        const auto end = std::chrono::steady_clock::now() + wallLimit;
        while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
            Corvel::Application::RunFrames(1, dt);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Runs `frames` frames of `dt` (longer frames than the clock's default maximum allowed) with a real
    // pause each.
    static void RunFrames(int frames, float dt)
    {
        // A frame longer than the maximum would be cut down, and nine frames of 1 s would then no
        // longer add up to 9 s. The limit is raised when needed and not lowered.
        if (dt > Corvel::Time::GetMaximumDeltaTime())
            Corvel::Time::SetMaximumDeltaTime(dt);
        for (int i = 0; i < frames; ++i) {
            Corvel::Application::RunFrames(1, dt);
            std::this_thread::sleep_for(1ms);
        }
    }
    // Runs frames of no time until the server holds `count` hanging requests (or 20 s passed).
    void PumpUntilHung(int count)
    {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (m_Server.Hung() < count && std::chrono::steady_clock::now() < end) {
            // Frames of zero length let the request proceed without using up the time-out being
            // measured.
            Corvel::Application::RunFrames(1, 0.0f);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(m_Server.Hung(), count);
    }
    // The failure of a faulted task as a web-request error.
    static long FailureCode(Corvel::Task<std::string>& task, std::string* message = nullptr)
    {
        // Rethrowing the stored exception is the way to reach its concrete type. The result -1
        // stands for another kind of error and matches none of the expected codes.
        EXPECT_TRUE(task.IsFaulted());
        try {
            std::rethrow_exception(task.GetException());
        } catch (const Http::WebRequestException& e) {
            if (message)
                *message = e.Message();
            return e.ResponseCode();
        } catch (...) {
            ADD_FAILURE() << "not a web-request error";
        }
        return -1;
    }

    // Each test gets a new fixture and so its own server, whose count of hanging requests starts
    // at zero.
    LoopbackServer m_Server;
};

} // namespace

TEST_F(HttpTests, ReturnsTheBodyAsTextWithoutByteOrderMark)
{
    struct Case
    {
        const char* Path;
        const char* Body;
    };
    const Case cases[] = {
        {"/ok", "hello 世界"},
        {"/bom", "{\"CurrentVersion\":\"1.0\"}"},
        {"/redirect-http", "hello 世界"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // The huge time-out keeps game time from ending the task, so a slow answer is limited by
        // the wall clock in RunUntilDone alone.
        auto task = Http::Get(m_Server.Url(c.Path), 1e6f);
        RunUntilDone(task);
        ASSERT_TRUE(task.IsCompleted());
        ASSERT_FALSE(task.IsFaulted()) << Corvel::ExceptionMessage(task.GetException());
        EXPECT_EQ(task.GetResult(), c.Body);
    }
}

TEST_F(HttpTests, FailuresEndTheTaskWithAWebRequestError)
{
    struct Case
    {
        std::string Url;
        long Code;
    };
    const Case cases[] = {
        {m_Server.Url("/missing"), 404},      // the error page is not returned
        {m_Server.Url("/redirect-file"), 302}, // redirects stay on http and https
        {m_Server.Url("/huge"), 200},          // body beyond the cap
        {"file:///etc/hostname", 0},           // other schemes are refused
        {"ftp://127.0.0.1/x", 0},
        {"http://127.0.0.1:1/closed", 0}, // nothing listens
        {"http://user:secret@" + m_Server.Url("/missing").substr(7), 404}, // credentials are not shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url);
        // The query carries the same word as the password, so one search of the message covers
        // both places a credential could appear in.
        auto task = Http::Get(c.Url + "?token=secret", 1e6f);
        RunUntilDone(task);
        ASSERT_TRUE(task.IsCompleted());
        std::string message;
        EXPECT_EQ(FailureCode(task, &message), c.Code);
        EXPECT_EQ(message.find("secret"), std::string::npos) << message;
    }
}

TEST_F(HttpTests, NeverAnsweringServerTimesOutAfterTenScaledSeconds)
{
    auto task = Http::Get(m_Server.Url("/hang"), 10.0f);
    PumpUntilHung(1); // the request did reach the server
    // Nine of the ten seconds pass here and the task must still be open. Three more bring the
    // total to 12 s, past the limit with some margin.
    RunFrames(9, 1.0f);
    EXPECT_FALSE(task.IsCompleted());
    RunFrames(3, 1.0f);
    ASSERT_TRUE(task.IsCompleted());
    // A time-out is not a fault: the task completes normally with an empty text.
    ASSERT_FALSE(task.IsFaulted());
    EXPECT_EQ(task.GetResult(), "");
}

TEST_F(HttpTests, TimeOutDoesNotAdvanceWhileTheGameSpeedIsZero)
{
    Corvel::Time::SetTimeScale(0.0f);
    auto task = Http::Get(m_Server.Url("/hang"), 10.0f);
    PumpUntilHung(1);
    // At scale 0, 300 frames of 1 s add nothing to the elapsed time.
    RunFrames(300, 1.0f);
    EXPECT_FALSE(task.IsCompleted());

    // At scale 2, four frames count as 8 s, still under the limit, and two more make 12 s.
    Corvel::Time::SetTimeScale(2.0f);
    RunFrames(4, 1.0f);
    EXPECT_FALSE(task.IsCompleted());
    RunFrames(2, 1.0f);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.GetResult(), "");
}

TEST_F(HttpTests, ZeroTimeOutAndBadTimeOut)
{
    // A zero time-out completes before the call returns, so no frame has to run.
    auto now = Http::Get(m_Server.Url("/hang"), 0.0f);
    ASSERT_TRUE(now.IsCompleted());
    EXPECT_EQ(now.GetResult(), "");

    // The bad argument does not throw from the call itself. It comes back as a task that has
    // already faulted.
    auto bad = Http::Get(m_Server.Url("/ok"), -1.0f);
    ASSERT_TRUE(bad.IsFaulted());
    EXPECT_THROW(std::rethrow_exception(bad.GetException()), Corvel::ArgumentOutOfRangeException);
}
