// Download of 200 files of 256 KiB from a loopback server, 3 at a time, SHA-256 checked:
// the resource downloader against the curl command line (`--parallel --parallel-max 3`) fetching the
// same files from the same server in the same run. Then High-level cache verification of those files
// against `sha256sum` over them. The `vs_*` counters are the reference's time over ours (above 1:
// faster than the reference).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Net/HttpClient.h"
#include "Engine/Packages/PackageCache.h"
#include "Engine/Packages/ResourceDownloader.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/PackageFiles.h"
#include "Tests/Support/TempDir.h"

namespace {

// Prepares the files, a local server and a curl config once, then times the downloader and the
// cache verifier against command-line tools on the same data. The verification benchmark reads the
// cache folder that the last download iteration leaves behind, so the download must run first,
// which the registration order gives. Our time is the one reported for each iteration, while the
// tool's time is summed separately for the comparison counters.
constexpr int FileCount = 200;
constexpr std::size_t FileSize = 256 * 1024;

// Members are destroyed in reverse order, so the server goes away before the folder declared ahead
// of it.
struct Setup
{
    Corvel::Testing::TempDir Dir;
    Corvel::Testing::HttpTestServer Server;
    std::vector<Corvel::PackageFileEntry> Entries;
    std::string CurlConfig;
    bool HaveCurl = false;
    bool HaveSha256sum = false;

    Setup()
    {
        for (int i = 0; i < FileCount; ++i) {
            const std::string name = "bundle" + std::to_string(i) + ".bin";
            const std::string content = Corvel::Testing::MakeContent(FileSize, static_cast<std::uint32_t>(i));
            Server.SetFile("/pkg/" + name, content);
            // The entry is made from the same string that the server hands out, so it describes
            // exactly the bytes to be downloaded.
            Entries.push_back(Corvel::Testing::MakeEntry(name, content));
        }
        CurlConfig = Dir / "curl.cfg";
        std::ofstream cfg(CurlConfig);
        // Each file becomes a url line followed by its output line, which curl pairs in order. The
        // stream is flushed and closed when the constructor ends, before curl first reads the
        // config.
        for (const auto& e : Entries)
            cfg << "url = \"" << Server.Url("/pkg/" + e.FileName) << "\"\noutput = \"" << (Dir / "curl/") << e.FileName
                << "\"\n";
        // The shell's command -v exits with 0 when the tool is found; the flags let a benchmark
        // skip itself where its reference tool is missing.
        HaveCurl = std::system("command -v curl > /dev/null 2>&1") == 0;
        HaveSha256sum = std::system("command -v sha256sum > /dev/null 2>&1") == 0;
    }
    [[nodiscard]] std::string Cache() const { return Dir / "cache"; }
};

// Built on the first call and kept until the program exits, so both benchmarks see the same
// folder, and a run that filters both out does not pay for the setup.
Setup& S()
{
    static Setup setup;
    return setup;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Leaves an empty folder, so that every iteration fetches all the files again and finds none from
// the one before. Callers run it before starting the clock.
void Reset(const std::string& folder)
{
    Corvel::Directory::Delete(folder, true);
    Corvel::Directory::CreateDirectory(folder);
}

} // namespace

// Both clients in each iteration, one after the other, so that the machine's load hits them alike.
static void BM_Download_200x256KiB_3Parallel(benchmark::State& state)
{
    Setup& s = S();
    if (!s.HaveCurl) {
        state.SkipWithError("the curl command line is not installed");
        return;
    }
    const std::string curl = "curl --parallel --parallel-max 3 --silent --fail --config '" + s.CurlConfig + "'";
    double curlTotal = 0.0;
    double mineTotal = 0.0;
    for (auto _ : state) {
        Reset(s.Dir / "curl");
        auto start = std::chrono::steady_clock::now();
        if (std::system(curl.c_str()) != 0)
            state.SkipWithError("curl failed");
        curlTotal += Seconds(start);

        Reset(s.Cache());
        Corvel::ResourceDownloaderOptions options;
        options.Files = s.Entries;
        options.CacheFolder = s.Cache();
        options.MainUrl = s.Server.Url("/pkg");
        options.DownloadingMaxNumber = 3;
        // The clock starts once the options are filled, so it covers constructing the downloader
        // as well as the transfer.
        start = std::chrono::steady_clock::now();
        Corvel::ResourceDownloader downloader(std::move(options));
        downloader.BeginDownload();
        // A headless driver: frames as fast as the network feeds them.
        while (!downloader.IsDone()) {
            // Waits on the network before each frame instead of spinning; the frame itself gets a
            // time step of zero.
            Corvel::HttpClient::Wait(10);
            Corvel::Application::RunFrames(1, 0.0f);
        }
        const double mine = Seconds(start);
        if (downloader.Status() != Corvel::OperationStatus::Succeed)
            state.SkipWithError(downloader.Error().c_str());
        mineTotal += mine;
        // With UseManualTime this is the time the library reports, which keeps curl's run and the
        // folder resets out of the result.
        state.SetIterationTime(mine);
    }
    const double bytes = static_cast<double>(FileCount) * static_cast<double>(FileSize) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // 200 files of 256 KiB are 50 MiB per iteration, or 500 MiB over 10. If curl took 5 s in total
    // and the downloader 4 s, the rates are 100 and 125 MiB/s and vs_curl is 1.25.
    state.counters["curl_MiBps"] = bytes / curlTotal / (1 << 20);
    state.counters["mine_MiBps"] = bytes / mineTotal / (1 << 20);
    state.counters["vs_curl"] = curlTotal / mineTotal;
}
BENCHMARK(BM_Download_200x256KiB_3Parallel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

static void BM_VerifyHigh_200x256KiB(benchmark::State& state)
{
    Setup& s = S();
    if (!s.HaveSha256sum || !Corvel::File::Exists(s.Cache() + "/" + s.Entries.back().FileName)) {
        state.SkipWithError("sha256sum is missing, or the download benchmark did not run first");
        return;
    }
    // The closing quote comes before the wildcard so that the shell still expands it; the pattern
    // depends on the .bin names given in Setup. Discarding the output keeps terminal printing out
    // of the measured time.
    const std::string sha256sum = "sha256sum '" + s.Cache() + "'/*.bin > /dev/null";
    double referenceTotal = 0.0;
    double mineTotal = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (std::system(sha256sum.c_str()) != 0)
            state.SkipWithError("sha256sum failed");
        referenceTotal += Seconds(start);

        start = std::chrono::steady_clock::now();
        const auto states = Corvel::PackageCache::Verify(s.Cache(), s.Entries, Corvel::CacheVerifyLevel::High);
        const double mine = Seconds(start);
        // Checked after the time is taken, so the loop over the states is not measured. One file
        // in any state but Valid marks the benchmark as failed.
        for (const auto st : states)
            if (st != Corvel::CacheFileState::Valid)
                state.SkipWithError("a cached file did not verify");
        mineTotal += mine;
        state.SetIterationTime(mine);
    }
    const double bytes = static_cast<double>(FileCount) * static_cast<double>(FileSize) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["sha256sum_MiBps"] = bytes / referenceTotal / (1 << 20);
    state.counters["mine_MiBps"] = bytes / mineTotal / (1 << 20);
    state.counters["vs_sha256sum"] = referenceTotal / mineTotal;
}
BENCHMARK(BM_VerifyHigh_200x256KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
