/*
 * Runs HTTP GET transfers on one shared libcurl multi handle. Start files a transfer in the
 * client's table under its id and makes sure the pump coroutine is running. Once a frame, Pump
 * lets libcurl move data, which reaches the request's OnData through WriteBody, then gathers
 * finished and stalled transfers and ends them through Finish. Detach takes a transfer out of the
 * table before its OnDone runs, so a callback may start or cancel transfers freely. The shared
 * state has no lock, so calls belong on one thread.
 */
#include "Engine/Net/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Task.h"

namespace Corvel {
namespace {

using Clock = std::chrono::steady_clock;

/// Receive buffer of each transfer: large enough that a fast link is drained in few callbacks.
constexpr long ReceiveBufferSize = 128 * 1024;
/// Longest gap between two pumps that counts towards a stall.
constexpr double MaxCountedGap = 1.0;

// One request and its libcurl handle. libcurl keeps raw pointers to this object and its
// ErrorBuffer, so it stays at one heap address until the handle is cleaned up.
struct Transfer
{
    std::uint64_t Id = 0;
    CURL* Easy = nullptr;
    HttpClient::Request Req;
    std::int64_t Received = 0;
    Clock::time_point LastCheck;
    // Seconds without header or body bytes, summed over pumps; Pump resets it when Activity was
    // set since the last check.
    double Idle = 0.0;
    bool Activity = false;
    bool Active = false;
    bool Canceled = false;
    // TooLarge and Aborted keep the reason a callback stopped the transfer, since libcurl reports
    // the same write error for both.
    bool TooLarge = false;
    bool Aborted = false;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
};

struct Listener
{
    std::uint64_t Token;
    // Shared, so that a listener removed while it runs stays alive until it returns.
    std::shared_ptr<std::function<void()>> Call;
};

struct Client
{
    CURLM* Multi = nullptr;
    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> Transfers;
    // Starts at 1 because an HttpTransfer uses 0 for "none". Pump also compares it to see whether
    // a round started anything.
    std::uint64_t NextId = 1;
    // Set while libcurl may be calling back; Cancel then only marks the transfer.
    bool InPerform = false;
    // Blocks nested pumps, and keeps CloseIdleConnections from replacing Multi while a pump uses
    // it.
    bool InPump = false;
    // Set by EnsurePump and cleared when PumpLoop ends, so that one loop at most is running.
    bool PumpRunning = false;
    std::vector<Listener> Listeners;
    std::uint64_t NextListener = 1;
};

Client& C()
{
    // Never destroyed: transfers may still be registered while statics go away at exit.
    static Client* client = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        auto* c = new Client();
        c->Multi = curl_multi_init();
        return c;
    }();
    return *client;
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // One perform can deliver several chunks, so data may still arrive after a cancel; OnData must
    // not see it.
    if (t->Canceled)
        return 0;
    t->Activity = true;
    const std::int64_t max = t->Req.MaxBodySize;
    // A negative limit means none. Received never passes the limit, so the difference is not
    // negative. With a limit of 100 and 90 received, 10 more bytes pass, while 11 are refused
    // before OnData sees them.
    if (max >= 0 && static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(max - t->Received)) {
        t->TooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t->Received += static_cast<std::int64_t>(length);
    bool keep = true;
    if (t->Req.OnData) {
        // An exception must not unwind through libcurl.
        try {
            keep = t->Req.OnData(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), length));
        } catch (...) {
            Console::LogException(std::current_exception());
            keep = false;
        }
    }
    if (!keep) {
        t->Aborted = true;
        return 0;
    }
    return length;
}

// Headers are not kept, but their arrival counts as activity, so a server still sending them is
// not taken for stalled.
std::size_t WriteHeader(char*, std::size_t size, std::size_t count, void* user)
{
    static_cast<Transfer*>(user)->Activity = true;
    return size * count;
}

