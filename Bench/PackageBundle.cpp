// A synchronous 1 KiB asset read from a warm, open bundle file, against a pread of the same bytes from
// an open file. Goal: under 10 µs a load, no heap allocation beyond the asset itself ("allocs" counts
// them per load).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Engine/Packages/BundleReader.h"
#include "Engine/Packages/BundleWriter.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/FileStream.h"

namespace {

constexpr int kAssets = 64;
constexpr std::size_t kAssetSize = 1024;

/// A bundle of 64 assets of 1 KiB each, written once into the temporary folder.
const std::string& BundlePath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / ("bench-bundle-" + std::to_string(::getpid()))).string();
        Corvel::BundleWriter w;
        for (int i = 0; i < kAssets; ++i)
            w.Add({"Asset" + std::to_string(i), "Assets/Asset" + std::to_string(i) + ".bytes", "TextAsset", {"bench"},
                   std::vector<std::uint8_t>(kAssetSize, static_cast<std::uint8_t>(i)), {}});
        Corvel::File::WriteAllBytes(p, w.Write());
        std::atexit([] { std::remove(BundlePath().c_str()); });
        return p;
    }();
    return path;
}

Corvel::BundleReader OpenReader()
{
    return Corvel::BundleReader(std::make_unique<Corvel::FileStream>(BundlePath(), Corvel::FileMode::Open,
                                                                     Corvel::FileAccess::Read),
                                "bench.bundle");
}

} // namespace

static void BM_Bundle_ReadAssetIntoBuffer(benchmark::State& state)
{
    Corvel::BundleReader reader = OpenReader();
    std::vector<std::uint8_t> asset(kAssetSize);
    const long long before = AllocationCount();
    for (auto _ : state) {
        const Corvel::BundleAssetEntry* entry = reader.FindByAddress("Asset37");
        reader.ReadAsset(*entry, asset);
        benchmark::DoNotOptimize(asset.data());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Bundle_ReadAssetIntoBuffer);

static void BM_Bundle_ReadAssetNewVector(benchmark::State& state)
{
    Corvel::BundleReader reader = OpenReader();
    const long long before = AllocationCount();
    for (auto _ : state) {
        std::vector<std::uint8_t> asset = reader.ReadAsset(*reader.FindByAddress("Asset37"));
        benchmark::DoNotOptimize(asset.data());
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Bundle_ReadAssetNewVector);

static void BM_Bundle_PreadReference(benchmark::State& state)
{
    // The payload is the file's tail, the assets in order.
    const off_t offset = static_cast<off_t>(std::filesystem::file_size(BundlePath()) - (kAssets - 37) * kAssetSize);
    const int fd = ::open(BundlePath().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<std::uint8_t> asset(kAssetSize);
    for (auto _ : state) {
        if (::pread(fd, asset.data(), asset.size(), offset) != static_cast<ssize_t>(asset.size()))
            state.SkipWithError("pread failed");
        benchmark::DoNotOptimize(asset.data());
    }
    ::close(fd);
}
BENCHMARK(BM_Bundle_PreadReference);
