/*
 * Checks the CRC-32 routines of Verifier by several routes that have to agree: a known check
 * value, a slow bitwise reference, piecewise updates and streams of different kinds. Random test
 * data comes from fixed seeds, so a failing buffer can be reproduced. The running value starts as
 * all ones and is complemented at the end; a caller of Update does both steps itself. The stream
 * forms hash from the current position, and the coded form XORs a repeating code into a leading
 * part of the bytes before hashing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityVerifier.h"
#include "Tests/Support/FailingStream.h"

using QEL::Utility::Verifier;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The same n and seed give the same bytes on every platform, because the standard fixes the output
// sequence of mt19937. Each byte is the low eight bits of one output.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(rng());
    return bytes;
}

// Fails when f returns normally, since control then reaches ADD_FAILURE, and when the message
// differs in any character. An exception of an unrelated type is not caught here and goes on to
// the test framework.
template <class F>
void ExpectFrameworkError(F&& f, const char* message)
{
    try {
        f();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const QEL::GameFrameworkException& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

// Bit-at-a-time reference of the reflected CRC-32 (polynomial 0xEDB88320).
std::uint32_t ReferenceCrc32(const std::vector<std::uint8_t>& data)
{
    // With no bytes the loop is skipped and ~0xFFFFFFFF gives 0, the value that the empty-input
    // checks below expect.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : data) {
        // In reflected order the byte enters at the low end and the register shifts right, so the
        // bit tested in each round is the lowest one.
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

} // namespace

TEST(VerifierTests, CheckValueAndByteOrder)
{
    const auto digits = Bytes("123456789");
    const std::int32_t crc = Verifier::GetCrc32(digits);
    // The top bit of 0xCBF43926 is set, so the signed result is negative; the cast compares the
    // bit pattern.
    EXPECT_EQ(static_cast<std::uint32_t>(crc), 0xCBF43926u);
    EXPECT_EQ(Verifier::GetCrc32(digits), crc) << "running value must be reset between checksums";
    // The bytes come out most significant first, whatever the byte order of the machine.
    EXPECT_EQ(Verifier::GetCrc32Bytes(crc), (std::vector<std::uint8_t>{0xCB, 0xF4, 0x39, 0x26}));

    // The filler shows that bytes before the offset are left alone: the four checksum bytes go to
    // indices 2 to 5 and exactly fill the vector.
    std::vector<std::uint8_t> target(6, 0xEE);
    Verifier::GetCrc32Bytes(crc, target, 2);
    EXPECT_EQ(target, (std::vector<std::uint8_t>{0xEE, 0xEE, 0xCB, 0xF4, 0x39, 0x26}));

    EXPECT_EQ(Verifier::GetCrc32(std::vector<std::uint8_t>{}), 0);
    // A sub-range hashes only its own bytes.
    const auto padded = Bytes("xx123456789yy");
    EXPECT_EQ(Verifier::GetCrc32(padded, 2, 9), crc);
    // padded holds 13 bytes, so offset 13 with length 0 is an empty range at the very end and is
    // accepted.
    EXPECT_EQ(Verifier::GetCrc32(padded, 13, 0), 0);
}

TEST(VerifierTests, AgreesWithBitwiseReferenceOnLargeBuffers)
{
    for (std::size_t size : {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, std::size_t{1} << 20}) {
        const auto data = RandomBytes(size, static_cast<unsigned>(size));
        EXPECT_EQ(static_cast<std::uint32_t>(Verifier::GetCrc32(data)), ReferenceCrc32(data)) << size;
    }
}

// Update takes and returns the raw register, so the test supplies the initial all ones and the
// final complement. Steps of 333 cover 9990 bytes in 30 pieces, and std::min cuts the last piece
// to the remaining 10.
TEST(VerifierTests, PieceByPieceEqualsWhole)
{
    const auto data = RandomBytes(10000, 7);
    std::uint32_t value = 0xFFFFFFFFu;
    for (std::size_t at = 0; at < data.size(); at += 333)
        value = Verifier::Update(value, data.data() + at, std::min<std::size_t>(333, data.size() - at));
    EXPECT_EQ(static_cast<std::int32_t>(~value), Verifier::GetCrc32(data));
}

TEST(VerifierTests, ArgumentFaults)
{
    std::vector<std::uint8_t> six(6);
    // Offset 4 plus length 4 reaches 8, past the six bytes, although each number alone would fit.
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(six, 4, 4); }, "Offset or length is invalid.");
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(six, -1, 2); }, "Offset or length is invalid.");
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(six, 2, -1); }, "Offset or length is invalid.");
    // The sum of these two overflows a 32-bit int and would typically wrap to -2, so a bounds
    // check that simply adds them could let the range through.
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(six, 0x7FFFFFFF, 0x7FFFFFFF); },
                         "Offset or length is invalid.");
    // Offset 3 leaves three bytes, one fewer than a checksum needs.
    ExpectFrameworkError([&] { Verifier::GetCrc32Bytes(1, six, 3); }, "Offset or length is invalid.");
    ExpectFrameworkError([&] { Verifier::GetCrc32Bytes(1, six, -1); }, "Offset or length is invalid.");
    Verifier::GetCrc32Bytes(1, six, 2); // exactly fits
}

namespace {

using QELTest::FailingStream;

} // namespace

TEST(VerifierTests, StreamForms)
{
    const auto data = RandomBytes(10000, 3);
    Corvel::MemoryStream stream(data);
    EXPECT_EQ(Verifier::GetCrc32(&stream), Verifier::GetCrc32(data));
    // From the current position on.
    stream.SetPosition(5000);
    EXPECT_EQ(Verifier::GetCrc32(&stream), Verifier::GetCrc32(data, 5000, 5000));

    // Coded form: the first `length` bytes combined with the repeating code, across read chunks.
    const std::vector<std::uint8_t> code{0x11, 0x22, 0x33};
    for (int length : {0, 1, 4100, 9999, 10000, 20000, -1}) {
        SCOPED_TRACE(length);
        auto expected = data;
        // A negative length, or one beyond the data, means the whole stream.
        const std::size_t n = length < 0 || length > 10000 ? 10000 : static_cast<std::size_t>(length);
        for (std::size_t i = 0; i < n; ++i)
            expected[i] ^= code[i % 3];
        stream.SetPosition(0);
        // The checksum covers all bytes to the end of the stream, not just the n coded ones; with
        // length 0 it is therefore the plain checksum.
        EXPECT_EQ(Verifier::GetCrc32(&stream, code, length), Verifier::GetCrc32(expected));
    }
    EXPECT_EQ(stream.ToArray(), data) << "the stream's own data is not changed";
    stream.SetPosition(0);
    // XOR with zero changes nothing, so the length of 777 has no influence on the result.
    EXPECT_EQ(Verifier::GetCrc32(&stream, std::vector<std::uint8_t>{0}, 777), Verifier::GetCrc32(data));

    ExpectFrameworkError([] { (void)Verifier::GetCrc32(static_cast<Corvel::Stream*>(nullptr)); }, "Stream is invalid.");
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(nullptr, code, 1); }, "Stream is invalid.");
    ExpectFrameworkError([&] { (void)Verifier::GetCrc32(&stream, {}, 1); }, "Code length is invalid.");

    // A read error propagates and leaves nothing behind for the next checksum.
    FailingStream failing(2);
    EXPECT_THROW((void)Verifier::GetCrc32(&failing), Corvel::IOException);
    EXPECT_EQ(static_cast<std::uint32_t>(Verifier::GetCrc32(Bytes("123456789"))), 0xCBF43926u);
}

namespace {

// A read-only stream over bytes that hands out at most `chunk` bytes per read.
class TrickleStream : public Corvel::Stream
{
public:
    TrickleStream(std::vector<std::uint8_t> bytes, std::size_t chunk) : m_Bytes(std::move(bytes)), m_Chunk(chunk) {}
    bool CanRead() const noexcept override { return true; }
    bool CanWrite() const noexcept override { return false; }
    bool CanSeek() const noexcept override { return true; }
    using Corvel::Stream::Read;
    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // Clamping the position first keeps the unsigned subtraction from wrapping when it lies
        // past the end: at 200000 of 150000 bytes the remainder is 0, and Read returns 0 as the
        // end-of-stream signal.
        const std::size_t n = std::min({buffer.size(), m_Chunk, m_Bytes.size() - std::min(m_Bytes.size(), m_Position)});
        std::copy_n(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Position), n, buffer.begin());
        m_Position += n;
        return n;
    }
    void Write(std::span<const std::uint8_t>) override { throw Corvel::NotSupportedException("write"); }
    std::int64_t Seek(std::int64_t offset, Corvel::SeekOrigin) override // from the start only
    {
        m_Position = static_cast<std::size_t>(offset);
        return offset;
    }
    std::int64_t Length() const override { return static_cast<std::int64_t>(m_Bytes.size()); }
    void SetLength(std::int64_t) override {}
    std::int64_t Position() const override { return static_cast<std::int64_t>(m_Position); }
    void Flush() override {}
    void Close() override {}

private:
    std::vector<std::uint8_t> m_Bytes;
    std::size_t m_Chunk;
    std::size_t m_Position = 0;
};

} // namespace

// Memory streams are hashed in place, other streams through reads of any size: same checksums, and
// both end at the stream's end.
TEST(VerifierTests, StreamKindsAgree)
{
    const auto data = RandomBytes(150000, 5);
    const std::vector<std::uint8_t> code{0x5A, 0x01, 0xC3, 0x7E, 0x99};
    struct Case
    {
        std::int64_t Start;
        int Length; // INT32_MIN: the plain form
    };
    // The starts cover the beginning, the middle, the exact end and a point past it, where nothing
    // is left to hash. The lengths cover none of the code's full repeats (3), many repeats, one
    // byte short of everything, and -1 for everything.
    const Case cases[] = {{0, INT32_MIN}, {70001, INT32_MIN}, {150000, INT32_MIN}, {200000, INT32_MIN},
                          {0, 3},         {0, 70000},         {0, 149999},          {0, -1},
                          {9, 100000},    {150000, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.Start << " length " << c.Length);
        Corvel::MemoryStream memory{std::span<const std::uint8_t>(data)};
        // 4099 is not a multiple of the five-byte code, so a read of that size ends partway
        // through the code, and the next one has to continue from there instead of starting the
        // code again.
        TrickleStream trickle(data, 4099);
        memory.SetPosition(c.Start);
        trickle.SetPosition(c.Start);
        const std::int32_t inPlace = c.Length == INT32_MIN ? Verifier::GetCrc32(&memory) : Verifier::GetCrc32(&memory, code, c.Length);
        const std::int32_t read = c.Length == INT32_MIN ? Verifier::GetCrc32(&trickle) : Verifier::GetCrc32(&trickle, code, c.Length);
        EXPECT_EQ(inPlace, read);
        // Hashing runs to the end even if the coded part stops earlier, and a start past the end,
        // such as 200000, is not pulled back.
        EXPECT_EQ(memory.Position(), std::max<std::int64_t>(c.Start, 150000));
        EXPECT_EQ(trickle.Position(), std::max<std::int64_t>(c.Start, 150000));
        // The plain form also has a direct counterpart over the vector: start 70001 must equal the
        // checksum of the last 79999 bytes.
        if (c.Length == INT32_MIN && c.Start < 150000) {
            EXPECT_EQ(inPlace, Verifier::GetCrc32(data, static_cast<int>(c.Start), static_cast<int>(150000 - c.Start)));
        }
    }
    // One byte per read is the smallest progress a stream can make, and code length 0 leaves every
    // byte as it is.
    TrickleStream byteByByte(data, 1);
    EXPECT_EQ(Verifier::GetCrc32(&byteByByte, code, 0), Verifier::GetCrc32(data));

    // A closed memory stream fails as its reads do.
    Corvel::MemoryStream closed{std::span<const std::uint8_t>(data)};
    closed.Close();
    EXPECT_THROW((void)Verifier::GetCrc32(&closed), Corvel::InvalidOperationException);
}
