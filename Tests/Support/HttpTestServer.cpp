/*
 * Runs an HTTP server on its own thread and answers each GET through Impl::Handle. A request is
 * counted and logged, matched against the cap and the fault rules, and then gets either a short
 * text reply or a body streamed in chunks that a fault may cut or hold. Tests change files, rules
 * and limits from their own thread while pool threads serve requests, so that state is shared
 * under one mutex. The destructor has to wake stalled responses before it joins the server thread.
 */
#include "Tests/Support/HttpTestServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace Corvel::Testing {

namespace {

// Upper bound of one body write: 150000 bytes go out as 65536, 65536 and 18928.
constexpr std::size_t ChunkSize = 64 * 1024;

// One fault rule with its progress. Seen counts the requests that reached and matched it, Applied
// the times it fired. An Every of 1 or less fires on each match, and a negative Limit never runs
// out.
struct Rule
{
    HttpFault Fault;
    std::string Path;
    int Every;
    int Limit;
    int Seen = 0;
    int Applied = 0;
};

// A relative path inside a served folder, or "" when it would leave it.
std::string SafeRelative(const std::string& relative)
{
    if (relative.empty() || relative.find('\\') != std::string::npos || relative.find('\0') != std::string::npos)
        return {};
    std::size_t start = 0;
    // The bound includes the end of the string, so a trailing slash produces one last empty part:
    // "a/" gives "a" and then "", and is refused.
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return {};
        start = end + 1;
    }
    return relative;
}

} // namespace

struct HttpTestServer::Impl
{
    httplib::Server Server;
    std::thread Thread;
    int Port = 0;

    // Guards the fields below. It is not recursive, so code that holds it must not call Leave,
    // Find or WaitForRelease.
    mutable std::mutex Mutex;
    std::condition_variable StallRelease;
    // Contents are shared and immutable, so a response in progress keeps its bytes when SetFile
    // replaces the entry.
    std::map<std::string, std::shared_ptr<const std::string>> Files;
    std::vector<std::pair<std::string, std::string>> Folders; // prefix, folder
    std::vector<Rule> Rules;
    std::vector<HttpRequestRecord> Records;
    int MaxConcurrent = 0;
    int InFlight = 0;
    int Peak = 0;
    int Stalled = 0;
    std::uint64_t ReleaseGeneration = 0;
    bool Stopping = false;

