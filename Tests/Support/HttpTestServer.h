#pragma once
/// A real HTTP server on an ephemeral loopback port (cpp-httplib, its own threads), for tests and
/// benchmarks of everything that downloads: it serves files set in memory or a folder on disk, injects
/// faults by rule, can cap concurrent requests, and logs every request.
///
///     Corvel::Testing::HttpTestServer main, fallback;
///     main.ServeFolder(packageDir, "/pkg/");
///     main.AddFault(HttpFault::Drop, "", 5);                           // every fifth request
///     fallback.AddFault(HttpFault::ServerError, "/pkg/a.bundle", 1, 2); // its first two requests
///     ... main.Url("/pkg/") ...
///     EXPECT_EQ(main.CountRequests("/pkg/a.bundle"), 1);

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Testing {

enum class HttpFault
{
    None,
    /// 404 with a small error page.
    NotFound,
    /// 500 with a small error page.
    ServerError,
    /// Headers announcing the whole body, then the connection closes before any body byte.
    Drop,
    /// Headers announcing the whole body, half of it, then the connection closes.
    Truncate,
    /// The whole body with one byte changed (length and headers as usual).
    Corrupt,
    /// Headers and half of the body, then nothing until `ReleaseStalled` or the server stops.
    Stall,
    /// Not a rule: a request beyond `SetMaxConcurrent`, answered with 503.
    OverCapacity,
};

struct HttpRequestRecord
{
    /// Decoded path without the query.
    std::string Path;
    /// The status sent (also for a dropped, truncated or stalled body: the headers went out).
    int Status = 0;
    HttpFault Fault = HttpFault::None;
};

class HttpTestServer
{
public:
    /// Listens on 127.0.0.1 on a free port and is ready when the constructor returns.
    HttpTestServer();
    /// Releases stalled responses and stops.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    [[nodiscard]] int Port() const noexcept;
    /// "http://127.0.0.1:<port>" + `path`.
    [[nodiscard]] std::string Url(const std::string& path = "") const;

    /// Serves `content` at `path` (decoded form, starting with "/"). Replaces an earlier one.
    void SetFile(const std::string& path, std::string content);
    /// Serves the files under `folder` at `prefix` + their relative path (read at each request);
    /// paths with "..", backslashes or empty parts are answered with 404.
    void ServeFolder(const std::string& folder, const std::string& prefix = "/");

    /// Adds a fault rule for `path` (decoded, without the query; empty for every path): it applies to
    /// every `every`th request that matches, at most `limit` times (-1: no limit). For each request the
    /// first rule whose turn it is applies.
    void AddFault(HttpFault fault, std::string path = "", int every = 1, int limit = -1);
    void ClearFaults();
    /// Answers requests beyond `max` in flight at once with 503 (0: no cap). A request counts as in
    /// flight from its arrival until the server starts sending its last body bytes.
    void SetMaxConcurrent(int max);

    /// Every request so far, in arrival order.
    [[nodiscard]] std::vector<HttpRequestRecord> Log() const;
    /// Requests so far for `path` (every path when empty).
    [[nodiscard]] int CountRequests(const std::string& path = "") const;
    /// The most requests that were in flight at once.
    [[nodiscard]] int PeakConcurrent() const;
    /// Responses held by a stall right now.
    [[nodiscard]] int StalledCount() const;
    /// Ends every stalled response (its connection closes).
    void ReleaseStalled();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace Corvel::Testing
