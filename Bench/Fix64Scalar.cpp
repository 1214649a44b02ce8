// Throughput of the fixed-point primitives on random operands, against double and against a
// straightforward __int128 Q32.32 reference; the portable 64×64→128 product and 128/64 quotient
// against __int128 in the same program. (A build with CORVEL_FIX64_PORTABLE runs every *_Fix64
// benchmark on the portable path.)
#include "QELBattleEngine/QELFix64/QELMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using QEL::QELFix64;

namespace {

// Measures fixed-point multiplication, division, square root and trigonometry over arrays of
// prepared operands. Data, InCacheAngles and LargeQuotients each build their input once from a
// fixed seed, and the benchmarks fetch a reference before timing starts. Run then fills an output
// array from a lambda over the index and counts one item per result. RunQuotient sits on top of
// Run for the division kernels, which take unsigned magnitudes and need the range check it makes
// first.
constexpr std::size_t kCount = 4096;

struct Operands
{
    std::vector<QELFix64> a, b;
    std::vector<double> da, db;
    Operands()
    {
        std::mt19937_64 rng(42);
        // The bounds are raw Q32.32 values, so operands lie between -1000.0 and 1000.0. Products
        // stay within 1,000,000, far below the format's limit of about 2^31, so RefMul cannot
        // overflow on them.
        std::uniform_int_distribution<int64_t> dist(-(1000LL << 32), 1000LL << 32);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            int64_t x = dist(rng), y = dist(rng);
            // Keeps every divisor nonzero, as the integer quotient kernels have no zero check of
            // their own; raw 1 is the smallest positive step, 2^-32.
            if (y == 0)
                y = 1;
            a.push_back(QELFix64::FromRaw(x));
            b.push_back(QELFix64::FromRaw(y));
            // The doubles are converted from the stored fixed-point values, so both formats work
            // on the same operands.
            da.push_back(a.back().AsDouble());
            db.push_back(b.back().AsDouble());
        }
    }
};

const Operands& Data()
{
    static const Operands data;
    return data;
}

// Angles a few thousandths of a radian from a random multiple of HalfPi, so every mirror flag is
// random while the table reads stay within about 20 KB (L1/L2). 2^16 of them are more than a branch
// predictor learns; the 4096 of the other benchmarks, repeated, partly are not.
constexpr std::size_t kLongCount = std::size_t{1} << 16;
const std::vector<QELFix64>& InCacheAngles()
{
    static const std::vector<QELFix64> angles = [] {
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int64_t> quadrant(-64, 64), offset(0, QELFix64::ONE / 200);
        std::vector<QELFix64> v;
        for (std::size_t i = 0; i < kLongCount; ++i)
            v.push_back(QELFix64::FromRaw(quadrant(rng) * QELFix64::HALF_PI + offset(rng)));
        return v;
    }();
    return angles;
}

// The table sine composed from its public steps (reduction, product, Round, mirrored read).
inline QELFix64 StepwiseSin(QELFix64 x)
{
    // The reduction leaves an angle that the table covers, plus two flags that tell how to undo
    // the folding.
    const QELFix64::ClampedAngle c = QELFix64::ClampSinValue(x.RawValue());
    // The scaled angle is rounded to a whole number in Q32.32, and the shift drops the 32 fraction
    // bits to leave a table index.
    const int64_t i = QELFix64::Round(QELFix64::FromRaw(c.angle) * QELFix64::LutInterval).RawValue() >> 32;
    // A horizontal flip reads the table from its far end: index 0 becomes LUT_SIZE - 1. The
    // vertical flip below only changes the sign.
    const int64_t v = QELFix64::SinLut[c.flipHorizontal ? QELFix64::LUT_SIZE - 1 - i : i];
    return QELFix64::FromRaw(c.flipVertical ? -v : v);
}

// Reference Q32.32: plain 128-bit arithmetic, no saturation or rounding rules.
inline int64_t RefMul(int64_t x, int64_t y) { return static_cast<int64_t>((static_cast<__int128>(x) * y) >> 32); }
// Widening before the shift keeps the top bits of x. For 1.0 / 2.0, 2^64 / 2^33 gives 2^31, which
// is 0.5. The quotient truncates towards zero, whereas the shift in RefMul rounds down, and a zero
// divisor yields 0.
inline int64_t RefDiv(int64_t x, int64_t y) { return y == 0 ? 0 : static_cast<int64_t>((static_cast<__int128>(x) << 32) / y); }

