// The portable wide arithmetic (64×64→128 product, 128/64 quotient, the 128-bit integer class)
// against the compiler's unsigned __int128, on operands built from boundary 32-bit digits, where
// long division's digit estimates need their corrections. This file is also compiled into the
// portable test executable, where the whole library runs on these primitives.
#include "QELBattleEngine/QELFix64/Base/QELUInt128.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

using QEL::QELUInt128;
namespace Portable = QEL::Fix64Portable;

#if defined(QEL_FIX64_PORTABLE)
static_assert(!QEL_FIX64_INT128 && std::is_same_v<QEL::QELWideUInt, QELUInt128>, "portable build on __int128");
#endif

// Compile-time arithmetic (the library's constants are computed this way on the portable path).
static_assert((QELUInt128(1) << 97) / 26986075409LL == QELUInt128(0x517CC1B727B44054ULL));
static_assert(QELUInt128::FromParts(3, 5) % QELUInt128::FromParts(1, 7) == QELUInt128(0xFFFFFFFFFFFFFFF7ULL));
static_assert(QELUInt128(-1) == QELUInt128::FromParts(~0ULL, ~0ULL));

#if defined(__SIZEOF_INT128__)

namespace {

using U128 = unsigned __int128;

U128 Native(QELUInt128 v) { return (static_cast<U128>(v.High()) << 64) | v.Low(); }
QELUInt128 Portable128(U128 v) { return QELUInt128::FromParts(static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v)); }

// 64-bit values whose 32-bit digits are mostly 0, 1, all ones, the top bit and their neighbours.
struct Operands
{
    std::mt19937_64 rng{20240613};
    uint32_t Digit()
    {
        static constexpr uint32_t kDigits[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF};
        const uint64_t r = rng();
        return (r & 3) == 0 ? static_cast<uint32_t>(r >> 32) : kDigits[(r >> 2) % std::size(kDigits)];
    }
    uint64_t Word()
    {
        const uint64_t r = rng();
        switch (r & 3)
        {
        case 0: return rng();
        case 1: return rng() >> (r >> 2) % 64; // every magnitude
        default: return (static_cast<uint64_t>(Digit()) << 32) | Digit();
        }
    }
    U128 Wide() { return (static_cast<U128>(Word()) << 64) | Word(); }
};

} // namespace

TEST(QELUInt128Tests, ProductsMatchInt128)
{
    Operands ops;
    for (int n = 0; n < 500000; ++n)
    {
        const uint64_t a = ops.Word(), b = ops.Word();
        const U128 exact = static_cast<U128>(a) * b;
        const Portable::Product p = Portable::Multiply(a, b);
        ASSERT_EQ((static_cast<U128>(p.high) << 64) | p.low, exact) << a << " × " << b;
        ASSERT_EQ(QEL::MultiplyHigh(a, b), static_cast<uint64_t>(exact >> 64));
        const int64_t sa = static_cast<int64_t>(a), sb = static_cast<int64_t>(b);
        const __int128 signedExact = static_cast<__int128>(sa) * sb;
        ASSERT_EQ(QEL::MultiplyHighSigned(sa, sb), static_cast<int64_t>(signedExact >> 64)) << sa << " × " << sb;
        ASSERT_EQ(Portable::MulShift32(sa, sb), static_cast<int64_t>(signedExact >> 32)) << sa << " × " << sb;
    }
}

TEST(QELUInt128Tests, QuotientsMatchInt128)
{
    Operands ops;
    int checked = 0;
    for (int n = 0; n < 1000000; ++n)
    {
        uint64_t d = ops.Word(), high = ops.Word();
        const uint64_t low = ops.Word();
        if (d == 0)
            continue;
        if (high >= d)
            high = (n & 1) ? d - 1 : high % d; // the largest quotients, and arbitrary ones
        const U128 numerator = (static_cast<U128>(high) << 64) | low;
        uint64_t remainder = 0;
        const uint64_t q = Portable::Divide(high, low, d, remainder);
        ASSERT_EQ(q, static_cast<uint64_t>(numerator / d)) << high << ":" << low << " / " << d;
        ASSERT_EQ(remainder, static_cast<uint64_t>(numerator % d)) << high << ":" << low << " / " << d;
        ++checked;
    }
    EXPECT_GT(checked, 900000);
}

