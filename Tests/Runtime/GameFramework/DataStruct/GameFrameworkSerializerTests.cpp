/*
 * Checks the exact bytes of a versioned serializer and of the binary helpers below it. A
 * serialized stream is a fixed header, one version byte, then whatever the callback for that
 * version writes; reading checks the header and uses the version byte to choose a callback. The
 * text callbacks are a pair built on the 7-bit length helpers, so the first test crosses both
 * layers. Later tests pin the helpers alone, including where the stream stands after a failure.
 * Streams written and then read must be rewound in between.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/DataStruct/BinaryExtension.h"
#include "GameFramework/DataStruct/GameFrameworkSerializer.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "Tests/Support/Expect.h"

using Bytes = std::vector<std::uint8_t>;
using QEL::BinaryExtension;

namespace {

class GfsSerializer : public QEL::GameFrameworkSerializer<std::string>
{
protected:
    // The span points into a static array, so it stays valid after the call returns.
    std::span<const std::uint8_t> GetHeader() const override { return Header; }

private:
    static constexpr std::array<std::uint8_t, 3> Header = {0x47, 0x46, 0x53};
};

// Writes the text with a 7-bit length in front.
bool WriteText(Corvel::Stream& s, const std::string& text)
{
    // The length counts bytes, not characters, and has to come first because the reader sizes its
    // buffer from it.
    BinaryExtension::Write7BitEncodedInt32(s, static_cast<std::int32_t>(text.size()));
    s.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return true;
}

std::string ReadText(Corvel::Stream& s)
{
    // The string gets its full size before the read, which then fills it in place.
    std::string text(static_cast<std::size_t>(BinaryExtension::Read7BitEncodedInt32(s)), '\0');
    (void)s.ReadFully(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    return text;
}

using QELTest::FrameworkError;

} // namespace

TEST(GameFrameworkSerializerTests, FramesHeaderVersionAndPayload)
{
    GfsSerializer serializer;
    serializer.RegisterSerializeCallback(0, WriteText);
    serializer.RegisterDeserializeCallback(0, ReadText);
    Corvel::MemoryStream stream;
    ASSERT_TRUE(serializer.Serialize(stream, "hi"));
    // Three header bytes, version 0, length 2, then the two letters.
    EXPECT_EQ(stream.ToArray(), (Bytes{0x47, 0x46, 0x53, 0x00, 0x02, 'h', 'i'}));
    stream.SetPosition(0);
    EXPECT_EQ(serializer.Deserialize(stream), "hi");

    // The latest version is the highest registered, whatever the order.
    serializer.RegisterSerializeCallback(2, [](Corvel::Stream& s, const std::string&) {
        s.WriteByte(0xBB);
        return true;
    });
    // Version 1 is registered after version 2, so a "last one wins" rule would write 0xAA here;
    // the expected bytes hold version 2 and its 0xBB.
    serializer.RegisterSerializeCallback(1, [](Corvel::Stream& s, const std::string&) {
        s.WriteByte(0xAA);
        return true;
    });
    Corvel::MemoryStream latest;
    ASSERT_TRUE(serializer.Serialize(latest, "x"));
    EXPECT_EQ(latest.ToArray(), (Bytes{0x47, 0x46, 0x53, 0x02, 0xBB}));

    // An unregistered version: the four framing bytes stay, then the error.
    Corvel::MemoryStream missing;
    EXPECT_EQ(FrameworkError([&] { (void)serializer.Serialize(missing, "x", 7); }),
              "Serialize callback '7' is not exist.");
    EXPECT_EQ(missing.ToArray(), (Bytes{0x47, 0x46, 0x53, 0x07}));
    // Version 2 has a serialize callback but no deserialize callback: the two kinds are registered
    // separately, and one does not stand in for the other.
    Corvel::MemoryStream v2(Bytes{0x47, 0x46, 0x53, 0x02});
    EXPECT_EQ(FrameworkError([&] { (void)serializer.Deserialize(v2); }), "Deserialize callback '2' is not exist.");
}

TEST(GameFrameworkSerializerTests, BadHeadersAndMisuse)
{
    GfsSerializer serializer;
    EXPECT_EQ(FrameworkError([&] {
                  Corvel::MemoryStream s;
                  (void)serializer.Serialize(s, "x");
              }),
              "No serialize callback registered.");
    // Null callbacks are refused at registration, so the mistake surfaces there and not at the
    // first use of that version.
    EXPECT_EQ(FrameworkError([&] { serializer.RegisterSerializeCallback(0, nullptr); }),
              "Serialize callback is invalid.");
    EXPECT_EQ(FrameworkError([&] { serializer.RegisterDeserializeCallback(0, nullptr); }),
              "Deserialize callback is invalid.");
    EXPECT_EQ(FrameworkError([&] { serializer.RegisterTryGetValueCallback(0, nullptr); }),
              "Try get value callback is invalid.");
    serializer.RegisterDeserializeCallback(0, ReadText);
    serializer.RegisterTryGetValueCallback(0, [](Corvel::Stream&, const std::string& key, std::any& value) {
        value = key + "!";
        return true;
    });

    Corvel::MemoryStream other(Bytes{'A', 'B', 'C', 0x00});
    EXPECT_EQ(FrameworkError([&] { (void)serializer.Deserialize(other); }),
              "Header is invalid, need 'GFS', current 'ABC'.");
    // The failed read has moved past the header bytes, so the stream is rewound before the next
    // attempt.
    other.SetPosition(0);
    // The value starts filled to show that a wrong header clears it. TryGetValue reports that case
    // with false, where Deserialize throws.
    std::any value = 5;
    EXPECT_FALSE(serializer.TryGetValue(other, "k", value));
    EXPECT_FALSE(value.has_value());

    // Reading past the end yields 255 for each missing header byte, shown as ÿ.
    Corvel::MemoryStream empty;
    EXPECT_EQ(FrameworkError([&] { (void)serializer.Deserialize(empty); }),
              "Header is invalid, need 'GFS', current 'ÿÿÿ'.");
    // The header is complete but the version byte is missing, so the end of the stream is taken as
    // version 255, which has no callback.
    Corvel::MemoryStream headerOnly(Bytes{0x47, 0x46, 0x53});
    EXPECT_EQ(FrameworkError([&] { (void)serializer.Deserialize(headerOnly); }),
              "Deserialize callback '255' is not exist.");

    Corvel::MemoryStream good(Bytes{0x47, 0x46, 0x53, 0x00});
    ASSERT_TRUE(serializer.TryGetValue(good, "k", value));
    EXPECT_EQ(std::any_cast<std::string>(value), "k!");
}

TEST(BinaryExtensionTests, SevenBitTable)
{
    struct Case
    {
        std::int64_t value;
        bool is64;
        Bytes bytes;
    };
    // Each byte carries seven bits, lowest group first, with the high bit set while more follow.
    // 300 is 2 * 128 + 44, giving 0x2C | 0x80 = 0xAC, then 0x02. Negative numbers are written as
    // their unsigned bit pattern, so a 32-bit -1 takes five bytes, the last holding the 4 bits
    // left after 28, and a 64-bit -1 takes ten, the last holding one bit.
    const std::vector<Case> cases = {
        {0, false, {0x00}},
        {127, false, {0x7F}},
        {128, false, {0x80, 0x01}},
        {300, false, {0xAC, 0x02}},
        {-1, false, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {INT32_MIN, false, {0x80, 0x80, 0x80, 0x80, 0x08}},
        {300, true, {0xAC, 0x02}},
        {-1, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {INT64_MAX, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Corvel::MemoryStream out;
        if (c.is64)
            BinaryExtension::Write7BitEncodedInt64(out, c.value);
        else
            BinaryExtension::Write7BitEncodedInt32(out, static_cast<std::int32_t>(c.value));
        EXPECT_EQ(out.ToArray(), c.bytes);
        Corvel::MemoryStream in(c.bytes);
        if (c.is64) {
            EXPECT_EQ(BinaryExtension::Read7BitEncodedInt64(in), c.value);
            in.SetPosition(0);
            // The unsigned reader takes the same bytes, so signed and unsigned differ only in how
            // the bits are viewed.
            EXPECT_EQ(BinaryExtension::Read7BitEncodedUInt64(in), static_cast<std::uint64_t>(c.value));
        } else {
            EXPECT_EQ(BinaryExtension::Read7BitEncodedInt32(in), c.value);
            in.SetPosition(0);
            EXPECT_EQ(BinaryExtension::Read7BitEncodedUInt32(in), static_cast<std::uint32_t>(c.value));
        }
        // A number must use up exactly its own bytes, or whatever follows it in a stream would be
        // misread.
        EXPECT_EQ(in.Position(), static_cast<std::int64_t>(c.bytes.size()));
    }
    Corvel::MemoryStream u32;
    BinaryExtension::Write7BitEncodedUInt32(u32, 0xFFFFFFFFu);
    EXPECT_EQ(u32.ToArray(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    Corvel::MemoryStream u64;
    BinaryExtension::Write7BitEncodedUInt64(u64, 128);
    EXPECT_EQ(u64.ToArray(), (Bytes{0x80, 0x01}));
}

TEST(BinaryExtensionTests, SevenBitFaults)
{
    // One byte more than a 32-bit number can take, all with the continuation bit set, so the
    // position shows where reading stopped.
    Corvel::MemoryStream five(Bytes(6, 0xFF));
    EXPECT_EQ(FrameworkError([&] { (void)BinaryExtension::Read7BitEncodedInt32(five); }),
              "7 bit encoded int is invalid.");
    EXPECT_EQ(five.Position(), 5) << "gives up before a sixth byte";
    Corvel::MemoryStream ten(Bytes(11, 0xFF));
    EXPECT_EQ(FrameworkError([&] { (void)BinaryExtension::Read7BitEncodedInt64(ten); }),
              "7 bit encoded int is invalid.");
    EXPECT_EQ(ten.Position(), 10);
    // Extra high bits in the last group are dropped.
    Corvel::MemoryStream wide(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(BinaryExtension::Read7BitEncodedUInt32(wide), 0xFFFFFFFFu);
    // The stream ending inside a number is an error, not a value.
    Corvel::MemoryStream truncated(Bytes{0x80, 0x80});
    EXPECT_THROW((void)BinaryExtension::Read7BitEncodedInt32(truncated), Corvel::IOException);
    Corvel::MemoryStream empty;
    EXPECT_THROW((void)BinaryExtension::Read7BitEncodedInt64(empty), Corvel::IOException);
}

TEST(BinaryExtensionTests, ScrambledStrings)
{
    const Bytes code{0x5A, 0x01, 0xFF};
    Corvel::MemoryStream none;
    // An empty string and an absent one both become a single zero length byte, so they cannot be
    // told apart on reading, and both come back as absent.
    BinaryExtension::WriteEncryptedString(none, std::string(), code);
    BinaryExtension::WriteEncryptedString(none, std::nullopt, code);
    EXPECT_EQ(none.ToArray(), (Bytes{0x00, 0x00}));
    none.SetPosition(0);
    EXPECT_EQ(BinaryExtension::ReadEncryptedString(none, code), std::nullopt);

    Corvel::MemoryStream abc;
    BinaryExtension::WriteEncryptedString(abc, std::string("abcd"), code);
    // The length byte stays plain. Text bytes are XORed with the code, which starts over when used
    // up: the fourth letter meets 0x5A again.
    EXPECT_EQ(abc.ToArray(), (Bytes{0x04, 'a' ^ 0x5A, 'b' ^ 0x01, 'c' ^ 0xFF, 'd' ^ 0x5A}));

    // The length has one byte, so 255 is the limit, counted in UTF-8 bytes: the two Chinese
    // characters take 6, and 249 more fill it.
    for (const std::string& text : {std::string(255, 'x'), std::string("配置") + std::string(249, 'y')}) {
        ASSERT_EQ(text.size(), 255u);
        Corvel::MemoryStream s;
        BinaryExtension::WriteEncryptedString(s, text, code);
        EXPECT_EQ(s.Length(), 256);
        s.SetPosition(0);
        EXPECT_EQ(BinaryExtension::ReadEncryptedString(s, code), text);
    }
    const std::string tooLong(256, 'z');
    Corvel::MemoryStream s;
    EXPECT_EQ(FrameworkError([&] { BinaryExtension::WriteEncryptedString(s, tooLong, code); }),
              "String '" + tooLong + "' is too long.");
    // The length is checked before anything is written, so a refused string leaves the stream
    // untouched.
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(FrameworkError([&] { BinaryExtension::WriteEncryptedString(s, std::string("a"), {}); }),
              "Code length is invalid.");

    // A stream that ends inside the string fails instead of returning stale text.
    Corvel::MemoryStream cut(Bytes{0x05, 'a', 'b'});
    EXPECT_THROW((void)BinaryExtension::ReadEncryptedString(cut, code), Corvel::IOException);
}
