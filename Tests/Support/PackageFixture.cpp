/*
 * Builds signed packages with the qel-pack program and gives tests a package system to load them
 * with. The shared test package is built on first use and kept; further packages get a folder and
 * a key pair of their own. The fixture restarts the package system for each test, initialises the
 * package on request and drives asynchronous operations by running frames until they finish. The
 * paths handed out point into temporary folders held by static objects, so they outlast the single
 * test.
 */
#include "Tests/Support/PackageFixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Engine/Core/Exception.h"
#include "Engine/Storage/File.h"
#include "Engine/Storage/FileStream.h"
#include "Engine/Storage/Storage.h"
#include "Tests/Support/RealTimeFrames.h"

namespace CorvelTest {

namespace {

// A non-zero status, which includes a missing tool, throws, so callers can read the built files
// right away. The tool's output is discarded; the arguments in the exception are what identifies a
// failed run.
void Run(const std::string& args)
{
    const std::string command = std::string(CORVEL_BINARY_DIR) + "/bin/qel-pack " + args + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw Corvel::Exception("qel-pack failed: " + args);
}

// The file paths are relative to the content folder and have to match the files that
// `TestPackage::Get` writes. Hero depends on Title, which lies in another bundle, so loading it
// involves two bundles.
const char* kDescription = R"({
  "packageName": "TestPackage",
  "packageVersion": "1.0.0",
  "bundles": [
    { "name": "texts", "buildin": true, "assets": [
        { "file": "Texts/Title.txt", "address": "Title", "tags": ["ui", "preload"] },
        { "file": "Texts/Settings.asset.json", "address": "Settings" },
        { "file": "Texts/Levels.txt", "address": "Levels", "tags": ["ui", "levels"],
          "subAssets": [ { "name": "Level1", "file": "Texts/Level1.txt" }, { "name": "Level2", "file": "Texts/Level2.txt" } ] } ] },
    { "name": "prefabs", "buildin": true, "assets": [
        { "file": "Prefabs/Hero.template.json", "address": "Hero", "dependencies": ["Title"], "tags": ["preload"] } ] },
    { "name": "config", "kind": "offset", "buildin": true, "assets": [
        { "file": "Config/GameConfig.asset.json", "address": "GameConfig", "tags": ["preload"] } ] },
    { "name": "levels", "assets": [ { "file": "Scenes/Arena.scene.json", "address": "Arena" } ] },
    { "name": "readme", "raw": true, "assets": [ { "file": "Raw/readme.txt", "address": "Readme" } ] },
    { "name": "lobby", "buildin": true, "assets": [ { "file": "Scenes/Lobby.scene.json", "address": "Lobby" } ] },
    { "name": "vault", "kind": "memory", "buildin": true, "assets": [ { "file": "Texts/Vault.txt", "address": "Vault" } ] }
  ]
})";

} // namespace

const TestPackage& TestPackage::Get()
{
    // Declared before the package, so the folder exists when the initialiser runs and is destroyed
    // after the package. If the initialiser throws, the next call runs it again on the same
    // folder.
    static Corvel::Testing::TempDir dir;
    static TestPackage package = [] {
        TestPackage p;
        dir.WriteFile("content/Texts/Title.txt", "Hello");
        dir.WriteFile("content/Texts/Levels.txt", "levels");
        dir.WriteFile("content/Texts/Level1.txt", "one");
        dir.WriteFile("content/Texts/Settings.asset.json", R"({ "class": "Tests.PackageSettings", "fields": { "Speed": 7 } })");
        dir.WriteFile("content/Texts/Level2.txt", "two");
        dir.WriteFile("content/Prefabs/Hero.template.json",
                      R"({ "name": "Hero", "children": [ { "name": "Weapon" } ] })");
        dir.WriteFile("content/Config/GameConfig.asset.json", R"({ "speed": 3 })");
        dir.WriteFile("content/Scenes/Arena.scene.json",
                      R"({ "objects": [ { "name": "ArenaRoot" }, { "name": "ArenaLight" } ] })");
        dir.WriteFile("content/Raw/readme.txt", "read me\n");
        dir.WriteFile("content/Scenes/Lobby.scene.json", R"({ "objects": [ { "name": "LobbyRoot" } ] })");
        dir.WriteFile("content/Texts/Vault.txt", "kept in memory");
        dir.WriteFile("package.json", kDescription);
        // `/` binds tighter than `+`, so the path is joined before it is appended. The name is a
        // stem: the build below signs with key.key, and key.pub is read back for verification.
        Run("keygen --out " + dir / "key");
        // Nothing is signed with this pair; its public half gives tests a key that does not match
        // the package.
        Run("keygen --out " + dir / "other");
        Run("build --content " + dir / "content" + " --description " + dir / "package.json" + " --key " + dir / "key.key" +
            " --out " + dir / "server" + " --buildin-out " + dir / "buildin");
        p.ServerDir = dir / "server";
        p.BuildinDir = dir / "buildin";
        p.PublicKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(dir / "key.pub"), "public key");
        p.OtherKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(dir / "other.pub"), "public key");
        return p;
    }();
    return package;
}