    // The content at `path`, or null.
    std::shared_ptr<const std::string> Find(const std::string& path)
    {
        std::string folder, relative;
        {
            std::lock_guard lock(Mutex);
            if (auto it = Files.find(path); it != Files.end())
                return it->second;
            // The first folder whose prefix matches decides, in the order of the ServeFolder
            // calls; a file missing there is not looked up in later folders. The prefix is cut off
            // as plain text, so it needs its trailing slash: "/pkg" would leave "/a" of "/pkg/a",
            // whose empty first part is refused.
            for (const auto& [prefix, dir] : Folders)
                if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
                    folder = dir;
                    relative = SafeRelative(path.substr(prefix.size()));
                    break;
                }
        }
        if (relative.empty())
            return nullptr;
        // The disk is read outside the lock, so a large file does not hold up other requests.
        std::ifstream in(folder + "/" + relative, std::ios::binary);
        if (!in)
            return nullptr;
        auto content = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return in.bad() ? nullptr : content;
    }

    void Leave()
    {
        std::lock_guard lock(Mutex);
        --InFlight;
    }

    void Handle(const httplib::Request& req, httplib::Response& res)
    {
        HttpFault fault = HttpFault::None;
        std::size_t record = 0;
        {
            std::lock_guard lock(Mutex);
            ++InFlight;
            Peak = std::max(Peak, InFlight);
            // InFlight already includes this request: with a cap of 2, the third one at once is
            // refused. Refused requests still raise Peak, but they do not advance the rules.
            if (MaxConcurrent > 0 && InFlight > MaxConcurrent) {
                fault = HttpFault::OverCapacity;
            } else {
                for (Rule& rule : Rules) {
                    if (!rule.Path.empty() && rule.Path != req.path)
                        continue;
                    // A rule that fires ends the loop, so the rules after it do not count that
                    // request. With Every 3 and Limit 1, the third match gets the fault and the
                    // sixth is served normally.
                    ++rule.Seen;
                    const bool turn = rule.Every <= 1 || rule.Seen % rule.Every == 0;
                    if (turn && (rule.Limit < 0 || rule.Applied < rule.Limit)) {
                        ++rule.Applied;
                        fault = rule.Fault;
                        break;
                    }
                }
            }
            // The index stays valid while other requests append to Records; a reference could
            // dangle when the vector grows.
            record = Records.size();
            Records.push_back({req.path, 0, fault});
        }

        // Completes a short reply. Each request must lower InFlight exactly once, so a path
        // returns through here or uses leave below, not both.
        auto answer = [&](int status, const char* text) {
            res.status = status;
            res.set_content(text, "text/plain");
            std::lock_guard lock(Mutex);
            Records[record].Status = status;
            --InFlight; // the response goes out after the handler returns
        };
        switch (fault) {
        case HttpFault::NotFound:
            return answer(404, "not found");
        case HttpFault::ServerError:
            return answer(500, "server error");
        case HttpFault::OverCapacity:
            return answer(503, "too many requests");
        default:
            break;
        }
        std::shared_ptr<const std::string> content = Find(req.path);
        if (!content)
            return answer(404, "not found");
        // An empty body has nothing to cut or change, so it is sent normally whatever the fault.
        // The log entry keeps the fault that was chosen.
        if (content->empty() || fault == HttpFault::None || fault == HttpFault::Corrupt) {
            if (fault == HttpFault::Corrupt && !content->empty()) {
                // The stored string may be in use by other responses, so the change goes into a
                // copy. The middle byte is altered (index 2 of 5), and XOR with a non-zero value
                // always gives a different byte.
                auto changed = std::make_shared<std::string>(*content);
                (*changed)[changed->size() / 2] ^= 0x5A;
                content = std::move(changed);
            }
            fault = HttpFault::None;
        }
        {
            std::lock_guard lock(Mutex);
            Records[record].Status = 200;
        }
        if (content->empty())
            return answer(200, "");

        // Leaves the in-flight count before the last bytes go out (or the connection closes), so that a
        // client never sees a request end while the server still counts it.
        auto left = std::make_shared<bool>(false);
        // Both the provider and the completion callback call this, and the shared flag lets only
        // the first call count.
        auto leave = [this, left] {
            if (!std::exchange(*left, true))
                Leave();
        };
        const std::size_t size = content->size();
        res.set_content_provider(
            size, "application/octet-stream",
            [this, content, fault, leave, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The announced length stays size while stop limits what is sent: a truncated body
                // of 100001 bytes ends after 50000, and one of a single byte sends nothing.
                const std::size_t stop = (fault == HttpFault::Truncate || fault == HttpFault::Stall) ? size / 2
                                         : fault == HttpFault::Drop                                ? 0
                                                                                                   : size;
                if (offset >= stop) {
                    if (fault == HttpFault::Stall)
                        WaitForRelease();
                    leave();
                    return false; // closes the connection
                }
                const std::size_t n = std::min(ChunkSize, stop - offset);
                if (offset + n == size)
                    leave();
                return sink.write(content->data() + offset, n);
            },
            [leave](bool) { leave(); });
    }

    void WaitForRelease()
    {
        std::unique_lock lock(Mutex);
        ++Stalled;
        // Only a release that comes after this point ends the wait, so one ReleaseStalled call
        // frees the responses waiting now and leaves later stalls held.
        const std::uint64_t generation = ReleaseGeneration;
        StallRelease.wait(lock, [&] { return Stopping || ReleaseGeneration != generation; });
        --Stalled;
    }
};

