/*
 * Produces repeatable pseudo-random integers, doubles and bytes from one shared generator. The
 * public calls fetch it through Generator, which creates it from the clock on first use unless
 * SetSeed has already put one in place. Every draw advances the same state, so the order and
 * number of calls decide all later results. Nothing here locks that state.
 */
#include "GameFramework/Utility/UtilityRandom.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>

#include "Engine/Core/Exception.h"

namespace QEL::Utility {

namespace {

class SubtractiveGenerator
{
public:
    explicit SubtractiveGenerator(int seed)
    {
        constexpr std::int64_t Seed = 161803398;
        // INT_MIN has no positive int counterpart, so INT_MAX stands in for it. Seeds 5 and -5
        // give the same sequence.
        std::int64_t subtraction = seed == INT_MIN ? INT_MAX : std::llabs(seed);
        std::int64_t mj = Seed - subtraction;
        m_SeedArray[55] = mj;
        std::int64_t mk = 1;
        for (int i = 1; i < 55; ++i) {
            // 21 and 55 share no factor, so i = 1 to 54 fills slots 1 to 54 once each, in the
            // order 21, 42, 8 and so on.
            int ii = (21 * i) % 55;
            m_SeedArray[ii] = mk;
            mk = mj - mk;
            if (mk < 0)
                mk += Big;
            mj = m_SeedArray[ii];
        }
        for (int k = 1; k < 5; ++k) {
            for (int i = 1; i < 56; ++i) {
                m_SeedArray[i] -= m_SeedArray[1 + (i + 30) % 55];
                // Kept in 32 bits as the model does: the difference wraps before it is tested.
                m_SeedArray[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_SeedArray[i]));
                if (m_SeedArray[i] < 0)
                    m_SeedArray[i] += Big;
            }
        }
    }

    // In [0, Big).
    int InternalSample()
    {
        // Slot 0 is not used: both indexes wrap from 55 to 1 and stay 21 slots apart around the
        // ring.
        if (++m_Next >= 56)
            m_Next = 1;
        if (++m_NextP >= 56)
            m_NextP = 1;
        std::int64_t value = m_SeedArray[m_Next] - m_SeedArray[m_NextP];
        // Keeps the result below Big, so Sample stays below 1.
        if (value == Big)
            --value;
        if (value < 0)
            value += Big;
        m_SeedArray[m_Next] = value;
        return static_cast<int>(value);
    }

    double Sample() { return InternalSample() * (1.0 / Big); }

    double SampleForLargeRange()
    {
        // The first draw gives the size and the second the sign. The shifted sum lies in 0 to
        // 4294967292 and is divided by 4294967293, so the result stays below 1.
        int result = InternalSample();
        if (InternalSample() % 2 == 0)
            result = -result;
        double d = result;
        d += INT_MAX - 1;
        d /= 2.0 * INT_MAX - 1;
        return d;
    }

private:
    static constexpr std::int64_t Big = INT_MAX;
    std::int64_t m_SeedArray[56] = {};
    int m_Next = 0;
    int m_NextP = 21;
};

int ClockSeed()
{
    using namespace std::chrono;
    // 100 ns ticks between 0001-01-01 and 1970-01-01.
    constexpr std::int64_t EpochTicks = 621355968000000000;
    std::int64_t ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + EpochTicks;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks)));
}

std::unique_ptr<SubtractiveGenerator> s_Random;

SubtractiveGenerator& Generator()
{
    if (!s_Random)
        s_Random = std::make_unique<SubtractiveGenerator>(ClockSeed());
    return *s_Random;
}

} // namespace

void Random::SetSeed(int seed)
{
    s_Random = std::make_unique<SubtractiveGenerator>(seed);
}

int Random::GetRandom()
{
    return Generator().InternalSample();
}

int Random::GetRandom(int maxValue)
{
    if (maxValue < 0)
        throw ::Corvel::ArgumentOutOfRangeException("maxValue", "'maxValue' must be greater than zero.");
    return static_cast<int>(Generator().Sample() * maxValue);
}

int Random::GetRandom(int minValue, int maxValue)
{
    if (minValue > maxValue)
        throw ::Corvel::ArgumentOutOfRangeException("minValue", "'minValue' cannot be greater than maxValue.");
    // Taken in 64 bits because INT_MIN to INT_MAX spans 4294967295, too much for int. Spans above
    // INT_MAX use up two draws instead of one.
    std::int64_t range = static_cast<std::int64_t>(maxValue) - minValue;
    if (range <= INT_MAX)
        return static_cast<int>(Generator().Sample() * static_cast<double>(range)) + minValue;
    return static_cast<int>(static_cast<std::int64_t>(Generator().SampleForLargeRange() * static_cast<double>(range)) +
                            minValue);
}

double Random::GetRandomDouble()
{
    return Generator().Sample();
}

void Random::GetRandomBytes(std::span<std::uint8_t> buffer)
{
    SubtractiveGenerator& g = Generator();
    // One draw is used per byte, so the buffer length decides how far the sequence moves.
    for (std::uint8_t& b : buffer)
        b = static_cast<std::uint8_t>(g.InternalSample() % 256);
}

} // namespace QEL::Utility
