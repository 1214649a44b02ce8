#include "GameFramework/Utility/UtilityHttp.h"

#include <climits>
#include <memory>
#include <mutex>
#include <span>

#include <curl/curl.h>

#include "Engine/Tasks/Cancellation.h"
#include "GameFramework/Utility/UtilityFile.h"
#include "GameFramework/Utility/UtilityText.h"

namespace QEL::Utility {
namespace {

void InitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address without credentials, query or fragment, for messages (they may carry tokens).
std::string Shown(const std::string& url)
{
    std::string shown = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const std::size_t host = scheme + 3;
        const std::size_t end = shown.find('/', host);
        const std::size_t at = shown.substr(host, end == std::string::npos ? end : end - host).rfind('@');
        if (at != std::string::npos)
            shown.erase(host, at + 1);
    }
    return shown;
}

// One transfer on its own multi handle; `Pump` advances it without blocking.
class Request
{
public:
    explicit Request(const std::string& url) : m_Url(url)
    {
        InitCurl();
        m_Multi = curl_multi_init();
        m_Easy = curl_easy_init();
        if (!m_Multi || !m_Easy)
            throw Http::WebRequestException("Could not create the request for " + Shown(url) + ".", 0);
        curl_easy_setopt(m_Easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_Easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(m_Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Http::MaxBodySize));
        // The only time-out is the caller's, on scaled frame time; stretch libcurl's built-in connect
        // limit out of the way (zero would mean its 300-second default).
        curl_easy_setopt(m_Easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
        curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &Request::Write);
        curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        if (curl_multi_add_handle(m_Multi, m_Easy) != CURLM_OK)
            throw Http::WebRequestException("Could not start the request for " + Shown(url) + ".", 0);
        m_Added = true;
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() { Abort(); }

    /// Runs the transfer as far as it goes without waiting; true once it has ended.
    bool Pump()
    {
        if (m_Done || !m_Added)
            return true;
        int running = 0;
        const CURLMcode code = curl_multi_perform(m_Multi, &running);
        if (code != CURLM_OK) {
            m_Done = true;
            m_Failure = std::string("The request failed: ") + curl_multi_strerror(code);
            return true;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_Multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_Easy) {
                m_Done = true;
                m_Result = message->data.result;
            }
        }
        return m_Done;
    }

    /// Stops the transfer and frees it.
    void Abort() noexcept
    {
        if (m_Multi && m_Easy && m_Added)
            curl_multi_remove_handle(m_Multi, m_Easy);
        m_Added = false;
        if (m_Easy)
            curl_easy_cleanup(std::exchange(m_Easy, nullptr));
        if (m_Multi)
            curl_multi_cleanup(std::exchange(m_Multi, nullptr));
    }

    /// The body of a finished transfer as text; throws for a failed one.
    std::string TakeText()
    {
        long status = 0;
        if (m_Easy)
            curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &status);
        if (!m_Failure.empty())
            throw Http::WebRequestException(m_Failure, status);
        if (m_BodyTooLarge)
            throw Http::WebRequestException(
                Text::Format("{0}: the response body is larger than {1} bytes.", Shown(m_Url), Http::MaxBodySize),
                status);
        if (m_Result != CURLE_OK) {
            const std::string detail = m_ErrorBuffer[0] ? m_ErrorBuffer : curl_easy_strerror(m_Result);
            throw Http::WebRequestException(Shown(m_Url) + ": " + detail, status);
        }
        if (status >= 400)
            throw Http::WebRequestException(Text::Format("{0}: HTTP/1.1 {1}", Shown(m_Url), status), status);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_Body.data());
        return File::BinToUtf8(std::span<const std::uint8_t>(bytes, m_Body.size()));
    }

private:
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* self = static_cast<Request*>(user);
        const std::size_t length = size * count;
        if (length > Http::MaxBodySize - self->m_Body.size()) {
            self->m_BodyTooLarge = true;
            return 0; // ends the transfer with a write error
        }
        self->m_Body.append(data, length);
        return length;
    }

    std::string m_Url;
    CURLM* m_Multi = nullptr;
    CURL* m_Easy = nullptr;
    bool m_Added = false;
    bool m_Done = false;
    bool m_BodyTooLarge = false;
    CURLcode m_Result = CURLE_OK;
    std::string m_Failure;
    std::string m_Body;
    char m_ErrorBuffer[CURL_ERROR_SIZE] = {};
};

// The wait's view of a request: each check (at the await, then once per frame pass) pumps it.
struct PumpedRequest
{
    Request* Pumped;
    [[nodiscard]] bool IsDone() const { return Pumped->Pump(); }
};

} // namespace

::Corvel::Task<std::string> Http::Get(std::string url, float timeout)
{
    ::Corvel::CancellationTokenSource timeoutSource(static_cast<double>(timeout));
    Request request(url);
    const PumpedRequest pumped{&request};
    // The wait is built in a local and awaited by name: g++ 12 may end temporaries made inside a
    // `co_await` expression before the coroutine resumes.
    auto wait = ::Corvel::SuppressCancellation(::Corvel::WaitFor(pumped, timeoutSource.Token()));
    const bool completed = co_await wait;
    if (!completed) {
        request.Abort();
        co_return std::string();
    }
    co_return request.TakeText();
}

} // namespace QEL::Utility