/// Takes a transfer out of the multi handle and the table; the caller runs its `OnDone`.
std::unique_ptr<Transfer> Detach(std::uint64_t id)
{
    Client& c = C();
    auto it = c.Transfers.find(id);
    if (it == c.Transfers.end())
        return nullptr;
    std::unique_ptr<Transfer> t = std::move(it->second);
    c.Transfers.erase(it);
    if (t->Easy) {
        // An easy handle has to leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(c.Multi, t->Easy);
        curl_easy_cleanup(std::exchange(t->Easy, nullptr));
    }
    t->Active = false;
    return t;
}

/// With no transfer left, closes the kept connections (by renewing the multi handle), so that no
/// socket stays open between bursts; transfers started back to back still reuse them.
void CloseIdleConnections()
{
    Client& c = C();
    // The multi handle may be cleaned up only when no easy handle is attached. A cancel from
    // within OnDone stops here on InPump; the pump calls this again when it is done.
    if (!c.Transfers.empty() || c.InPump || !c.Multi)
        return;
    curl_multi_cleanup(c.Multi);
    c.Multi = curl_multi_init();
}

// Must run before Detach, which frees the easy handle read here.
HttpResult ResultOf(Transfer& t, CURLcode code)
{
    HttpResult result;
    curl_easy_getinfo(t.Easy, CURLINFO_RESPONSE_CODE, &result.ResponseCode);
    // An HTTP error status ends the transfer before its body (see CURLOPT_FAILONERROR): the caller reads
    // the status.
    if (code == CURLE_OK || code == CURLE_HTTP_RETURNED_ERROR)
        return result;
    // libcurl's own code covers a size it finds over the limit itself; the flag covers bytes
    // counted in WriteBody.
    if (t.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.Kind = HttpResultKind::TooLarge;
        result.Detail = "the response body is too large";
    } else if (t.Aborted) {
        result.Kind = HttpResultKind::Aborted;
        result.Detail = "the transfer was aborted by its receiver";
    } else {
        result.Kind = HttpResultKind::TransportError;
        result.Detail = t.ErrorBuffer[0] ? t.ErrorBuffer : curl_easy_strerror(code);
    }
    return result;
}

// Does nothing when the id is already gone, for example because the OnDone of another transfer
// cancelled it in the same pump.
void Finish(std::uint64_t id, HttpResult result)
{
    std::unique_ptr<Transfer> t = Detach(id);
    if (!t || !t->Req.OnDone)
        return;
    try {
        t->Req.OnDone(result);
    } catch (...) {
        Console::LogException(std::current_exception());
    }
}

Task<void> PumpLoop()
{
    // Clears the flag however the coroutine ends, also by an exception; otherwise EnsurePump would
    // never start another loop.
    struct Running
    {
        ~Running() { C().PumpRunning = false; }
    } running;
    // The loop ends once the table is empty, and the next Start brings it back.
    while (!C().Transfers.empty()) {
        co_await NextFrame();
        HttpClient::Pump();
    }
}

void EnsurePump()
{
    Client& c = C();
    if (c.PumpRunning || c.Transfers.empty())
        return;
    c.PumpRunning = true;
    PumpLoop().Forget();
}

void Perform()
{
    Client& c = C();
    int running = 0;
    c.InPerform = true;
    const CURLMcode code = curl_multi_perform(c.Multi, &running);
    c.InPerform = false;
    if (code != CURLM_OK) {
        // The multi handle itself failed: every transfer ends with it.
        std::vector<std::uint64_t> ids;
        // Ids are copied first because Finish erases from the table, and an OnDone may add to it.
        for (const auto& [id, t] : c.Transfers)
            ids.push_back(id);
        for (std::uint64_t id : ids)
            Finish(id, HttpResult{HttpResultKind::TransportError, 0, curl_multi_strerror(code)});
    }
}

} // namespace

HttpTransfer& HttpTransfer::operator=(HttpTransfer&& other) noexcept
{
    if (this != &other) {
        // The transfer held so far is cancelled, not left running without an owner.
        Cancel();
        m_Id = std::exchange(other.m_Id, 0);
    }
    return *this;
}

