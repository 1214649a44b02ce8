/*
 * Checks the downloader that fills a package cache: it fetches a set of files several at a time,
 * tries main and fallback by turns, verifies size and digest and lets only whole files into the
 * cache folder. Two local HTTP servers publish the same files and spoil chosen requests. A test
 * publishes content, builds options, starts the transfer and runs frames until it is done, then
 * compares status, recorded callbacks, request counts and the folder's listing. Servers and
 * records belong to the fixture, so tests with several rounds clear them or count from a baseline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageCache.h"
#include "Engine/Packages/ResourceDownloader.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Storage/File.h"
#include "Engine/Tasks/Task.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/PackageFiles.h"
#include "Tests/Support/RealTimeFrames.h"
#include "Tests/Support/TempDir.h"

using Corvel::CacheFileState;
using Corvel::CacheVerifyLevel;
using Corvel::HttpClient;
using Corvel::OperationStatus;
using Corvel::PackageCache;
using Corvel::PackageFileEntry;
using Corvel::ResourceDownloader;
using Corvel::ResourceDownloaderOptions;
using Corvel::Testing::HttpFault;
using Corvel::Testing::HttpTestServer;
using Corvel::Testing::MakeContent;
using Corvel::Testing::MakeEntry;
using Corvel::Testing::RunFramesUntil;

namespace {

struct ErrorCall
{
    std::string FileName;
    std::string Error;
};

struct ProgressCall
{
    int TotalCount, Count;
    std::int64_t TotalBytes, Bytes;
};

class ResourceDownloaderTests : public CorvelTest::EngineFixture
{
protected:
    /// Publishes `count` files on both servers under /pkg/ and returns their entries.
    std::vector<PackageFileEntry> Publish(int count, std::size_t baseSize = 9000)
    {
        // Sizes grow by 997 bytes per file, 9000, 9997, 10994 and so on, so no two files of a set
        // have the same length.
        std::vector<PackageFileEntry> entries;
        for (int i = 0; i < count; ++i) {
            std::string name = "file" + std::to_string(i) + ".bundle";
            if (i == 1)
                name = "with space #1?.bundle"; // reaches the server percent-encoded
            if (i == 2)
                name = "数据.bundle";
            entries.push_back(Publish(name, MakeContent(baseSize + 997 * static_cast<std::size_t>(i), i)));
        }
        return entries;
    }
    PackageFileEntry Publish(const std::string& name, const std::string& content)
    {
        // The entry is made from the content given here. A test that later calls SetFile for the
        // same name thus serves bytes that no longer fit the entry.
        m_Main.SetFile("/pkg/" + name, content);
        m_Fallback.SetFile("/pkg/" + name, content);
        m_Contents[name] = content;
        return MakeEntry(name, content);
    }

    ResourceDownloaderOptions Options(std::vector<PackageFileEntry> files, int parallel = 3, int retries = 3)
    {
        // The main address has no slash at its end and the fallback has one, so both forms must
        // lead to the same path. Retries come on top of the first try: the default of 3 allows
        // four tries, beginning with main.
        ResourceDownloaderOptions options;
        options.Files = std::move(files);
        options.CacheFolder = Cache();
        options.MainUrl = m_Main.Url("/pkg");
        options.FallbackUrl = m_Fallback.Url("/pkg/");
        options.DownloadingMaxNumber = parallel;
        options.FailedTryAgain = retries;
        options.Timeout = 5.0;
        return options;
    }

    /// Records the callbacks of `downloader`.
    void Watch(ResourceDownloader& downloader)
    {
        downloader.SetDownloadErrorCallback(
            [this](const std::string& file, const std::string& error) { m_Errors.push_back({file, error}); });
        downloader.SetDownloadProgressCallback([this](int totalCount, int count, std::int64_t totalBytes, std::int64_t bytes) {
            m_Progress.push_back({totalCount, count, totalBytes, bytes});
        });
    }

    static void Run(ResourceDownloader& downloader)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and needs checks of its own.
        downloader.BeginDownload();
        ASSERT_TRUE(RunFramesUntil([&] { return downloader.IsDone(); }));
    }

    [[nodiscard]] std::string Cache() const { return m_Dir / "cache"; }

    [[nodiscard]] std::vector<std::string> CacheListing() const
    {
        std::vector<std::string> names;
        // The fixture does not create the cache folder, so a missing one is read as an empty
        // cache. The names are sorted because directory order is not defined.
        if (Corvel::Directory::Exists(Cache()))
            for (const auto& item : std::filesystem::directory_iterator(Cache()))
                names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    /// The cache holds exactly `entries`, each with its published content.
    void ExpectCacheHoldsExactly(const std::vector<PackageFileEntry>& entries) const
    {
        std::vector<std::string> names;
        for (const PackageFileEntry& e : entries)
            names.push_back(e.FileName);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(CacheListing(), names);
        for (const PackageFileEntry& e : entries)
            EXPECT_EQ(Corvel::File::ReadAllText(Cache() + "/" + e.FileName), m_Contents.at(e.FileName)) << e.FileName;
    }

    Corvel::Testing::TempDir m_Dir;
    HttpTestServer m_Main;
    HttpTestServer m_Fallback;
    std::map<std::string, std::string> m_Contents;
    std::vector<ErrorCall> m_Errors;
    std::vector<ProgressCall> m_Progress;
};

int CountFault(const HttpTestServer& server, HttpFault fault)
{
    const auto log = server.Log();
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const auto& r) { return r.Fault == fault; }));
}

} // namespace

// 50 files, 3 at a time, while the main server spoils every fifth request: each spoiled try goes to the
// fallback, and only whole, verified files reach the cache.
TEST_F(ResourceDownloaderTests, FiftyFilesThreeAtATimeThroughAnUnreliableMainServer)
{
    const HttpFault faults[] = {HttpFault::Drop, HttpFault::Truncate, HttpFault::Corrupt, HttpFault::ServerError,
                                HttpFault::NotFound};
    for (const HttpFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Tearing down before setting up keeps the pairs balanced with the calls the test
        // framework makes around the test. Servers, logs and records are members of the test
        // object and survive this, hence the clearing here and the baselines below.
        TearDown();
        SetUp();
        Corvel::Directory::Delete(Cache(), true);
        m_Main.ClearFaults();
        m_Errors.clear();
        m_Progress.clear();
        const auto entries = Publish(50);
        // An empty path matches each request, and 5 spoils every fifth: of 50 main requests 10
        // fail, and those 10 files are asked for again on the fallback, which makes 60 requests in
        // all.
        m_Main.AddFault(fault, "", 5);
        m_Main.SetMaxConcurrent(3);
        m_Fallback.SetMaxConcurrent(3);
        const int mainBefore = m_Main.CountRequests();
        const int fallbackBefore = m_Fallback.CountRequests();
        const int faultsBefore = CountFault(m_Main, fault);

        ResourceDownloader downloader(Options(entries));
        Watch(downloader);
        EXPECT_EQ(downloader.TotalDownloadCount(), 50);
        Run(downloader);

        ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
        EXPECT_TRUE(m_Errors.empty());
        ExpectCacheHoldsExactly(entries);
        const int mainRequests = m_Main.CountRequests() - mainBefore;
        const int spoiled = CountFault(m_Main, fault) - faultsBefore;
        EXPECT_EQ(spoiled, mainRequests / 5);
        EXPECT_EQ(mainRequests, 50);                                  // one try per file on main
        EXPECT_EQ(m_Fallback.CountRequests() - fallbackBefore, spoiled); // the second try of each spoiled one
        EXPECT_EQ(CountFault(m_Main, HttpFault::OverCapacity) + CountFault(m_Fallback, HttpFault::OverCapacity), 0);
        EXPECT_LE(m_Main.PeakConcurrent(), 3);

        EXPECT_EQ(downloader.CurrentDownloadCount(), 50);
        EXPECT_EQ(downloader.CurrentDownloadBytes(), downloader.TotalDownloadBytes());
        EXPECT_EQ(downloader.Progress(), 1.0f);
        ASSERT_FALSE(m_Progress.empty());
        const ProgressCall last = m_Progress.back();
        EXPECT_EQ(last.TotalCount, 50);
        EXPECT_EQ(last.Count, 50);
        EXPECT_EQ(last.TotalBytes, downloader.TotalDownloadBytes());
        EXPECT_EQ(last.Bytes, last.TotalBytes);
        // The number of finished files may never fall. Bytes are only held to the total, which
        // would still show a spoiled try being counted on top of the one that replaced it.
        for (std::size_t i = 1; i < m_Progress.size(); ++i)
            EXPECT_LE(m_Progress[i - 1].Count, m_Progress[i].Count);
        for (const ProgressCall& p : m_Progress)
            EXPECT_LE(p.Bytes, p.TotalBytes);
    }
}

// For entries[3] main fails, the fallback fails once, main fails again and the fallback serves.
// That is one try and three retries, so one retry fewer would fail the set. The other three files
// succeed on main, so the fallback sees two requests in total.
TEST_F(ResourceDownloaderTests, TriesAlternateMainAndFallbackUntilOneServes)
{
    const auto entries = Publish(4);
    const std::string path = "/pkg/" + entries[3].FileName;
    m_Main.AddFault(HttpFault::ServerError, path);
    m_Fallback.AddFault(HttpFault::NotFound, path, 1, 1); // the fallback fails once, then serves

    ResourceDownloader downloader(Options(entries, 2, 3));
    Watch(downloader);
    // Awaited by a task, as the launcher does.
    bool resumed = false;
    // The lambda object is gone after this statement while the coroutine goes on, so downloader
    // and flag come in as parameters and not as captures. Both must outlive the waiter.
    auto waiter = [](ResourceDownloader& d, bool& flag) -> Corvel::Task<void> {
        co_await d;
        flag = true;
    }(downloader, resumed);
    Run(downloader);
    // Run may stop in the very frame that finishes the download; one more frame gives the waiting
    // task its turn.
    Corvel::Application::RunFrames(1);
    EXPECT_TRUE(resumed);

    ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
    ExpectCacheHoldsExactly(entries);
    EXPECT_EQ(m_Main.CountRequests(path), 2);     // tries 1 and 3
    EXPECT_EQ(m_Fallback.CountRequests(path), 2); // tries 2 and 4
    EXPECT_EQ(m_Fallback.CountRequests(), 2);
}

// A file whose every try brings the wrong body never enters the cache: after the last try the error
// callback runs once, the other transfers stop, and no temporary file stays.
TEST_F(ResourceDownloaderTests, WrongBodiesNeverEnterTheCacheAndFailOnce)
{
    struct Case
    {
        const char* Name;
        HttpFault Fault;
        std::string Served; // what both servers send instead (empty: the fault changes the content)
        const char* ErrorPart;
    };
    const std::string content = MakeContent(30000, 7);
    // The entry asks for 30000 bytes in each case. The served lengths of 30001 and 29999 are
    // complete responses of the wrong size; Corrupt is caught by the digest, Truncate by the
    // broken transfer and NotFound by the status. ErrorPart ties each case to the check that
    // refuses it.
    const Case cases[] = {
        {"corrupt", HttpFault::Corrupt, "", "SHA-256"},
        {"longer", HttpFault::None, content + "x", "larger"},
        {"shorter", HttpFault::None, content.substr(0, 29999), "Received 29999 of the expected 30000 bytes"},
        {"truncated", HttpFault::Truncate, "", "transfer closed"},
        {"missing", HttpFault::NotFound, "", "HTTP status 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Corvel::Directory::Delete(Cache(), true);
        m_Errors.clear();
        const auto good = Publish(3, 20000);
        const PackageFileEntry bad = Publish(c.Name, content);
        const std::string path = std::string("/pkg/") + c.Name;
        if (!c.Served.empty()) {
            m_Main.SetFile(path, c.Served);
            m_Fallback.SetFile(path, c.Served);
        }
        m_Main.ClearFaults();
        m_Fallback.ClearFaults();
        if (c.Fault != HttpFault::None) {
            m_Main.AddFault(c.Fault, path);
            m_Fallback.AddFault(c.Fault, path);
        }
        // Another file stalls, so that a transfer is running when the bad one gives up.
        m_Main.AddFault(HttpFault::Stall, "/pkg/" + good[2].FileName);
        // With three at a time the stalled file, the bad one and good[0] start together, and
        // good[1] waits for a free place. Two retries give the bad file main, fallback, main.
        const std::vector<PackageFileEntry> entries{good[2], bad, good[0], good[1]};
        const int mainBefore = m_Main.CountRequests(path);
        const int fallbackBefore = m_Fallback.CountRequests(path);

        ResourceDownloader downloader(Options(entries, 3, 2));
        Watch(downloader);
        Run(downloader);

        EXPECT_EQ(downloader.Status(), OperationStatus::Failed);
        ASSERT_EQ(m_Errors.size(), 1u);
        EXPECT_EQ(m_Errors[0].FileName, c.Name);
        EXPECT_NE(m_Errors[0].Error.find(c.ErrorPart), std::string::npos) << m_Errors[0].Error;
        EXPECT_NE(downloader.Error().find(c.Name), std::string::npos);
        EXPECT_EQ(m_Main.CountRequests(path) - mainBefore, 2); // tries 1 and 3
        EXPECT_EQ(m_Fallback.CountRequests(path) - fallbackBefore, 1);
        EXPECT_EQ(HttpClient::ActiveCount(), 0);
        const auto listing = CacheListing();
        EXPECT_EQ(std::count(listing.begin(), listing.end(), c.Name), 0);
        // How many good files were finished when the set gave up depends on timing, so the listing
        // is not compared as a whole: whatever is there must be complete and under its final name.
        for (const std::string& name : listing) {
            EXPECT_FALSE(name.ends_with(PackageCache::TempSuffix)) << name;
            EXPECT_EQ(Corvel::File::ReadAllText(Cache() + "/" + name), m_Contents.at(name));
        }
        // Nothing more happens afterwards.
        m_Main.ReleaseStalled();
        // The stalled response has been let go and frames run on: data that arrives late must not
        // bring a second error.
        Corvel::Application::RunFrames(10);
        EXPECT_EQ(m_Errors.size(), 1u);
    }
}

// Main and fallback stall once each, and each stall ends after 0.3 seconds without data, so the
// third try, on main, starts no sooner than 0.6 seconds in. Elapsed time is taken from a steady
// clock, not from frame time.
TEST_F(ResourceDownloaderTests, StalledServerTimesOutOnRealTime)
{
    const auto entries = Publish(1, 100000);
    const std::string path = "/pkg/" + entries[0].FileName;
    m_Main.AddFault(HttpFault::Stall, path, 1, 1);
    m_Fallback.AddFault(HttpFault::Stall, path, 1, 1);

    auto options = Options(entries, 3, 2);
    options.Timeout = 0.3;
    ResourceDownloader downloader(std::move(options));
    Watch(downloader);
    const auto start = std::chrono::steady_clock::now();
    downloader.BeginDownload();
    // While a try is stalled, clearing the cache leaves its temporary file alone.
    ASSERT_TRUE(RunFramesUntil([&] { return m_Main.StalledCount() == 1; }));
    const std::vector<std::string> keep;
    // Nothing is named as worth keeping, so an idle file would go; a result of 0 shows that the
    // running transfer's temporary file is spared.
    EXPECT_EQ(PackageCache::ClearUnusedFiles(Cache(), keep), 0);
    ASSERT_TRUE(RunFramesUntil([&] { return downloader.IsDone(); }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
    EXPECT_GE(elapsed, 0.6); // two stalled tries before the third
    EXPECT_EQ(m_Main.CountRequests(path), 2);
    EXPECT_EQ(m_Fallback.CountRequests(path), 1);
    ExpectCacheHoldsExactly(entries);

    // With no try left the time-out is the error.
    m_Main.AddFault(HttpFault::Stall);
    // Zero retries leave a single try on main; the fallback has the file but is not asked. The
    // first download recorded no error, so the one counted below is this downloader's.
    auto again = Options({Publish("late.bundle", MakeContent(100000, 3))}, 1, 0);
    again.Timeout = 0.3;
    ResourceDownloader failing(std::move(again));
    Watch(failing);
    Run(failing);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].FileName, "late.bundle");
    EXPECT_NE(m_Errors[0].Error.find("No data arrived for 0.3 seconds"), std::string::npos) << m_Errors[0].Error;
}

// What a process killed in the middle of a download leaves (a temporary file, a short file under a
// cache name, a file of an older manifest) is found by the next verification, downloaded again and
// cleared away.
TEST_F(ResourceDownloaderTests, NextRunFindsAndCompletesAnInterruptedCache)
{
    const auto entries = Publish(4);
    Corvel::Directory::CreateDirectory(Cache());
    // Four states, one per entry: whole, cut to 100 bytes, only a temporary file, and nothing at
    // all. The first alone counts as present, so entries 1, 2 and 3 are reported, in the order of
    // the set.
    Corvel::File::WriteAllText(Cache() + "/" + entries[0].FileName, m_Contents[entries[0].FileName]);
    Corvel::File::WriteAllText(Cache() + "/" + entries[1].FileName, m_Contents[entries[1].FileName].substr(0, 100));
    Corvel::File::WriteAllText(Cache() + "/" + entries[2].FileName + ".4242-1" + std::string(PackageCache::TempSuffix),
                               m_Contents[entries[2].FileName].substr(0, 200));
    Corvel::File::WriteAllText(Cache() + "/retired.bundle", "from an older manifest");

    const auto missing = PackageCache::FilesToDownload(Cache(), entries, CacheVerifyLevel::Middle);
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].FileName, entries[1].FileName);
    EXPECT_EQ(missing[1].FileName, entries[2].FileName);
    EXPECT_EQ(missing[2].FileName, entries[3].FileName);

    ResourceDownloader downloader(Options(missing));
    EXPECT_EQ(downloader.TotalDownloadCount(), 3);
    EXPECT_EQ(downloader.TotalDownloadBytes(), missing[0].Size + missing[1].Size + missing[2].Size);
    Run(downloader);
    ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
    EXPECT_EQ(m_Main.CountRequests("/pkg/" + entries[0].FileName), 0);

    std::vector<std::string> keep;
    for (const PackageFileEntry& e : entries)
        keep.push_back(e.FileName);
    // The two removed are the old temporary file, which no running transfer owns, and
    // retired.bundle. The list names all four entries, so the fresh files stay.
    EXPECT_EQ(PackageCache::ClearUnusedFiles(Cache(), keep), 2);
    ExpectCacheHoldsExactly(entries);
    EXPECT_EQ(PackageCache::Verify(Cache(), entries, CacheVerifyLevel::High),
              std::vector<CacheFileState>(entries.size(), CacheFileState::Valid));
}

TEST_F(ResourceDownloaderTests, DroppingOrCancellingStopsEverything)
{
    const auto entries = Publish(6, 200000);
    m_Main.AddFault(HttpFault::Stall);

    // Cancelled.
    {
        ResourceDownloader downloader(Options(entries));
        Watch(downloader);
        downloader.BeginDownload();
        // Three parallel transfers are allowed, so three stalled requests mean that all places are
        // taken. Cancelling works within the call: status, active requests and folder are checked
        // without running another frame.
        ASSERT_TRUE(RunFramesUntil([&] { return m_Main.StalledCount() == 3; }));
        downloader.CancelDownload();
        EXPECT_EQ(downloader.Status(), OperationStatus::Failed);
        EXPECT_EQ(downloader.Error(), "The download was canceled.");
        EXPECT_EQ(HttpClient::ActiveCount(), 0);
        EXPECT_TRUE(CacheListing().empty());
    }
    // Dropped from inside its own callback.
    m_Main.ReleaseStalled();
    m_Main.ClearFaults();
    auto downloader = std::make_unique<ResourceDownloader>(Options(entries, 2));
    int calls = 0;
    // The reset destroys the downloader while it is calling this function, so nothing may follow
    // it here, and the downloader must touch no member once the call returns. With two transfers
    // at a time, another may be under way when the first file is finished.
    downloader->SetDownloadProgressCallback([&](int, int count, std::int64_t, std::int64_t) {
        ++calls;
        if (count >= 1)
            downloader.reset();
    });
    downloader->BeginDownload();
    ASSERT_TRUE(RunFramesUntil([&] { return downloader == nullptr; }));
    const int callsAtDrop = calls;
    Corvel::Application::RunFrames(10);
    EXPECT_EQ(calls, callsAtDrop);
    EXPECT_EQ(HttpClient::ActiveCount(), 0);
    for (const std::string& name : CacheListing())
        EXPECT_FALSE(name.ends_with(PackageCache::TempSuffix)) << name;
    // Watch was set on the first downloader only, so this says that cancelling does not run the
    // error callback.
    EXPECT_TRUE(m_Errors.empty());
}

TEST_F(ResourceDownloaderTests, RejectsBadSetsAndSucceedsAtOnceWithNothingToDo)
{
    const auto entries = Publish(2);
    // The constructor does the checking, so building the object is enough to make it throw.
    // Options still means the fixture's helper here; after the alias below it names the type,
    // which is why later calls are written this->Options.
    const auto create = [&](const std::function<void(ResourceDownloaderOptions&)>& change) {
        auto options = Options(entries);
        change(options);
        ResourceDownloader downloader(std::move(options));
    };
    using Options = ResourceDownloaderOptions;
    EXPECT_THROW(create([](Options& o) { o.Files[1].FileName = "../escape"; }), Corvel::ArgumentException);
    EXPECT_THROW(create([](Options& o) { o.Files[1].FileName = o.Files[0].FileName; }), Corvel::ArgumentException);
    EXPECT_THROW(create([](Options& o) { o.Files[1].Sha256 = "beef"; }), Corvel::ArgumentException);
    // The size itself fits in 64 bits, but adding the second file's 9997 bytes would overflow the
    // total.
    EXPECT_THROW(create([](Options& o) { o.Files[0].Size = INT64_MAX; }), Corvel::ArgumentException);
    EXPECT_THROW(create([](Options& o) { o.DownloadingMaxNumber = 0; }), Corvel::ArgumentException);
    EXPECT_THROW(create([](Options& o) { o.FailedTryAgain = -1; }), Corvel::ArgumentException);
    EXPECT_THROW(create([](Options& o) { o.Timeout = 0; }), Corvel::ArgumentException);
    // An empty main address is refused here because UrlsOf is not set either; the next test clears
    // it too but supplies addresses per file.
    EXPECT_THROW(create([](Options& o) { o.MainUrl.clear(); }), Corvel::ArgumentException);
    EXPECT_EQ(m_Main.CountRequests(), 0);

    // A cache folder that cannot be made: every try fails before any request, and the error is told once.
    Corvel::File::WriteAllText(Cache(), "a file where the folder should be");
    ResourceDownloader blocked(this->Options(entries, 3, 2));
    Watch(blocked);
    // No frame is run: BeginDownload alone brings the set to its end, since no try gets as far as
    // a request. Two files with three tries each still give one error, for the first file.
    blocked.BeginDownload();
    EXPECT_EQ(blocked.Status(), OperationStatus::Failed);
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0].FileName, entries[0].FileName);
    EXPECT_NE(m_Errors[0].Error.find("cache folder"), std::string::npos) << m_Errors[0].Error;

    // An empty set is not done until BeginDownload is called, and then reports full progress
    // although its total is zero bytes.
    ResourceDownloader empty(this->Options({}));
    EXPECT_FALSE(empty.IsDone());
    empty.BeginDownload();
    EXPECT_EQ(empty.Status(), OperationStatus::Succeed);
    EXPECT_EQ(empty.Progress(), 1.0f);
    EXPECT_EQ(m_Main.CountRequests(), 0);
}

TEST_F(ResourceDownloaderTests, PerFileAddressesComeFromTheCallback)
{
    const std::vector<PackageFileEntry> entries{Publish("a.bundle", MakeContent(1000, 1)),
                                                Publish("b.bundle", MakeContent(2000, 2)),
                                                Publish("c.bundle", MakeContent(3000, 3))};
    m_Fallback.SetFile("/elsewhere/" + entries[1].FileName, m_Contents[entries[1].FileName]);
    auto options = Options(entries);
    options.MainUrl.clear();
    // The callback gives complete addresses; no file name is appended to them. For entries[1] main
    // has nothing at /nothing-here, so the second try goes to /elsewhere on the fallback. The
    // others succeed on main and never need their empty second address.
    options.UrlsOf = [&](const PackageFileEntry& file) {
        if (file.FileName == entries[1].FileName)
            return Corvel::RemoteFileUrls{m_Main.Url("/nothing-here"), m_Fallback.Url("/elsewhere/" + file.FileName)};
        return Corvel::RemoteFileUrls{m_Main.Url("/pkg/" + file.FileName), ""};
    };
    ResourceDownloader downloader(std::move(options));
    Run(downloader);
    ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
    ExpectCacheHoldsExactly(entries);
    EXPECT_EQ(m_Fallback.CountRequests(), 1);
    EXPECT_EQ(m_Main.CountRequests("/nothing-here"), 1);
}

// Main takes two requests and lets them stall; the other two are refused as over capacity. Each
// file has one retry, which goes to the fallback: for the refused ones after the refusal, for the
// stalled ones after the 0.3 second time-out. That makes four fallback requests.
TEST_F(ResourceDownloaderTests, RequestsBeyondTheServersCapGoToTheFallback)
{
    const auto entries = Publish(4, 50000);
    m_Main.AddFault(HttpFault::Stall); // the first two hold their places
    m_Main.SetMaxConcurrent(2);
    auto options = Options(entries, 4, 1);
    options.Timeout = 0.3;
    ResourceDownloader downloader(std::move(options));
    Run(downloader);

    ASSERT_EQ(downloader.Status(), OperationStatus::Succeed) << downloader.Error();
    ExpectCacheHoldsExactly(entries);
    EXPECT_EQ(CountFault(m_Main, HttpFault::Stall), 2);
    EXPECT_EQ(CountFault(m_Main, HttpFault::OverCapacity), 2);
    EXPECT_EQ(m_Fallback.CountRequests(), 4);
}
