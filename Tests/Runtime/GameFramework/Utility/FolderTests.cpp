/*
 * Runs the folder helpers on small real trees and checks what is cleared, copied or left alone.
 * Symbolic links get special attention, because following one could delete files outside the tree
 * or recurse without end. A missing source is reported as false by the clearing and whole-tree
 * calls, while the flattening copy throws. File contents double as markers that show which source
 * a copy came from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityFolder.h"
#include "Tests/Support/TempDir.h"

using QEL::Utility::Folder;
using QEL::Utility::SearchOption;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so the fixtures use non-empty contents to tell
// a copied file from a missing one.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// src/top.txt, src/a/x.txt ("a"), src/b/x.txt ("b"), src/a/deep/y.txt
void MakeSource(const Corvel::Testing::TempDir& dir)
{
    // The folders a and b hold the same file name with different contents, so a flattened copy
    // shows which of the two was written last.
    dir.WriteFile("src/top.txt", "top");
    dir.WriteFile("src/a/x.txt", "a");
    dir.WriteFile("src/b/x.txt", "b");
    dir.WriteFile("src/a/deep/y.txt", "y");
}

} // namespace

TEST(FolderTests, ClearFolderEmptiesTheFolderWithoutFollowingLinks)
{
    Corvel::Testing::TempDir dir;
    dir.WriteFile("target/f.txt", "f");
    dir.WriteFile("target/sub/g.txt", "g");
    dir.WriteFile("outside/keep.txt", "keep");
    // Both links lead out of the folder being cleared. The links themselves must go, while
    // keep.txt behind them must survive.
    fs::create_directory_symlink(dir / "outside", dir / "target/linkDir");
    fs::create_symlink(dir / "outside/keep.txt", dir / "target/linkFile");

    EXPECT_TRUE(Folder::ClearFolder(dir / "target"));
    EXPECT_TRUE(fs::is_directory(dir / "target"));
    EXPECT_TRUE(fs::is_empty(dir / "target"));
    EXPECT_EQ(Read(dir / "outside/keep.txt"), "keep");

    EXPECT_FALSE(Folder::ClearFolder(dir / "missing"));
}

TEST(FolderTests, ClearFolderWrapsFailures)
{
    Corvel::Testing::TempDir dir;
    dir.WriteFile("locked/sub/f.txt", "f");
    // Without write permission on sub, its entries can be listed but f.txt cannot be removed,
    // which forces a failure inside the clearing call.
    fs::permissions(dir / "locked/sub", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    // Creating a file here succeeds only if the permissions are not enforced, in which case the
    // failure cannot be provoked.
    const bool enforced = !std::ofstream(dir / "locked/sub/probe");
    if (!enforced) {
        // Full access is put back before the skip leaves the test, so the temporary tree can be
        // removed again.
        fs::permissions(dir / "locked/sub", fs::perms::owner_all, fs::perm_options::replace);
        GTEST_SKIP() << "permissions not enforced (running as root)";
    }
    try {
        Folder::ClearFolder(dir / "locked");
        ADD_FAILURE() << "no error";
    } catch (const QEL::GameFrameworkException& e) {
        // Searching backwards from position 0 matches only at the very start, so this is a prefix
        // test.
        EXPECT_EQ(e.Message().rfind("ClearFolder invalid:", 0), 0u) << e.Message();
        // The prefix has 20 characters, so index 20 is the first one after the colon. The detail
        // has to follow without a space.
        EXPECT_NE(e.Message().substr(20, 1), " ");
        EXPECT_TRUE(e.InnerException());
    }
    fs::permissions(dir / "locked/sub", fs::perms::owner_all, fs::perm_options::replace);
}

TEST(FolderTests, CopyFilesToRootPathKeepsRelativePlaces)
{
    Corvel::Testing::TempDir dir;
    MakeSource(dir);
    EXPECT_TRUE(Folder::CopyFilesToRootPath(dir / "src", dir / "top", SearchOption::TopDirectoryOnly));
    EXPECT_EQ(Read(dir / "top/top.txt"), "top");
    EXPECT_FALSE(fs::exists(dir / "top/a"));

    // This older file must be overwritten. The trailing slash on the source below must not shift
    // the relative paths either.
    dir.WriteFile("all/a/x.txt", "old");
    EXPECT_TRUE(Folder::CopyFilesToRootPath(dir / "src/", dir / "all", SearchOption::AllDirectories));
    EXPECT_EQ(Read(dir / "all/a/x.txt"), "a");
    EXPECT_EQ(Read(dir / "all/b/x.txt"), "b");
    EXPECT_EQ(Read(dir / "all/a/deep/y.txt"), "y");
}

TEST(FolderTests, CopyFilesFlattensAndTheLaterNameWins)
{
    Corvel::Testing::TempDir dir;
    MakeSource(dir);
    EXPECT_TRUE(Folder::CopyFiles(dir / "src", dir / "flat", SearchOption::AllDirectories));
    // src/a/x.txt and src/b/x.txt both land on flat/x.txt. The copy from b comes later and
    // replaces the one from a.
    EXPECT_EQ(Read(dir / "flat/x.txt"), "b");
    EXPECT_EQ(Read(dir / "flat/y.txt"), "y");
    EXPECT_EQ(Read(dir / "flat/top.txt"), "top");
    EXPECT_THROW(Folder::CopyFiles(dir / "missing", dir / "flat", SearchOption::AllDirectories), std::exception);
}

TEST(FolderTests, CopyFolderCopiesTheTreeAndSkipsLinkedFolders)
{
    Corvel::Testing::TempDir dir;
    MakeSource(dir);
    // The link points back to an ancestor, so a copy that followed it would descend into itself
    // again and again.
    fs::create_directory_symlink(dir / "src", dir / "src/a/loop");
    EXPECT_TRUE(Folder::CopyFolder(dir / "src", dir / "copy"));
    EXPECT_EQ(Read(dir / "copy/top.txt"), "top");
    EXPECT_EQ(Read(dir / "copy/a/deep/y.txt"), "y");
    EXPECT_EQ(Read(dir / "copy/b/x.txt"), "b");
    EXPECT_FALSE(fs::exists(dir / "copy/a/loop"));
    EXPECT_FALSE(Folder::CopyFolder(dir / "missing", dir / "copy2"));
    // A missing source must be noticed before the destination folder is created.
    EXPECT_FALSE(fs::exists(dir / "copy2"));
}
