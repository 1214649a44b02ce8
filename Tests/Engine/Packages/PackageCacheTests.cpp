/*
 * Checks the digest class and the static functions of the package cache, using real files in
 * temporary folders. The name and verification tests run from tables: each row pairs a name with
 * the expected answer, and an entry built from that row goes to the cache. The clearing test lays
 * out a folder, clears it, and compares the count returned with the names left on disk. Where
 * links are tested, their targets lie in a second temporary folder, so it shows whether the cache
 * reached through a link.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/PackageCache.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/Sha256.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/PackageFiles.h"
#include "Tests/Support/TempDir.h"

using Corvel::CacheFileState;
using Corvel::CacheVerifyLevel;
using Corvel::PackageCache;
using Corvel::PackageFileEntry;
using Corvel::Testing::MakeContent;
using Corvel::Testing::MakeEntry;
using Corvel::Testing::TempDir;

namespace {

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(Sha256Tests, KnownDigestAndHexForms)
{
    Corvel::Sha256 sha;
    const std::string abc = "abc";
    sha.Update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
    const auto digest = sha.Final();
    EXPECT_EQ(Corvel::Sha256::ToHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Corvel::Sha256::ParseHex("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"), digest);
    EXPECT_FALSE(Corvel::Sha256::ParseHex("ba7816bf"));
    // This text has the right length, 63 + 1 = 64, so only the "g" can cause the refusal. The text
    // before it has valid digits but only 8 of them.
    EXPECT_FALSE(Corvel::Sha256::ParseHex(std::string(63, 'a') + "g"));
}

TEST(PackageCacheTests, OnlyPlainFileNamesAreAccepted)
{
    // A well-formed hash and the size 1 below leave the file name as the only reason an entry can
    // be refused.
    const std::string sha(64, 'a');
    struct Case
    {
        std::string Name;
        bool Plain;
    };
    const Case cases[] = {
        {"a.bundle", true},
        {"a..b", false}, // no ".." anywhere (the one check shared with the manifest)
        {"with space #1?.bin", true},
        {"数据.bin", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"../x", false},
        {"/etc/passwd", false},
        {"a\\b", false},
        {"..\\x", false},
        {"C:x", false},
        {"C:\\x", false},
        {std::string("a\0b", 3), false},
        {"x.~part", false}, // the ending of temporary files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Corvel::PackageManifest::IsPlainFileName(c.Name), c.Plain);
        const PackageFileEntry entry{c.Name, 1, sha};
        if (c.Plain) {
            EXPECT_NO_THROW(PackageCache::CheckEntry(entry));
        } else {
            EXPECT_THROW(PackageCache::CheckEntry(entry), Corvel::ArgumentException);
            // The folder is empty, so an entry that was not checked would come back as Missing.
            // The exception shows that Verify refuses bad names even at the Low level.
            const TempDir dir;
            EXPECT_THROW((void)PackageCache::Verify(dir.Path(), std::span(&entry, 1), CacheVerifyLevel::Low),
                         Corvel::ArgumentException);
        }
    }
    // The name "a" is plain, so these two refusals come from the negative size and from the hash
    // that is 3 digits long instead of 64.
    EXPECT_THROW(PackageCache::CheckEntry({"a", -1, sha}), Corvel::ArgumentException);
    EXPECT_THROW(PackageCache::CheckEntry({"a", 1, "abc"}), Corvel::ArgumentException);
}

TEST(PackageCacheTests, VerificationLevels)
{
    const TempDir dir;
    const TempDir outside;
    const std::string content = MakeContent(5000, 1);
    std::string sameSizeOtherBytes = content;
    // Flips one bit of byte 2500. The size stays 5000, so only a level that reads the content can
    // tell this file from the valid one.
    sameSizeOtherBytes[2500] ^= 1;

    struct Case
    {
        const char* Name;
        CacheFileState Low, Middle, High;
    };
    // Each name is set up below; every entry describes `content`.
    const Case cases[] = {
        {"valid", CacheFileState::Valid, CacheFileState::Valid, CacheFileState::Valid},
        {"missing", CacheFileState::Missing, CacheFileState::Missing, CacheFileState::Missing},
        {"short", CacheFileState::Valid, CacheFileState::SizeMismatch, CacheFileState::SizeMismatch},
        {"empty", CacheFileState::Valid, CacheFileState::SizeMismatch, CacheFileState::SizeMismatch},
        {"changed", CacheFileState::Valid, CacheFileState::Valid, CacheFileState::ContentMismatch},
        {"link", CacheFileState::Missing, CacheFileState::Missing, CacheFileState::Missing},
        {"folder", CacheFileState::Missing, CacheFileState::Missing, CacheFileState::Missing},
    };
    dir.WriteFile("valid", content);
    // 4000 of 5000 bytes. Low still answers Valid because it looks only for a regular file, while
    // Middle and High notice the size.
    dir.WriteFile("short", content.substr(0, 4000));
    dir.WriteFile("empty", "");
    dir.WriteFile("changed", sameSizeOtherBytes);
    // The target holds exactly the expected content, so the Missing result comes from the entry
    // being a link and not from what it leads to.
    ASSERT_EQ(::symlink(outside.WriteFile("target", content).c_str(), (dir / "link").c_str()), 0);
    Corvel::Directory::CreateDirectory(dir / "folder");

    std::vector<PackageFileEntry> entries;
    for (const Case& c : cases)
        entries.push_back(MakeEntry(c.Name, content));
    const auto low = PackageCache::Verify(dir.Path(), entries, CacheVerifyLevel::Low);
    const auto middle = PackageCache::Verify(dir.Path(), entries, CacheVerifyLevel::Middle);
    const auto high = PackageCache::Verify(dir.Path(), entries, CacheVerifyLevel::High);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(low[i], cases[i].Low);
        EXPECT_EQ(middle[i], cases[i].Middle);
        EXPECT_EQ(high[i], cases[i].High);
    }

    std::vector<std::string> toFetch;
    for (const PackageFileEntry& e : PackageCache::FilesToDownload(dir.Path(), entries, CacheVerifyLevel::High))
        toFetch.push_back(e.FileName);
    // Everything but "valid" has to be fetched, in the order of the entries. A file with the wrong
    // size or content counts the same as an absent one.
    EXPECT_EQ(toFetch, (std::vector<std::string>{"missing", "short", "empty", "changed", "link", "folder"}));

    // No folder at all: nothing is cached.
    EXPECT_EQ(PackageCache::Verify(dir / "none", entries, CacheVerifyLevel::High),
              std::vector<CacheFileState>(entries.size(), CacheFileState::Missing));
}

TEST(PackageCacheTests, ClearingRemovesOnlyUnusedPlainFilesInTheFolder)
{
    const TempDir dir;
    const TempDir outside;
    const std::string target = outside.WriteFile("precious", "keep me");
    dir.WriteFile("used.bundle", "u");
    dir.WriteFile("old.bundle", "o");
    dir.WriteFile("used.bundle.123-4.~part", "leftover of a killed download");
    dir.WriteFile("sub/inner.bundle", "i");
    ASSERT_EQ(::symlink(target.c_str(), (dir / "link-out").c_str()), 0);
    ASSERT_EQ(::symlink(outside.Path().c_str(), (dir / "dir-link").c_str()), 0);

    const std::vector<std::string> keep{"used.bundle", "not-there.bundle"};
    // The four removed are old.bundle, the .~part file, link-out and dir-link. The folder "sub" is
    // neither counted nor entered, and a kept name with no file behind it changes nothing.
    EXPECT_EQ(PackageCache::ClearUnusedFiles(dir.Path(), keep), 4);
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"sub", "used.bundle"}));
    EXPECT_TRUE(Corvel::File::Exists(dir / "sub/inner.bundle"));
    EXPECT_EQ(Corvel::File::ReadAllText(target), "keep me"); // links go, never what they point at
    EXPECT_EQ(Listing(outside.Path()), (std::vector<std::string>{"precious"}));

    // A folder that does not exist has nothing to clear, so the result is 0 and not an exception.
    EXPECT_EQ(PackageCache::ClearUnusedFiles(dir / "none", keep), 0);
}
