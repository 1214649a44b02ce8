/*
 * Checks the stream classes for shared behaviour and for what is special to each. The
 * StreamSemantics tests run once for a growable MemoryStream and once for a FileStream, both made
 * by the StreamKind parameter, so a difference between the two shows up as a failure of one kind.
 * The remaining tests cover fixed and read-only memory buffers and the file modes and access
 * rights. Contents are compared as byte vectors, built with B and read back with Content.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/FileStream.h"
#include "Engine/Storage/MemoryStream.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Makes bytes from the characters of a string. A literal ends at its first zero character, so
// expected values with zero bytes are spelled out as Bytes{...} instead.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads the whole stream from the start and then restores the position, so a test can look at the
// content and still check the position afterwards. The stream must be readable and seekable.
Bytes Content(Stream& s)
{
    const std::int64_t keep = s.Position();
    s.Seek(0, SeekOrigin::Begin);
    Bytes all(static_cast<std::size_t>(s.Length()));
    EXPECT_EQ(s.ReadFully(all), all.size());
    s.SetPosition(keep);
    return all;
}

struct StreamKind
{
    const char* Name;
    std::function<std::unique_ptr<Stream>(const Testing::TempDir&)> Make;
    // GoogleTest finds this by argument lookup and prints the name for a parameter instead of its
    // raw bytes.
    friend void PrintTo(const StreamKind& kind, std::ostream* os) { *os << kind.Name; }
};

class StreamSemantics : public ::testing::TestWithParam<StreamKind>
{
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own folder. The stream
    // is a local of the test body and is therefore closed before the folder goes.
    Testing::TempDir m_Dir;
    std::unique_ptr<Stream> Make() { return GetParam().Make(m_Dir); }
};

} // namespace

TEST_P(StreamSemantics, ReadWriteSeekAndLength)
{
    auto s = Make();
    ASSERT_TRUE(s->CanRead() && s->CanWrite() && s->CanSeek());
    s->Write(B("abc"));
    EXPECT_EQ(s->Position(), 3);
    EXPECT_EQ(s->Length(), 3);
    EXPECT_EQ(s->Seek(0, SeekOrigin::Begin), 0);
    EXPECT_EQ(s->ReadByte(), 'a');
    EXPECT_EQ(s->ReadByte(), 'b');
    EXPECT_EQ(s->ReadByte(), 'c');
    EXPECT_EQ(s->ReadByte(), -1) << "end of stream";
    Bytes buffer(4, 0xEE);
    EXPECT_EQ(s->Read(buffer), 0u);

    // Offset forms and their range checks.
    s->SetPosition(1);
    // Fills two bytes from index 2 on and leaves the first two at 0xEE, which shows that the
    // offset applies to the buffer and not to the stream.
    EXPECT_EQ(s->Read(buffer, 2, 2), 2u);
    EXPECT_EQ(buffer, (Bytes{0xEE, 0xEE, 'b', 'c'}));
    // With a buffer of four bytes, 3 + 2 passes the end. An offset of 5 is refused even with a
    // count of 0.
    EXPECT_THROW(s->Read(buffer, 3, 2), ArgumentException);
    EXPECT_THROW(s->Read(buffer, 5, 0), ArgumentException);
    // Here offset plus count wraps around to 0, so a check that simply adds them would let the
    // call through.
    EXPECT_THROW(s->Write(buffer, 1, std::numeric_limits<std::size_t>::max()), ArgumentException);
    s->Seek(0, SeekOrigin::End);
    // Offset 1 and count 2 pick "yz" out of "xyz", which turns "abc" into "abcyz".
    s->Write(B("xyz"), 1, 2);
    EXPECT_EQ(Content(*s), B("abcyz"));

    // Seeking relative to the current position and the end.
    EXPECT_EQ(s->Seek(-2, SeekOrigin::End), 3);
    EXPECT_EQ(s->Seek(1, SeekOrigin::Current), 4);
    EXPECT_EQ(s->ReadByte(), 'z');

    // Before the start: an error, and the position stays.
    EXPECT_THROW(s->Seek(-6, SeekOrigin::End), IOException);
    EXPECT_THROW(s->SetPosition(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(s->Position(), 5);
    // Overflow of the target position is refused, not wrapped.
    s->Seek(std::numeric_limits<std::int64_t>::max(), SeekOrigin::Begin);
    EXPECT_THROW(s->Seek(1, SeekOrigin::Current), ArgumentOutOfRangeException);
    EXPECT_THROW(s->WriteByte(1), IOException);
}

TEST_P(StreamSemantics, SeekBeyondEndAndSetLength)
{
    auto s = Make();
    s->Write(B("hello"));
    EXPECT_EQ(s->Seek(8, SeekOrigin::Begin), 8);
    EXPECT_EQ(s->Length(), 5) << "seeking alone does not grow the stream";
    EXPECT_EQ(s->ReadByte(), -1);
    // Writing at position 8 of a five-byte stream fills the gap at 5 to 7 with zeros and gives a
    // length of 9.
    s->WriteByte('!');
    EXPECT_EQ(s->Length(), 9);
    EXPECT_EQ(Content(*s), (Bytes{'h', 'e', 'l', 'l', 'o', 0, 0, 0, '!'}));

    // The position was 9 and is pulled back to 2. Growing to 4 afterwards must give zeros, not the
    // old "ll", and leaves the position alone.
    s->SetLength(2);
    EXPECT_EQ(s->Length(), 2);
    EXPECT_EQ(s->Position(), 2) << "a position past the new end moves to it";
    s->SetLength(4);
    EXPECT_EQ(Content(*s), (Bytes{'h', 'e', 0, 0})) << "cut bytes do not come back";
    EXPECT_EQ(s->Position(), 2);
    EXPECT_THROW(s->SetLength(-1), ArgumentOutOfRangeException);

    s->Close();
    // A second Close does nothing. After it the capability queries still answer, with false, while
    // the operations throw.
    s->Close();
    EXPECT_FALSE(s->CanRead() || s->CanWrite() || s->CanSeek());
    EXPECT_THROW(s->WriteByte(1), InvalidOperationException);
    EXPECT_THROW((void)s->ReadByte(), InvalidOperationException);
    EXPECT_THROW((void)s->Length(), InvalidOperationException);
}

TEST_P(StreamSemantics, CopyToCopiesTheRest)
{
    auto s = Make();
    Bytes big(200000);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7);
    s->Write(big);
    s->SetPosition(10);
    MemoryStream copy;
    // The 199990 remaining bytes are no multiple of 4096, so the copy needs many full blocks and a
    // shorter last one of 3382 bytes.
    EXPECT_EQ(s->CopyTo(copy, 4096), static_cast<std::int64_t>(big.size() - 10));
    EXPECT_EQ(copy.ToArray(), Bytes(big.begin() + 10, big.end()));
}

// Runs the suite for both kinds. The last argument makes the kind's name part of the test name, so
// names must be unique and contain only characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StreamSemantics,
    ::testing::Values(
        StreamKind{"GrowableMemory", [](const Testing::TempDir&) { return std::make_unique<MemoryStream>(); }},
        StreamKind{"File",
                   [](const Testing::TempDir& dir) {
                       return std::make_unique<FileStream>(dir / "stream.bin", FileMode::Create);
                   }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MemoryStreamTests, FixedBuffersDoNotGrowAndReadOnlyRefusesWrites)
{
    Bytes storage = B("abcd");
    MemoryStream fixed(std::span<std::uint8_t>(storage), true);
    EXPECT_FALSE(fixed.IsExpandable());
    EXPECT_EQ(fixed.Length(), 4);
    fixed.Write(B("XY"));
    EXPECT_EQ(storage, B("XYcd")) << "writes go to the caller's buffer";
    // Two bytes are left after position 2 and three are asked for. The write is refused as a
    // whole; neither the buffer nor the position changes.
    EXPECT_THROW(fixed.Write(B("123")), NotSupportedException);
    EXPECT_EQ(storage, B("XYcd")) << "a refused write changes nothing";
    EXPECT_EQ(fixed.Position(), 2);
    // Cutting to 1 and growing to 3 clears the bytes in between, so "Yc" becomes two zeros. Growth
    // up to the buffer's four bytes is allowed, but 5 is not.
    fixed.SetLength(1);
    fixed.SetLength(3);
    EXPECT_EQ(fixed.ToArray(), (Bytes{'X', 0, 0}));
    EXPECT_THROW(fixed.SetLength(5), NotSupportedException);

    const Bytes constant = B("const");
    // The braces matter: with parentheses this line would declare a function.
    MemoryStream readOnly{std::span<const std::uint8_t>(constant)};
    EXPECT_FALSE(readOnly.CanWrite());
    EXPECT_THROW(readOnly.WriteByte('x'), NotSupportedException);
    EXPECT_THROW(readOnly.SetLength(1), NotSupportedException);
    EXPECT_EQ(readOnly.ReadByte(), 'c');

    MemoryStream initial(B("xyz"));
    EXPECT_EQ(initial.Position(), 0);
    initial.Seek(0, SeekOrigin::End);
    // Growing the buffer may move it while the source still points into the old one, so the stream
    // must cope with reading its own storage.
    initial.Write(initial.GetBuffer()); // its own bytes as the source
    EXPECT_EQ(initial.ToArray(), B("xyzxyz"));
}

TEST(FileStreamTests, ModesAndAccess)
{
    Testing::TempDir dir;
    const std::string path = dir / "f.bin";
    const std::string missing = dir / "missing.bin";
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const IOException& e) {
            return e.what();
        }
        return "<no IOException>";
    };

    EXPECT_EQ(message([&] { FileStream s(missing, FileMode::Open); }), "Could not find file '" + missing + "'.");
    EXPECT_EQ(message([&] { FileStream s(missing, FileMode::Truncate); }), "Could not find file '" + missing + "'.");
    {
        // The inner blocks close each stream before the file is opened again or read by path.
        FileStream s(path, FileMode::CreateNew);
        s.Write(B("12345"));
    }
    EXPECT_EQ(message([&] { FileStream s(path, FileMode::CreateNew); }), "The file '" + path + "' already exists.");
    // POSIX allows a folder to be opened for reading, so this pins down that the stream refuses
    // one, with the path in the message.
    EXPECT_NE(message([&] { FileStream s(dir.Path(), FileMode::Open, FileAccess::Read); }).find(dir.Path()),
              std::string::npos);
    {
        FileStream s(path, FileMode::OpenOrCreate);
        EXPECT_EQ(s.Length(), 5) << "kept";
        EXPECT_EQ(s.Name(), path);
    }
    {
        FileStream s(path, FileMode::Open, FileAccess::Read);
        EXPECT_TRUE(s.CanRead());
        EXPECT_FALSE(s.CanWrite());
        EXPECT_THROW(s.WriteByte('x'), NotSupportedException);
        EXPECT_THROW(s.SetLength(0), NotSupportedException);
        EXPECT_EQ(s.ReadByte(), '1');
    }
    {
        FileStream s(path, FileMode::Append);
        EXPECT_FALSE(s.CanRead());
        EXPECT_EQ(s.Position(), 5);
        // Append protects what was in the file when it was opened: with five bytes there, neither
        // seeking to 4 nor cutting to 3 is allowed.
        EXPECT_THROW(s.Seek(4, SeekOrigin::Begin), IOException);
        EXPECT_THROW(s.SetLength(3), IOException);
        s.Write(B("67"));
        EXPECT_THROW((void)s.ReadByte(), NotSupportedException);
    }
    EXPECT_EQ(File::ReadAllText(path), "1234567");
    {
        FileStream s(path, FileMode::Open, FileAccess::Write);
        s.Write(B("ab"));
        s.Flush(true);
    }
    EXPECT_EQ(File::ReadAllText(path), "ab34567") << "Open overwrites in place";
    {
        FileStream s(path, FileMode::Create, FileAccess::Write);
        EXPECT_EQ(s.Length(), 0) << "Create truncates";
    }
    {
        FileStream s(missing, FileMode::Append);
        s.Write(B("new"));
    }
    EXPECT_EQ(File::ReadAllText(missing), "new");
    // These modes create, empty or extend a file, which makes no sense with read access alone.
    // Append also refuses ReadWrite, as the next check shows.
    for (FileMode mode : {FileMode::Create, FileMode::CreateNew, FileMode::Truncate, FileMode::Append})
        EXPECT_THROW(FileStream(dir / "bad", mode, FileAccess::Read), ArgumentException);
    EXPECT_THROW(FileStream(dir / "bad", FileMode::Append, FileAccess::ReadWrite), ArgumentException);
    EXPECT_FALSE(File::Exists(dir / "bad")) << "a refused combination creates nothing";
}
