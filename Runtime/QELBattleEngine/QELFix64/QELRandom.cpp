/*
 * Fills and advances a 624-word generator state and maps its 32-bit outputs to integer,
 * fixed-point and float ranges. Seeding leaves `_mti` at N, so the next draw rebuilds the whole
 * block, after which words are handed out one by one until it is used up. The ranged draws all
 * reach `NextUInt32`, so results depend only on the seed and on the number and order of earlier
 * draws. Nothing here locks, so threads sharing an instance need their own synchronisation.
 */
#include "QELBattleEngine/QELFix64/QELRandom.h"

#include "Engine/Core/Exception.h"

#include <chrono>

namespace QEL {

void QELRandom::InitGenrand(uint32_t s) noexcept
{
    _mt[0] = s;
    // Unsigned arithmetic wraps modulo 2^32 by design. Adding i keeps a zero seed from leaving the
    // state zero: s = 0 gives `_mt[1]` = 1 and `_mt[2]` = 1812433255.
    for (int i = 1; i < N; ++i)
        _mt[i] = 1812433253U * (_mt[i - 1] ^ (_mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    _mti = N;
}

void QELRandom::Initialize()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    InitGenrand(static_cast<uint32_t>(ms));
}

void QELRandom::Initialize(std::span<const int32_t> init)
{
    if (init.empty())
        throw Corvel::ArgumentException("The seed array must not be empty.", "init");
    InitGenrand(19650218U);
    const std::size_t keyLength = init.size();
    int i = 1;
    std::size_t j = 0;
    // Runs max(N, keyLength) steps, so a long key is consumed whole and a short one is repeated
    // across the state.
    for (std::size_t k = keyLength > static_cast<std::size_t>(N) ? keyLength : N; k > 0; --k)
    {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1664525U)) + static_cast<uint32_t>(init[j]) +
                 static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= N)
        {
            // Index 0 is skipped on wrapping, so it takes the last word to serve as the
            // predecessor of `_mt[1]`.
            _mt[0] = _mt[N - 1];
            i = 1;
        }
        if (j >= keyLength)
            j = 0;
    }
    for (int k = N - 1; k > 0; --k)
    {
        _mt[i] = (_mt[i] ^ ((_mt[i - 1] ^ (_mt[i - 1] >> 30)) * 1566083941U)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= N)
        {
            _mt[0] = _mt[N - 1];
            i = 1;
        }
    }
    // A set top bit guarantees a state that is not all zero; from an all-zero state the recurrence
    // would yield zeros for ever.
    _mt[0] = 0x80000000U;
    _mti = N;
}

uint32_t QELRandom::NextUInt32() noexcept
{
    if (_mti >= N)
    {
        // N + 1 marks an object that was never seeded; `InitGenrand` sets N, and the rebuild below
        // then goes on.
        if (_mti == N + 1)
            InitGenrand(5489U);
        int k = 0;
        for (; k < N - M; ++k)
        {
            const uint32_t y = (_mt[k] & UpperMask) | (_mt[k + 1] & LowerMask);
            _mt[k] = _mt[k + M] ^ (y >> 1) ^ _mag01[y & 1U];
        }
        for (; k < N - 1; ++k)
        {
            const uint32_t y = (_mt[k] & UpperMask) | (_mt[k + 1] & LowerMask);
            // M − N is −227, so this reads words already renewed in this pass: k = 227 uses the
            // new `_mt[0]`.
            _mt[k] = _mt[k + (M - N)] ^ (y >> 1) ^ _mag01[y & 1U];
        }
        const uint32_t y = (_mt[N - 1] & UpperMask) | (_mt[0] & LowerMask);
        _mt[N - 1] = _mt[M - 1] ^ (y >> 1) ^ _mag01[y & 1U];
        _mti = 0;
    }
    uint32_t y = _mt[_mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680U;
    y ^= (y << 15) & 0xEFC60000U;
    y ^= y >> 18;
    return y;
}

int32_t QELRandom::Next(int32_t minValue, int32_t maxValue) noexcept
{
    const int32_t lo = minValue < maxValue ? minValue : maxValue;
    const int32_t hi = minValue < maxValue ? maxValue : minValue;
    // Drawn before the range test, so equal bounds still consume one output.
    const int32_t r = Next();
    // hi − lo and the sum wrap in 32 bits.
    const int32_t range = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo));
    if (range == 0)
        return lo;
    // r ≥ 0, so the remainder has r's sign; range = −1 or INT32_MIN cannot overflow here.
    const int32_t rem = range == -1 ? 0 : r % range;
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + static_cast<uint32_t>(rem));
}

QELFix64 QELRandom::NextQELFix64() noexcept
{
    const int64_t a = static_cast<int64_t>(NextUInt32() >> 1) << 32;
    return QELFix64::FromRaw(a) / QELFix64::FromRaw(0x7FFFFFFF00000000LL);
}

QELFix64 QELRandom::Next(QELFix64 minValue, QELFix64 maxValue) noexcept
{
    const QELFix64 lo = minValue < maxValue ? minValue : maxValue;
    const QELFix64 hi = minValue < maxValue ? maxValue : minValue;
    int64_t range = (hi - lo).RawValue();
    // Avoids a zero divisor; a is a whole number, so its remainder by One is 0 and equal bounds
    // give lo.
    if (range == 0)
        range = QELFix64::ONE;
    const int64_t a = static_cast<int64_t>(NextUInt32() >> 1) << 32;
    return lo + QELFix64::FromRaw(QELFix64::ModRaw(a, range));
}

QELFix64 QELRandom::Next(float minValue, float maxValue) noexcept
{
    const QELFix64 a = NextQELFix64();
    // Single-precision products truncated to 32 bits, saturating; +inf gives int minimum, NaN 0.
    auto toInt = [](float v) -> int32_t {
        const float p = v * 1000.0f;
        if (p != p)
            return 0;
        // Infinity must be tested before the saturating comparison, which would also accept it.
        // The range tests precede the cast because converting an out-of-range float is undefined.
        if (p == __builtin_huge_valf())
            return INT32_MIN;
        if (p >= 2147483648.0f)
            return INT32_MAX;
        if (p < -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(p);
    };
    const int32_t hiI = toInt(maxValue), loI = toInt(minValue);
    const int32_t lo = hiI < loI ? hiI : loI;
    const int32_t hi = hiI < loI ? loI : hiI;
    const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1U);
    // For bounds 0.5 and 1.5, lo is 500 and span 1001: a = 0.5 gives Floor(1000.5) ÷ 1000 = 1, and
    // a = One gives 1.501.
    return QELFix64::Floor(a * QELFix64(span) + QELFix64(lo)) / QELFix64(1000);
}

QELVector3 QELRandom::insideUniQELphere() noexcept
{
    const QELFix64 x = NextQELFix64();
    const QELFix64 y = NextQELFix64();
    const QELFix64 z = NextQELFix64();
    return {x, y, z};
}

} // namespace QEL
