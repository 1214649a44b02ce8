// CRC-32 throughput of Utility.Verifier against zlib's crc32() on the same 64 MiB buffer.

#include <benchmark/benchmark.h>

#include "BenchData.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Utility/UtilityVerifier.h"
#include "ZlibReference.h"

// Times three checksum routes over the same bytes: the verifier on a span, the verifier on a
// stream, and zlib. Each counts the full buffer size per iteration, so their rates compare
// directly. The results go to DoNotOptimize to keep the calls from being dropped; they are not
// compared with one another.
static void BM_Crc32_Verifier(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(QEL::Utility::Verifier::GetCrc32(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc32_Verifier)->Unit(benchmark::kMillisecond);

static void BM_Crc32_VerifierStream(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    Corvel::MemoryStream stream{std::span<const std::uint8_t>(data)};
    for (auto _ : state) {
        // Reading moves the stream's position, so without this rewind later iterations would have
        // no bytes left to checksum.
        stream.SetPosition(0);
        benchmark::DoNotOptimize(QEL::Utility::Verifier::GetCrc32(&stream));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc32_VerifierStream)->Unit(benchmark::kMillisecond);

static void BM_Crc32_Zlib(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    const auto& zlib = BenchZlib::Get();
    // Zero is the starting value zlib expects for a new checksum.
    for (auto _ : state)
        benchmark::DoNotOptimize(zlib.Crc32(0, data.data(), data.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc32_Zlib)->Unit(benchmark::kMillisecond);