// Applies fn to every operand pair per iteration (independent operations: throughput).
template <typename Fn>
void Run(benchmark::State& state, Fn fn, std::size_t count = kCount)
{
    using Result = decltype(fn(std::size_t{0}));
    // Allocated before the timed loop, so only the operations and their stores are measured.
    std::vector<Result> out(count);
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = fn(i);
        // Exposing the array and then clobbering memory forces the stores to happen in each
        // iteration; without this the compiler could drop the whole inner loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}

void BM_Mul_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return d.a[i] * d.b[i]; }); }
void BM_Mul_Int128(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return RefMul(d.a[i].RawValue(), d.b[i].RawValue()); }); }
void BM_Mul_Double(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return d.da[i] * d.db[i]; }); }
void BM_Mul_Portable(benchmark::State& s)
{
    const auto& d = Data();
    Run(s, [&](std::size_t i) { return QEL::Fix64Portable::MulShift32(d.a[i].RawValue(), d.b[i].RawValue()); });
}
// The quotient DivRaw needs, floor(|x|·2^33 / |y|), for the non-saturating operands.
template <typename Quotient>
void RunQuotient(benchmark::State& s, const Operands& d, Quotient quotient)
{
    Run(s, [&](std::size_t i) {
        // The kernels take magnitudes, so the signs are removed here. Raw operands stay well away
        // from the minimum int64_t, whose negation would overflow.
        const uint64_t ax = static_cast<uint64_t>(d.a[i].RawValue() < 0 ? -d.a[i].RawValue() : d.a[i].RawValue());
        const uint64_t ay = static_cast<uint64_t>(d.b[i].RawValue() < 0 ? -d.b[i].RawValue() : d.b[i].RawValue());
        // ax >> 31 is the high word of ax * 2^33, and the quotient fits in 64 bits only when that
        // word is below ay. For 1.0 / 2.0 it is 2 against 2^33, and the result is 2^32: 0.5 with
        // one extra fraction bit. With ax = 2^31 and ay = 1 the words are equal, so 0 is returned
        // and the kernel is skipped.
        return (ax >> 31) >= ay ? 0 : quotient(ax, ay);
    });
}
constexpr auto Int128Quotient = [](uint64_t ax, uint64_t ay) { return static_cast<uint64_t>((static_cast<unsigned __int128>(ax) << 33) / ay); };
constexpr auto DivqQuotient = [](uint64_t ax, uint64_t ay) {
    uint64_t q, rem;
    // divq divides the 128-bit value in rdx:rax, here ax * 2^33 split into ax >> 31 and ax << 33.
    // It raises a divide error when the quotient exceeds 64 bits, so the check in RunQuotient must
    // come first. The remainder is declared as an output because the instruction overwrites rdx.
    __asm__("divq %4" : "=a"(q), "=d"(rem) : "a"(ax << 33), "d"(ax >> 31), "rm"(ay) : "cc");
    return q;
};
constexpr auto PortableQuotient = [](uint64_t ax, uint64_t ay) { return QEL::Fix64Portable::DivideShifted33(ax, ay); };
constexpr auto LongDivisionQuotient = [](uint64_t ax, uint64_t ay) { return QEL::Fix64Portable::Divide(ax >> 31, ax << 33, ay); };

// Quotients of 2^50 and more (results of 2^17 to 2^29), which the portable path divides at length.
const Operands& LargeQuotients()
{
    static const Operands data = [] {
        Operands o;
        std::mt19937_64 rng(43);
        // The high word is at most 2^30 and the divisor at least 2^32, so RunQuotient's early
        // return is never taken with these operands.
        std::uniform_int_distribution<int64_t> x(1LL << 53, 1LL << 61), y(1LL << 32, 1LL << 36);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            o.a[i] = QELFix64::FromRaw(rng() & 1 ? x(rng) : -x(rng));
            o.b[i] = QELFix64::FromRaw(y(rng));
        }
        return o;
    }();
    return data;
}

