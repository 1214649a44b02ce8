// Utility::Text::Format with three arguments against snprintf of the same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "GameFramework/Utility/DefaultTextHelper.h"
#include "GameFramework/Utility/UtilityText.h"

namespace {

using QEL::Utility::Text;

void BM_Format_ThreeArgs(benchmark::State& state)
{
    // The helper is static state shared with the other benchmarks, so it is cleared here and the
    // result doesn't depend on which of them ran before.
    Text::SetTextHelper(nullptr);
    int i = 0;
    for (auto _ : state) {
        std::string s = Text::Format("Frame {0}: {1:F2} ms in {2}", i++, 16.6667f, "Update");
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Format_ThreeArgs);

void BM_Format_ThreeArgs_DefaultHelper(benchmark::State& state)
{
    Text::SetTextHelper(std::make_shared<QEL::DefaultTextHelper>());
    int i = 0;
    for (auto _ : state) {
        std::string s = Text::Format("Frame {0}: {1:F2} ms in {2}", i++, 16.6667f, "Update");
        benchmark::DoNotOptimize(s);
    }
    // Without this reset, code that runs later in the process would still format through the
    // helper installed above.
    Text::SetTextHelper(nullptr);
}
BENCHMARK(BM_Format_ThreeArgs_DefaultHelper);

void BM_Snprintf_ThreeArgs(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        char buffer[128];
        const int n = std::snprintf(buffer, sizeof buffer, "Frame %d: %.2f ms in %s", i++, 16.6667f, "Update");
        // `n` is the length without the terminating zero: for `i` = 0 the text is "Frame 0: 16.67
        // ms in Update" and `n` is 27.
        std::string s(buffer, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Snprintf_ThreeArgs);

// Shortest round-trip float text (the default form) against "%g".
void BM_Format_DefaultFloat(benchmark::State& state)
{
    Text::SetTextHelper(nullptr);
    float f = 0.1f;
    for (auto _ : state) {
        std::string s = Text::Format("{0} {1} {2}", f, 2 * f, 512);
        benchmark::DoNotOptimize(s);
        // The value moves on in each pass, so the loop formats changing digits rather than one
        // fixed number.
        f += 0.001f;
    }
}
BENCHMARK(BM_Format_DefaultFloat);

void BM_Snprintf_DefaultFloat(benchmark::State& state)
{
    float f = 0.1f;
    for (auto _ : state) {
        char buffer[128];
        // Nine significant digits are enough to read the same float back, but they aren't the
        // shortest form: 0.1f prints as 0.100000001.
        const int n = std::snprintf(buffer, sizeof buffer, "%.9g %.9g %d", f, 2 * f, 512);
        std::string s(buffer, static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(s);
        f += 0.001f;
    }
}
BENCHMARK(BM_Snprintf_DefaultFloat);

} // namespace
