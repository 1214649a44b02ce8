// GZip throughput of Utility.Compression (default helper) against zlib's deflate at level 6 with the
// GZip wrapper (what `gzip -6` runs) on the same 64 MiB buffer.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchData.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Utility/UtilityCompression.h"
#include "Utility/DefaultCompressionHelper.h"
#include "ZlibReference.h"

// Times compression and decompression of the shared buffer in memory, with each iteration writing
// to a new stream. Both compressors report input bytes per second and a ratio of output size to
// input size, so a smaller ratio means better compression: 16 MiB out of 64 MiB gives 0.25.
// Decompression also counts uncompressed bytes, which keeps its rate on the same scale. The two
// benchmarks that go through the helper each install it themselves, so either can run alone under
// a filter.
static void BM_GZip_Compress(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    QEL::Utility::Compression::SetCompressionHelper(std::make_shared<QEL::DefaultCompressionHelper>());
    std::size_t outSize = 0;
    for (auto _ : state) {
        Corvel::MemoryStream out;
        benchmark::DoNotOptimize(QEL::Utility::Compression::Compress(data, &out));
        outSize = static_cast<std::size_t>(out.Length());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
    state.counters["ratio"] = static_cast<double>(outSize) / static_cast<double>(data.size());
}
BENCHMARK(BM_GZip_Compress)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_GZip_ZlibLevel6(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    const auto& zlib = BenchZlib::Get();
    std::vector<std::uint8_t> out(64 * 1024);
    std::size_t outSize = 0;
    for (auto _ : state) {
        Corvel::MemoryStream sink;
        z_stream z{};
        // 31 is 15 + 16: a 32 KiB window (2^15) plus the 16 that asks zlib for a GZip header and
        // trailer. The version and struct size are the arguments that zlib's deflateInit2 macro
        // otherwise adds.
        zlib.DeflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
                          static_cast<int>(sizeof(z_stream)));
        z.next_in = const_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        int status;
        // The whole input is set up front, so each call can pass Z_FINISH; deflate returns before
        // the stream end whenever the 64 KiB block is full. The last block is usually partly
        // filled: with 1000 bytes left free, 64536 are written.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = zlib.Deflate(&z, Z_FINISH);
            sink.Write(std::span<const std::uint8_t>(out.data(), out.size() - z.avail_out));
        } while (status != Z_STREAM_END);
        zlib.DeflateEnd(&z);
        outSize = static_cast<std::size_t>(sink.Length());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
    state.counters["ratio"] = static_cast<double>(outSize) / static_cast<double>(data.size());
}
BENCHMARK(BM_GZip_ZlibLevel6)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_GZip_Decompress(benchmark::State& state)
{
    const auto& data = BenchData::Buffer64MiB();
    QEL::Utility::Compression::SetCompressionHelper(std::make_shared<QEL::DefaultCompressionHelper>());
    // Packed once before the loop, so the timed part is decompression alone.
    const auto packed = QEL::Utility::Compression::Compress(data);
    for (auto _ : state) {
        Corvel::MemoryStream out;
        benchmark::DoNotOptimize(QEL::Utility::Compression::Decompress(*packed, &out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_GZip_Decompress)->Unit(benchmark::kMillisecond)->Iterations(5);