std::uint64_t TestDecryption::GetFileOffset(const Corvel::DecryptFileInfo& info)
{
    if (Throw)
        throw Corvel::Exception("No key for " + info.BundleName + ".");
    // Has to agree with where qel-pack starts the data of an offset bundle, or reading would begin
    // at the wrong byte.
    return 32;
}

std::vector<std::uint8_t> TestDecryption::LoadFromMemory(const Corvel::DecryptFileInfo& info)
{
    if (Throw)
        throw Corvel::Exception("No key for " + info.BundleName + ".");
    // Counted after the check above, so a refused bundle leaves the count alone.
    ++MemoryLoads;
    std::vector<std::uint8_t> bytes = Corvel::File::ReadAllBytes(info.FileLoadPath);
    // XOR with the same key undoes itself: a stored 0xCC ^ 0xA7 (167) gives 0x6B, the letter "k".
    for (std::uint8_t& b : bytes)
        b ^= kScrambleKey;
    return bytes;
}

// The test package has no bundle of a stream kind, so a call here ends in an exception instead of
// returning a null stream.
std::unique_ptr<Corvel::Stream> TestDecryption::LoadFromStream(const Corvel::DecryptFileInfo&)
{
    throw Corvel::NotSupportedException("stream bundles");
}

void InstallBuildinPackage(const std::string& name, const std::string& buildinDir)
{
    const std::filesystem::path target = std::filesystem::path(Corvel::Storage::GetStreamingAssetsPath()) / "Packages" / name;
    // The copy below creates only the last folder of the target, so the parents have to exist
    // first. A folder that is already there is no error.
    std::filesystem::create_directories(target);
    // Files of the same name are replaced, while files that only the target has stay.
    std::filesystem::copy(buildinDir, target,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void PackageFixture::SetUp()
{
    // The engine comes up first. Building the shared package here makes a qel-pack failure show in
    // the set-up and not in the middle of a test.
    EngineFixture::SetUp();
    (void)TestPackage::Get();
    // Drops what is left of an earlier package system, so that the test starts with a new one.
    Corvel::PackageSystem::Destroy();
    Corvel::PackageSystem::Initialize();
}

void PackageFixture::TearDown()
{
    // The clock, time slice and verify level are set through static calls, so a test's changes
    // would otherwise reach the next test. The engine goes down last, in the reverse order of
    // `SetUp`.
    Corvel::PackageSystem::Destroy();
    Corvel::PackageSystem::Internal::SetClock(nullptr);
    Corvel::PackageSystem::SetOperationSystemMaxTimeSlice(30);
    Corvel::PackageSystem::SetCacheVerifyLevel(Corvel::CacheVerifyLevel::Middle);
    EngineFixture::TearDown();
}

Corvel::OfflinePlayModeParameters PackageFixture::OfflineParams() const
{
    Corvel::OfflinePlayModeParameters params;
    params.PublicKey = TestPackage::Get().PublicKey;
    params.BuildinRootDirectory = TestPackage::Get().BuildinDir;
    // This is the object the test holds too, so it can set `Throw` or read `MemoryLoads` while the
    // package uses it.
    params.DecryptionServices = m_Decryption;
    return params;
}

// Takes the existing package if there is one and creates it otherwise. Running out of time is a
// non-fatal test failure, so the package is returned even then; a finished operation does not yet
// mean a successful one.
std::shared_ptr<Corvel::AssetPackage> PackageFixture::InitPackage(const Corvel::InitializeParameters& params)
{
    auto package = Corvel::PackageSystem::GetPackage(TestPackage::Name);
    if (!package)
        package = Corvel::PackageSystem::CreatePackage(TestPackage::Name);
    auto op = package->InitializeAsync(params);
    EXPECT_TRUE(RunUntilDone(*op));
    return package;
}

bool PackageFixture::RunUntilDone(const Corvel::AsyncOperationBase& op)
{
    // The limit is 10 seconds of real time, not game time. Capturing `op` by reference is enough
    // because the frames run before this returns.
    return Corvel::Testing::RunFramesUntil([&] { return op.IsDone(); }, 10.0);
}

BuiltPackage BuildPackage(const std::vector<std::pair<std::string, std::string>>& files, const std::string& description)
{
    // Static, so the returned paths stay valid after the call. The pointers keep each folder
    // object in place when the vector grows, as moving it would break the reference `dir`.
    static std::vector<std::unique_ptr<Corvel::Testing::TempDir>> dirs;
    auto& dir = *dirs.emplace_back(std::make_unique<Corvel::Testing::TempDir>());
    for (const auto& [path, text] : files)
        dir.WriteFile("content/" + path, text);
    dir.WriteFile("package.json", description);
    // Each call makes a new key pair, so the public key returned belongs to this package alone.
    Run("keygen --out " + dir / "key");
    Run("build --content " + dir / "content" + " --description " + dir / "package.json" + " --key " + dir / "key.key" +
        " --out " + dir / "server" + " --buildin-out " + dir / "buildin");
    BuiltPackage p;
    p.ServerDir = dir / "server";
    p.BuildinDir = dir / "buildin";
    p.PublicKey = Corvel::PackageSignature::ParseKey(Corvel::File::ReadAllText(dir / "key.pub"), "public key");
    return p;
}

} // namespace CorvelTest
