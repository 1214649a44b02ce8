/*
 * Exercises the storage layer against the real file system: root paths, whole-file reads and
 * writes, enumeration and deletion. The tests work inside temporary folders, so expected paths are
 * built at run time from the folder each test was given. Storage roots, environment variables, the
 * working folder and the before-rename hook are shared by the whole process, so a test sets what
 * it relies on, and changes to the last three are undone within the test. Error cases go through
 * IOMessage, which turns a thrown IOException into text that can be searched for a path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/Storage.h"
#include "Tests/Support/TempDir.h"

using Corvel::Directory;
using Corvel::File;
using Corvel::IOException;
using Corvel::Storage;
using Corvel::Testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        // The old value is copied before the change, because the pointer from getenv may stop
        // being valid once the environment is modified.
        if (const char* old = std::getenv(name))
            m_Old = old;
        // A null value removes the variable for the scope, which differs from setting it to an
        // empty string.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than set to "".
        if (m_Old)
            ::setenv(m_Name, m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object. The string literals passed here do.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

// Returns the message of the IOException that f throws. The fallback text contains no path, so a
// search for one also fails when nothing was thrown. Other exception types pass through to the
// test.
template <class F>
std::string IOMessage(F&& f)
{
    try {
        f();
    } catch (const IOException& e) {
        return e.what();
    }
    return "<no IOException>";
}

// Cuts the folder and one separator from each path: with the folder "/tmp/x", "/tmp/x/d/f.txt"
// becomes "d/f.txt". Each path must start with the folder, because the prefix is skipped by length
// and not compared.
std::vector<std::string> Relative(const TempDir& dir, const std::vector<std::string>& paths)
{
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(p.substr(dir.Path().size() + 1));
    return out;
}

} // namespace

TEST(StorageTests, DefaultRootsFollowTheEnvironmentAndAreCreatedOnUse)
{
    TempDir home;
    Storage::ResetPaths();
    {
        ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
        ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").c_str());
        EXPECT_EQ(Storage::GetPersistentDataPath(), home / "data/Corvel");
        EXPECT_EQ(Storage::GetTemporaryCachePath(), home / "cache/Corvel");
        EXPECT_TRUE(Directory::Exists(home / "data/Corvel"));
        EXPECT_TRUE(Directory::Exists(home / "cache/Corvel"));
    }
    {
        // The paths are not reset between the two blocks, so the getters must read the environment
        // again. A relative XDG_DATA_HOME is passed over in favour of HOME, and so is a missing
        // XDG_CACHE_HOME.
        ScopedEnv homeVar("HOME", home.Path().c_str());
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        ScopedEnv cache("XDG_CACHE_HOME", nullptr);
        EXPECT_EQ(Storage::GetPersistentDataPath(), home / ".local/share/Corvel");
        EXPECT_EQ(Storage::GetTemporaryCachePath(), home / ".cache/Corvel");
    }
    EXPECT_EQ(Storage::GetStreamingAssetsPath(), std::string(CORVEL_CONTENT_DIR) + "/StreamingAssets");
}

TEST(StorageTests, RootsCanBeSetAndDataRootHoldsPersistentAndCache)
{
    Corvel::Testing::TempStorageRoots roots;
    EXPECT_EQ(Storage::GetStreamingAssetsPath(), roots.StreamingAssets());
    // Setting a root creates nothing; the folder appears with the first call of its getter, as the
    // next two lines show.
    EXPECT_FALSE(Directory::Exists(roots.Persistent()));
    EXPECT_EQ(Storage::GetPersistentDataPath(), roots.Persistent());
    EXPECT_TRUE(Directory::Exists(roots.Persistent()));
    EXPECT_EQ(Storage::GetTemporaryCachePath(), roots.Cache());

    // A relative root is fixed against the working folder when set; trailing slashes go.
    const std::string cwd = fs::current_path().string();
    // The working folder changes only around the two setters. Going back before the getters run
    // proves that the relative paths were resolved when set: "rel/" must still give the folder
    // under Root.
    ASSERT_EQ(::chdir(roots.Root().Path().c_str()), 0);
    Storage::SetDataRoot("rel/");
    Storage::SetStreamingAssetsPath("assets//");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(Storage::GetPersistentDataPath(), roots.Root() / "rel/Persistent");
    EXPECT_EQ(Storage::GetTemporaryCachePath(), roots.Root() / "rel/Cache");
    EXPECT_EQ(Storage::GetStreamingAssetsPath(), roots.Root() / "assets");
    EXPECT_THROW(Storage::SetDataRoot(""), Corvel::ArgumentException);

    // A file where the folder should be is an error naming the path.
    const std::string blocked = roots.Root().WriteFile("blocked", "x");
    Storage::SetPersistentDataPath(blocked);
    EXPECT_NE(IOMessage([] { (void)Storage::GetPersistentDataPath(); }).find(blocked), std::string::npos);
}

TEST(StorageTests, FileReadWriteDeleteAndErrorsNamePaths)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 0, 255};
    File::WriteAllBytes(path, bytes);
    EXPECT_TRUE(File::Exists(path));
    EXPECT_EQ(File::ReadAllBytes(path), bytes);
    EXPECT_EQ(File::GetLength(path), 5);
    File::WriteAllText(path, "短い");
    EXPECT_EQ(File::ReadAllText(path), "短い");
    // Writing an empty text must leave an empty file, not the bytes of the longer text before it.
    File::WriteAllText(path, "");
    EXPECT_EQ(File::ReadAllText(path), "");

    EXPECT_FALSE(File::Exists(dir.Path()));
    EXPECT_TRUE(Directory::Exists(dir.Path()));
    const std::string missing = dir / "missing.txt";
    // Four different failures: a missing file, a folder read as a file, a missing parent folder
    // and the length of a missing file. The search text includes the opening quote, so the message
    // must quote a path that starts with the test's folder.
    for (const std::string& message :
         {IOMessage([&] { (void)File::ReadAllBytes(missing); }), IOMessage([&] { (void)File::ReadAllText(dir.Path()); }),
          IOMessage([&] { File::WriteAllText(dir / "no/such/folder/x", "x"); }),
          IOMessage([&] { (void)File::GetLength(missing); })})
        EXPECT_NE(message.find("'" + dir.Path()), std::string::npos) << message;

    // Root ignores permission bits, so the read would succeed there and the check would fail.
    if (::geteuid() != 0) {
        const std::string locked = dir.WriteFile("locked", "secret");
        fs::permissions(locked, fs::perms::none);
        EXPECT_NE(IOMessage([&] { (void)File::ReadAllText(locked); }).find(locked), std::string::npos);
    }

    // Deleting reports whether a file was there: true the first time, false once it is gone. A
    // folder is an error instead.
    EXPECT_TRUE(File::Delete(path));
    EXPECT_FALSE(File::Delete(path));
    EXPECT_FALSE(File::Exists(path));
    EXPECT_THROW(File::Delete(dir.Path()), IOException);
}

TEST(StorageTests, AtomicWriteKeepsOldContentWhenInterruptedBeforeRename)
{
    TempDir dir;
    const std::string path = dir / "state.json";
    File::WriteAllText(path, "old content");

    // An own type, unrelated to the engine's exceptions, so the EXPECT_THROW below can be met only
    // by the throw in the hook.
    struct Crash
    {
    };
    std::string tempSeen;
    // The hook runs when the temporary file is written but has not yet replaced the target.
    // Throwing from it stops the write at exactly that point.
    File::Internal::SetBeforeRenameHook([&](const std::string& temp, const std::string& target) {
        tempSeen = temp;
        EXPECT_EQ(target, path);
        EXPECT_EQ(File::ReadAllText(temp), "new content"); // complete before the rename
        throw Crash{};
    });
    EXPECT_THROW(File::WriteAllText(path, "new content"), Crash);
    // The hook captures locals by reference and throws on each call, so it must be removed before
    // the next write and before this test returns.
    File::Internal::SetBeforeRenameHook(nullptr);

    EXPECT_EQ(File::ReadAllText(path), "old content");
    // A rename replaces the target in one step only within one file system, hence the check for
    // the same folder.
    EXPECT_EQ(fs::path(tempSeen).parent_path(), fs::path(dir.Path())) << "temporary file in the same folder";
    EXPECT_TRUE(File::Exists(tempSeen)) << "a crash leaves the temporary file behind";

    // The next write goes through and leaves no temporary file of its own.
    File::WriteAllText(path, "newer content");
    EXPECT_EQ(File::ReadAllText(path), "newer content");
    // The leftover of the simulated crash is removed first, so that a further file in the listing
    // could only come from the second write.
    File::Delete(tempSeen);
    EXPECT_EQ(Directory::GetFiles(dir.Path()), std::vector<std::string>{path});
}

TEST(StorageTests, EnumerationIsSortedAndDoesNotDescendIntoLinks)
{
    TempDir outside;
    outside.WriteFile("keep/deep.txt", "x");
    TempDir dir;
    dir.WriteFile("b.txt", "b");
    dir.WriteFile("a.txt", "a");
    dir.WriteFile("d/e/c.txt", "c");
    dir.WriteFile("d/f.txt", "f");
    fs::create_directory_symlink(outside.Path(), dir / "link");

    EXPECT_EQ(Relative(dir, Directory::GetFiles(dir.Path())), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Sorting goes by the whole path, so "d/e/c.txt" comes before "d/f.txt" although it lies
    // deeper. The file behind the link must not appear.
    EXPECT_EQ(Relative(dir, Directory::GetFiles(dir.Path(), true)),
              (std::vector<std::string>{"a.txt", "b.txt", "d/e/c.txt", "d/f.txt"}));
    // The link to a folder is itself listed as a folder, but "link/keep" is absent from the
    // recursive list below.
    EXPECT_EQ(Relative(dir, Directory::GetDirectories(dir.Path())), (std::vector<std::string>{"d", "link"}));
    EXPECT_EQ(Relative(dir, Directory::GetDirectories(dir.Path(), true)),
              (std::vector<std::string>{"d", "d/e", "link"}));
    EXPECT_NE(IOMessage([&] { (void)Directory::GetFiles(dir / "nope"); }).find(dir / "nope"), std::string::npos);
}

TEST(StorageTests, RecursiveDeleteRemovesLinksNotTheirTargets)
{
    TempDir outside;
    const std::string outsideFile = outside.WriteFile("keep/deep.txt", "precious");
    TempDir dir;
    const std::string tree = dir / "tree";
    dir.WriteFile("tree/a.txt", "a");
    dir.WriteFile("tree/sub/b.txt", "b");
    Directory::CreateDirectory(tree + "/sub/empty/deeper");
    // Three kinds of link lie in the tree: to a folder, to a file and to nothing. Following the
    // first would delete files outside the tree, and the last looks missing to a check that
    // follows links.
    fs::create_directory_symlink(outside / "keep", tree + "/sub/dirlink");
    fs::create_symlink(outsideFile, tree + "/filelink");
    fs::create_symlink(dir / "dangling-target", tree + "/dangling");

    EXPECT_THROW(Directory::Delete(tree), IOException) << "not empty";
    EXPECT_TRUE(Directory::Delete(tree, true));
    // symlink_status looks at the name itself without following it, so a leftover link would be
    // noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(File::ReadAllText(outsideFile), "precious");
    EXPECT_FALSE(Directory::Delete(tree, true)) << "missing folder";

    // A link given as the folder itself: the link goes, the target stays.
    fs::create_directory_symlink(outside / "keep", dir / "toplink");
    EXPECT_TRUE(Directory::Delete(dir / "toplink", true));
    EXPECT_EQ(File::ReadAllText(outsideFile), "precious");

    Directory::CreateDirectory(dir / "x/y/z");
    // Creating a folder that already exists is not an error.
    Directory::CreateDirectory(dir / "x/y/z");
    EXPECT_TRUE(Directory::Exists(dir / "x/y/z"));
    EXPECT_TRUE(Directory::Delete(dir / "x/y/z"));
    // The parent is a plain file, so no folder can be made below it.
    EXPECT_THROW(Directory::CreateDirectory(dir.WriteFile("plain", "") + "/sub"), IOException);
}
