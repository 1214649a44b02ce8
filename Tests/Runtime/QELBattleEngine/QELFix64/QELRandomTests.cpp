// The generator against Python's independent MT19937 (see geometry_model.py).
#include "QELBattleEngine/QELFix64/QELRandom.h"

#include "Engine/Core/Exception.h"

#include <limits>

#include "GeometryGolden.h"

#include <gtest/gtest.h>

#include <vector>

using QEL::QELFix64;
using QEL::QELRandom;

namespace {

// Takes the generator by reference, so each call leaves it N outputs further on and the caller can
// go on from there. The array reference lets N be deduced, so the golden array's length sets how
// many outputs are drawn. ASSERT_EQ returns from this helper only, so the calling test runs on
// after a mismatch.
template <std::size_t N>
void ExpectStream(QELRandom& random, const uint32_t (&expected)[N], const char* name)
{
    for (std::size_t i = 0; i < N; ++i)
        ASSERT_EQ(random.NextUInt32(), expected[i]) << name << " output " << i;
}

} // namespace

TEST(QELRandomTests, OutputsMatchTheReferenceTwister)
{
    QELRandom unseeded;
    ExpectStream(unseeded, GeometryGolden::Default, "default");
    QELRandom seeded(42);
    ExpectStream(seeded, GeometryGolden::Seed42, "seed 42");
    QELRandom negative(-7);
    ExpectStream(negative, GeometryGolden::SeedMinus7, "seed -7");

    const int32_t key[] = {0x123, 0x234, 0x345, 0x456};
    QELRandom array(key);
    ExpectStream(array, GeometryGolden::Array1234, "array 0x123...");
    // The smallest int32_t has no positive counterpart, so this key also covers sign handling that
    // an absolute value could not provide.
    const int32_t negativeKey[] = {-1, 5, std::numeric_limits<int32_t>::min()};
    QELRandom arrayNegative(negativeKey);
    ExpectStream(arrayNegative, GeometryGolden::ArrayNegative, "negative key");
    std::vector<int32_t> longKey; // longer than the state: the first loop runs key-length times
    for (int64_t i = 0; i < 700; ++i)
    {
        // The mask keeps 31 bits, so each entry is non-negative. At i = 0 the product is 0 and the
        // next line stores 1 instead.
        const int32_t v = static_cast<int32_t>((i * 2654435761LL) & 0x7FFFFFFF);
        longKey.push_back(v != 0 ? v : 1);
    }
    QELRandom arrayLong(longKey);
    ExpectStream(arrayLong, GeometryGolden::ArrayLong, "long key");

    // Reseeding restarts the sequence.
    seeded.Initialize(5489);
    // 5489 is MT19937's standard default seed and 3499211612 its well-known first output.
    EXPECT_EQ(seeded.NextUInt32(), 3499211612U);
}

TEST(QELRandomTests, DrawsMatchTheModelAndConsumeOneOutputEach)
{
    // One generator serves the whole table, so the draws must stay in order: a draw that took an
    // extra output would shift those after it.
    QELRandom random(2024);
    for (std::size_t i = 0; i < std::size(GeometryGolden::Draws); ++i)
    {
        const auto& d = GeometryGolden::Draws[i];
        int64_t got = 0;
        switch (d.kind)
        {
        case 0: got = random.Next(); break;
        case 1: got = random.Next(static_cast<int32_t>(d.a), static_cast<int32_t>(d.b)); break;
        case 2: got = random.NextQELFix64().RawValue(); break;
        case 3: got = random.Next(QELFix64::FromRaw(d.a), QELFix64::FromRaw(d.b)).RawValue(); break;
        case 4: got = random.Next(d.fa, d.fb).RawValue(); break;
        }
        ASSERT_EQ(got, d.r) << "draw " << i << " kind " << d.kind;
    }

    QELRandom fresh;
    EXPECT_EQ(fresh.Next(), 1749605806);
    QELRandom fresh2;
    // The first output halved is 1749605806; divided by 2^31 − 1 and rounded to a raw value with
    // 32 fraction bits, it gives 3499211614.
    EXPECT_EQ(fresh2.NextQELFix64().RawValue(), 3499211614);
    // insideUniQELphere is three NextQELFix64 draws in x, y, z order.
    QELRandom a(77), b(77);
    const QEL::QELVector3 p = a.insideUniQELphere();
    EXPECT_EQ(p.x, b.NextQELFix64());
    EXPECT_EQ(p.y, b.NextQELFix64());
    EXPECT_EQ(p.z, b.NextQELFix64());
    // Equal next outputs show that both generators consumed the same number of draws.
    EXPECT_EQ(a.NextUInt32(), b.NextUInt32());
}

TEST(QELRandomTests, RangesAndSeeding)
{
    QELRandom random(3);
    for (int i = 0; i < 1000; ++i)
    {
        // The bounds are given in reverse and must be swapped, giving 3 inclusive to 9 exclusive.
        const int32_t v = random.Next(9, 3);
        ASSERT_TRUE(v >= 3 && v < 9) << v;
        const QELFix64 half = random.Next(QELFix64::Zero, QELFix64(2.5));
        ASSERT_EQ(half.RawValue() % (QELFix64::ONE / 2), 0); // whole draws: multiples of 0.5 below 2.5
        ASSERT_LT(half, QELFix64(2.5));
        const QELFix64 unit = random.NextQELFix64();
        // Unlike the ranged draws, the upper end is allowed here.
        ASSERT_TRUE(unit >= QELFix64::Zero && unit <= QELFix64::One);
    }
    EXPECT_EQ(random.Next(5, 5), 5);
    EXPECT_EQ(random.Next(QELFix64(2), QELFix64(2)), QELFix64(2));
    EXPECT_EQ(random.Next(QELFix64::Zero, QELFix64::Half), QELFix64::Zero);

    // An empty key is refused instead of read out of bounds.
    EXPECT_THROW(QELRandom(std::span<const int32_t>{}), Corvel::ArgumentException);
    QELRandom other;
    EXPECT_THROW(other.Initialize(std::span<const int32_t>{}), Corvel::ArgumentException);
    other.Initialize();
    (void)other.Next();
}