HttpTestServer::HttpTestServer() : m_Impl(std::make_unique<Impl>())
{
    Impl& impl = *m_Impl;
    // A stalled response occupies its pool thread until it is released, so the pool must be larger
    // than the number of stalls a test holds at once. The library takes ownership of the pool.
    impl.Server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    impl.Server.set_keep_alive_max_count(1000);
    impl.Server.set_keep_alive_timeout(1);
    impl.Server.set_tcp_nodelay(true);
    impl.Server.Get(".*", [&impl](const httplib::Request& req, httplib::Response& res) { impl.Handle(req, res); });
    impl.Port = impl.Server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts, because destroying a joinable std::thread during unwinding
    // would terminate the process.
    if (impl.Port <= 0)
        throw std::runtime_error("the test server could not bind a loopback port");
    impl.Thread = std::thread([&impl] { impl.Server.listen_after_bind(); });
    // A stop before the loop runs would be missed.
    while (!impl.Server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer()
{
    {
        // The flag is set under the lock so that a handler between its check and its sleep cannot
        // miss the wake-up. Without it, a stalled handler would keep its pool thread busy and the
        // join below would not finish.
        std::lock_guard lock(m_Impl->Mutex);
        m_Impl->Stopping = true;
    }
    m_Impl->StallRelease.notify_all();
    m_Impl->Server.stop();
    m_Impl->Thread.join();
}

int HttpTestServer::Port() const noexcept
{
    return m_Impl->Port;
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Impl->Port) + path;
}

void HttpTestServer::SetFile(const std::string& path, std::string content)
{
    std::lock_guard lock(m_Impl->Mutex);
    m_Impl->Files[path] = std::make_shared<const std::string>(std::move(content));
}

void HttpTestServer::ServeFolder(const std::string& folder, const std::string& prefix)
{
    std::lock_guard lock(m_Impl->Mutex);
    m_Impl->Folders.emplace_back(prefix, folder);
}

void HttpTestServer::AddFault(HttpFault fault, std::string path, int every, int limit)
{
    std::lock_guard lock(m_Impl->Mutex);
    // Order matters: Handle tries the rules in the order they were added.
    m_Impl->Rules.push_back({fault, std::move(path), every, limit});
}

void HttpTestServer::ClearFaults()
{
    std::lock_guard lock(m_Impl->Mutex);
    m_Impl->Rules.clear();
}

void HttpTestServer::SetMaxConcurrent(int max)
{
    std::lock_guard lock(m_Impl->Mutex);
    m_Impl->MaxConcurrent = max;
}

std::vector<HttpRequestRecord> HttpTestServer::Log() const
{
    std::lock_guard lock(m_Impl->Mutex);
    return m_Impl->Records;
}

int HttpTestServer::CountRequests(const std::string& path) const
{
    std::lock_guard lock(m_Impl->Mutex);
    // Refused and faulted requests are counted too, since each one is logged before it is
    // answered.
    return static_cast<int>(std::count_if(m_Impl->Records.begin(), m_Impl->Records.end(),
                                          [&](const HttpRequestRecord& r) { return path.empty() || r.Path == path; }));
}

int HttpTestServer::PeakConcurrent() const
{
    std::lock_guard lock(m_Impl->Mutex);
    return m_Impl->Peak;
}

// A test can poll this before ReleaseStalled, since a release does not carry over to a response
// that stalls afterwards.
int HttpTestServer::StalledCount() const
{
    std::lock_guard lock(m_Impl->Mutex);
    return m_Impl->Stalled;
}

void HttpTestServer::ReleaseStalled()
{
    {
        std::lock_guard lock(m_Impl->Mutex);
        ++m_Impl->ReleaseGeneration;
    }
    m_Impl->StallRelease.notify_all();
}

} // namespace Corvel::Testing