void BM_Quotient_Int128(benchmark::State& s) { RunQuotient(s, Data(), Int128Quotient); }
void BM_Quotient_Divq(benchmark::State& s) { RunQuotient(s, Data(), DivqQuotient); }
void BM_Quotient_Portable(benchmark::State& s) { RunQuotient(s, Data(), PortableQuotient); }
void BM_Quotient_LongDivision(benchmark::State& s) { RunQuotient(s, Data(), LongDivisionQuotient); }
void BM_Quotient_Divq_Large(benchmark::State& s) { RunQuotient(s, LargeQuotients(), DivqQuotient); }
void BM_Quotient_Portable_Large(benchmark::State& s) { RunQuotient(s, LargeQuotients(), PortableQuotient); }
void BM_Div_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return d.a[i] / d.b[i]; }); }
void BM_Div_Int128(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return RefDiv(d.a[i].RawValue(), d.b[i].RawValue()); }); }
void BM_Div_Double(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return d.da[i] / d.db[i]; }); }
// Abs comes first because about half of the operands are negative; the double version does the
// same with fabs.
void BM_Sqrt_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return QELFix64::Sqrt(QELFix64::Abs(d.a[i])); }); }
void BM_Sqrt_Double(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return std::sqrt(std::fabs(d.da[i])); }); }
void BM_Sin_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return QELFix64::Sin(d.a[i]); }); }
// Slowly varying angles: the table stays in cache.
void BM_Sin_Fix64_Sweep(benchmark::State& s)
{
    // The step is about 0.00023 radians, so 4096 angles run from 0 to about 0.95 and stay within
    // the first quarter turn.
    Run(s, [](std::size_t i) { return QELFix64::Sin(QELFix64::FromRaw(static_cast<int64_t>(i) * 1000003LL)); });
}
// Without a count, Run uses only the first 4096 of the 65536 angles; the InCacheLong versions pass
// kLongCount to go through them all.
void BM_Sin_Fix64_InCache(benchmark::State& s) { const auto& a = InCacheAngles(); Run(s, [&](std::size_t i) { return QELFix64::Sin(a[i]); }); }
void BM_Sin_Stepwise(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return StepwiseSin(d.a[i]); }); }
void BM_Sin_Stepwise_InCache(benchmark::State& s) { const auto& a = InCacheAngles(); Run(s, [&](std::size_t i) { return StepwiseSin(a[i]); }); }
void BM_Sin_Fix64_InCacheLong(benchmark::State& s) { const auto& a = InCacheAngles(); Run(s, [&](std::size_t i) { return QELFix64::Sin(a[i]); }, kLongCount); }
void BM_Sin_Stepwise_InCacheLong(benchmark::State& s) { const auto& a = InCacheAngles(); Run(s, [&](std::size_t i) { return StepwiseSin(a[i]); }, kLongCount); }
void BM_FastSin_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return QELFix64::FastSin(d.a[i]); }); }
void BM_Sin_Double(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return std::sin(d.da[i]); }); }
void BM_Atan2_Fix64(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return QELFix64::Atan2(d.a[i], d.b[i]); }); }
void BM_Atan2_Double(benchmark::State& s) { const auto& d = Data(); Run(s, [&](std::size_t i) { return std::atan2(d.da[i], d.db[i]); }); }

} // namespace

BENCHMARK(BM_Mul_Fix64);
BENCHMARK(BM_Mul_Int128);
BENCHMARK(BM_Mul_Double);
BENCHMARK(BM_Mul_Portable);
BENCHMARK(BM_Quotient_Int128);
BENCHMARK(BM_Quotient_Divq);
BENCHMARK(BM_Quotient_Portable);
BENCHMARK(BM_Quotient_LongDivision);
BENCHMARK(BM_Quotient_Divq_Large);
BENCHMARK(BM_Quotient_Portable_Large);
BENCHMARK(BM_Div_Fix64);
BENCHMARK(BM_Div_Int128);
BENCHMARK(BM_Div_Double);
BENCHMARK(BM_Sqrt_Fix64);
BENCHMARK(BM_Sqrt_Double);
BENCHMARK(BM_Sin_Fix64);
BENCHMARK(BM_Sin_Fix64_Sweep);
BENCHMARK(BM_Sin_Fix64_InCache);
BENCHMARK(BM_Sin_Stepwise);
BENCHMARK(BM_Sin_Stepwise_InCache);
BENCHMARK(BM_Sin_Fix64_InCacheLong);
BENCHMARK(BM_Sin_Stepwise_InCacheLong);
BENCHMARK(BM_FastSin_Fix64);
BENCHMARK(BM_Sin_Double);
BENCHMARK(BM_Atan2_Fix64);
BENCHMARK(BM_Atan2_Double);
