#pragma once
/// `QELRandom`: the battle logic's random source, MT19937 (32-bit) with the reference seedings and
/// integer-only draws. Every draw consumes exactly one 32-bit output (`insideUniQELphere` three), so
/// replays stay in step.

#include "QELBattleEngine/QELFix64/Base/QELVector3.h"

#include <array>
#include <cstdint>
#include <span>

namespace QEL {

class QELRandom
{
public:
    /// Unseeded: the first output seeds with 5489.
    QELRandom() noexcept = default;
    explicit QELRandom(int32_t seed) noexcept { Initialize(seed); }
    /// Array seeding; an empty key throws ArgumentException.
    explicit QELRandom(std::span<const int32_t> init) { Initialize(init); }

    /// Single-value seeding with the millisecond part (0–999) of the current local time.
    void Initialize();
    void Initialize(int32_t seed) noexcept { InitGenrand(static_cast<uint32_t>(seed)); }
    /// Array seeding (init_by_array); an empty key throws ArgumentException.
    void Initialize(std::span<const int32_t> init);

    /// u >> 1: [0, 2^31 − 1].
    [[nodiscard]] int32_t Next() noexcept { return static_cast<int32_t>(NextUInt32() >> 1); }
    [[nodiscard]] int32_t CallNext() noexcept { return Next(); }
    [[nodiscard]] static constexpr int32_t MaxRandomInt() noexcept { return 0x7FFFFFFF; }
    /// lo + ((u >> 1) % (hi − lo)) with the bounds ordered; a zero range gives lo.
    [[nodiscard]] int32_t Next(int32_t minValue, int32_t maxValue) noexcept;
    [[nodiscard]] int32_t Range(int32_t minValue, int32_t maxValue) noexcept { return Next(minValue, maxValue); }
    /// (u >> 1) as a number ÷ raw 0x7FFFFFFF00000000: [Zero, One].
    [[nodiscard]] QELFix64 NextQELFix64() noexcept;
    [[nodiscard]] QELFix64 value() noexcept { return NextQELFix64(); }
    /// lo + ((u >> 1) as a number) % (hi − lo), a zero range replaced by One.
    [[nodiscard]] QELFix64 Next(QELFix64 minValue, QELFix64 maxValue) noexcept;
    [[nodiscard]] QELFix64 Range(QELFix64 minValue, QELFix64 maxValue) noexcept { return Next(minValue, maxValue); }
    /// Steps of 0.001 from min/1000 up to (max + 1)/1000 (bounds × 1000 truncated to 32-bit).
    [[nodiscard]] QELFix64 Next(float minValue, float maxValue) noexcept;
    [[nodiscard]] QELFix64 Range(float minValue, float maxValue) noexcept { return Next(minValue, maxValue); }
    /// Three NextQELFix64 draws as x, y, z: a point of the cube [0, 1]^3.
    [[nodiscard]] QELVector3 insideUniQELphere() noexcept;

    /// One tempered 32-bit output (genrand_int32).
    [[nodiscard]] uint32_t NextUInt32() noexcept;

private:
    static constexpr int N = 624;
    static constexpr int M = 397;
    static constexpr uint32_t MatrixA = 0x9908B0DFU;
    static constexpr uint32_t UpperMask = 0x80000000U;
    static constexpr uint32_t LowerMask = 0x7FFFFFFFU;
    static constexpr int32_t MaxRandInt = 0x7FFFFFFF;

    void InitGenrand(uint32_t s) noexcept;

    std::array<uint32_t, 2> _mag01{0U, MatrixA};
    std::array<uint32_t, N> _mt{};
    int32_t _mti = N + 1;
};

} // namespace QEL
