/*
 * Checks path normalisation, the conversion to URL form, and the removal of empty directory trees.
 * The text functions work on strings alone, while the removal tests build real folders. Removal
 * works per branch: empty ones go even if a file elsewhere keeps the root alive, and the result
 * tells whether the root itself was removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityPath.h"
#include "Tests/Support/TempDir.h"

using QEL::Utility::Path;
namespace fs = std::filesystem;

TEST(PathTests, RegularAndRemotePaths)
{
    EXPECT_EQ(Path::GetRegularPath("a\\b\\c"), "a/b/c");
    // An absent path stays absent and does not turn into an empty one.
    EXPECT_EQ(Path::GetRegularPath(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(Path::GetRegularPath(std::optional<std::string>("x\\y")), std::optional<std::string>("x/y"));

    struct Case
    {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"/data/x", "file:///data/x"},
        {"C:\\x", "file:///C:/x"},
        {"data/x", "file:///data/x"},
        {"http:\\\\h\\a", "http://h/a"},
        {"jar:file:///a!/b", "jar:file:///a!/b"},
        {"//srv/share", "file:////srv/share"}, // one pass: each "file:////" shortened once
        {"", "file:///"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path::GetRemotePath(std::string(c.In)), c.Out) << c.In;
    EXPECT_EQ(Path::GetRemotePath(std::optional<std::string>()), std::nullopt);
}

TEST(PathTests, RemoveEmptyDirectoryRemovesEmptyBranchesAndKeepsThoseWithFiles)
{
    Corvel::Testing::TempDir dir;
    fs::create_directories(dir / "empty/a/b");
    fs::create_directories(dir / "empty/c");
    // Children have to be removed before their parents, because a and empty become empty only
    // after what they hold is gone.
    EXPECT_TRUE(Path::RemoveEmptyDirectory(dir / "empty"));
    EXPECT_FALSE(fs::exists(dir / "empty"));

    fs::create_directories(dir / "mixed/gone/deeper");
    dir.WriteFile("mixed/kept/deep/file.txt", "x");
    EXPECT_FALSE(Path::RemoveEmptyDirectory(dir / "mixed"));
    EXPECT_FALSE(fs::exists(dir / "mixed/gone"));
    EXPECT_TRUE(fs::exists(dir / "mixed/kept/deep/file.txt"));

    EXPECT_FALSE(Path::RemoveEmptyDirectory(dir / "missing"));
    // An empty path is an argument error, unlike a missing folder, which just gives false.
    EXPECT_THROW(Path::RemoveEmptyDirectory(""), QEL::GameFrameworkException);
}

TEST(PathTests, RemoveEmptyDirectoryDoesNotFollowLinks)
{
    Corvel::Testing::TempDir dir;
    fs::create_directories(dir / "outside/emptyTarget");
    fs::create_directories(dir / "tree/sub");
    fs::create_directory_symlink(dir / "outside", dir / "tree/sub/link");
    // The link counts as content, so sub and tree both stay. Following it would have removed the
    // empty folder outside the tree.
    EXPECT_FALSE(Path::RemoveEmptyDirectory(dir / "tree"));
    EXPECT_TRUE(fs::exists(dir / "outside/emptyTarget"));
    EXPECT_TRUE(fs::is_symlink(dir / "tree/sub/link"));
}
