// Hashes the raw results of a few million mixed fixed-point operations on seeded random and edge
// operands. Every build of the library (compiler, optimisation level, architecture) must print
// the same hash. No test framework: it is built statically and run under an emulator.

#include "Fix64Determinism.h"

#include <cstdio>
#include <cstdlib>

namespace Fix64Determinism {

using QEL::QELMath;

// Does one round: draws operands and feeds every result into the hash. Both the draws and the Add
// calls are order-dependent, so adding, removing or moving a line changes the printed hash for all
// builds.
void Scalars(Hasher& h, SplitMix& rng)
{
    const QELFix64 a = Operand(rng), b = Operand(rng), c = Operand(rng);
    h.Add(a + b);
    h.Add(a - b);
    h.Add(a * b);
    // b can be zero, since the edge table contains it, so division and remainder by zero are part
    // of what is compared.
    h.Add(a / b);
    h.Add(a % b);
    h.Add(-a);
    h.Add(QELFix64::OverflowAdd(a, b));
    h.Add(QELFix64::OverflowSub(a, b));
    h.Add(QELFix64::OverflowMul(a, b));
    h.Add(QELFix64::Abs(a));
    h.Add(QELFix64::FastAbs(a));
    h.Add(QELFix64::Floor(a));
    h.Add(QELFix64::Ceiling(a));
    h.Add(QELFix64::Round(a));
    h.Add(QELFix64::Sign(a));
    h.Add(a.AsInt());
    h.Add(a.AsFloat());
    h.Add(a.AsDouble());
    h.Add(a < b);
    h.Add(a.GetHashCode());
    const uint32_t bits = static_cast<uint32_t>(rng.Next());
    // Arbitrary bit patterns include NaN, infinities and values far outside the fixed-point range,
    // so those conversions are compared too.
    h.Add(QELFix64(std::bit_cast<float>(bits)));
    h.Add(QELFix64(std::bit_cast<double>(rng.Next())));
    h.Add(QELFix64(static_cast<float>(static_cast<int32_t>(bits)) * 1e-3f));

    h.Add(QELFix64::Sqrt(QELFix64::Abs(a)));
    // Dividing by 2^20 brings the operand down to at most about 2048.
    h.Add(QELFix64::SqrtFast(QELFix64::Abs(c) / QELFix64(1 << 20)));
    h.Add(QELFix64::Sin(a));
    h.Add(QELFix64::Cos(a));
    h.Add(QELFix64::FastSin(b));
    h.Add(QELFix64::FastCos(b));
    h.Add(QELFix64::Tan(c));
    const QELFix64 u = Unit(rng);
    h.Add(QELFix64::Acos(u));
    h.Add(QELFix64::Asin(u));
    h.Add(QELFix64::Atan(b));
    h.Add(QELFix64::Atan2(a, b));
    const QELFix64 p = Positive(rng);
    h.Add(QELMath::Log2(p));
    h.Add(QELMath::Ln(p));
    // The remainder keeps the exponent between -40 and 40 with its sign; 100.5 becomes 20.5.
    h.Add(QELMath::Pow2(QELFix64::FromRaw(c.RawValue() % (40LL << 32))));
    // The added raw 1 keeps the base from being zero when p is a multiple of 100.
    h.Add(QELMath::Pow(QELFix64::FromRaw(p.RawValue() % (100LL << 32) + 1), QELFix64::FromRaw(b.RawValue() % (8LL << 32))));
    h.Add(QELMath::Lerp(a, b, c));
    h.Add(QELMath::InverseLerp(a, b, c));
    h.Add(QELMath::Hermite(a, b, c, u, u));
    h.Add(QELMath::SmoothStep(a, b, u));
    h.Add(QELMath::CatmullRom(a, b, c, u, u));
    h.Add(QELMath::Barycentric(a, b, c, u, u));
    h.Add(QELMath::Repeat(a, b));
    h.Add(QELMath::DeltaAngle(a, b));
    h.Add(QELMath::MoveTowards(a, b, c));
    h.Add(QELMath::MoveTowardsAngle(a, b, static_cast<float>(static_cast<int32_t>(bits)) * 1e-6f));
    // velocity is hashed after each SmoothDamp call and passed on to the second, so changes made
    // to it count as well.
    QELFix64 velocity = u;
    h.Add(QELMath::SmoothDamp(a, b, velocity, QELFix64::Abs(u), c, QELFix64::EN2));
    h.Add(velocity);
    h.Add(QELMath::SmoothDamp(a, b, velocity, QELFix64::Abs(u)));
    h.Add(velocity);
}

} // namespace Fix64Determinism

int main(int argc, char** argv)
{
    // Hashes can be compared only between runs with the same count. Text that is not a number
    // gives 0, and then the hash's start value is printed.
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    Fix64Determinism::Hasher h;
    Fix64Determinism::SplitMix rng{20240613};
    for (long i = 0; i < iterations; ++i)
    {
        Fix64Determinism::Scalars(h, rng);
        Fix64Determinism::Geometry(h, rng);
    }
    std::printf("%016llx\n", static_cast<unsigned long long>(h.h));
    return 0;
}