void HttpTransfer::Cancel() noexcept
{
    // The id is zeroed as it is passed on, so a second Cancel does nothing.
    if (m_Id != 0)
        HttpClient::Cancel(std::exchange(m_Id, 0));
}

bool HttpTransfer::IsActive() const noexcept
{
    return m_Id != 0 && HttpClient::IsActive(m_Id);
}

HttpTransfer HttpClient::Start(Request request)
{
    Client& c = C();
    if (!c.Multi)
        throw Exception("The HTTP client could not be created.");
    auto t = std::make_unique<Transfer>();
    t->Easy = curl_easy_init();
    if (!t->Easy)
        throw Exception("Could not create the request for " + RedactUrl(request.Url) + ".");
    t->Id = c.NextId++;
    t->Req = std::move(request);
    t->LastCheck = Clock::now();
    CURL* e = t->Easy;
    curl_easy_setopt(e, CURLOPT_URL, t->Req.Url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals, which would act on the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    // Lets libcurl refuse a declared length early. It reads zero as "no limit", so a limit of 0 is
    // left to WriteBody, which then fails on the first byte.
    if (t->Req.MaxBodySize > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->Req.MaxBodySize));
    // Time limits are the caller's (a stall time-out or a token); stretch libcurl's built-in connect
    // limit out of the way (zero would mean its 300-second default).
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->ErrorBuffer);
    // Stores the id, not a pointer, so that Pump looks the transfer up in the table and skips one
    // that is gone.
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<std::uintptr_t>(t->Id)));
    if (curl_multi_add_handle(c.Multi, e) != CURLM_OK) {
        // Transfer has no destructor that frees its handle, so this path must do it.
        curl_easy_cleanup(e);
        throw Exception("Could not start the request for " + RedactUrl(t->Req.Url) + ".");
    }
    t->Active = true;
    const std::uint64_t id = t->Id;
    c.Transfers.emplace(id, std::move(t));
    EnsurePump();
    return HttpTransfer(id);
}

void HttpClient::Cancel(std::uint64_t id) noexcept
{
    Client& c = C();
    auto it = c.Transfers.find(id);
    if (it == c.Transfers.end())
        return;
    if (c.InPerform) {
        // Inside a data callback: libcurl may not lose a handle now; the pump drops it afterwards.
        it->second->Canceled = true;
        return;
    }
    // The returned transfer is destroyed at once, without calling its OnDone.
    Detach(id);
    CloseIdleConnections();
}

// A transfer cancelled inside a data callback counts as inactive at once, though it stays in the
// table until the pump drops it.
bool HttpClient::IsActive(std::uint64_t id) noexcept
{
    Client& c = C();
    auto it = c.Transfers.find(id);
    return it != c.Transfers.end() && !it->second->Canceled;
}

