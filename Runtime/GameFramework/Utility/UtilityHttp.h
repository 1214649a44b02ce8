#pragma once
/// One awaitable HTTP GET with a time-out counted in scaled frame time. The request runs on the engine's
/// HTTP client (`Corvel::HttpClient`), pumped once per frame on the main thread; there is no wall-clock
/// time-out, so while the game speed is 0 the time-out does not advance. Only http and https are
/// spoken, redirects included; certificates are always checked; bodies are capped at `MaxBodySize`.

#include <cstddef>
#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Tasks/Task.h"

namespace QEL::Utility {

class Http
{
public:
    /// A request that failed: no connection, an HTTP status of 400 or more, an unsupported scheme, a
    /// body beyond the cap, or another transfer error.
    class WebRequestException : public ::Corvel::Exception
    {
    public:
        WebRequestException(std::string message, long responseCode)
            : ::Corvel::Exception(std::move(message)), m_ResponseCode(responseCode) {}
        /// The HTTP status received, or 0 when none was.
        [[nodiscard]] long ResponseCode() const noexcept { return m_ResponseCode; }
        const char* TypeName() const noexcept override { return "QEL.Utility.Http.WebRequestException"; }

    private:
        long m_ResponseCode;
    };

    /// Largest response body accepted (16 MiB).
    static constexpr std::size_t MaxBodySize = std::size_t{16} << 20;

    /// GETs `url` and resumes on the main thread with the body as UTF-8 text (a leading byte-order mark
    /// dropped), or with "" when `timeout` seconds of scaled frame time passed first (the request is then
    /// aborted). A failed request ends the task with `WebRequestException`; a negative or NaN time-out
    /// with `Corvel::ArgumentOutOfRangeException`. Main thread only.
    [[nodiscard]] static ::Corvel::Task<std::string> Get(std::string url, float timeout);
};

} // namespace QEL::Utility
