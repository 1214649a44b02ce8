/*
 * Supplies the operands for the determinism program and folds the results into one 64-bit number.
 * Operand, Unit and Positive draw from a shared SplitMix, and Scalars and Geometry pass what they
 * compute to a shared Hasher. Both objects carry state from call to call, so the final hash
 * depends on the exact order of all calls.
 */
#pragma once
// Shared code of the determinism program: the result hash, the seeded operand source.

#include "QELBattleEngine/QELFix64/QELMath.h"

#include <bit>
#include <cstdint>
#include <iterator>

namespace Fix64Determinism {

using QEL::QELFix64;

// Xors in a value's eight bytes one at a time, lowest first, multiplying after each. Shifts pick
// the bytes, so the machine's byte order has no influence. Floats go in by bit pattern, which
// makes 0.0 and -0.0 differ.
struct Hasher
{
    uint64_t h = 1469598103934665603ULL;
    void Add(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    }
    void Add(QELFix64 v) { Add(static_cast<uint64_t>(v.RawValue())); }
    void Add(float v) { Add(static_cast<uint64_t>(std::bit_cast<uint32_t>(v))); }
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    void Add(bool v) { Add(static_cast<uint64_t>(v)); }
    void Add(int32_t v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
};

// The SplitMix64 generator: unsigned arithmetic only, so it wraps the same way everywhere.
struct SplitMix
{
    uint64_t s;
    uint64_t Next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

inline constexpr int64_t kEdges[] = {0, 1, -1, 2, -2, QELFix64::HALF, -QELFix64::HALF, QELFix64::ONE, -QELFix64::ONE,
                              QELFix64::ONE + 1, QELFix64::ONE - 1, QELFix64::PI, -QELFix64::PI, QELFix64::HALF_PI,
                              QELFix64::HALF_PI + 1, QELFix64::HALF_PI - 1, -QELFix64::HALF_PI, QELFix64::DOUBLE_PI,
                              -QELFix64::DOUBLE_PI, INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1,
                              INT64_MIN + 2, 65536, 46341LL << 32, -(46341LL << 32), 0x7FFFFFFF, 0xFFFFFFFF};

// A mix of full-range, moderate and edge operands.
inline QELFix64 Operand(SplitMix& rng)
{
    // The low three bits choose the kind, so half of the operands take the default within ±1000.
    // Higher bits of the same draw pick the edge and its offset.
    const uint64_t r = rng.Next();
    switch (r & 7)
    {
    case 0: return QELFix64::FromRaw(static_cast<int64_t>(rng.Next()));
    case 1: return QELFix64::FromRaw(kEdges[(r >> 8) % std::size(kEdges)]);
    // Raw ±2^39 is ±128.
    case 2: return QELFix64::FromRaw(static_cast<int64_t>(rng.Next() % (1ULL << 40)) - (1LL << 39));
    case 3: // an edge moved by −2 … 2, wrapping around the range ends
        // The sum is unsigned so that wrapping is defined: INT64_MAX moved by 2 becomes INT64_MIN
        // + 1.
        return QELFix64::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(kEdges[(r >> 8) % std::size(kEdges)]) + (r >> 40) % 5 - 2));
    default: return QELFix64::FromRaw(static_cast<int64_t>(rng.Next() % (2000ULL << 32)) - (1000LL << 32));
    }
}

inline QELFix64 Unit(SplitMix& rng)
{
    // The + 1 makes both -1 and 1 reachable.
    return QELFix64::FromRaw(static_cast<int64_t>(rng.Next() % (2ULL * QELFix64::ONE + 1)) - QELFix64::ONE);
}

inline QELFix64 Positive(SplitMix& rng)
{
    const QELFix64 v = QELFix64::Abs(Operand(rng));
    // Zero is replaced because logarithms need an argument above it.
    return v == QELFix64::Zero ? QELFix64::One : v;
}

void Scalars(Hasher& h, SplitMix& rng);
void Geometry(Hasher& h, SplitMix& rng);

} // namespace Fix64Determinism