// The fixed-point quotient floor(x·2^33 / d): a floating-point estimate with one remainder test
// below quotients of 2^50 and divisors of 2^62, long division above. Cases on both sides of both
// limits, exact quotients (remainder 0), remainders of d − 1, x = 2^63 and the largest quotients.
TEST(QELUInt128Tests, FixedQuotientsMatchInt128)
{
    const auto expect = [](uint64_t x, uint64_t d) {
        if (d == 0 || x > (1ULL << 63) || (x >> 31) >= d)
            return;
        const U128 numerator = static_cast<U128>(x) << 33;
        ASSERT_EQ(Portable::DivideShifted33(x, d), static_cast<uint64_t>(numerator / d)) << x << " / " << d;
    };
    // x with x·2^33 = q·d + r for chosen q and r, where that x exists.
    const auto around = [&](uint64_t q, uint64_t d) {
        for (const uint64_t r : {uint64_t{0}, uint64_t{1}, d - 1})
        {
            const U128 n = static_cast<U128>(q) * d + r;
            const uint64_t x = static_cast<uint64_t>(n >> 33);
            for (uint64_t dx = 0; dx < 3; ++dx)
                expect(x + dx - 1, d);
        }
    };
    for (const uint64_t d : {1ULL, 2ULL, 3ULL, 0xFFFFFFFFULL, 1ULL << 32, (1ULL << 62) - 1, 1ULL << 62,
                             (1ULL << 62) + 1, (1ULL << 63) - 1, 1ULL << 63})
        for (const uint64_t q : {0ULL, 1ULL, (1ULL << 50) - 1, 1ULL << 50, (1ULL << 50) + 1, ~0ULL >> 1, ~0ULL - 1})
            around(q, d);
    expect(1ULL << 63, (1ULL << 32) + 1);
    expect(1ULL << 63, 1ULL << 63);

    Operands ops;
    for (int n = 0; n < 1000000; ++n)
    {
        const uint64_t d = ops.Word() >> (n % 3), x = ops.Word();
        expect(x >> 1, d);
        around(ops.Word() >> (n % 30), d);
    }
}

TEST(QELUInt128Tests, OperatorsMatchUnsignedInt128)
{
    Operands ops;
    for (int n = 0; n < 300000; ++n)
    {
        const U128 a = ops.Wide(), b = (n & 1) ? ops.Wide() : ops.Word(); // wide and one-word divisors
        const QELUInt128 pa = Portable128(a), pb = Portable128(b);
        ASSERT_EQ(Native(pa + pb), a + b);
        ASSERT_EQ(Native(pa - pb), a - b);
        ASSERT_EQ(Native(pa * pb), a * b);
        ASSERT_EQ(Native(pa & pb), a & b);
        ASSERT_EQ(Native(pa | pb), a | b);
        ASSERT_EQ(Native(pa ^ pb), a ^ b);
        ASSERT_EQ(Native(~pa), ~a);
        ASSERT_EQ(pa == pb, a == b);
        ASSERT_EQ(pa < pb, a < b);
        ASSERT_EQ(pa >= pb, a >= b);
        if (b != 0)
        {
            ASSERT_EQ(Native(pa / pb), a / b) << static_cast<uint64_t>(a >> 64) << ":" << static_cast<uint64_t>(a);
            ASSERT_EQ(Native(pa % pb), a % b);
        }
        const int s = static_cast<int>(n % 128);
        ASSERT_EQ(Native(pa << s), a << s) << s;
        ASSERT_EQ(Native(pa >> s), a >> s) << s;
        QELUInt128 c = pa;
        ASSERT_EQ(Native(++c), a + 1);
        ASSERT_EQ(Native(--c), a);
        ASSERT_EQ(static_cast<uint32_t>(pa), static_cast<uint32_t>(a));
        ASSERT_EQ(static_cast<bool>(pa), static_cast<bool>(a));
    }
    // Sign extension of negative integers, as the conversion to unsigned __int128 does.
    for (int64_t v : {int64_t{-1}, int64_t{-2}, INT64_MIN, int64_t{5}})
        EXPECT_EQ(Native(QELUInt128(v)), static_cast<U128>(v)) << v;
    EXPECT_EQ(Native(QELUInt128(int32_t{-7})), static_cast<U128>(int32_t{-7}));
}

TEST(QELUInt128Tests, DoubleConversionsMatchInt128)
{
    // To double: exact halfway cases (rounded to even), one above and below, across every scale.
    for (int s = 0; s < 75; ++s)
        for (U128 m : {(U128{1} << 53) + 1, (U128{1} << 53) + 3, (U128{1} << 54) - 1, U128{1} << 63})
            for (int d = -1; d <= 1; ++d)
            {
                const U128 v = (m << s) + static_cast<U128>(d);
                ASSERT_EQ(static_cast<double>(Portable128(v)), static_cast<double>(v)) << s << " " << d;
            }
    Operands ops;
    for (int n = 0; n < 200000; ++n)
    {
        const U128 v = ops.Wide() >> (n % 128);
        ASSERT_EQ(static_cast<double>(Portable128(v)), static_cast<double>(v));
        // From double: truncation of every magnitude below 2^128.
        const double x = std::ldexp(static_cast<double>(ops.Word() >> 11), n % 76) + (n % 3) * 0.75;
        ASSERT_EQ(Native(QELUInt128(x)), static_cast<U128>(x)) << x;
    }
}

#endif
