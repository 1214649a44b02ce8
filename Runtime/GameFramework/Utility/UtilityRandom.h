#pragma once
/// The shared pseudo-random generator (main thread only). It is Knuth's subtractive generator with its
/// classic seeding, so seeded sequences match those game code already relies on. Not for keys, tokens or anything secret.

#include <cstdint>
#include <span>

namespace QEL::Utility {

class Random
{
public:
    /// Replaces the generator with a new one seeded with `seed`. Before the first call the generator
    /// is seeded from the clock (low 32 bits of the UTC time in 100 ns ticks since year 1).
    static void SetSeed(int seed);
    /// From 0 inclusive to 2147483647 exclusive.
    [[nodiscard]] static int GetRandom();
    /// From 0 inclusive to maxValue exclusive (0 when maxValue is 0); a negative maxValue throws
    /// `ArgumentOutOfRangeException`.
    [[nodiscard]] static int GetRandom(int maxValue);
    /// From minValue inclusive to maxValue exclusive; minValue > maxValue throws
    /// `ArgumentOutOfRangeException`.
    [[nodiscard]] static int GetRandom(int minValue, int maxValue);
    /// From 0 inclusive to 1 exclusive.
    [[nodiscard]] static double GetRandomDouble();
    static void GetRandomBytes(std::span<std::uint8_t> buffer);
};

} // namespace QEL::Utility
