/*
 * Runs the HTTP client against a test server that can inject faults, and checks how transfers end.
 * Transfers advance while frames run: Fetch starts one whose callbacks fill an Outcome, and the
 * test pumps frames until the awaited state appears. The result kind describes the transport and
 * the response code the server's answer, so the two are checked separately.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "Engine/Core/Exception.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Runtime/Application.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/RealTimeFrames.h"
#include "Tests/Support/TempDir.h"

using Corvel::HttpClient;
using Corvel::HttpResult;
using Corvel::HttpResultKind;
using Corvel::HttpTransfer;
using Corvel::Testing::HttpFault;
using Corvel::Testing::HttpTestServer;
using Corvel::Testing::RunFramesUntil;

namespace {

// What the callbacks of one transfer recorded; Result stays empty until the transfer has ended.
struct Outcome
{
    std::string Body;
    std::optional<HttpResult> Result;
    int DoneCalls = 0;
};

// The callbacks write to `out` by reference, so it must outlive the transfer; the tests declare it
// first. A negative maxBody means no limit.
HttpTransfer Fetch(const std::string& url, Outcome& out, std::int64_t maxBody = -1, double stall = 0.0)
{
    HttpClient::Request request;
    request.Url = url;
    request.MaxBodySize = maxBody;
    request.StallTimeout = stall;
    request.OnData = [&out](std::span<const std::uint8_t> bytes) {
        // Data arrives in pieces, so they are appended; returning true lets the transfer go on.
        out.Body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    };
    request.OnDone = [&out](const HttpResult& result) {
        out.Result = result;
        // Counted, because a flag could not show a second completion call.
        ++out.DoneCalls;
    };
    return HttpClient::Start(std::move(request));
}

class HttpClientTests : public CorvelTest::EngineFixture
{
protected:
    HttpTestServer m_Server;
};

} // namespace

// Each fault the test server injects, as the client reports it.
TEST_F(HttpClientTests, ServerFaultsEndTransfersAsTheyShould)
{
    const std::string body(200 * 1024, 'b');
    m_Server.SetFile("/f", body);
    struct Case
    {
        HttpFault Fault;
        HttpResultKind Kind;
        long Status;
        bool WholeBody;
    };
    // An error status is still a completed exchange. Drop and Truncate fail after the 200 header
    // has arrived, so the code stays 200 beside a transport error. Corrupt looks like a full
    // success to the client: only comparing the content reveals it.
    const Case cases[] = {
        {HttpFault::None, HttpResultKind::Completed, 200, true},
        {HttpFault::NotFound, HttpResultKind::Completed, 404, false},
        {HttpFault::ServerError, HttpResultKind::Completed, 500, false},
        {HttpFault::Drop, HttpResultKind::TransportError, 200, false},
        {HttpFault::Truncate, HttpResultKind::TransportError, 200, false},
        {HttpFault::Corrupt, HttpResultKind::Completed, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Fault));
        // Each case starts with an empty fault list, so nothing left from the previous one can
        // affect it.
        m_Server.ClearFaults();
        m_Server.AddFault(c.Fault);
        Outcome out;
        HttpTransfer transfer = Fetch(m_Server.Url("/f"), out);
        ASSERT_TRUE(RunFramesUntil([&] { return out.Result.has_value(); }));
        EXPECT_EQ(out.Result->Kind, c.Kind) << out.Result->Detail;
        EXPECT_EQ(out.Result->ResponseCode, c.Status);
        EXPECT_EQ(out.Body == body, c.WholeBody);
        if (c.Status >= 400) {
            EXPECT_EQ(out.Body, ""); // error pages are not handed over as data
        }
        if (c.Fault == HttpFault::Truncate) {
            // The part received before the break has already been handed over: 102400 of 204800
            // bytes.
            EXPECT_EQ(out.Body.size(), body.size() / 2);
        }
        EXPECT_FALSE(transfer.IsActive());
        EXPECT_EQ(out.DoneCalls, 1);
    }
    EXPECT_EQ(HttpClient::ActiveCount(), 0);
}

TEST_F(HttpClientTests, LimitsAndRefusedAddresses)
{
    m_Server.SetFile("/f", std::string(1000, 'x'));
    struct Case
    {
        std::string Url;
        std::int64_t MaxBody;
        HttpResultKind Kind;
    };
    // The limit is inclusive: a body of 1000 bytes passes a limit of 1000 and fails at 999. Zero
    // is a real limit, not a way to turn it off. Refused schemes and a closed port end through
    // OnDone like other failures.
    const Case cases[] = {
        {m_Server.Url("/f"), 999, HttpResultKind::TooLarge},
        {m_Server.Url("/f"), 0, HttpResultKind::TooLarge},
        {m_Server.Url("/f"), 1000, HttpResultKind::Completed},
        {"file:///etc/hostname", -1, HttpResultKind::TransportError},
        {"ftp://127.0.0.1/x", -1, HttpResultKind::TransportError},
        {"http://127.0.0.1:1/closed", -1, HttpResultKind::TransportError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url + " " + std::to_string(c.MaxBody));
        Outcome out;
        HttpTransfer transfer = Fetch(c.Url, out, c.MaxBody);
        ASSERT_TRUE(RunFramesUntil([&] { return out.Result.has_value(); }));
        EXPECT_EQ(out.Result->Kind, c.Kind) << out.Result->Detail;
        // Bytes over the limit must not reach the callback, even when the transfer ends as too
        // large.
        EXPECT_LE(static_cast<std::int64_t>(out.Body.size()), c.MaxBody < 0 ? INT64_MAX : c.MaxBody);
    }
}

TEST_F(HttpClientTests, SilenceEndsATransferAfterItsStallTimeOut)
{
    m_Server.SetFile("/f", std::string(100000, 's'));
    m_Server.AddFault(HttpFault::Stall);
    Outcome out;
    // Taken before the start, so the measured time covers the whole silence. Only a lower bound is
    // checked, as a slow machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    HttpTransfer transfer = Fetch(m_Server.Url("/f"), out, -1, 0.3);
    ASSERT_TRUE(RunFramesUntil([&] { return out.Result.has_value(); }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(out.Result->Kind, HttpResultKind::Stalled);
    EXPECT_EQ(out.Body.size(), 50000u); // the half that came before the stall
    EXPECT_GE(elapsed, 0.3);
}

TEST_F(HttpClientTests, TimeWithoutPumpsCountsForAtMostOneSecond)
{
    m_Server.SetFile("/f", std::string(1000, 's'));
    m_Server.AddFault(HttpFault::Stall);
    Outcome out;
    HttpTransfer transfer = Fetch(m_Server.Url("/f"), out, -1, 1.5);
    // Waits until the server has gone quiet, so that the pause below falls within the silence
    // being timed.
    ASSERT_TRUE(RunFramesUntil([&] { return m_Server.StalledCount() == 1; }));
    // A suspended application: no frame for two seconds.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The two-second gap counts as one second at most, which is below the 1.5 second limit, so the
    // first frame after the pause must not end the transfer. The remaining silence is then counted
    // while frames run.
    Corvel::Application::RunFrames(1);
    EXPECT_FALSE(out.Result.has_value());
    ASSERT_TRUE(RunFramesUntil([&] { return out.Result.has_value(); }));
    EXPECT_EQ(out.Result->Kind, HttpResultKind::Stalled);
}

TEST_F(HttpClientTests, CancelledTransferCallsNothingMore)
{
    m_Server.SetFile("/f", std::string(100000, 'c'));
    m_Server.AddFault(HttpFault::Stall);
    Outcome out;
    HttpTransfer transfer = Fetch(m_Server.Url("/f"), out);
    // Half of the body has arrived by now, so the cancel hits a transfer that is under way.
    ASSERT_TRUE(RunFramesUntil([&] { return out.Body.size() == 50000u; }));
    transfer.Cancel();
    EXPECT_FALSE(transfer.IsActive());
    EXPECT_EQ(HttpClient::ActiveCount(), 0);
    // Lets the server go on, then gives the client frames in which a late callback could show up.
    m_Server.ReleaseStalled();
    Corvel::Application::RunFrames(5);
    EXPECT_EQ(out.DoneCalls, 0);
}

TEST_F(HttpClientTests, TestServerServesAFolderButNothingOutsideIt)
{
    const Corvel::Testing::TempDir dir;
    dir.WriteFile("pkg/sub/a.bin", "inside");
    dir.WriteFile("secret.txt", "outside");
    m_Server.ServeFolder(dir / "pkg", "/files/");
    const struct
    {
        const char* Path;
        long Status;
        const char* Body;
    } cases[] = {
        {"/files/sub/a.bin?v=3", 200, "inside"},
        {"/files/%2E%2E/secret.txt", 404, ""},
        {"/files/sub/%2E%2E/%2E%2E/secret.txt", 404, ""},
        {"/files/sub//a.bin", 404, ""},
        {"/files/sub/missing.bin", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        Outcome out;
        HttpTransfer transfer = Fetch(m_Server.Url(c.Path), out);
        ASSERT_TRUE(RunFramesUntil([&] { return out.Result.has_value(); }));
        EXPECT_EQ(out.Result->ResponseCode, c.Status);
        EXPECT_EQ(out.Body, c.Body);
    }
}

TEST_F(HttpClientTests, ThrowingCallbacksAreLoggedAndThePumpGoesOn)
{
    m_Server.SetFile("/f", std::string(1000, 't'));
    std::optional<HttpResult> first;
    HttpClient::Request request;
    request.Url = m_Server.Url("/f");
    request.OnData = [](std::span<const std::uint8_t>) -> bool { throw Corvel::Exception("data refused"); };
    request.OnDone = [&](const HttpResult& result) {
        // Stored before the throw, since the test waits for this value.
        first = result;
        throw Corvel::Exception("done refused");
    };
    HttpTransfer transfer = HttpClient::Start(std::move(request));
    ASSERT_TRUE(RunFramesUntil([&] { return first.has_value(); }));
    // An exception from OnData ends the transfer as aborted, and OnDone is still called.
    EXPECT_EQ(first->Kind, HttpResultKind::Aborted);
    Corvel::Application::RunFrames(1);
    const auto errors = Errors();
    // Both exceptions are logged, in the order the callbacks ran.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("data refused"), std::string::npos);
    EXPECT_NE(errors[1].find("done refused"), std::string::npos);

    // A second, ordinary transfer proves that the pump survived both exceptions.
    Outcome second;
    HttpTransfer next = Fetch(m_Server.Url("/f"), second);
    ASSERT_TRUE(RunFramesUntil([&] { return second.Result.has_value(); }));
    EXPECT_TRUE(second.Result->Succeeded());
}
