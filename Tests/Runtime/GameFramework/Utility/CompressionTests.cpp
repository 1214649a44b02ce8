/*
 * Checks gzip compression from the static facade down to the default helper: exact bytes, round
 * trips, exchange with the gzip command, damaged input and argument errors. The facade forwards to
 * one shared helper, which the fixture installs before a test and removes afterwards. Wrong
 * arguments and exceptions from the helper surface as framework exceptions, while data that cannot
 * be processed gives an empty optional or false. Tests that swap the helper rely on the fixture to
 * put the state back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Core/Type.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityCompression.h"
#include "GameFramework/Utility/UtilityVerifier.h"
#include "Utility/DefaultCompressionHelper.h"
#include "Tests/Support/Expect.h"
#include "Tests/Support/FailingStream.h"

using Bytes = std::vector<std::uint8_t>;
using QEL::Utility::Compression;

namespace {

// Builds repeatable input that shrinks but is not trivial: one byte in seven is random, the others
// run through 'a' to 'm'. The fixed seed gives the same bytes on each run, since the standard
// defines the sequence of mt19937.
Bytes Sample(std::size_t n)
{
    std::mt19937 rng(42);
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 7 == 0 ? rng() : 'a' + i % 13);
    return bytes;
}

using QELTest::FrameworkError;

// Throws from the byte-range overloads and returns false from the stream overloads, so one helper
// shows both how the facade wraps an exception and how it hands on a plain failure.
class ThrowingHelper : public Compression::ICompressionHelper
{
public:
    bool Compress(std::span<const std::uint8_t>, int, int, Corvel::Stream*) override
    {
        throw Corvel::IOException("disk");
    }
    bool Compress(Corvel::Stream*, Corvel::Stream*) override { return false; }
    bool Decompress(std::span<const std::uint8_t>, int, int, Corvel::Stream*) override
    {
        throw Corvel::IOException("disk");
    }
    bool Decompress(Corvel::Stream*, Corvel::Stream*) override { return false; }
};

using QELTest::FailingStream;

// The helper is static state shared by the whole process. Clearing it in TearDown also covers a
// test that has replaced it with another one.
class CompressionTests : public ::testing::Test
{
protected:
    void SetUp() override { Compression::SetCompressionHelper(std::make_shared<QEL::DefaultCompressionHelper>()); }
    void TearDown() override { Compression::SetCompressionHelper(nullptr); }
};

} // namespace

TEST_F(CompressionTests, EmptyInputGivesTheExactMember)
{
    const auto packed = Compression::Compress(Bytes{});
    ASSERT_TRUE(packed);
    // Twenty bytes: a 10-byte header, the 2-byte empty deflate block 03 00, then a zero CRC-32 and
    // a zero length of four bytes each.
    EXPECT_EQ(*packed,
              (Bytes{0x1F, 0x8B, 0x08, 0x00, 0x19, 0x86, 0x02, 0x20, 0x00, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    const auto unpacked = Compression::Decompress(*packed);
    ASSERT_TRUE(unpacked);
    EXPECT_TRUE(unpacked->empty());
}

TEST_F(CompressionTests, RoundTripsAreStableAndStandard)
{
    const Bytes data = Sample(100000);
    const auto a = Compression::Compress(data);
    const auto b = Compression::Compress(data);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b) << "no time in the output";
    EXPECT_LT(a->size(), data.size());
    // Bytes 4 to 7 are where gzip keeps the modification time. They hold a constant here, which is
    // why two runs over the same data compare equal.
    EXPECT_EQ((Bytes{(*a)[4], (*a)[5], (*a)[6], (*a)[7]}), (Bytes{0x19, 0x86, 0x02, 0x20}));
    // Standard trailer: CRC-32 and length of the input.
    const auto crc = static_cast<std::uint32_t>(QEL::Utility::Verifier::GetCrc32(data));
    const std::size_t n = a->size();
    // The checksum is stored low byte first at n - 8 to n - 5, ahead of the four length bytes. The
    // top byte is widened to unsigned before the shift, because a value of 0x80 or more would
    // otherwise reach the sign bit of an int.
    EXPECT_EQ((*a)[n - 8] | (*a)[n - 7] << 8 | (*a)[n - 6] << 16 | static_cast<std::uint32_t>((*a)[n - 5]) << 24, crc);
    // Comparing the optional directly also covers failure: an empty optional never equals a byte
    // vector.
    EXPECT_EQ(Compression::Decompress(*a), data);

    // Range, stream and byte forms agree.
    EXPECT_EQ(Compression::Decompress(*Compression::Compress(data, 10, 500)),
              Bytes(data.begin() + 10, data.begin() + 510));
    Corvel::MemoryStream source(data);
    // Compression starts at the current position, not at the beginning, so the first 100 bytes are
    // left out and 99900 come back.
    source.SetPosition(100);
    const auto fromStream = Compression::Compress(&source);
    ASSERT_TRUE(fromStream);
    Corvel::MemoryStream packedStream(*fromStream);
    Corvel::MemoryStream unpacked;
    ASSERT_TRUE(Compression::Decompress(&packedStream, &unpacked));
    EXPECT_EQ(unpacked.ToArray(), Bytes(data.begin() + 100, data.end()));

    // Concatenated members read as one.
    Bytes twice = *Compression::Compress(Bytes{'a', 'b'});
    const Bytes second = *Compression::Compress(Bytes{'c'});
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_EQ(Compression::Decompress(twice), (Bytes{'a', 'b', 'c'}));
}

TEST_F(CompressionTests, StandardToolReadsAndWritesTheSameFormat)
{
    const Bytes data = Sample(20000);
    // The random suffix keeps parallel runs out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qel-gzip-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir);
    const Bytes packed = *Compression::Compress(data);
    // The temporary stream closes at the end of this statement, so the file is completely written
    // before gzip opens it.
    std::ofstream(dir / "ours.gz", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                           static_cast<std::streamsize>(packed.size()));
    std::ofstream(dir / "plain", std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                         static_cast<std::streamsize>(data.size()));
    const auto read = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    };
    // Needs a shell and a gzip program on the path; a missing tool gives a nonzero status and
    // stops the test here.
    ASSERT_EQ(std::system(("gzip -dc '" + (dir / "ours.gz").string() + "' > '" + (dir / "back").string() + "'").c_str()), 0);
    EXPECT_EQ(read(dir / "back"), data);
    ASSERT_EQ(std::system(("gzip -6 -c '" + (dir / "plain").string() + "' > '" + (dir / "theirs.gz").string() + "'").c_str()), 0);
    EXPECT_EQ(Compression::Decompress(read(dir / "theirs.gz")), data);
    std::filesystem::remove_all(dir);
}

TEST_F(CompressionTests, StampsTheNewMemberNotTheOlderData)
{
    const Bytes older{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Corvel::MemoryStream stream(older);
    // Puts the write position behind the ten existing bytes, so the new member begins at offset
    // 10.
    stream.SetPosition(10);
    ASSERT_TRUE(Compression::Compress(Bytes{'x', 'y'}, &stream));
    const Bytes all = stream.ToArray();
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 10), older) << "earlier data untouched";
    // The constant time bytes must land at 14 to 17, relative to where the member starts. Stamping
    // at 4 to 7 of the stream would overwrite the older data instead.
    EXPECT_EQ(Bytes(all.begin() + 10, all.begin() + 18), (Bytes{0x1F, 0x8B, 0x08, 0x00, 0x19, 0x86, 0x02, 0x20}));
    // The position has to end behind the new member, so that a following write appends instead of
    // overwriting it.
    EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(all.size()));
    EXPECT_EQ(Compression::Decompress(all, 10, static_cast<int>(all.size()) - 10), (Bytes{'x', 'y'}));
}

TEST_F(CompressionTests, BadDataGivesNoBytes)
{
    const Bytes good = *Compression::Compress(Sample(5000));
    Bytes flipped = good;
    // Damages the middle of the compressed body, leaving the header and trailer intact.
    flipped[flipped.size() / 2] ^= 0xFF;
    Bytes badCrc = good;
    // Size - 6 is the third checksum byte. The body still inflates correctly, so only the CRC
    // comparison can reject this one.
    badCrc[good.size() - 6] ^= 0x01;
    // The first three cases are no gzip header at all, a header cut after five bytes, and a
    // trailer missing its last byte.
    const std::vector<Bytes> cases = {Bytes{'n', 'o', 't', ' ', 'g', 'z'},
                                      Bytes(good.begin(), good.begin() + 5),
                                      Bytes(good.begin(), good.end() - 1),
                                      flipped,
                                      badCrc,
                                      [&] {
                                          Bytes b = good;
                                          // A single zero after a complete member is rejected too:
                                          // what follows a member has to be another member, not
                                          // padding.
                                          b.push_back(0x00);
                                          return b;
                                      }()};
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(Compression::Decompress(cases[i])) << i;
    // A failing source must come back as false; an exception escaping from Compress would fail the
    // test.
    FailingStream failing(2, 0x33);
    Corvel::MemoryStream sink;
    EXPECT_FALSE(Compression::Compress(&failing, &sink));
}

TEST_F(CompressionTests, FacadeChecksInOrder)
{
    const Bytes six(6);
    Corvel::MemoryStream target;
    // Offset 2 plus length 5 reaches 7, past the six bytes.
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(six, 2, 5); }), "Offset or length is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Decompress(six, -1, 1); }), "Offset or length is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(six, nullptr); }), "Compressed stream is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Decompress(six, nullptr); }), "Decompressed stream is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(nullptr, &target); }), "Stream is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Decompress(&target, nullptr); }),
              "Decompressed stream is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(static_cast<Corvel::Stream*>(nullptr)); }),
              "Stream is invalid.");

    // Without a helper the same bad range now reports the helper, which proves that the helper is
    // checked before the range.
    Compression::SetCompressionHelper(nullptr);
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(six, 2, 5); }), "Compressed helper is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Decompress(six); }), "Compressed helper is invalid.");
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Compress(&target, &target); }), "Compressed helper is invalid.");

    Compression::SetCompressionHelper(std::make_shared<ThrowingHelper>());
    try {
        (void)Compression::Compress(six);
        ADD_FAILURE();
    } catch (const QEL::GameFrameworkException& e) {
        // The message carries the inner exception's full type name and text, and the original
        // exception stays reachable through InnerException.
        EXPECT_STREQ(e.what(), "Can not compress with exception 'System.IO.IOException: disk'.");
        EXPECT_TRUE(e.InnerException());
    }
    EXPECT_EQ(FrameworkError([&] { (void)Compression::Decompress(six, &target); }),
              "Can not decompress with exception 'System.IO.IOException: disk'.");
    EXPECT_FALSE(Compression::Compress(&target, &target)) << "a false result passes through";
    // The form without a target turns the helper's false into an empty optional.
    EXPECT_FALSE(Compression::Compress(&target));
}

TEST_F(CompressionTests, DefaultHelperNeverThrowsAndIsRegistered)
{
    QEL::DefaultCompressionHelper helper;
    Corvel::MemoryStream target;
    // Called directly, the helper answers a bad range with false, where the facade would throw.
    EXPECT_FALSE(helper.Compress(Bytes(3), 2, 5, &target));
    EXPECT_FALSE(helper.Compress(Bytes(3), 0, 3, nullptr));
    EXPECT_FALSE(helper.Decompress(nullptr, &target));
    Corvel::MemoryStream readOnly(std::span<const std::uint8_t>(Bytes(4)));
    EXPECT_FALSE(helper.Compress(Bytes(3), 0, 3, &readOnly));

    // The helper must also be creatable from its registered name alone, and the instance must
    // really implement the interface, hence the dynamic_cast.
    const Corvel::Type* type = Corvel::Type::Find("QEL.DefaultCompressionHelper");
    ASSERT_NE(type, nullptr);
    auto created = type->CreateInstance();
    EXPECT_NE(dynamic_cast<Compression::ICompressionHelper*>(created.get()), nullptr);
}
