/*
 * Downloads a list of files into the cache folder over several parallel slots. The constructor
 * checks the options and fixes the addresses; starting then gives each slot a file, and a slot
 * that finishes one takes the next from a shared index. Received bytes go to a temporary file and
 * into a running SHA-256, and the file gets its cache name once status, size and hash agree. A
 * failed try is repeated in the same slot, and when the tries run out the whole download fails.
 * The work sits in a shared state object, which the HTTP callbacks reach through weak pointers.
 */
#include "Engine/Packages/ResourceDownloader.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageCachePrivate.h"
#include "Engine/Packages/Sha256.h"
#include "Engine/Storage/File.h"

namespace Corvel {

CORVEL_TYPE(ResourceDownloader, "Corvel.ResourceDownloader", Object)
namespace {

std::string PercentEncoded(const std::string& name)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        // char may be signed; without the cast, a byte above 127 could give a negative index into
        // Digits.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            // The high four bits come first: a space (0x20) becomes "%20" and a slash (0x2F)
            // "%2F", so a name stays a single path segment.
            out += Digits[c >> 4];
            out += Digits[c & 15];
        }
    }
    return out;
}

std::string JoinUrl(const std::string& base, const std::string& name)
{
    // An empty base stays empty instead of turning into "/name"; StartTry takes an empty fallback
    // as a sign to use the main address.
    if (base.empty())
        return {};
    std::string url = base;
    if (url.back() != '/')
        url += '/';
    return url + PercentEncoded(name);
}

std::string Errno(int error)
{
    return std::strerror(error);
}

