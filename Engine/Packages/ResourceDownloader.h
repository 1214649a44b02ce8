#pragma once
/// Downloads a fixed set of package files into a cache folder, a few at a time, over the engine's HTTP
/// client (so it advances in the frame loop, on the main thread, without threads).
///
/// Each file is received into a temporary file in the cache folder while its SHA-256 is computed; only
/// a file of the right size and digest is renamed to its name, so nothing partial or wrong ever lies
/// under a cache name. A failed try (transport error, HTTP error,
/// stall, wrong size or digest) deletes its temporary file and tries again, alternating the main and
/// the fallback address, up to `FailedTryAgain` more times. When a file runs out of tries, the other
/// transfers stop, the downloader ends `Failed`, and the error callback runs once with that file.
///
///     ResourceDownloaderOptions options;
///     options.Files = PackageCache::FilesToDownload(cache, manifestFiles, CacheVerifyLevel::Middle);
///     options.CacheFolder = cache;
///     options.MainUrl = "https://cdn-a.example/pkg";
///     options.FallbackUrl = "https://cdn-b.example/pkg";
///     ResourceDownloader downloader(std::move(options));
///     downloader.SetDownloadErrorCallback([](const std::string& file, const std::string& error) { ... });
///     downloader.BeginDownload();
///     co_await downloader;                 // or WaitFor(downloader, token)
///     if (downloader.Status() == OperationStatus::Succeed) ...

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Type.h"
#include "Engine/Packages/OperationStatus.h"
#include "Engine/Packages/PackageCache.h"

namespace Corvel {

namespace internal {
class DownloaderState;
}

/// The two addresses of one file.
struct RemoteFileUrls
{
    std::string Main;
    /// Empty: every try uses `Main`.
    std::string Fallback;
};

struct ResourceDownloaderOptions
{
    /// The files to download, in the order they start. Names must be plain and unique.
    std::vector<PackageFileEntry> Files;
    /// Folder the files are stored in (created when missing).
    std::string CacheFolder;
    /// Base addresses: a file is fetched from the base + "/" + its percent-encoded name. An empty
    /// fallback means the main address for every try.
    std::string MainUrl;
    std::string FallbackUrl;
    /// When set, gives each file's two complete addresses (encoded as they are to be sent) instead of
    /// the bases; asked once per file, when the downloader is created.
    std::function<RemoteFileUrls(const PackageFileEntry& file)> UrlsOf;
    /// Files downloaded at once; 1 or more (usually 3).
    int DownloadingMaxNumber = 3;
    /// Further tries of a failed file; 0 or more (usually 3). Tries alternate main, fallback, main, ...
    int FailedTryAgain = 3;
    /// Seconds of real time without a received byte after which a try fails (usually 60).
    double Timeout = 60.0;
};

class ResourceDownloader : public Object
{
public:
    using ErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;
    using ProgressCallback = std::function<void(int totalDownloadCount, int currentDownloadCount,
                                                std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes)>;

    /// Throws `ArgumentException` for a file entry that fails `PackageCache::CheckEntry`, a name given
    /// twice, totals beyond their types, a missing main address, or limits out of range. Nothing
    /// starts before `BeginDownload`.
    explicit ResourceDownloader(ResourceDownloaderOptions options);
    /// Stops the transfers and deletes their temporary files; no callback runs after this.
    ~ResourceDownloader();
    ResourceDownloader(const ResourceDownloader&) = delete;
    ResourceDownloader& operator=(const ResourceDownloader&) = delete;

    /// Number of files and their bytes in all.
    [[nodiscard]] int TotalDownloadCount() const noexcept;
    [[nodiscard]] std::int64_t TotalDownloadBytes() const noexcept;
    /// Files verified and in the cache so far.
    [[nodiscard]] int CurrentDownloadCount() const noexcept;
    /// Bytes of the files done plus those received by the running tries (falls back when a try fails).
    [[nodiscard]] std::int64_t CurrentDownloadBytes() const noexcept;
    /// 0 to 1: current over total bytes (over the file count when there are no bytes); 1 once succeeded.
    [[nodiscard]] float Progress() const noexcept;
    [[nodiscard]] OperationStatus Status() const noexcept;
    /// Why the download failed ("" otherwise).
    [[nodiscard]] const std::string& Error() const noexcept;
    /// Succeeded or failed; what `co_await downloader` waits for.
    [[nodiscard]] bool IsDone() const noexcept;

    /// Called once, when a file ran out of tries, with the file's name and the last try's error.
    void SetDownloadErrorCallback(ErrorCallback callback);
    /// Called after each pump of the HTTP client in which the counts or bytes changed, and once more
    /// with the final counts when the download succeeds.
    void SetDownloadProgressCallback(ProgressCallback callback);

    /// Starts the download (later calls do nothing). With no file it succeeds at once.
    void BeginDownload();
    /// Stops a running download: it ends `Failed` with "The download was canceled." and no callback.
    void CancelDownload();

private:
    std::shared_ptr<internal::DownloaderState> m_State;
};

} // namespace Corvel
