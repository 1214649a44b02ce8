/*
 * Checks that bundles stored plain, behind leading bytes or XOR-scrambled yield the same contents,
 * and that a scrambled stream decodes just the bytes it delivers. The tests write small files into
 * a temporary directory, then read them either straight through BundleStream or through BundleFile
 * with decryption services. To see how large the reads on the decoding stream are, a services
 * subclass wraps the stream it hands out in a forwarding one that notes the sizes. The last test
 * pins the exception type and message for bundles that cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BundleFile.h"
#include "Engine/Packages/BundleWriter.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Resource/BundleStream.h"
#include "GameFramework/Resource/ResourceManagerServices.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;
using QEL::BundleStream;
using QEL::GameDecryptionServices;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// XOR with the same key is its own inverse, so one function both scrambles and restores. The bytes
// come in by value, which leaves the caller's vector unchanged for later comparison.
std::vector<std::uint8_t> Scrambled(std::vector<std::uint8_t> bytes, std::uint8_t key)
{
    for (auto& b : bytes)
        b ^= key;
    return bytes;
}

/// Forwards to a stream and records the largest read asked of it.
class ReadRecorder final : public Stream
{
public:
    // The largest size is written through a reference to a counter owned elsewhere, so that
    // counter must outlive this stream.
    ReadRecorder(std::unique_ptr<Stream> inner, std::size_t& largest) : m_Inner(std::move(inner)), m_Largest(largest) {}
    bool CanRead() const noexcept override { return m_Inner->CanRead(); }
    bool CanWrite() const noexcept override { return false; }
    bool CanSeek() const noexcept override { return m_Inner->CanSeek(); }
    using Stream::Read;
    std::size_t Read(std::span<std::uint8_t> buffer) override
    {
        // Notes the size asked for, not the size delivered, and does so before forwarding, so a
        // short read still counts in full.
        m_Largest = std::max(m_Largest, buffer.size());
        return m_Inner->Read(buffer);
    }
    void Write(std::span<const std::uint8_t>) override { throw NotSupportedException("write"); }
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override { return m_Inner->Seek(offset, origin); }
    std::int64_t Length() const override { return m_Inner->Length(); }
    void SetLength(std::int64_t) override { throw NotSupportedException("write"); }
    std::int64_t Position() const override { return m_Inner->Position(); }
    void Flush() override {}
    void Close() override { m_Inner->Close(); }

private:
    std::unique_ptr<Stream> m_Inner;
    std::size_t& m_Largest;
};

// Replaces only the step that creates the decoding stream: the base class builds it and the
// recorder is put around it. The counter is a member, so the services object has to live longer
// than the streams it gives out.
class RecordingDecryption final : public GameDecryptionServices
{
public:
    using GameDecryptionServices::GameDecryptionServices;
    std::unique_ptr<Stream> LoadFromStream(const DecryptFileInfo& info) override
    {
        return std::make_unique<ReadRecorder>(GameDecryptionServices::LoadFromStream(info), LargestRead);
    }
    // Shared by all streams this object creates, and 0 until one of them is read, which lets a
    // test tell that the stream path was used at all.
    std::size_t LargestRead = 0;
};

} // namespace

// The buffer is larger than most reads and prefilled with dots, so decoding by the requested count
// instead of the delivered one would show up as changed dots. In the short read, position 8 of 12
// leaves 4 bytes for a request of 10: "ndle" arrives and the other 12 dots must survive.
TEST(BundleStreamTests, DecodesExactlyTheBytesItDelivers)
{
    Testing::TempDir dir;
    const std::string plain = "Hello bundle";
    const std::string path = dir / "s.bundle";
    File::WriteAllBytes(path, Scrambled(Bytes(plain), BundleStream::KEY));

    struct Case
    {
        const char* Name;
        std::int64_t Seek;
        SeekOrigin Origin;
        // Where in the buffer the data goes, not a file position. The Seek field sets that.
        std::size_t Offset;
        std::size_t Count;
        std::size_t Delivered;
        std::string Expected; // the buffer afterwards, '.' for an untouched byte
    };
    const Case cases[] = {
        {"whole file", 0, SeekOrigin::Begin, 0, 12, 12, "Hello bundle...."},
        {"short read at the end", 8, SeekOrigin::Begin, 0, 10, 4, "ndle............"},
        {"into the middle of the buffer", 0, SeekOrigin::Begin, 5, 3, 3, ".....Hel........"},
        {"middle, at the end", -3, SeekOrigin::End, 13, 3, 3, ".............dle"},
        {"past the end", 20, SeekOrigin::Begin, 2, 4, 0, "................"},
        {"seek then read", 6, SeekOrigin::Begin, 1, 6, 6, ".bundle........."},
    };
    for (const Case& c : cases) {
        // A new stream for each case, so that no position carries over from the previous one.
        BundleStream s(path, FileMode::Open, FileAccess::Read, FileShare::Read);
        EXPECT_EQ(s.Length(), 12);
        // Seeking beyond the end is accepted: position 20 in a 12-byte file gives a read of 0
        // bytes, not an exception. From the end, -3 means position 9, where "dle" starts.
        s.Seek(c.Seek, c.Origin);
        std::vector<std::uint8_t> buffer(16, '.');
        EXPECT_EQ(s.Read(buffer, c.Offset, c.Count), c.Delivered) << c.Name;
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.Expected) << c.Name;
    }

    BundleStream other(path, FileMode::Open, FileAccess::Read, FileShare::Read, 0x11); // another key, another text
    std::vector<std::uint8_t> buffer(12);
    EXPECT_EQ(other.ReadFully(buffer), 12u);
    // A stored byte is p ^ KEY, and this stream applies 0x11 on top, so the result is p ^ KEY ^
    // 0x11. A wrong key gives other bytes, not an error.
    EXPECT_EQ(buffer, Scrambled(Bytes(plain), BundleStream::KEY ^ 0x11));
    EXPECT_EQ(other.ReadByte(), -1);
}

TEST(BundleStreamTests, OneBundleInEveryKindLoadsTheSameAssets)
{
    Testing::TempDir dir;
    // The fixed seed makes the random bytes the same in every run.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> big(5000);
    for (auto& b : big)
        b = static_cast<std::uint8_t>(rng());
    BundleWriter w;
    w.Add({"Title", "Texts/Title.txt", "TextAsset", {"ui"}, Bytes("Corvel"), {}});
    w.Add({"Big", "Data/Big.bin", "TextAsset", {}, big, {{"Part", "TextAsset", Bytes("part")}}});
    const std::vector<std::uint8_t> bundle = w.Write();

    const std::uint8_t key = 0x3C;
    std::vector<std::uint8_t> offsetFile(GameDecryptionServices::FileOffset);
    for (auto& b : offsetFile)
        b = static_cast<std::uint8_t>(rng()); // the bytes before the bundle are anything
    offsetFile.insert(offsetFile.end(), bundle.begin(), bundle.end());
    File::WriteAllBytes(dir / "plain.bundle", bundle);
    File::WriteAllBytes(dir / "offset.bundle", offsetFile);
    File::WriteAllBytes(dir / "scrambled.bundle", Scrambled(bundle, key));

    const std::pair<BundleKind, const char*> kinds[] = {
        {BundleKind::Plain, "plain.bundle"}, {BundleKind::Offset, "offset.bundle"}, {BundleKind::Scrambled, "scrambled.bundle"}};
    for (const auto& [kind, file] : kinds) {
        // Made anew for each kind so that the recorded size starts at 0. It is declared before the
        // reader and so destroyed after it, as the recorder's reference requires.
        RecordingDecryption services(key);
        PackageBundleRecord record;
        record.BundleName = "b";
        record.FileName = file;
        record.Kind = kind;
        // A plain bundle must open without services, hence the null pointer.
        BundleReader r = BundleFile::Open(record, dir / file, kind == BundleKind::Plain ? nullptr : &services);
        EXPECT_EQ(r.ReadAsset(*r.FindByAddress("Title")), Bytes("Corvel")) << file;
        EXPECT_EQ(r.ReadAsset(*r.FindByAddress("Big")), big) << file;
        EXPECT_EQ(r.ReadSubAsset(r.FindByAddress("Big")->SubAssets[0]), Bytes("part")) << file;
        record.IsRawFile = true; // the same file read as a raw file gives the bundle's bytes
        EXPECT_EQ(BundleFile::ReadRaw(record, dir / file, &services), bundle) << file;
        if (kind == BundleKind::Scrambled) {
            // Above zero proves that the scrambled file went through the recorded stream; without
            // this check the upper bound below would also hold if nothing had been read.
            EXPECT_GT(services.LargestRead, 0u);
            EXPECT_LE(services.LargestRead, GameDecryptionServices::ManagedReadBufferSize);
        }
    }

    // The plain bundle read as offset or scrambled is refused as damaged, not misread.
    GameDecryptionServices services(key);
    for (BundleKind kind : {BundleKind::Offset, BundleKind::Scrambled}) {
        PackageBundleRecord record{"b", "plain.bundle", 0, 0, {}, kind, false};
        EXPECT_THROW((void)BundleFile::Open(record, dir / "plain.bundle", &services), FormatException);
    }
}

TEST(BundleStreamTests, KindsTheServicesCannotServe)
{
    Testing::TempDir dir;
    GameDecryptionServices services(BundleStream::KEY);
    // Turns the outcome into one string, so an unexpected success shows up as "(opened)" in the
    // comparison instead of passing unnoticed.
    auto message = [&](BundleKind kind, const std::string& path, IDecryptionServices* s) -> std::string {
        try {
            (void)BundleFile::Open({"b", "f.bundle", 0, 0, {}, kind, false}, path, s);
        } catch (const Exception& e) {
            return std::string(e.TypeName()) + ": " + e.what();
        }
        return "(opened)";
    };
    // f.bundle is never written, so the expected text also shows that the unsupported kind is
    // reported ahead of the missing file. The same goes for the missing services in the last
    // check.
    EXPECT_EQ(message(BundleKind::Memory, dir / "f.bundle", &services),
              "System.NotImplementedException: The method or operation is not implemented.");
    EXPECT_EQ(message(BundleKind::Scrambled, dir / "missing.bundle", &services),
              "System.IO.IOException: Could not find file '" + (dir / "missing.bundle") + "'.");
    EXPECT_EQ(message(BundleKind::Offset, dir / "f.bundle", nullptr),
              "System.InvalidOperationException: Bundle 'b' is offset, but the package has no decryption services.");
}