std::string FormatSeconds(double seconds)
{
    std::string text = std::to_string(seconds);
    // to_string writes six decimals. "30.000000" shrinks to "30." and then "30"; "2.500000"
    // becomes "2.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

namespace internal {

// Held by shared_ptr so that a method can keep it alive through a user callback that destroys the
// ResourceDownloader.
class DownloaderState : public std::enable_shared_from_this<DownloaderState>
{
public:
    explicit DownloaderState(ResourceDownloaderOptions options) : m_Options(std::move(options)) {}
    ~DownloaderState() { Stop(); }

    ResourceDownloaderOptions m_Options;
    // Runs parallel to m_Options.Files: the same index gives a file and its addresses.
    std::vector<RemoteFileUrls> m_Urls;
    std::int64_t m_TotalBytes = 0;
    int m_DoneCount = 0;
    std::int64_t m_DoneBytes = 0;
    OperationStatus m_Status = OperationStatus::None;
    std::string m_Error;
    ResourceDownloader::ErrorCallback m_OnError;
    ResourceDownloader::ProgressCallback m_OnProgress;

    // Finished files plus what the busy slots hold so far. The sum can drop, because a failed try
    // gives up its bytes.
    std::int64_t CurrentBytes() const noexcept
    {
        std::int64_t bytes = m_DoneBytes;
        for (const Slot& slot : m_Slots)
            if (slot.Busy)
                bytes += slot.Received;
        return bytes;
    }

    void Begin()
    {
        // Any status but None returns, so a downloader that has started or ended cannot be started
        // again.
        if (m_Status != OperationStatus::None)
            return;
        m_Status = OperationStatus::Processing;
        if (m_Options.Files.empty()) {
            m_Status = OperationStatus::Succeed;
            return;
        }
        // A first try can fail at once and call the error callback, which may release the last
        // other owner.
        const auto self = shared_from_this();
        try {
            Directory::CreateDirectory(m_Options.CacheFolder);
        } catch (const Exception&) {
            // Reported through the first file's tries, which cannot open their temporary file.
        }
        // Temporary files are created, renamed and deleted relative to this descriptor, so they
        // stay in one directory even if its path changes meanwhile.
        m_DirFd = ::open(m_Options.CacheFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // errno is saved now because later calls may overwrite it before the first try reports it.
        m_DirError = m_DirFd < 0 ? errno : 0;
        std::weak_ptr<DownloaderState> weak = self;
        // The listener holds a weak pointer; a strong one would keep this object alive for as long
        // as it is registered.
        m_Listener = HttpClient::AddPumpListener([weak] {
            if (auto state = weak.lock())
                state->ReportProgress();
        });
        const std::size_t slots =
            std::min(static_cast<std::size_t>(m_Options.DownloadingMaxNumber), m_Options.Files.size());
        // Sized once, before any slot starts: the methods keep references into this vector, and a
        // later resize would break them.
        m_Slots.resize(slots);
        // StartNext can fail the whole download before it returns, so the status is tested before
        // another slot starts.
        for (std::size_t i = 0; i < slots && m_Status == OperationStatus::Processing; ++i)
            StartNext(i);
    }

    // Acts on a running download only, and does not call the error callback.
    void Cancel()
    {
        if (m_Status != OperationStatus::Processing)
            return;
        Stop();
        m_Status = OperationStatus::Failed;
        m_Error = "The download was canceled.";
    }

private:
    // One lane of the parallel download, reused for file after file.
    struct Slot
    {
        bool Busy = false;
        std::size_t File = 0;
        int Try = 0;
        // Raised for each new try and by Stop. Callbacks carry the value they were made with, so
        // late ones are recognized and ignored.
        std::uint64_t Generation = 0;
        HttpTransfer Transfer;
        int Fd = -1;
        // Device and inode identify the open temporary file while it is registered.
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::string TempName;
        std::string Url;
        std::unique_ptr<Sha256> Hash;
        std::int64_t Received = 0;
        // The cause of a failed write, kept until the HTTP result arrives and CheckTry can report
        // it.
        std::string WriteFailure;
    };

    const PackageFileEntry& FileOf(const Slot& slot) const { return m_Options.Files[slot.File]; }

    void StartNext(std::size_t index)
    {
        Slot& slot = m_Slots[index];
        if (m_NextFile >= m_Options.Files.size()) {
            slot.Busy = false;
            return;
        }
        slot.Busy = true;
        slot.File = m_NextFile++;
        slot.Try = 0;
        StartTry(index);
    }

    void StartTry(std::size_t index)
    {
        Slot& slot = m_Slots[index];
        const PackageFileEntry& file = FileOf(slot);
        const RemoteFileUrls& urls = m_Urls[slot.File];
        // Even tries use the main address and odd ones the fallback. With FailedTryAgain = 3 the
        // order is main, fallback, main, fallback; without a fallback it is main each time.
        slot.Url = (slot.Try % 2 == 1 && !urls.Fallback.empty()) ? urls.Fallback : urls.Main;
        slot.Received = 0;
        slot.WriteFailure.clear();
        if (!slot.Hash)
            slot.Hash = std::make_unique<Sha256>();
        slot.Hash->Reset();
        ++slot.Generation;

        // Goes through the normal failure path, so it uses up the tries and ends in the usual
        // error report.
        if (m_DirFd < 0)
            return TryFailed(index, "Cannot open the cache folder '" + m_Options.CacheFolder + "': " + Errno(m_DirError) + ".");
        // The process id separates processes and the counter separates tries: file "a" in process
        // 412 at count 7 gives "a.412-7" plus the suffix.
        slot.TempName = file.FileName + "." + std::to_string(::getpid()) + "-" + std::to_string(++s_TempCounter) +
                        std::string(PackageCache::TempSuffix);
        // O_NOFOLLOW makes the open fail if the name is a symbolic link, so data is not written
        // through it to another place.
        slot.Fd = ::openat(m_DirFd, slot.TempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (slot.Fd < 0)
            return TryFailed(index, "Cannot create '" + slot.TempName + "' in the cache: " + Errno(errno) + ".");
        struct stat st{};
        if (::fstat(slot.Fd, &st) == 0) {
            slot.Device = st.st_dev;
            slot.Inode = st.st_ino;
            RegisterTempFile(slot.Device, slot.Inode);
        }

        HttpClient::Request request;
        request.Url = slot.Url;
        // The limit is the exact listed size, so a longer body ends as TooLarge.
        request.MaxBodySize = file.Size;
        request.StallTimeout = m_Options.Timeout;
        std::weak_ptr<DownloaderState> weak = shared_from_this();
        const std::uint64_t generation = slot.Generation;
        // Captures the slot's index and generation by value; the slot may serve another try by the
        // time this runs.
        request.OnData = [weak, index, generation](std::span<const std::uint8_t> bytes) {
            auto state = weak.lock();
            return state && state->Receive(index, generation, bytes);
        };
        request.OnDone = [weak, index, generation](const HttpResult& result) {
            if (auto state = weak.lock())
                state->TryEnded(index, generation, result);
        };
        // A request that cannot even start counts as a failed try and gets the same repeats.
        try {
            slot.Transfer = HttpClient::Start(std::move(request));
        } catch (const Exception& e) {
            TryFailed(index, e.Message());
        }
    }

    bool Receive(std::size_t index, std::uint64_t generation, std::span<const std::uint8_t> bytes)
    {
        Slot& slot = m_Slots[index];
        // Refuses data for a try that has ended or whose temporary file is closed.
        if (slot.Generation != generation || slot.Fd < 0)
            return false;
        std::size_t written = 0;
        while (written < bytes.size()) {
            // write may take less than asked for. If 4096 of 16384 bytes go out, the next round
            // continues at offset 4096.
            const ssize_t n = ::write(slot.Fd, bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                slot.WriteFailure = "Cannot write '" + slot.TempName + "' in the cache: " + Errno(errno) + ".";
                return false;
            }
            written += static_cast<std::size_t>(n);
        }
        // Hashed and counted after the whole block is written, so both describe what is in the
        // file.
        slot.Hash->Update(bytes);
        slot.Received += static_cast<std::int64_t>(bytes.size());
        return true;
    }

    // The reason a finished try does not give the file, or "".
    std::string CheckTry(Slot& slot, const HttpResult& result)
    {
        const PackageFileEntry& file = FileOf(slot);
        switch (result.Kind) {
        case HttpResultKind::Completed:
            break;
        case HttpResultKind::TooLarge:
            return "The body is larger than the expected " + std::to_string(file.Size) + " bytes.";
        case HttpResultKind::Stalled:
            return "No data arrived for " + FormatSeconds(m_Options.Timeout) + " seconds.";
        case HttpResultKind::Aborted:
            // A write failure explains more than the client's own detail, so it comes first.
            return slot.WriteFailure.empty() ? result.Detail : slot.WriteFailure;
        case HttpResultKind::TransportError:
            return result.Detail;
        }
        // Checked before the size, so that a completed error page is reported by its status and
        // not as a wrong byte count.
        if (result.ResponseCode < 200 || result.ResponseCode > 299)
            return "HTTP status " + std::to_string(result.ResponseCode) + ".";
        if (slot.Received != file.Size)
            return "Received " + std::to_string(slot.Received) + " of the expected " + std::to_string(file.Size) +
                   " bytes.";
        // Final closes the hash; StartTry resets it before the slot uses it again.
        if (slot.Hash->Final() != Sha256::ParseHex(file.Sha256))
            return "The SHA-256 of the received file does not match.";
        // No flush to disk before the rename: a killed process cannot leave a short file under a cache
        // name, and what a power loss may leave (a short file) fails verification at Middle and High.
        // A flush per file would cost three quarters of the throughput.
        CloseTemp(slot, false);
        // A rename within one directory is atomic and replaces an existing file, so readers of the
        // cache name see the old file or the complete new one.
        if (::renameat(m_DirFd, slot.TempName.c_str(), m_DirFd, file.FileName.c_str()) != 0) {
            // Saved before unlinkat can change errno. The deletion is done here because CloseTemp
            // has already cleared Fd, so the call in TryFailed would skip it.
            const int error = errno;
            ::unlinkat(m_DirFd, slot.TempName.c_str(), 0);
            return "Cannot move '" + file.FileName + "' into the cache: " + Errno(error) + ".";
        }
        return {};
    }

    void TryEnded(std::size_t index, std::uint64_t generation, const HttpResult& result)
    {
        Slot& slot = m_Slots[index];
        // Ignores results of replaced tries and those that arrive after the download has ended.
        if (slot.Generation != generation || m_Status != OperationStatus::Processing)
            return;
        const auto self = shared_from_this();
        slot.Transfer = HttpTransfer();
        const std::string failure = CheckTry(slot, result);
        if (!failure.empty())
            return TryFailed(index, HttpClient::RedactUrl(slot.Url) + ": " + failure);
        ++m_DoneCount;
        // From here the file counts by its listed size. StartNext then clears Received or Busy,
        // which keeps CurrentBytes from counting it twice.
        m_DoneBytes += FileOf(slot).Size;
        StartNext(index);
        // The last slot to run out of files completes the download. The status is tested because
        // StartNext may just have failed it.
        if (m_Status == OperationStatus::Processing && !AnyBusy())
            Succeed();
    }

    void TryFailed(std::size_t index, const std::string& failure)
    {
        Slot& slot = m_Slots[index];
        CloseTemp(slot, true);
        slot.Transfer = HttpTransfer();
        slot.Received = 0;
        // FailedTryAgain counts the repeats: with 2, tries 0, 1 and 2 run and the third failure is
        // final. The slot keeps its file and repeats at once.
        if (slot.Try < m_Options.FailedTryAgain) {
            ++slot.Try;
            return StartTry(index);
        }
        Fail(FileOf(slot).FileName, failure);
    }

    void Succeed()
    {
        // The last report has to go out while the status is still Processing, since ReportProgress
        // is silent otherwise.
        ReportProgress();
        if (m_Status != OperationStatus::Processing)
            return; // the callback stopped it
        Stop();
        m_Status = OperationStatus::Succeed;
    }

    void Fail(const std::string& fileName, const std::string& failure)
    {
        // Keeps the state alive through the callback; fileName also refers to a string inside it.
        const auto self = shared_from_this();
        // Transfers and files are closed and the status and error set before the callback, so it
        // sees a finished download.
        Stop();
        m_Status = OperationStatus::Failed;
        m_Error = "Failed to download '" + fileName + "': " + failure;
        if (m_OnError) {
            try {
                m_OnError(fileName, failure);
            } catch (...) {
                // Logged and not passed on, so a callback's exception does not travel into the
                // HTTP client.
                Console::LogException(std::current_exception());
            }
        }
    }

    void ReportProgress()
    {
        if (m_Status != OperationStatus::Processing)
            return;
        const std::int64_t bytes = CurrentBytes();
        // Skips a report when nothing changed. m_Reported lets the first one through even at 0
        // files and 0 bytes.
        if (m_Reported && m_ReportedCount == m_DoneCount && m_ReportedBytes == bytes)
            return;
        // Stored even when no callback is set, so one added later first hears of the next change.
        m_Reported = true;
        m_ReportedCount = m_DoneCount;
        m_ReportedBytes = bytes;
        if (!m_OnProgress)
            return;
        const auto self = shared_from_this();
        try {
            m_OnProgress(static_cast<int>(m_Options.Files.size()), m_DoneCount, m_TotalBytes, bytes);
        } catch (...) {
            Console::LogException(std::current_exception());
        }
    }

    bool AnyBusy() const
    {
        for (const Slot& slot : m_Slots)
            if (slot.Busy)
                return true;
        return false;
    }

    void CloseTemp(Slot& slot, bool remove)
    {
        // Does nothing for a closed slot, so the failure path and Stop may both call it.
        if (slot.Fd >= 0) {
            ::close(slot.Fd);
            slot.Fd = -1;
            UnregisterTempFile(slot.Device, slot.Inode);
            if (remove && m_DirFd >= 0)
                ::unlinkat(m_DirFd, slot.TempName.c_str(), 0);
        }
    }

    // Ends every transfer, deletes the temporary files and lets go of the HTTP client.
    void Stop()
    {
        for (Slot& slot : m_Slots) {
            // Raised before the transfer is dropped, so a callback arriving from then on no longer
            // matches.
            ++slot.Generation;
            slot.Transfer = HttpTransfer();
            CloseTemp(slot, true);
            slot.Busy = false;
        }
        // exchange clears the id before the call, so a second Stop, such as the destructor's, has
        // nothing left to remove.
        if (m_Listener != 0)
            HttpClient::RemovePumpListener(std::exchange(m_Listener, 0));
        // Closed last, because CloseTemp needs the descriptor to delete the temporary files.
        if (m_DirFd >= 0)
            ::close(std::exchange(m_DirFd, -1));
    }

    // Shared by all downloaders in the process, so two of them do not pick the same temporary
    // name.
    static inline std::uint64_t s_TempCounter = 0;
    std::vector<Slot> m_Slots;
    // The next file no slot has taken; it only moves forward, so a file is handed out once.
    std::size_t m_NextFile = 0;
    int m_DirFd = -1;
    int m_DirError = 0;
    std::uint64_t m_Listener = 0;
    bool m_Reported = false;
    int m_ReportedCount = 0;
    std::int64_t m_ReportedBytes = 0;
};

} // namespace internal

// Checks everything before the state is made, so a rejected set of options leaves no state behind
// and nothing on disk.
ResourceDownloader::ResourceDownloader(ResourceDownloaderOptions options)
{
    if (options.DownloadingMaxNumber < 1)
        throw ArgumentOutOfRangeException("DownloadingMaxNumber", "At least one download must run at a time.");
    if (options.FailedTryAgain < 0)
        throw ArgumentOutOfRangeException("FailedTryAgain", "The number of further tries cannot be negative.");
    // Written as a negated comparison so that NaN is rejected too; isfinite then rules out
    // infinity.
    if (!(options.Timeout > 0.0) || !std::isfinite(options.Timeout))
        throw ArgumentOutOfRangeException("Timeout", "The time-out must be a positive number of seconds.");
    // The file counts are reported as int.
    if (options.Files.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw ArgumentException("Too many files for one downloader.", "Files");
    if (options.CacheFolder.empty())
        throw ArgumentException("The cache folder is empty.", "CacheFolder");
    if (!options.UrlsOf && options.MainUrl.empty())
        throw ArgumentException("The main address is empty.", "MainUrl");

    std::int64_t total = 0;
    std::unordered_set<std::string> names;
    for (const PackageFileEntry& file : options.Files) {
        PackageCache::CheckEntry(file);
        // Two entries of one name would be renamed onto the same cache file.
        if (!names.insert(file.FileName).second)
            throw ArgumentException("'" + file.FileName + "' is listed twice.", "Files");
        // Compares with the room left, because adding first could overflow. With 10 bytes left, a
        // size of 11 throws and 10 passes.
        if (file.Size > std::numeric_limits<std::int64_t>::max() - total)
            throw ArgumentException("The files' sizes add up beyond 2^63 bytes.", "Files");
        total += file.Size;
    }
    std::vector<RemoteFileUrls> urls;
    urls.reserve(options.Files.size());
    for (const PackageFileEntry& file : options.Files) {
        // Addresses are resolved once, here; repeats use the stored pair and do not call UrlsOf
        // again.
        RemoteFileUrls pair = options.UrlsOf ? options.UrlsOf(file)
                                             : RemoteFileUrls{JoinUrl(options.MainUrl, file.FileName),
                                                              JoinUrl(options.FallbackUrl, file.FileName)};
        if (pair.Main.empty())
            throw ArgumentException("The main address of '" + file.FileName + "' is empty.", "UrlsOf");
        urls.push_back(std::move(pair));
    }
    m_State = std::make_shared<internal::DownloaderState>(std::move(options));
    m_State->m_Urls = std::move(urls);
    m_State->m_TotalBytes = total;
}

ResourceDownloader::~ResourceDownloader()
{
    // Stops a running download without calling the error callback.
    m_State->Cancel();
}

int ResourceDownloader::TotalDownloadCount() const noexcept
{
    return static_cast<int>(m_State->m_Options.Files.size());
}

std::int64_t ResourceDownloader::TotalDownloadBytes() const noexcept
{
    return m_State->m_TotalBytes;
}

int ResourceDownloader::CurrentDownloadCount() const noexcept
{
    return m_State->m_DoneCount;
}

std::int64_t ResourceDownloader::CurrentDownloadBytes() const noexcept
{
    return m_State->CurrentBytes();
}

// Goes by bytes where sizes are known: 300 of 1200 gives 0.25. If all the files are empty it goes
// by count, so 1 of 4 also gives 0.25. An empty list reads 0 until it has been started, then 1.
float ResourceDownloader::Progress() const noexcept
{
    const internal::DownloaderState& s = *m_State;
    if (s.m_Status == OperationStatus::Succeed)
        return 1.0f;
    if (s.m_TotalBytes > 0)
        return static_cast<float>(static_cast<double>(s.CurrentBytes()) / static_cast<double>(s.m_TotalBytes));
    if (!s.m_Options.Files.empty())
        return static_cast<float>(static_cast<double>(s.m_DoneCount) / static_cast<double>(s.m_Options.Files.size()));
    return 0.0f;
}

OperationStatus ResourceDownloader::Status() const noexcept
{
    return m_State->m_Status;
}

// The reference points into the state, so it must not be used after the downloader is gone. The
// text is empty until a failure or a cancel.
const std::string& ResourceDownloader::Error() const noexcept
{
    return m_State->m_Error;
}

// A canceled download counts as done, because Cancel sets Failed.
bool ResourceDownloader::IsDone() const noexcept
{
    const OperationStatus status = m_State->m_Status;
    return status == OperationStatus::Succeed || status == OperationStatus::Failed;
}

void ResourceDownloader::SetDownloadErrorCallback(ErrorCallback callback)
{
    m_State->m_OnError = std::move(callback);
}

void ResourceDownloader::SetDownloadProgressCallback(ProgressCallback callback)
{
    m_State->m_OnProgress = std::move(callback);
}

void ResourceDownloader::BeginDownload()
{
    m_State->Begin();
}

void ResourceDownloader::CancelDownload()
{
    m_State->Cancel();
}

} // namespace Corvel
