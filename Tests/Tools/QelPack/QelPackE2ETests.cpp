/*
 * Runs the built qel-pack program as a separate process and checks its exit codes, its messages
 * and the files it leaves. One test packs the sample content with a new key and reads it back
 * through the engine's own package loaders, one feeds the program bad input, and one checks the
 * package that the build itself produced. The program and the sample content must already exist
 * under CORVEL_BINARY_DIR. Files written by the tests go to a TempDir, so runs do not disturb each
 * other.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Exception.h"
#include "Engine/Packages/BuildinFileList.h"
#include "Engine/Packages/BundleFile.h"
#include "Engine/Packages/PackageManifest.h"
#include "Engine/Packages/PackageVersionFile.h"
#include "Engine/Packages/Sha256.h"
#include "Engine/Storage/File.h"
#include "GameFramework/Resource/BundleStream.h"
#include "GameFramework/Resource/ResourceManagerServices.h"
#include "GameFramework/Utility/UtilityVerifier.h"
#include "Tests/Support/TempDir.h"

using namespace Corvel;

#include "Tests/Support/Shell.h"

namespace {

// The program reports errors on standard error, so the redirection is what puts them into
// `output`. The shell splits `args`, so a path in it must not contain spaces or shell characters.
ShellResult RunPack(const std::string& args)
{
    return RunShell(std::string(CORVEL_BINARY_DIR) + "/bin/qel-pack " + args + " 2>&1");
}

// The sample package's content as the build packs it: its sources plus the built sample code modules.
const std::string kSample = std::string(CORVEL_BINARY_DIR) + "/Content/PackageSource/DefaultPackage";

/// Loads a package folder as a client would: version file, then the signed manifest; checks every
/// bundle file's size, CRC-32 and SHA-256 against the manifest.
PackageManifest LoadPackage(const std::string& dir, const std::string& packageName, const PackageSignature::Key& publicKey)
{
    // The version file has to be read first, because the names of the manifest and signature files
    // contain the version it gives.
    const std::string version = PackageVersionFile::Parse(File::ReadAllText(dir + "/" + PackageVersionFile::FileName(packageName)));
    const std::vector<std::uint8_t> manifestBytes =
        File::ReadAllBytes(dir + "/" + PackageManifest::ManifestFileName(packageName, version));
    // LoadSigned throws when the signature does not fit the key; the first test relies on this
    // with a second key pair.
    PackageManifest m = PackageManifest::LoadSigned(
        manifestBytes, File::ReadAllText(dir + "/" + PackageManifest::SignatureFileName(packageName, version)), publicKey);
    // An ASSERT cannot be used here, since it returns without a value and this function returns a
    // manifest.
    EXPECT_EQ(m.PackageVersion, version);
    return m;
}

// Checks one bundle file on disk against its manifest record; callers loop over the bundles
// themselves. The three checks are EXPECTs, so a damaged file reports every property that differs,
// each with the file's name.
void ExpectFileMatches(const std::string& path, const PackageBundleRecord& b)
{
    const std::vector<std::uint8_t> file = File::ReadAllBytes(path);
    EXPECT_EQ(static_cast<std::int64_t>(file.size()), b.FileSize) << b.FileName;
    // The cast compares the checksums as unsigned 32-bit values, whatever integer type GetCrc32
    // returns.
    EXPECT_EQ(static_cast<std::uint32_t>(QEL::Utility::Verifier::GetCrc32(file)), b.FileCRC) << b.FileName;
    Sha256 sha;
    sha.Update(file);
    EXPECT_EQ(Sha256::ToHex(sha.Final()), b.FileHash) << b.FileName;
}

} // namespace

TEST(QelPackE2ETests, BuildsASignedPackageThatReadsBackAsItsSources)
{
    Testing::TempDir dir;
    // `/` binds tighter than `+`, so `dir / "k"` becomes a full path before it is appended to the
    // arguments. In the same way `dir / "cdn/" + name` joins the folder first and then adds the
    // name.
    const ShellResult keygen = RunPack("keygen --out " + dir / "k");
    ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
    struct stat st{};
    ASSERT_EQ(::stat((dir / "k.key").c_str(), &st), 0);
    // The mask drops the file-type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The same prefix again must fail, and the key files of the first run are the ones used from
    // here on.
    const ShellResult again = RunPack("keygen --out " + dir / "k");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.output.find("already exists; qel-pack keygen does not overwrite keys."), std::string::npos);

    const ShellResult build = RunPack("build --content " + kSample + " --description " + kSample + "/package.json --key " +
                                 dir / "k.key" + " --out " + dir / "cdn" + " --buildin-out " + dir / "buildin" +
                                 " --buildin-list " + dir / "res/BuildinFileManifest.asset.json");
    ASSERT_EQ(build.exitCode, 0) << build.output;
    // The whole output is compared, so adding an asset or bundle to the sample package means
    // changing these counts. Of the 10 bundles only "scenes" is not built in, which gives the 9.
    EXPECT_EQ(build.output, "qel-pack: DefaultPackage 1.0.0: 15 assets in 10 bundles (9 built in)\n");

    const PackageSignature::Key publicKey = PackageSignature::ParseKey(File::ReadAllText(dir / "k.pub"), "public key");
    const PackageManifest m = LoadPackage(dir / "cdn", "DefaultPackage", publicKey);
    // The build above had no --scramble-key and so used BundleStream::KEY; reading needs the same
    // code.
    QEL::GameDecryptionServices services(QEL::BundleStream::KEY);
    for (const PackageBundleRecord& b : m.Bundles)
        ExpectFileMatches(dir / "cdn/" + b.FileName, b);
    for (const PackageAssetRecord& a : m.Assets) {
        const PackageBundleRecord& b = *m.FindBundle(a.BundleName);
        const std::vector<std::uint8_t> source = File::ReadAllBytes(kSample + "/" + a.AssetPath);
        // A raw bundle holds exactly one asset, so its whole decoded content is compared with the
        // source and no entry is looked up.
        if (b.IsRawFile) {
            EXPECT_EQ(BundleFile::ReadRaw(b, dir / "cdn/" + b.FileName, &services), source) << a.Address;
            continue;
        }
        BundleReader r = BundleFile::Open(b, dir / "cdn/" + b.FileName, &services);
        // A bundle carries its own copy of each asset's path, type and tags. These must agree with
        // the manifest, and the bytes must equal the source file.
        const BundleAssetEntry* e = r.FindByAddress(a.Address);
        ASSERT_NE(e, nullptr) << a.Address;
        EXPECT_EQ(e->Path, a.AssetPath);
        EXPECT_EQ(e->Type, a.AssetType);
        EXPECT_EQ(e->Tags, a.AssetTags);
        EXPECT_EQ(r.ReadAsset(*e), source) << a.Address;
        // In the sample content a sub-asset comes from a text file in Config/ that bears its name.
        for (const BundleSubAsset& s : e->SubAssets)
            EXPECT_EQ(r.ReadSubAsset(s), File::ReadAllBytes(kSample + "/Config/" + s.Name + ".txt")) << s.Name;
    }
    EXPECT_EQ(m.FindAsset("Sample")->AssetType, "Scene");
    EXPECT_EQ(m.FindAsset("Click")->AssetType, "AudioClip");
    // Comparing vectors also fixes the order of the dependencies, not just which bundles are
    // listed.
    EXPECT_EQ(m.FindAsset("Sample")->DependBundles, (std::vector<std::string>{"texts", "config"}));
    EXPECT_EQ(m.FindBundle("scenes")->Kind, BundleKind::Scrambled);
    EXPECT_EQ(m.FindBundle("config")->Kind, BundleKind::Offset);
    EXPECT_EQ(m.FindAsset("Levels")->AssetTags, std::vector<std::string>{"config"});

    // The built-in folder holds the built-in bundles and the signed manifest; the list names them.
    const std::vector<std::string> buildin =
        BuildinFileList::Parse(File::ReadAllText(dir / "res/BuildinFileManifest.asset.json"));
    // The list holds file names, so each bundle name is translated through the manifest. The order
    // counts as well, because whole vectors are compared.
    std::vector<std::string> expectedBuildin;
    for (const char* name : {"texts", "config", "audio", "readme", "hotfix_GameBase", "hotfix_Net", "hotfix_GameProto",
                             "hotfix_GameLogic", "hotfix_metadata"})
        expectedBuildin.push_back(m.FindBundle(name)->FileName);
    EXPECT_EQ(buildin, expectedBuildin);
    // The built-in folder gets the full manifest, including the record of "scenes", although that
    // bundle's file is not there.
    EXPECT_EQ(LoadPackage(dir / "buildin", "DefaultPackage", publicKey).ToJson(), m.ToJson());
    // The three extra files are the version file, the manifest and its signature, so 9 bundles
    // make 12 files.
    EXPECT_EQ(Directory::GetFiles(dir / "buildin").size(), buildin.size() + 3);
    EXPECT_FALSE(File::Exists(dir / "buildin/" + m.FindBundle("scenes")->FileName));

    // Another key does not verify it.
    ASSERT_EQ(RunPack("keygen --out " + dir / "other").exitCode, 0);
    const PackageSignature::Key otherKey = PackageSignature::ParseKey(File::ReadAllText(dir / "other.pub"), "public key");
    EXPECT_THROW((void)LoadPackage(dir / "cdn", "DefaultPackage", otherKey), Exception);
}

// Separates the two kinds of failure: exit code 1 when the command line is fine but the work
// fails, and 2 when the command line itself is wrong.
TEST(QelPackE2ETests, RefusesBadDescriptionsAndCommandLines)
{
    Testing::TempDir dir;
    ASSERT_EQ(RunPack("keygen --out " + dir / "k").exitCode, 0);
    dir.WriteFile("content/a.txt", "a");
    // Each call overwrites d.json, so the description of the last case is still there when the
    // loop ends.
    auto buildWith = [&](const std::string& description) {
        dir.WriteFile("d.json", description);
        return RunPack("build --content " + dir / "content" + " --description " + dir / "d.json" + " --key " + dir / "k.key" +
                       " --out " + dir / "out");
    };
    // Message is the program's complete output, line break included, so any extra line fails the
    // case.
    struct Case
    {
        const char* Description;
        const char* Message;
    };
    // Each description breaks one rule and is otherwise usable, so the message shows which check
    // refused it. Where an asset gives no address, the message names it by its file, which is why
    // '../a.txt' appears twice in the first one.
    const Case cases[] = {
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"b","assets":[{"file":"../a.txt"}]}]})",
         "qel-pack: Asset '../a.txt' has the file '../a.txt', which is not a relative path inside the content folder.\n"},
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"b","assets":[{"file":"/etc/hostname"}]}]})",
         "qel-pack: Asset '/etc/hostname' has the file '/etc/hostname', which is not a relative path inside the content "
         "folder.\n"},
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"../b","assets":[{"file":"a.txt"}]}]})",
         "qel-pack: Bundle '../b': a bundle name is 1 to 64 of A-Z a-z 0-9 . _ -.\n"},
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"b","kind":"zip","assets":[{"file":"a.txt"}]}]})",
         "qel-pack: Bundle 'b' has the kind 'zip'; a bundle is \"plain\", \"offset\" or \"scrambled\".\n"},
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"b","assets":[{"file":"a.txt","dependencies":["x"]}]}]})",
         "qel-pack: Asset 'a.txt' depends on the unknown address 'x'.\n"},
        {R"({"packageName":"P","packageVersion":"1","bundles":[{"name":"b","raw":true,"assets":[{"file":"a.txt"},{"file":"a.txt","address":"b"}]}]})",
         "qel-pack: Bundle 'b' is raw and so holds exactly one asset.\n"},
    };
    for (const Case& c : cases) {
        const ShellResult r = buildWith(c.Description);
        EXPECT_EQ(r.exitCode, 1) << c.Description;
        EXPECT_EQ(r.output, c.Message);
    }
    // None of the refused builds may create the output folder, so descriptions have to be checked
    // before anything is written.
    EXPECT_FALSE(Directory::Exists(dir / "out"));

    dir.WriteFile("bad.key", "not a key\n");
    // d.json still holds the faulty raw bundle here. The message is about the key because the key
    // file is read and parsed before the description is looked at.
    const ShellResult badKey = RunPack("build --content " + dir / "content" + " --description " + dir / "d.json" +
                                  " --key " + dir / "bad.key" + " --out " + dir / "out");
    EXPECT_EQ(badKey.exitCode, 1);
    EXPECT_EQ(badKey.output, "qel-pack: The private key file '" + dir / "bad.key" + "' is not 64 hex digits.\n");

    EXPECT_EQ(RunPack("").exitCode, 2);
    EXPECT_EQ(RunPack("build --out x").exitCode, 2);
    // The files a, b and c need not exist: the code 0 is refused as outside 1 to 255 before any of
    // them is opened.
    EXPECT_EQ(RunPack("build --content a --description b --key c --out d --scramble-key 0").exitCode, 2);
    EXPECT_EQ(RunPack("keygen --out x --bogus 1").exitCode, 2);
    // Number parsing stops at the x, and a number must use up the whole option text.
    EXPECT_EQ(RunPack("tone --out " + dir / "t.wav" + " --frequency 440 --seconds 1x").exitCode, 2);
    // These values do parse as numbers, "nan" included, so they pass the command-line checks and
    // are refused when the tone is made. That is why the exit code is 1 and not 2.
    for (const char* range : {"--frequency 0 --seconds 1", "--frequency 440 --seconds 1e9", "--frequency 440 --seconds nan",
                              "--frequency 440 --seconds 1 --rate 100"})
        EXPECT_EQ(RunPack("tone --out " + dir / "t.wav " + range).exitCode, 1) << range;
    EXPECT_FALSE(File::Exists(dir / "t.wav"));
    const ShellResult help = RunPack("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("qel-pack keygen --out PREFIX"), std::string::npos);
}

// Takes the public key from the settings asset that the build produced and verifies both the CDN
// copy and the built-in copy of the package with it. This catches a key in the settings that does
// not belong to the key that signed the package.
TEST(QelPackE2ETests, TheBuildsSamplePackageVerifiesWithTheKeyInTheBuildsSettings)
{
    const std::string content = std::string(CORVEL_BINARY_DIR) + "/Content";
    const nlohmann::json settings = nlohmann::json::parse(File::ReadAllText(content + "/Resources/QELGlobalSettings.asset.json"));
    const std::string key = settings["fields"]["m_GlobalSettings"]["PackagePublicKey"].get<std::string>();
    const PackageSignature::Key publicKey = PackageSignature::ParseKey(key, "public key");
    const PackageManifest server = LoadPackage(content + "/CDN/Android", "DefaultPackage", publicKey);
    const PackageManifest buildin = LoadPackage(content + "/StreamingAssets/Packages/DefaultPackage", "DefaultPackage", publicKey);
    EXPECT_EQ(server.ToJson(), buildin.ToJson());
    for (const std::string& name : BuildinFileList::Parse(File::ReadAllText(content + "/Resources/BuildinFileManifest.asset.json"))) {
        // The list gives file names, so the record is searched by FileName rather than by bundle
        // name. The ASSERT stops the test before an end iterator could be dereferenced.
        const auto it = std::find_if(server.Bundles.begin(), server.Bundles.end(),
                                     [&](const PackageBundleRecord& b) { return b.FileName == name; });
        ASSERT_NE(it, server.Bundles.end()) << name;
        ExpectFileMatches(content + "/StreamingAssets/Packages/DefaultPackage/" + name, *it);
    }
    // The rest of the built-in resources is copied unchanged.
    EXPECT_EQ(settings["fields"]["m_GlobalSettings"]["游戏版本号"], "1.0.0.0");
}