void HttpClient::Pump()
{
    Client& c = C();
    if (c.InPump)
        return;
    c.InPump = true;
    struct Leave
    {
        ~Leave() { C().InPump = false; }
    } leave;
    // A second perform right after one that started new transfers sends their requests in this pump.
    for (int round = 0; round < 2 && !c.Transfers.empty(); ++round) {
        // Ids only grow, so an unchanged NextId after the round means that nothing new was
        // started.
        const std::uint64_t firstNew = c.NextId;
        Perform();

        // Cancelled from a data callback.
        std::vector<std::uint64_t> ended;
        // Dropped before messages are read, so that the write error a cancel causes is not
        // reported as a result.
        for (const auto& [id, t] : c.Transfers)
            if (t->Canceled)
                ended.push_back(id);
        for (std::uint64_t id : ended)
            Detach(id);

        // Finished transfers: collect first, since an `OnDone` may start or cancel others.
        std::vector<std::pair<std::uint64_t, HttpResult>> done;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(c.Multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            char* tag = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &tag);
            const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(tag));
            auto it = c.Transfers.find(id);
            // The result is built now, while the handle and the message are still valid; detaching
            // the transfer ends both.
            if (it != c.Transfers.end())
                done.emplace_back(id, ResultOf(*it->second, message->data.result));
        }

        // Silent transfers.
        const Clock::time_point now = Clock::now();
        for (const auto& [key, t] : c.Transfers) {
            const std::uint64_t id = key; // clang 14 cannot capture a structured binding
            const double gap = std::chrono::duration<double>(now - t->LastCheck).count();
            t->LastCheck = now;
            // Each gap adds one second at most, so a long pause between pumps is not mistaken for
            // a silent server. After a 30-second pause Idle grows by 1.0, and a time-out of 5
            // needs at least five silent checks.
            t->Idle = std::exchange(t->Activity, false) ? 0.0 : t->Idle + std::min(gap, MaxCountedGap);
            // A transfer that has just finished keeps its real result and is not listed a second
            // time as stalled.
            if (t->Req.StallTimeout > 0.0 && t->Idle >= t->Req.StallTimeout &&
                std::none_of(done.begin(), done.end(), [&](const auto& d) { return d.first == id; })) {
                long code = 0;
                curl_easy_getinfo(t->Easy, CURLINFO_RESPONSE_CODE, &code);
                done.emplace_back(id, HttpResult{HttpResultKind::Stalled, code, "no data arrived in time"});
            }
        }
        for (auto& [id, result] : done)
            Finish(id, std::move(result));
        if (c.NextId == firstNew)
            break;
    }
    // Cleared before the guard does so, because CloseIdleConnections returns early while it is set
    // and a listener may pump again.
    c.InPump = false;
    CloseIdleConnections();

    if (c.Listeners.empty())
        return;
    // Iterates over a copy, since listeners may add or remove others; one added now first runs in
    // a later pump.
    const std::vector<Listener> listeners = c.Listeners;
    for (const Listener& l : listeners) {
        // Skips a listener that an earlier one in this pass has removed.
        const bool live = std::any_of(c.Listeners.begin(), c.Listeners.end(),
                                      [&](const Listener& x) { return x.Token == l.Token; });
        if (!live)
            continue;
        try {
            (*l.Call)();
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }
}

// Blocks until a socket is ready or the time runs out, but handles no results; a Pump has to
// follow. Returns at once when there is nothing to wait for.
void HttpClient::Wait(int timeoutMs)
{
    Client& c = C();
    if (c.Transfers.empty() || timeoutMs <= 0)
        return;
    curl_multi_poll(c.Multi, nullptr, 0, timeoutMs, nullptr);
}

int HttpClient::ActiveCount() noexcept
{
    // Includes transfers marked as cancelled that the pump has yet to drop.
    return static_cast<int>(C().Transfers.size());
}

// The token is the only way to remove the listener. Listeners run at the end of each pump that is
// not nested, even when no transfer is left.
std::uint64_t HttpClient::AddPumpListener(std::function<void()> listener)
{
    Client& c = C();
    const std::uint64_t token = c.NextListener++;
    c.Listeners.push_back({token, std::make_shared<std::function<void()>>(std::move(listener))});
    return token;
}

void HttpClient::RemovePumpListener(std::uint64_t token) noexcept
{
    auto& listeners = C().Listeners;
    std::erase_if(listeners, [&](const Listener& l) { return l.Token == token; });
}

// Makes a URL fit for messages by cutting the query, the fragment and any user details before the
// host. After the scheme, "u:p@host/a?k=1" becomes "host/a".
std::string HttpClient::RedactUrl(const std::string& url)
{
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const std::size_t host = scheme + 3;
        const std::size_t end = shown.find('/', host);
        // Looks only as far as the first slash, so an "@" in the path stays. The last "@" counts,
        // as a password may hold one itself.
        const std::size_t at = shown.substr(host, end == std::string::npos ? end : end - host).rfind('@');
        if (at != std::string::npos)
            shown.erase(host, at + 1);
    }
    return shown;
}

} // namespace Corvel
