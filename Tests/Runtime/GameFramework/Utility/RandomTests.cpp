/*
 * Checks the random helper for repeatable sequences and for results within their bounds. The
 * generator is shared static state, so a test sets the seed first, and both the order and the
 * number of draws affect what follows.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Engine/Core/Exception.h"
#include "GameFramework/Utility/UtilityRandom.h"

using QEL::Utility::Random;

TEST(RandomTests, SeededSequencesAreReproducible)
{
    // First draws of the classic subtractive generator for these seeds.
    const std::pair<int, int> firsts[] = {{0, 1559595546}, {42, 1434747710}, {1, 534011718}};
    for (auto [seed, first] : firsts) {
        Random::SetSeed(seed);
        EXPECT_EQ(Random::GetRandom(), first) << seed;
    }
    // INT_MIN has no positive counterpart in an int, so a seed routine that takes the absolute
    // value must treat it specially. Here it merely has to work.
    Random::SetSeed(INT_MIN);
    (void)Random::GetRandom();

    Random::SetSeed(7);
    std::vector<int> a;
    for (int i = 0; i < 5; ++i)
        a.push_back(Random::GetRandom(-10, 10));
    Random::SetSeed(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Random::GetRandom(-10, 10), a[static_cast<size_t>(i)]);
}

TEST(RandomTests, RangesHold)
{
    Random::SetSeed(123);
    for (int i = 0; i < 2000; ++i) {
        int r = Random::GetRandom();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, INT_MAX);
        int m = Random::GetRandom(6);
        EXPECT_GE(m, 0);
        EXPECT_LT(m, 6);
        // The span from INT_MIN to INT_MAX is 4294967295, more than an int can hold, so it needs
        // wider arithmetic.
        int wide = Random::GetRandom(INT_MIN, INT_MAX);
        EXPECT_LT(wide, INT_MAX);
        double d = Random::GetRandomDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
    }
    // An empty range is valid and returns its lower bound, whereas a reversed or negative one
    // throws.
    EXPECT_EQ(Random::GetRandom(0), 0);
    EXPECT_EQ(Random::GetRandom(5, 5), 5);
    EXPECT_THROW((void)Random::GetRandom(-1), Corvel::ArgumentOutOfRangeException);
    EXPECT_THROW((void)Random::GetRandom(2, 1), Corvel::ArgumentOutOfRangeException);
    std::vector<std::uint8_t> bytes(64, 0);
    Random::GetRandomBytes(bytes);
    // The fixed seed makes this result the same on every run, so it does not depend on luck.
    EXPECT_NE(bytes, std::vector<std::uint8_t>(64, 0));
}
