/*
 * Performs a GET as a coroutine. `Get` starts the transfer, whose callbacks collect the body and
 * the result in a shared `Exchange`, and waits until that is done or the time-out cancels the
 * wait. `TakeText` then turns the exchange into text or a `WebRequestException`.
 */
#include "GameFramework/Utility/UtilityHttp.h"

#include <cstdint>
#include <memory>
#include <span>

#include "Engine/Net/HttpClient.h"
#include "Engine/Tasks/Cancellation.h"
#include "GameFramework/Utility/UtilityFile.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Utility {
namespace {

// What the transfer's callbacks leave for the waiting task.
struct Exchange
{
    std::string Body;
    Corvel::HttpResult Result;
    // Set after `Result`, so whoever sees it true finds the result filled in.
    bool Done = false;
    [[nodiscard]] bool IsDone() const noexcept { return Done; }
};

// Checks the transfer first and the HTTP status second, because an exchange that completed can
// still carry an error such as 404.
std::string TakeText(const std::string& url, const Exchange& exchange)
{
    const Corvel::HttpResult& result = exchange.Result;
    const long status = result.ResponseCode;
    switch (result.Kind) {
    case Corvel::HttpResultKind::Completed:
        break;
    case Corvel::HttpResultKind::TooLarge:
        throw Http::WebRequestException(
            Text::Format("{0}: the response body is larger than {1} bytes.", Corvel::HttpClient::RedactUrl(url),
                         Http::MaxBodySize),
            status);
    default:
        throw Http::WebRequestException(Corvel::HttpClient::RedactUrl(url) + ": " + result.Detail, status);
    }
    if (status >= 400)
        throw Http::WebRequestException(Text::Format("{0}: HTTP/1.1 {1}", Corvel::HttpClient::RedactUrl(url), status),
                                        status);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(exchange.Body.data());
    return File::BinToUtf8(std::span<const std::uint8_t>(bytes, exchange.Body.size()));
}

} // namespace

::Corvel::Task<std::string> Http::Get(std::string url, float timeout)
{
    ::Corvel::CancellationTokenSource timeoutSource(static_cast<double>(timeout));
    // Shared with both callbacks, which keep it alive even if the coroutine has ended after a
    // time-out.
    auto exchange = std::make_shared<Exchange>();
    Corvel::HttpClient::Request request;
    // Copied, not moved, because `TakeText` needs the address for its messages.
    request.Url = url;
    request.MaxBodySize = static_cast<std::int64_t>(MaxBodySize);
    request.OnData = [exchange](std::span<const std::uint8_t> bytes) {
        exchange->Body.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return true;
    };
    request.OnDone = [exchange](const Corvel::HttpResult& result) {
        exchange->Result = result;
        exchange->Done = true;
    };
    Corvel::HttpTransfer transfer;
    try {
        transfer = Corvel::HttpClient::Start(std::move(request));
    } catch (const Corvel::Exception& e) {
        // No response exists yet, so the status is 0.
        throw WebRequestException(e.Message(), 0);
    }
    // The wait is built in a local and awaited by name: g++ 12 may end temporaries made inside a
    // `co_await` expression before the coroutine resumes.
    auto wait = ::Corvel::SuppressCancellation(::Corvel::WaitFor(*exchange, timeoutSource.Token()));
    const bool completed = co_await wait;
    // The time-out ends in an empty text, not an exception; an empty body received in time looks
    // the same to the caller.
    if (!completed) {
        transfer.Cancel();
        co_return std::string();
    }
    co_return TakeText(url, *exchange);
}

} // namespace QEL::Utility
