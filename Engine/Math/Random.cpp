/*
 * Draws every number from one shared state that Next advances, so the order of calls decides who
 * gets which value. There is no lock around that state. The first draw seeds it from the system
 * unless InitState ran earlier.
 */
#include "Engine/Math/Random.h"

#include <random>

namespace Corvel {
namespace {

struct State
{
    std::uint32_t x = 0, y = 0, z = 0, w = 0;
    bool seeded = false;
};

State& S()
{
    static State s;
    return s;
}

void Seed(State& s, std::uint32_t seed) noexcept
{
    // Spread one word over the four (the state must not be all zero).
    s.x = seed;
    // Adding 1 keeps a zero seed usable: x = 0 gives y = 1.
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    s.seeded = true;
}

std::uint32_t Next() noexcept
{
    State& s = S();
    if (!s.seeded) {
        std::random_device device;
        Seed(s, device());
    }
    const std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

} // namespace

void Random::InitState(std::uint32_t seed) noexcept { Seed(S(), seed); }

int Random::Range(int min, int max) noexcept
{
    if (max <= min)
        return min;
    // The span needs 64 bits: from the lowest int to the highest it is 4294967295, too large for
    // int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Next() % span));
}

// A float holds 24 bits exactly, so the top value divides to exactly 1.
float Random::value() noexcept { return static_cast<float>(Next() & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu); }

float Random::Range(float min, float max) noexcept
{
    const float v = min + (max - min) * value();
    // Rounding must not step outside the interval.
    const float lo = min < max ? min : max, hi = min < max ? max : min;
    return v < lo ? lo : (v > hi ? hi : v);
}

Vector2 Random::insideUnitCircle() noexcept
{
    while (true) {
        // Points in the square's corners are rejected and redrawn, so one call may consume several
        // pairs of numbers.
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y <= 1.0f)
            return p;
    }
}

} // namespace Corvel
