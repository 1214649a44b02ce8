/*
 * Runs archives through the zip wrapper in both directions and checks the files on disk, the
 * callback order, the logged messages and the exceptions. The fixture builds a small source tree
 * in a fresh temporary folder and sorts console messages into two lists, while the recorders turn
 * callbacks into text lines that a test can compare as one list. The system's zip and unzip
 * commands give an independent view of the format, and StoredZip builds archives byte by byte for
 * the unusual cases. A damaged archive gives false when named by path but throws when passed as
 * bytes or a stream.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Engine/Console/Console.h"
#include "Engine/Core/Exception.h"
#include "Engine/Storage/MemoryStream.h"
#include "GameFramework/Utility/UtilityVerifier.h"
#include "Utility/ZipWrapper.h"

namespace fs = std::filesystem;
using QEL::ZipWrapper;
using Bytes = std::vector<std::uint8_t>;

#include "Tests/Support/Shell.h"

namespace {

// Creates the parent folders first because an ofstream does not. The stream is a temporary, so the
// text is flushed and the file closed before the function returns and another reader opens it.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, just like an empty file, so tests that
// care about presence ask fs::exists as well.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Bytes ReadBytes(const fs::path& path)
{
    const std::string text = ReadText(path);
    return Bytes(text.begin(), text.end());
}

// Output of a shell command (stdout).
std::string Shell(const std::string& command)
{
    return RunShell(command).output;
}

// A stored (uncompressed) archive with the given entry names and contents, written by hand so that
// names a regular tool would refuse can be tried.
Bytes StoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    Bytes out, central;
    // Zip fields are little-endian, so the low byte goes first; the casts drop whatever lies above
    // 16 bits. Through u32, 0x04034B50 becomes the bytes 50 4B 03 04.
    auto u16 = [](Bytes& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](Bytes& b, std::uint32_t v) {
        u16(b, v & 0xFFFF);
        u16(b, v >> 16);
    };
    // Each entry is written twice: header, name and data go straight to `out`, while its directory
    // record gathers in `central`, which can only be appended once all the data is in place.
    for (const auto& [name, data] : entries) {
        const Bytes content(data.begin(), data.end());
        // The checksum has to match the content, or a reader would reject the entry as corrupt
        // before the behaviour under test is reached.
        const auto crc = static_cast<std::uint32_t>(QEL::Utility::Verifier::GetCrc32(content));
        // Taken before the header is appended, because the directory record must point at the
        // header's first byte: 0 for the first entry, and 40 for one that follows ok.txt with
        // "fine" (30 + 6 + 4).
        const auto offset = static_cast<std::uint32_t>(out.size());
        u32(out, 0x04034B50);
        u16(out, 10), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        // The compressed and the uncompressed size are equal because the data is stored as it is.
        u32(out, crc), u32(out, static_cast<std::uint32_t>(content.size())),
            u32(out, static_cast<std::uint32_t>(content.size()));
        // The name goes in raw, with no check or normalising, so "../x" or "C:/x" reaches the
        // reader exactly as the test gave it.
        u16(out, static_cast<std::uint32_t>(name.size())), u16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), content.begin(), content.end());
        u32(central, 0x02014B50);
        u16(central, 20), u16(central, 10), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, static_cast<std::uint32_t>(content.size())),
            u32(central, static_cast<std::uint32_t>(content.size()));
        // The last field links the record to its local header. With it the fixed part comes to 46
        // bytes, a length the encryption test relies on to find a record.
        u16(central, static_cast<std::uint32_t>(name.size())), u16(central, 0), u16(central, 0), u16(central, 0),
            u16(central, 0), u32(central, 0), u32(central, offset);
        central.insert(central.end(), name.begin(), name.end());
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054B50);
    // The entry count appears twice, for this disk and for the whole archive. The end record is 22
    // bytes long because its comment length is zero.
    u16(out, 0), u16(out, 0), u16(out, static_cast<std::uint32_t>(entries.size())),
        u16(out, static_cast<std::uint32_t>(entries.size()));
    u32(out, static_cast<std::uint32_t>(central.size())), u32(out, centralOffset), u16(out, 0);
    return out;
}

// Logs the callbacks of a Zip call in order and can turn down one entry by its exact name; folder
// names end in a slash, as in "d/".
struct RecordingZip : ZipWrapper::ZipCallback
{
    std::vector<std::string> Calls;
    std::string SkipName;
    bool OnPreZip(const ZipWrapper::ZipEntry& e) override
    {
        // Recorded before the decision, so a skipped entry still leaves its "pre" line but should
        // have no "post" line.
        Calls.push_back("pre " + e.Name);
        return e.Name != SkipName;
    }
    void OnPostZip(const ZipWrapper::ZipEntry& e) override { Calls.push_back("post " + e.Name); }
    void OnFinished(bool result) override { Calls.push_back(result ? "finished true" : "finished false"); }
};

// The unzip counterpart, with the same text format, so expected lists for both directions can be
// read side by side.
struct RecordingUnzip : ZipWrapper::UnzipCallback
{
    std::vector<std::string> Calls;
    std::string SkipName;
    bool OnPreUnzip(const ZipWrapper::ZipEntry& e) override
    {
        Calls.push_back("pre " + e.Name);
        return e.Name != SkipName;
    }
    void OnPostUnzip(const ZipWrapper::ZipEntry& e) override { Calls.push_back("post " + e.Name); }
    void OnFinished(bool result) override { Calls.push_back(result ? "finished true" : "finished false"); }
    // Counts the completion calls whatever their result, so a test can prove that the end was
    // reported exactly once, or not at all when the call throws.
    int Finished() const
    {
        int n = 0;
        // rfind with position 0 matches at the start only, so "post finished.txt" would not count;
        // the comparison adds 1 or 0.
        for (const auto& c : Calls)
            n += c.rfind("finished", 0) == 0;
        return n;
    }
};

class ZipWrapperTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock value and a random number together keep test processes that run at the same
        // time out of each other's folders.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_Root = fs::temp_directory_path() /
                 ("qel-zip-" + std::to_string(stamp) + "-" + std::to_string(std::random_device()()));
        fs::create_directories(m_Root);
        // Everything that is not a warning lands in m_Errors, plain log messages included, so a
        // test that expects one error also expects no other output. The lambda captures the
        // fixture, hence TearDown must remove the listener before the object dies.
        m_Token = Corvel::Console::AddLogMessageListener(
            [this](const std::string& message, const std::string&, Corvel::LogType type) {
                (type == Corvel::LogType::Warning ? m_Warnings : m_Errors).push_back(message);
            });
        // src/a.txt, src/d/b.txt, src/d/x.meta, src/d/sub/c.txt
        WriteText(Src() / "a.txt", "alpha");
        // A long run of one letter shrinks well, which gives the compressor a reason to deflate
        // this entry.
        WriteText(Src() / "d" / "b.txt", std::string(5000, 'b'));
        WriteText(Src() / "d" / "x.meta", "meta");
        // Text outside ASCII shows that the content bytes survive unchanged.
        WriteText(Src() / "d" / "sub" / "c.txt", "中文");
    }
    void TearDown() override
    {
        Corvel::Console::RemoveLogMessageListener(m_Token);
        fs::remove_all(m_Root);
    }
    fs::path Src() const { return m_Root / "src"; }
    std::string Archive() const { return (m_Root / "out.zip").string(); }
    std::vector<std::string> Inputs() const { return {(Src() / "a.txt").string(), (Src() / "d").string()}; }

    fs::path m_Root;
    std::uint64_t m_Token = 0;
    std::vector<std::string> m_Warnings, m_Errors;
};

} // namespace

TEST_F(ZipWrapperTests, EntriesCallbacksAndMetaSkipping)
{
    RecordingZip callback;
    ASSERT_TRUE(ZipWrapper::Zip(Inputs(), Archive(), "", &callback));
    // The walk is depth first: a folder's "post" line comes after everything inside it. x.meta has
    // no line at all, since it is dropped before the callback is asked.
    EXPECT_EQ(callback.Calls, (std::vector<std::string>{
                                  "pre a.txt", "post a.txt", "pre d/", "pre d/b.txt", "post d/b.txt", "pre d/sub/",
                                  "pre d/sub/c.txt", "post d/sub/c.txt", "post d/sub/", "post d/", "finished true"}));
    // The standard tool reads it back: names, order, contents, deflate.
    EXPECT_EQ(Shell("unzip -Z1 '" + Archive() + "'"), "a.txt\nd/\nd/b.txt\nd/sub/\nd/sub/c.txt\n");
    EXPECT_NE(Shell("unzip -v '" + Archive() + "'").find("Defl:N"), std::string::npos);
    EXPECT_EQ(Shell("unzip -p '" + Archive() + "' d/sub/c.txt"), "中文");
    // Exactly one warning, so the ordinary files and folders pass without any.
    ASSERT_EQ(m_Warnings.size(), 1u);
    EXPECT_EQ(m_Warnings[0], (Src() / "d" / "x.meta").string() + " not to zip");
}

TEST_F(ZipWrapperTests, RoundTripFromFileAndBytes)
{
    ASSERT_TRUE(ZipWrapper::Zip(Inputs(), Archive(), "", nullptr));
    RecordingUnzip callback;
    const fs::path outFile = m_Root / "fromFile";
    ASSERT_TRUE(ZipWrapper::UnzipFile(Archive(), outFile.string(), "", &callback));
    EXPECT_EQ(callback.Calls.back(), "finished true");
    EXPECT_EQ(callback.Finished(), 1);
    EXPECT_EQ(ReadText(outFile / "a.txt"), "alpha");
    EXPECT_EQ(ReadText(outFile / "d" / "b.txt"), std::string(5000, 'b'));
    EXPECT_EQ(ReadText(outFile / "d" / "sub" / "c.txt"), "中文");
    EXPECT_FALSE(fs::exists(outFile / "d" / "x.meta"));

    const fs::path outBytes = m_Root / "fromBytes";
    // The span views a temporary vector, which lives until the end of the whole expression and
    // therefore outlasts the call.
    ASSERT_TRUE(
        ZipWrapper::UnzipFile(std::span<const std::uint8_t>(ReadBytes(Archive())), outBytes.string(), "", nullptr));
    EXPECT_EQ(ReadText(outBytes / "d" / "b.txt"), std::string(5000, 'b'));

    // From a stream, which the reader closes when it is done.
    Corvel::MemoryStream stream(ReadBytes(Archive()));
    // Moves off the start on purpose: all entries must still come out, so reading may not depend
    // on where the caller left the stream.
    stream.SetPosition(7);
    RecordingUnzip fromStream;
    ASSERT_TRUE(ZipWrapper::UnzipFile(&stream, (m_Root / "fromStream").string(), "", &fromStream));
    EXPECT_EQ(ReadText(m_Root / "fromStream" / "d" / "sub" / "c.txt"), "中文");
    // Unlike zipping, unzipping reports no "post" line for folders: "pre d/" and "pre d/sub/"
    // stand alone.
    EXPECT_EQ(fromStream.Calls,
              (std::vector<std::string>{"pre a.txt", "post a.txt", "pre d/", "pre d/b.txt", "post d/b.txt",
                                        "pre d/sub/", "pre d/sub/c.txt", "post d/sub/c.txt", "finished true"}));
    EXPECT_FALSE(stream.CanRead());
    RecordingUnzip noStream;
    // A null stream is an ordinary failure, with false and one completion call, whereas the three
    // junk bytes below throw from the same overload.
    EXPECT_FALSE(ZipWrapper::UnzipFile(static_cast<Corvel::Stream*>(nullptr), (m_Root / "x").string(), "", &noStream));
    EXPECT_EQ(noStream.Calls, (std::vector<std::string>{"finished false"}));
    Corvel::MemoryStream junk(Bytes{1, 2, 3});
    EXPECT_THROW(ZipWrapper::UnzipFile(&junk, (m_Root / "x").string(), "", nullptr), Corvel::IOException);

    // An archive written by the standard tool.
    const std::string toolZip = (m_Root / "tool.zip").string();
    Shell("cd '" + Src().string() + "' && zip -q -r '" + toolZip + "' a.txt d");
    const fs::path outTool = m_Root / "fromTool";
    ASSERT_TRUE(ZipWrapper::UnzipFile(toolZip, outTool.string(), "", nullptr));
    // The outside tool packed x.meta and it is extracted here, so the .meta filter belongs to
    // zipping only.
    EXPECT_EQ(ReadText(outTool / "d" / "x.meta"), "meta");
}

TEST_F(ZipWrapperTests, SkippedEntriesAndFailures)
{
    RecordingZip skipFolder;
    // Turning down a folder prunes all that lies below it: with "d/" refused, only a.txt is left
    // in the listing.
    skipFolder.SkipName = "d/";
    ASSERT_TRUE(ZipWrapper::Zip(Inputs(), Archive(), "", &skipFolder));
    EXPECT_EQ(Shell("unzip -Z1 '" + Archive() + "'"), "a.txt\n");
    EXPECT_EQ(skipFolder.Calls.back(), "finished true");

    RecordingUnzip skipFile;
    skipFile.SkipName = "a.txt";
    // Zips again to the same path, replacing the one-entry archive from above, so that the unzip
    // below has the full tree to skip from.
    ASSERT_TRUE(ZipWrapper::Zip(Inputs(), Archive(), "", nullptr));
    ASSERT_TRUE(ZipWrapper::UnzipFile(Archive(), (m_Root / "u").string(), "", &skipFile));
    EXPECT_FALSE(fs::exists(m_Root / "u" / "a.txt"));
    EXPECT_TRUE(fs::exists(m_Root / "u" / "d" / "b.txt"));

    RecordingZip missing;
    // Neither a missing input nor an empty output path gets as far as an entry, so the completion
    // call is the only one.
    EXPECT_FALSE(ZipWrapper::Zip({(Src() / "nothing").string()}, Archive(), "", &missing));
    EXPECT_EQ(missing.Calls, (std::vector<std::string>{"finished false"}));
    RecordingZip noOutput;
    EXPECT_FALSE(ZipWrapper::Zip(Inputs(), "", "", &noOutput));
    EXPECT_EQ(noOutput.Calls, (std::vector<std::string>{"finished false"}));

    // A file inside a folder that cannot be read fails the whole call and leaves no stale archive.
    fs::create_symlink(m_Root / "gone", Src() / "d" / "broken.txt");
    RecordingZip broken;
    EXPECT_FALSE(ZipWrapper::Zip(Inputs(), Archive(), "", &broken));
    EXPECT_EQ(broken.Calls.back(), "finished false");
    // The path held a full archive from the earlier Zip call. Size 0 proves that its old content
    // is gone, and file_size would throw if the file itself were absent.
    EXPECT_EQ(fs::file_size(Archive()), 0u);
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_EQ(m_Errors.back().rfind("[ZipUtility.ZipFile]: ", 0), 0u);

    // Damaged archives: the file form reports false once, the byte form throws.
    WriteText(m_Root / "junk.zip", "not a zip at all");
    RecordingUnzip junk;
    EXPECT_FALSE(ZipWrapper::UnzipFile((m_Root / "junk.zip").string(), (m_Root / "j").string(), "", &junk));
    EXPECT_EQ(junk.Calls, (std::vector<std::string>{"finished false"}));
    EXPECT_FALSE(ZipWrapper::UnzipFile((m_Root / "missing.zip").string(), (m_Root / "j").string(), "", nullptr));
    RecordingUnzip junkBytes;
    EXPECT_THROW(ZipWrapper::UnzipFile(ReadBytes(m_Root / "junk.zip"), (m_Root / "j").string(), "", &junkBytes),
                 Corvel::IOException);
    // When the byte form throws, the callback is not told of the end; the exception is the only
    // signal.
    EXPECT_EQ(junkBytes.Finished(), 0);
}

TEST_F(ZipWrapperTests, EmptyInputListGivesAnEmptyArchive)
{
    // No inputs counts as success, and the result must be an archive that the reader accepts,
    // reporting completion without any entry.
    ASSERT_TRUE(ZipWrapper::Zip({}, Archive(), "", nullptr));
    RecordingUnzip callback;
    EXPECT_TRUE(ZipWrapper::UnzipFile(Archive(), (m_Root / "e").string(), "", &callback));
    EXPECT_EQ(callback.Calls, (std::vector<std::string>{"finished true"}));
}

TEST_F(ZipWrapperTests, EscapingEntriesAreRefused)
{
    const fs::path outside = m_Root / "outside";
    fs::create_directories(outside);
    const fs::path out = m_Root / "target";
    fs::create_directories(out);
    // A link inside the target that leads out of it: "link/x" contains no ".." and would still
    // land in `outside`.
    fs::create_symlink(outside, out / "link");
    // The names cover parent steps, backslashes as separators, absolute paths, drive prefixes and
    // links. For example, "a/../../x" enters a, returns to the target and then climbs to m_Root,
    // which is why m_Root / "x" is checked below.
    const std::vector<std::string> names = {"../x", "a/../../x", "..\\x", "a\\..\\..\\x", "/tmp/x",
                                            "\\x",  "C:/x",      "c:x",   "link/x",       "link/../../x"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RecordingUnzip callback;
        const Bytes archive = StoredZip({{"ok.txt", "fine"}, {name, "evil"}});
        // A refused entry in readable bytes gives false with a completion call; the byte form
        // throws for damaged archives and for the password and encryption errors tested further
        // down.
        EXPECT_FALSE(ZipWrapper::UnzipFile(archive, out.string(), "", &callback));
        EXPECT_EQ(callback.Calls.back(), "finished false");
        EXPECT_EQ(callback.Finished(), 1);
        EXPECT_EQ(ReadText(out / "ok.txt"), "fine") << "entries before the refused one stay";
        // Holds for every name because victim.txt is written only after this loop.
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(m_Root / "x"));
        // The temporary folder is shared with other programs, so a file called x there is no
        // failure by itself; only one with this entry's content is.
        EXPECT_FALSE(fs::is_regular_file("/tmp/x") && ReadText("/tmp/x") == "evil");
        ASSERT_FALSE(m_Errors.empty());
        EXPECT_NE(m_Errors.back().find("refused"), std::string::npos) << m_Errors.back();
    }

    // A link already sitting at a file's target is replaced, not written through.
    WriteText(outside / "victim.txt", "keep");
    fs::create_symlink(outside / "victim.txt", out / "f.txt");
    EXPECT_TRUE(ZipWrapper::UnzipFile(StoredZip({{"f.txt", "new"}}), out.string(), "", nullptr));
    EXPECT_EQ(ReadText(outside / "victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(out / "f.txt"));
    EXPECT_EQ(ReadText(out / "f.txt"), "new");

    // Harmless oddities stay inside: "./" steps, backslash separators, a name with dots.
    EXPECT_TRUE(
        ZipWrapper::UnzipFile(StoredZip({{"./sub\\", ""}, {"sub\\..name", "dots"}}), out.string(), "", nullptr));
    // "sub\..name" splits at the backslash into sub and "..name". A step that merely begins with
    // two dots is a plain name, not a climb to the parent.
    EXPECT_EQ(ReadText(out / "sub" / "..name"), "dots");
}

TEST_F(ZipWrapperTests, Passwords)
{
    ASSERT_TRUE(ZipWrapper::Zip(Inputs(), Archive(), "s3cret", nullptr));
    // AES-256: the entries are listed but the contents are not readable without decryption support.
    EXPECT_EQ(Shell("unzip -Z1 '" + Archive() + "'"), "a.txt\nd/\nd/b.txt\nd/sub/\nd/sub/c.txt\n");
    // Searches the raw archive bytes for the content of a.txt; the entry names stay readable, as
    // the listing above shows.
    EXPECT_EQ(ReadText(Archive()).find("alpha"), std::string::npos);
    EXPECT_NE(Shell("unzip -Zv '" + Archive() + "' a.txt").find("encrypted"), std::string::npos);

    ASSERT_TRUE(ZipWrapper::UnzipFile(Archive(), (m_Root / "ok").string(), "s3cret", nullptr));
    EXPECT_EQ(ReadText(m_Root / "ok" / "a.txt"), "alpha");

    RecordingUnzip wrong;
    EXPECT_FALSE(ZipWrapper::UnzipFile(Archive(), (m_Root / "bad").string(), "wrong", &wrong));
    EXPECT_EQ(wrong.Calls.back(), "finished false");
    EXPECT_EQ(wrong.Finished(), 1);
    // A file may be left behind after a wrong password, as long as it does not hold the real text.
    EXPECT_FALSE(fs::exists(m_Root / "bad" / "a.txt") && ReadText(m_Root / "bad" / "a.txt") == "alpha");
    // With bytes as input, a wrong password and an empty one both throw, where the file form above
    // returned false.
    EXPECT_THROW(ZipWrapper::UnzipFile(ReadBytes(Archive()), (m_Root / "bad2").string(), "wrong", nullptr),
                 Corvel::IOException);
    EXPECT_THROW(ZipWrapper::UnzipFile(ReadBytes(Archive()), (m_Root / "bad3").string(), "", nullptr),
                 Corvel::IOException);

    // Traditional encryption, as the standard tool writes it, is read too.
    const std::string legacy = (m_Root / "legacy.zip").string();
    Shell("cd '" + Src().string() + "' && zip -q -P oldpw -r '" + legacy + "' a.txt d");
    ASSERT_TRUE(ZipWrapper::UnzipFile(legacy, (m_Root / "legacy").string(), "oldpw", nullptr));
    EXPECT_EQ(ReadText(m_Root / "legacy" / "d" / "b.txt"), std::string(5000, 'b'));
}

TEST_F(ZipWrapperTests, EntryEncryptedWithAnUnknownMethodIsRefusedAndNothingLeaks)
{
    // Flags "encrypted" and "strong encryption": a method libzip has no decoder for. (Under the leak
    // checker this also shows that every libzip object of the refused read is freed.)
    Bytes archive = StoredZip({{"ok.txt", "fine"}, {"f.txt", "secret"}});
    const std::size_t local = 30 + 6 + 4;                       // after ok.txt's header, name and data
    // Counts back from the end: 206 bytes in all, less 22 for the end record and 51 for the last
    // directory record, gives 133.
    const std::size_t central = archive.size() - 22 - (46 + 5); // f.txt's record, before the end record
    // Both signatures begin with 50 4B, and the third byte tells them apart: 3 for a local header,
    // 1 for a directory record. A wrong offset therefore stops the test before any flag is
    // patched.
    ASSERT_EQ(archive[local + 2], 3);
    ASSERT_EQ(archive[central + 2], 1);
    // The flags follow the signature and one version field here (4 + 2), but two version fields in
    // the directory record (4 + 2 + 2). Both copies are changed so that they agree, and the low
    // byte comes first.
    archive[local + 6] = 0x41;
    archive[central + 8] = 0x41;
    const std::string file = (m_Root / "strong.zip").string();
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());

    struct Case
    {
        std::string Password, Error;
    };
    // The same entry fails for different reasons: with a password the method is unsupported,
    // without one the missing password is reported first.
    for (const Case& c : {Case{"pw", "Encryption method not supported"}, Case{"", "No password provided"}}) {
        SCOPED_TRACE(c.Password);
        const std::string expected = "Could not open entry 'f.txt': " + c.Error;
        // Drops the messages of the previous case so that the count of one below belongs to this
        // case alone.
        m_Errors.clear();
        RecordingUnzip fromFile;
        EXPECT_FALSE(ZipWrapper::UnzipFile(file, (m_Root / "a").string(), c.Password, &fromFile));
        EXPECT_EQ(fromFile.Calls.back(), "finished false");
        // The entry ahead of the refused one has already been extracted and stays.
        EXPECT_EQ(ReadText(m_Root / "a" / "ok.txt"), "fine");
        ASSERT_EQ(m_Errors.size(), 1u);
        // A substring search, because the logged line carries more than the error text; the
        // exception's message below must match exactly.
        EXPECT_NE(m_Errors[0].find(expected), std::string::npos) << m_Errors[0];
        try {
            ZipWrapper::UnzipFile(archive, (m_Root / "b").string(), c.Password, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const Corvel::IOException& e) {
            EXPECT_EQ(e.Message(), expected);
        }
        // Built anew for each case because the reader closes the stream it is given.
        Corvel::MemoryStream stream(archive);
        EXPECT_THROW(ZipWrapper::UnzipFile(&stream, (m_Root / "c").string(), c.Password, nullptr), Corvel::IOException);
    }
}
