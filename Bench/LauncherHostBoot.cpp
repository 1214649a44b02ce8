// The launcher's host-mode boot with a 50 MiB download from a loopback server (a signed package built
// by qel-pack: the sample modules and a 50 MiB bundle, none of them built in), against the curl command
// line fetching the same files from the same server 3 at a time (the downloader's limit).
//
// Each boot runs in a child process (code modules load once per process; the server runs threads, so it
// lives in the child too, and curl runs there after the boot) on real-time frames without sleeping,
// from an empty cache. The iteration time is the download stage's (from entering it to the
// end of the download); `boot_s` is the whole boot up to the game logic's entry. Counters:
// `MiB_per_s` ours, `curl_MiB_per_s` the reference's, `vs_curl` ours over curl's throughput (at least
// 0.9 is the goal).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Engine/Console/Console.h"
#include "Engine/Storage/File.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/HostSite.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/LauncherBoot.h"
#include "Tests/Support/TempDir.h"

namespace {

constexpr std::int64_t BulkBytes = 50LL << 20;

struct Setup
{
    Corvel::Testing::HostSite Site{Corvel::Testing::HostSite::Options{.BulkBytes = BulkBytes}};
    Corvel::Testing::TempDir Dir;
    bool HaveCurl = std::system("command -v curl > /dev/null 2>&1") == 0;
};

Setup& S()
{
    static Setup setup;
    return setup;
}

struct BootTimes
{
    double DownloadSeconds = 0;
    double BootSeconds = 0;
    double CurlSeconds = 0;
    bool Ok = false;
};

/// curl fetching the site's remote files from `server`, 3 at a time; 0 when it fails.
double CurlSeconds(const Corvel::Testing::HttpTestServer& server)
{
    const std::string config = S().Dir / "curl.cfg";
    {
        std::ofstream cfg(config);
        for (const std::string& file : S().Site.RemoteFiles())
            cfg << "url = \"" << server.Url("/CDN/Android/" + file) << "\"\noutput = \"" << (S().Dir / "curl/") << file
                << "\"\n";
    }
    std::filesystem::remove_all(S().Dir / "curl");
    const std::string command =
        "curl -s --fail --parallel --parallel-max 3 --create-dirs -K " + config + " > /dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : 0.0;
}

/// One boot from an empty cache in a child process, then curl on the same server.
BootTimes BootOnce()
{
    const std::string dataRoot = S().Dir / "data";
    std::filesystem::remove_all(dataRoot);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        BootTimes times;
        Corvel::Testing::HttpTestServer server;
        server.ServeFolder(S().Site.SiteDir(), "/");
        server.SetFile("/UpdateData.json",
                       Corvel::Testing::HostSite::UpdateDataJson("1.0", 1, 1, 2, server.Url("/CDN/Android")));
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        bool entered = false;
        const std::uint64_t listener = Corvel::Console::AddLogMessageListener(
            [&](const std::string& message, const std::string&, Corvel::LogType) {
                entered = entered || message.starts_with("GameApp.Entrance:");
            });
        {
            CorvelTest::LauncherBoot boot({.ResourcesDir = S().Site.ResourcesDir(),
                                           .StreamingAssetsDir = S().Site.StreamingAssetsDir(),
                                           .DataRoot = dataRoot,
                                           .PauseMicroseconds = 0,
                                           .RealTime = true});
            QEL::GlobalSettings& settings = QEL::SettingsUtils::GlobalSettings();
            settings.SetAndroidUpdateDataUrl(server.Url("/UpdateData.json"));
            settings.SetEnableUpdateData(true);
            Clock::time_point downloadStart{}, downloadEnd{};
            for (int frame = 0; frame < 10'000'000 && !entered && !boot.TipShown(); ++frame) {
                boot.Frame();
                const std::string stage = boot.Stage();
                if (stage == "ProcedureDownloadFile" && downloadStart == Clock::time_point{})
                    downloadStart = Clock::now();
                if (stage == "ProcedureDownloadOver" || stage == "ProcedureLoadAssembly")
                    if (downloadStart != Clock::time_point{} && downloadEnd == Clock::time_point{})
                        downloadEnd = Clock::now();
            }
            times.Ok = entered && downloadEnd != Clock::time_point{};
            times.DownloadSeconds = std::chrono::duration<double>(downloadEnd - downloadStart).count();
            times.BootSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        Corvel::Console::RemoveLogMessageListener(listener);
        if (times.Ok && S().HaveCurl)
            times.CurlSeconds = CurlSeconds(server);
        (void)!::write(fds[1], &times, sizeof(times));
        ::_exit(0);
    }
    ::close(fds[1]);
    BootTimes times;
    if (::read(fds[0], &times, sizeof(times)) != sizeof(times))
        times = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return times;
}

void BM_HostBootWithDownload(benchmark::State& state)
{
    const double megabytes = static_cast<double>(S().Site.RemoteBytes()) / (1 << 20);
    double ours = 0, boot = 0, curl = 0;
    int runs = 0, curlRuns = 0;
    for (auto _ : state) {
        const BootTimes times = BootOnce();
        if (!times.Ok) {
            state.SkipWithError("the boot did not reach the game logic");
            return;
        }
        state.SetIterationTime(times.DownloadSeconds);
        ours += times.DownloadSeconds;
        boot += times.BootSeconds;
        if (times.CurlSeconds > 0) {
            curl += times.CurlSeconds;
            ++curlRuns;
        }
        ++runs;
    }
    state.counters["MiB"] = megabytes;
    state.counters["MiB_per_s"] = megabytes * runs / ours;
    state.counters["boot_s"] = boot / runs;
    if (curlRuns > 0) {
        state.counters["curl_MiB_per_s"] = megabytes * curlRuns / curl;
        state.counters["vs_curl"] = (megabytes * runs / ours) / (megabytes * curlRuns / curl);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(S().Site.RemoteBytes()) * runs);
}
BENCHMARK(BM_HostBootWithDownload)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
