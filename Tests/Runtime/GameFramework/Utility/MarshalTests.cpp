/*
 * Converts a small fixed-layout record to bytes and back through a cached memory block, and checks
 * the block's growth, the offsets, the zero filling and the argument errors. The block is static
 * state shared by all calls and outlives them, which is why the fixture frees it before and after
 * each test. It also means that a conversion could pick up bytes of an earlier one, so some tests
 * fill it with a pattern first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <new>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityMarshal.h"
#include "Tests/Support/Expect.h"

using QEL::Utility::Marshal;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The sizes 4 + 2 + 1 + 1 add up to 8 without padding, so the tests can list every byte of a
// record.
struct Record
{
    std::int32_t Id;
    std::int16_t Kind;
    std::uint8_t Flag;
    std::uint8_t Level;
};
static_assert(sizeof(Record) == 8);

using QELTest::FrameworkError;

class MarshalTests : public ::testing::Test
{
protected:
    void SetUp() override { Marshal::FreeCachedHGlobal(); }
    void TearDown() override { Marshal::FreeCachedHGlobal(); }
};

TEST_F(MarshalTests, BlockGrowsInWholeBlocks)
{
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 0);
    Marshal::EnsureCachedHGlobalSize(1);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 4096);
    // One byte past the first block needs a second: 4097 is rounded up to 8192. The smaller
    // request that follows does not shrink it.
    Marshal::EnsureCachedHGlobalSize(4097);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 8192);
    Marshal::EnsureCachedHGlobalSize(100);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 8192);
    EXPECT_EQ(FrameworkError([] { Marshal::EnsureCachedHGlobalSize(-1); }), "Ensure size is invalid.");
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 8192);
    // No multiple of 4096 above this fits a 32-bit size: an allocation failure, and no block remains.
    EXPECT_THROW(Marshal::EnsureCachedHGlobalSize(INT_MAX), std::bad_alloc);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 0);
    // Freeing when nothing is cached is allowed and changes nothing.
    Marshal::FreeCachedHGlobal();
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 0);
}

TEST_F(MarshalTests, RoundTripAndOffsets)
{
    Record r{0x01020304, -2, 7, 9};
    Bytes bytes = Marshal::StructureToBytes(r);
    // Bytes appear in memory order on a little-endian machine: 0x01020304 starts with 4, and -2 as
    // a 16-bit value is FE FF.
    EXPECT_EQ(bytes, (Bytes{4, 3, 2, 1, 0xFE, 0xFF, 7, 9}));
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 4096);
    Record back = Marshal::BytesToStructure<Record>(bytes);
    EXPECT_EQ(back.Id, r.Id);
    EXPECT_EQ(back.Kind, r.Kind);
    EXPECT_EQ(back.Level, r.Level);

    Bytes out(12, 0xAA);
    // Size 4 and start 2 write just the id into bytes 2 to 5. The 0xAA bytes around it show that
    // nothing else was touched.
    Marshal::StructureToBytes(r, 4, out, 2);
    EXPECT_EQ(out, (Bytes{0xAA, 0xAA, 4, 3, 2, 1, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    // Two leading bytes are skipped and the record takes bytes 2 to 9, exactly up to the end of
    // the array.
    Record fromOffset = Marshal::BytesToStructure<Record>(Bytes{0, 0, 4, 3, 2, 1, 0xFE, 0xFF, 7, 9}, 2);
    EXPECT_EQ(fromOffset.Id, r.Id);
    EXPECT_EQ(fromOffset.Level, 9);
}

TEST_F(MarshalTests, ShortAndLongSizesNeverExposeEarlierBytes)
{
    // All bits set leave 0xFF throughout the used part of the block, so a leftover byte would show
    // in the next read.
    Record full{-1, -1, 0xFF, 0xFF};
    (void)Marshal::StructureToBytes(full);
    // Four bytes give the id; the rest of the record is zero, not the 0xFF left in the block.
    Record shortRead = Marshal::BytesToStructure<Record>(4, Bytes{1, 0, 0, 0});
    EXPECT_EQ(shortRead.Id, 1);
    EXPECT_EQ(shortRead.Kind, 0);
    EXPECT_EQ(shortRead.Flag, 0);
    EXPECT_EQ(shortRead.Level, 0);
    (void)Marshal::BytesToStructure<Record>(Bytes(16, 0xEE));
    // The previous call left 0xEE in the block. Size 12 exceeds the 8-byte record, and the four
    // extra bytes must come out as zero.
    Bytes longer = Marshal::StructureToBytes(Record{1, 2, 3, 4}, 12);
    EXPECT_EQ(longer, (Bytes{1, 0, 0, 0, 2, 0, 3, 4, 0, 0, 0, 0}));
}

TEST_F(MarshalTests, ArgumentErrors)
{
    Record r{};
    Bytes eight(8);
    struct Case
    {
        const char* Name;
        std::function<void()> Run;
        const char* Message;
    };
    // At start 1 an 8-byte record would end at 9, past the 8 bytes given. The INT_MAX row needs a
    // check that does not add the two numbers in 32 bits, as the sum would overflow and could pass
    // as small.
    const Case cases[] = {
        {"negative size", [&] { (void)Marshal::StructureToBytes(r, -1); }, "Structure size is invalid."},
        {"negative start", [&] { Marshal::StructureToBytes(r, eight, -1); }, "Start index is invalid."},
        {"result short", [&] { Marshal::StructureToBytes(r, eight, 1); }, "Result length is not enough."},
        {"result overflow", [&] { Marshal::StructureToBytes(r, INT_MAX, eight, INT_MAX); },
         "Result length is not enough."},
        {"read negative size", [&] { (void)Marshal::BytesToStructure<Record>(-5, eight); }, "Structure size is invalid."},
        {"read negative start", [&] { (void)Marshal::BytesToStructure<Record>(eight, -1); }, "Start index is invalid."},
        {"buffer short", [&] { (void)Marshal::BytesToStructure<Record>(eight, 1); }, "Buffer length is not enough."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameworkError(c.Run), c.Message) << c.Name;
}

} // namespace
