#pragma once
/// The engine's one HTTP driver: every transfer runs on a single libcurl multi handle that the frame loop
/// pumps once per frame (a detached task waiting for the next frame, alive while transfers are), so
/// nothing blocks and no thread is started. Callbacks run on the main thread inside `Pump`.
///
/// Only http and https are spoken, redirects included (at most 10); certificates and host names are
/// always verified. An exception from a callback is logged to the console (a data callback's then
/// aborts its transfer). A transfer has no time limit of its own; give it `StallTimeout` for a real-time
/// limit on silence (no byte received for that long), or wait for it on a cancellation token.
///
///     HttpClient::Request request;
///     request.Url = "https://cdn.example/file";
///     request.OnData = [&](std::span<const std::uint8_t> bytes) { sink.Write(bytes); return true; };
///     request.OnDone = [&](const HttpResult& result) { ... };
///     HttpTransfer transfer = HttpClient::Start(std::move(request));   // cancelled when dropped

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Corvel {

/// How a transfer ended.
enum class HttpResultKind
{
    /// The response was received whole, or its status was 400 or more (then its body is not delivered):
    /// read `ResponseCode`.
    Completed,
    /// No connection, a broken or malformed response, a refused scheme, a certificate error, ...
    TransportError,
    /// The body (or its announced length) exceeded `Request::MaxBodySize`.
    TooLarge,
    /// No byte arrived for `Request::StallTimeout` seconds.
    Stalled,
    /// `Request::OnData` returned false.
    Aborted,
};

struct HttpResult
{
    HttpResultKind Kind = HttpResultKind::Completed;
    /// The last HTTP status received, or 0 when none was.
    long ResponseCode = 0;
    /// What went wrong, without the address (empty for `Completed`).
    std::string Detail;

    /// Completed with a status below 400.
    [[nodiscard]] bool Succeeded() const noexcept { return Kind == HttpResultKind::Completed && ResponseCode < 400; }
};

/// Owns one running transfer: destroying or resetting it cancels the transfer (no callback runs after
/// that). Move-only.
class HttpTransfer
{
public:
    HttpTransfer() noexcept = default;
    HttpTransfer(HttpTransfer&& other) noexcept : m_Id(other.m_Id) { other.m_Id = 0; }
    HttpTransfer& operator=(HttpTransfer&& other) noexcept;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    ~HttpTransfer() { Cancel(); }

    /// Stops the transfer if it still runs; its callbacks are not called again. Safe inside callbacks.
    void Cancel() noexcept;
    /// True while the transfer runs (its `OnDone` not yet called).
    [[nodiscard]] bool IsActive() const noexcept;

private:
    friend class HttpClient;
    explicit HttpTransfer(std::uint64_t id) noexcept : m_Id(id) {}
    std::uint64_t m_Id = 0;
};

class HttpClient
{
public:
    struct Request
    {
        /// An http or https address.
        std::string Url;
        /// Largest body accepted in bytes; -1 for no limit. A longer body ends the transfer as `TooLarge`.
        std::int64_t MaxBodySize = -1;
        /// Seconds of real time without a received byte after which the transfer ends as `Stalled`;
        /// 0 for none. Time between two pumps counts for at most one second, so a suspended
        /// application does not time its transfers out.
        double StallTimeout = 0.0;
        /// Body bytes as they arrive (inside `Pump`). Return false to end the transfer as `Aborted`.
        /// Must not start or cancel transfers; do that from `OnDone` or later.
        std::function<bool(std::span<const std::uint8_t> bytes)> OnData;
        /// Called once when the transfer ends, unless it was cancelled first. May start and cancel
        /// transfers.
        std::function<void(const HttpResult& result)> OnDone;
    };

    /// Starts a GET; it first advances in the next pump. Throws `Exception` when libcurl cannot set up
    /// the transfer. Main thread only.
    [[nodiscard]] static HttpTransfer Start(Request request);
    /// Advances every transfer as far as it goes without waiting, ends those that finished or stalled
    /// (calling their `OnDone`), then runs the pump listeners. The frame loop calls it once per frame;
    /// drivers that want more throughput may call it more often. Main thread only.
    static void Pump();
    /// Blocks until a transfer has data to move or `timeoutMs` passed (returns at once with no
    /// transfer). For headless drivers and tools that loop on `Pump`; the frame loop never calls it.
    static void Wait(int timeoutMs);
    /// Number of running transfers.
    [[nodiscard]] static int ActiveCount() noexcept;

    /// Adds a function that runs at the end of every pump (after the transfers' callbacks); returns its
    /// token (never 0). Listeners may start and cancel transfers and add or remove listeners.
    [[nodiscard]] static std::uint64_t AddPumpListener(std::function<void()> listener);
    static void RemovePumpListener(std::uint64_t token) noexcept;

    /// `url` without credentials, query and fragment, for messages (they may carry secrets).
    [[nodiscard]] static std::string RedactUrl(const std::string& url);

private:
    friend class HttpTransfer;
    static void Cancel(std::uint64_t id) noexcept;
    static bool IsActive(std::uint64_t id) noexcept;
};

} // namespace Corvel
