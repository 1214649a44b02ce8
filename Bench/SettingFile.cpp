// Settings file with 1,000 keys: save (build, write a temporary file, fsync, rename), load from the
// file, and load from bytes already in memory (the parsing alone).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/Setting/DefaultSettingHelper.h"

namespace {

// A private persistent folder for the run.
struct Folder
{
    std::string Path;
    Folder()
    {
        // mkdtemp writes the chosen name over the Xs, so this has to be a writable array.
        char pattern[] = "/tmp/corvel-bench-settings-XXXXXX";
        Path = ::mkdtemp(pattern) ? pattern : "/tmp";
        Corvel::Storage::SetPersistentDataPath(Path);
    }
    ~Folder()
    {
        Corvel::Directory::Delete(Path, true);
        Corvel::Storage::ResetPaths();
    }
};

void Fill(QEL::DefaultSettingHelper& helper)
{
    // The remainder by 4 gives 250 keys of each kind, with the same values on every run.
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "Setting.Key" + std::to_string(i);
        switch (i % 4) {
        // Only multiples of 4 get here, so the value alternates: key 0 is true, key 4 false, key 8
        // true.
        case 0: helper.SetBool(name, i % 8 == 0); break;
        // The largest product is 997 * 7919 = 7,895,243, which fits an int.
        case 1: helper.SetInt(name, i * 7919); break;
        case 2: helper.SetFloat(name, static_cast<float>(i) / 3.0f); break;
        default: helper.SetString(name, "value text " + std::to_string(i)); break;
        }
    }
}

void BM_Save1000(benchmark::State& state)
{
    // Declared before the helper and so destroyed after it: the persistent path stays set for the
    // helper's whole life.
    Folder folder;
    QEL::DefaultSettingHelper helper;
    Fill(helper);
    for (auto _ : state)
        if (!helper.Save())
            state.SkipWithError("save failed");
}

void BM_Load1000(benchmark::State& state)
{
    Folder folder;
    QEL::DefaultSettingHelper helper;
    Fill(helper);
    // Load needs a file to read, and writing it here keeps the save out of the timing.
    helper.Save();
    for (auto _ : state)
        if (!helper.Load())
            state.SkipWithError("load failed");
    benchmark::DoNotOptimize(helper.Count());
}

void BM_LoadFromMemory1000(benchmark::State& state)
{
    Folder folder;
    QEL::DefaultSettingHelper helper;
    Fill(helper);
    helper.Save();
    // The bytes are what Save just wrote, read once so that the loop does no file reading of its
    // own.
    const std::vector<std::uint8_t> bytes = Corvel::File::ReadAllBytes(helper.FilePath());
    for (auto _ : state)
        if (!helper.Load(bytes))
            state.SkipWithError("load failed");
    // Total bytes parsed, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

} // namespace

BENCHMARK(BM_Save1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFromMemory1000)->Unit(benchmark::kMicrosecond);
