/*
 * Exercises the file helpers on size texts, file creation, hashing, path building and UTF-8
 * decoding. Tests that touch the disk work inside their own temporary folder and read results back
 * as raw bytes. Failure is reported in different ways, and the tests fix which one applies:
 * creation returns false, hashing returns the text "Error", and the size query throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/Exception.h"
#include "Engine/Runtime/Application.h"
#include "GameFramework/Utility/UtilityFile.h"
#include "Tests/Support/TempDir.h"

using QEL::Utility::File;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and a possible byte-order mark visible to the comparisons.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(FileTests, SizeTexts)
{
    struct Case
    {
        std::int64_t Value;
        const char* Length;
        const char* ByteLength;
        const char* Data;
    };
    // The first two texts round to two decimals: 1152 / 1024 = 1.125 gives "1.13 KB". They differ
    // in their largest unit, since the first stops at GB and the second goes on to EB. The third
    // text truncates and changes unit only above a boundary, so 1024 stays "1024B" while 1152
    // becomes "1KB", and 1048576 stays "1024KB" while 1048577 becomes "1MB".
    const Case cases[] = {
        {-1, "-1 Bytes", "-1 Bytes", "0B"},
        {0, "0 Bytes", "0 Bytes", "0B"},
        {1023, "1023 Bytes", "1023 Bytes", "1023B"},
        {1024, "1.00 KB", "1.00 KB", "1024B"},
        {1152, "1.13 KB", "1.13 KB", "1KB"},
        {1536, "1.50 KB", "1.50 KB", "1KB"},
        {2048, "2.00 KB", "2.00 KB", "2KB"},
        {1048576, "1.00 MB", "1.00 MB", "1024KB"},
        {1048577, "1.00 MB", "1.00 MB", "1MB"},
        {1073741824, "1.00 GB", "1.00 GB", "1024MB"},
        {std::int64_t{1} << 40, "1024.00 GB", "1.00 TB", "1048576MB"},
        {std::int64_t{3} << 50, "3145728.00 GB", "3.00 PB", "3221225472MB"},
        {INT64_MAX, "8589934592.00 GB", "8.00 EB", "8796093022207MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(File::GetLengthString(c.Value), c.Length);
        EXPECT_EQ(File::GetByteLengthString(c.Value), c.ByteLength);
        EXPECT_EQ(File::FormatData(c.Value), c.Data);
    }
}

TEST(FileTests, CreateFileObeysTheFolderRuleAndAppendsLines)
{
    Corvel::Testing::TempDir dir;
    const std::string missing = dir / "no/such/f.txt";
    // Without permission to create folders, a missing parent makes the call return false, and no
    // part of the parent chain may be left behind.
    EXPECT_FALSE(File::CreateFile(missing, false));
    EXPECT_FALSE(File::CreateFile(missing, "x", false));
    EXPECT_FALSE(fs::exists(dir / "no"));

    EXPECT_TRUE(File::CreateFile(missing, true));
    EXPECT_EQ(Read(missing), "");
    EXPECT_TRUE(File::CreateFile(missing, true)); // exists: untouched
    // The parent exists by now, so false no longer blocks the call. Text is added at the end with
    // a newline after it, and earlier content is kept.
    EXPECT_TRUE(File::CreateFile(missing, "一", false));
    EXPECT_TRUE(File::CreateFile(missing, "b", false));
    EXPECT_EQ(Read(missing), "一\nb\n");

    const std::string fresh = dir / "new/g.txt";
    EXPECT_TRUE(File::CreateFile(fresh, "line", true));
    EXPECT_EQ(Read(fresh), "line\n"); // no byte-order mark
}

TEST(FileTests, Md5AndSize)
{
    Corvel::Testing::TempDir dir;
    const std::string path = dir.WriteFile("abc.bin", "abc");
    EXPECT_EQ(File::Md5ByPathName(path), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(File::Md5ByPathName(dir.WriteFile("empty.bin", "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(File::Md5ByPathName(dir / "missing"), "Error");
    // The file stays readable but not writable, and the expected "Error" shows that hashing needs
    // write access too.
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
    // Opening in append mode tests for write access without truncating, so the size check below
    // still finds 3 bytes.
    if (std::ofstream(path, std::ios::app)) // running as root: permissions do not bind
        GTEST_LOG_(INFO) << "write protection not enforced; skipping the read-only case";
    else
        EXPECT_EQ(File::Md5ByPathName(path), "Error");

    EXPECT_EQ(File::GetFileSize(path), 3);
    EXPECT_THROW((void)File::GetFileSize(dir / "missing"), Corvel::IOException);
}

TEST(FileTests, PathsAndUtf8)
{
    EXPECT_EQ(File::GetPath("a\\b/c\\"), "a/b/c/");
    // Built from the engine's data path: the installed application's folder, or the data root.
    EXPECT_EQ(File::GetPersistentDataPlatformPath("x/y.bundle"),
              Corvel::Application::GetDataPath() + "!assets/x/y.bundle");
    {
        Corvel::Testing::TempStorageRoots storage;
        Corvel::Application::SetDataRoot(storage.Root().Path());
        // The "!assets/" part follows the root directly, with no slash put between them.
        EXPECT_EQ(File::GetPersistentDataPlatformPath("a.bundle"), storage.Root().Path() + "!assets/a.bundle");
        // The data root is set through a static call, so it is set again here and does not keep
        // pointing at this block's storage.
        Corvel::Application::SetDataRoot("");
    }

    const std::vector<std::uint8_t> bom = {0xEF, 0xBB, 0xBF, 'h', 0xE4, 0xB8, 0x80};
    EXPECT_EQ(File::BinToUtf8(bom), "h一");
    const std::vector<std::uint8_t> onlyBom = {0xEF, 0xBB, 0xBF};
    EXPECT_EQ(File::BinToUtf8(onlyBom), "");
    // Two bytes are fewer than the three of a byte-order mark, so the check for one has to respect
    // the length.
    const std::vector<std::uint8_t> shortArray = {'o', 'k'};
    EXPECT_EQ(File::BinToUtf8(shortArray), "ok");
    // 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, whose encoding is EF BF BD, and
    // decoding does not fail.
    const std::vector<std::uint8_t> broken = {'a', 0xFF};
    EXPECT_EQ(File::BinToUtf8(broken), "a\xEF\xBF\xBD");
}
