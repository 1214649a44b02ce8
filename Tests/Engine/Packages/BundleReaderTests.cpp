/*
 * Writes a small bundle in memory, reads it back, and checks that damaged copies are refused with
 * a message naming the fault. A bundle is a 32-byte header, a table of assets and then the
 * payload. The sample's table takes 238 bytes and its payload 22, and several tests depend on
 * these sizes and on byte positions in the first entry. Changing the sample means recalculating
 * the offsets and messages below.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BundleReader.h"
#include "Engine/Packages/BundleWriter.h"
#include "Engine/Storage/MemoryStream.h"

using namespace Corvel;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The payload is 6 + 0 + 2 + 10 + 4 = 22 bytes: Title, Empty, Atlas and its two sub-assets. Title
// and Empty have names of equal length, which the duplicate address case relies on.
std::vector<std::uint8_t> SampleBundle()
{
    BundleWriter w;
    w.Add({"Title", "Texts/Title.txt", "TextAsset", {"ui", "texts"}, Bytes("Corvel"), {}});
    w.Add({"Empty", "Texts/Empty.txt", "TextAsset", {}, {}, {}});
    w.Add({"Atlas", "UI/Atlas.json", "DataAsset", {"ui"}, Bytes("{}"),
           {{"Play", "Sprite", Bytes("play-bytes")}, {"Quit", "Sprite", Bytes("quit")}}});
    return w.Write();
}

// baseOffset is where the bundle starts within the stream.
BundleReader Open(std::vector<std::uint8_t> bytes, std::uint64_t baseOffset = 0)
{
    return BundleReader(std::make_unique<MemoryStream>(std::move(bytes)), "test.bundle", baseOffset);
}

// Returns a marker when the bundle opens, so that unexpected success shows up as a wrong message.
// Exceptions of other types pass through and fail the test.
std::string DamageMessage(std::vector<std::uint8_t> bytes)
{
    try {
        (void)Open(std::move(bytes));
    } catch (const FormatException& e) {
        return e.what();
    }
    return "(accepted)";
}

// Writes the lowest byte first, as the format stores numbers: 0x10000000 becomes 00 00 00 10.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

TEST(BundleReaderTests, ReadsBackWhatTheWriterWrote)
{
    BundleReader r = Open(SampleBundle());
    ASSERT_EQ(r.Assets().size(), 3u);
    const BundleAssetEntry* title = r.FindByAddress("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(r.FindByPath("Texts/Title.txt"), title);
    EXPECT_EQ(title->Type, "TextAsset");
    EXPECT_EQ(title->Tags, (std::vector<std::string>{"ui", "texts"}));
    EXPECT_EQ(r.ReadAsset(*title), Bytes("Corvel"));
    EXPECT_TRUE(r.ReadAsset(*r.FindByAddress("Empty")).empty());

    const BundleAssetEntry* atlas = r.FindByAddress("Atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(r.ReadAsset(*atlas), Bytes("{}"));
    const BundleSubAsset* play = BundleReader::FindSubAsset(*atlas, "Play");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->Type, "Sprite");
    EXPECT_EQ(r.ReadSubAsset(*play), Bytes("play-bytes"));
    EXPECT_EQ(r.ReadSubAsset(*BundleReader::FindSubAsset(*atlas, "Quit")), Bytes("quit"));

    EXPECT_EQ(r.FindByAddress("title"), nullptr); // exact comparison
    EXPECT_EQ(r.FindByAddress("Texts/Title.txt"), nullptr);
    EXPECT_EQ(BundleReader::FindSubAsset(*atlas, "Missing"), nullptr);

    // The buffer must match the asset's size exactly; 2 bytes are refused for the 6 of "Corvel".
    std::vector<std::uint8_t> wrongSize(2);
    EXPECT_THROW(r.ReadAsset(*title, wrongSize), ArgumentException);
}

TEST(BundleReaderTests, ABundleAfterAnOffsetReadsTheSame)
{
    // Filler that is not a valid header, so a read that forgets the base offset cannot succeed by
    // chance.
    std::vector<std::uint8_t> file(32, 0xEE);
    const std::vector<std::uint8_t> bundle = SampleBundle();
    file.insert(file.end(), bundle.begin(), bundle.end());
    BundleReader r = Open(file, 32);
    EXPECT_EQ(r.ReadAsset(*r.FindByAddress("Title")), Bytes("Corvel"));
    EXPECT_EQ(r.ReadSubAsset(r.FindByAddress("Atlas")->SubAssets[0]), Bytes("play-bytes"));
}

TEST(BundleReaderTests, EveryTruncationIsRefusedAsDamage)
{
    const std::vector<std::uint8_t> bundle = SampleBundle();
    // Cuts at each length from 0 to one byte short, so the end falls in the header, the table and
    // the payload in turn.
    for (std::size_t length = 0; length < bundle.size(); ++length) {
        const std::string message = DamageMessage({bundle.begin(), bundle.begin() + static_cast<long>(length)});
        // rfind with position 0 matches only at the start, which makes this a prefix test.
        EXPECT_EQ(message.rfind("Bundle 'test.bundle' is damaged: ", 0), 0u) << length << ": " << message;
    }
    std::vector<std::uint8_t> longer = bundle;
    // One byte too many is damage as well: the payload size must match the rest of the file
    // exactly.
    longer.push_back(0);
    EXPECT_EQ(DamageMessage(longer), "Bundle 'test.bundle' is damaged: the payload size 22 does not match the file "
                                     "(23 bytes after the table).");
}

TEST(BundleReaderTests, DamagedFieldsAreNamed)
{
    const std::vector<std::uint8_t> good = SampleBundle();
    // The table follows the 32-byte header directly, so this is the length field of the first
    // address.
    const std::size_t firstEntry = 32;
    struct Case
    {
        const char* Name;
        std::function<void(std::vector<std::uint8_t>&)> Damage;
        const char* Fault;
    };
    // The sums walk through the first entry: strings carry a 2-byte length, so address, path, type
    // and tags take 48 bytes. The 16-byte range follows; setting its byte 8 to 255 reaches past
    // the 22-byte payload. After the range and a 2-byte count the entry ends at 66, and 2 more
    // bytes for a length lead to the second address, where "Title" replaces "Empty". With a count
    // of 2, the third entry's 117 bytes are left over.
    const Case cases[] = {
        {"magic", [](auto& b) { b[0] = 'X'; }, "it does not begin with the bundle magic"},
        {"version", [](auto& b) { b[4] = 2; }, "format version 2 is not 1"},
        {"flags", [](auto& b) { b[6] = 1; }, "reserved header fields are set"},
        {"reserved", [](auto& b) { b[31] = 1; }, "reserved header fields are set"},
        {"count beyond table", [](auto& b) { PutU32(b, 8, 0x10000000); },
         "the asset count 268435456 does not fit the asset table"},
        {"table beyond file", [](auto& b) { PutU32(b, 12, 0x7FFFFFFF); }, "the asset table runs past the end of the file"},
        {"fewer assets than the table holds", [](auto& b) { PutU32(b, 8, 2); },
         "the asset table has 117 bytes after its last asset"},
        {"address runs past table", [&](auto& b) { b[firstEntry] = 0xFF; b[firstEntry + 1] = 0xFF; },
         "asset 0 runs past the end of the asset table"},
        {"NUL in address", [&](auto& b) { b[firstEntry + 2] = 0; }, "asset 0 has an empty or invalid address"},
        {"range outside payload", [&](auto& b) { b[firstEntry + 2 + 5 + 2 + 15 + 2 + 9 + 2 + 2 + 2 + 2 + 5 + 8] = 0xFF; },
         "asset 0 lies outside the payload"},
        {"duplicate address", [&](auto& b) { std::memcpy(&b[firstEntry + 2 + 5 + 2 + 15 + 2 + 9 + 2 + 2 + 2 + 2 + 5 + 16 + 2 + 2], "Title", 5); },
         "two assets have the address 'Title'"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = good;
        c.Damage(b);
        // The whole message is compared, so a different check firing first would fail the case.
        EXPECT_EQ(DamageMessage(b), std::string("Bundle 'test.bundle' is damaged: ") + c.Fault + ".") << c.Name;
    }
}

TEST(BundleReaderTests, TheWriterRefusesWhatAReaderWouldRefuse)
{
    // Covers adding and writing together, so it does not matter which of the two refuses the
    // asset.
    auto writeOf = [](std::vector<BundleWriter::Asset> assets) {
        BundleWriter w;
        for (auto& a : assets)
            w.Add(std::move(a));
        return w.Write();
    };
    EXPECT_THROW(writeOf({{"", "a", "T", {}, {}, {}}}), ArgumentException);
    EXPECT_THROW(writeOf({{"a", "p1", "T", {}, {}, {}}, {"a", "p2", "T", {}, {}, {}}}), ArgumentException);
    EXPECT_THROW(writeOf({{"a", "p", "T", {}, {}, {}}, {"b", "p", "T", {}, {}, {}}}), ArgumentException);
    EXPECT_THROW(writeOf({{"a", "p", "T", {""}, {}, {}}}), ArgumentException);
    // One more than 65535, the largest length a 2-byte field can hold.
    EXPECT_THROW(writeOf({{std::string(65536, 'a'), "p", "T", {}, {}, {}}}), ArgumentException);
    EXPECT_THROW(writeOf({{"a", "p", "T", {}, {}, {{"s", "T", {}}, {"s", "T", {}}}}}), ArgumentException);
}
