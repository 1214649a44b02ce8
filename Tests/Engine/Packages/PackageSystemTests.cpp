/*
 * Takes a package through start, update, download, load and cache clearing in the editor, offline,
 * host and web play modes, using a signed test build and HTTP servers that can be told to fail.
 * Asynchronous work needs frames, so the tests start an operation, run frames until it is done and
 * then read its status. An update goes in a fixed order: version, manifest, downloader, load.
 * Destroying and initializing the package system plays a restart, and reusing the same parameters
 * keeps the same cache folder. Request counts show whether files came from disk or from the
 * network.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Engine/Packages/PackageSystem.h"
#include "Engine/Storage/File.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/HttpTestServer.h"
#include "Tests/Support/PackageFixture.h"
#include "Tests/Support/RealTimeFrames.h"

using namespace Corvel;
using CorvelTest::TestPackage;
using Corvel::Testing::HttpFault;
using Corvel::Testing::HttpTestServer;
using Corvel::Testing::TempDir;

namespace {

// Joins base and file name with one slash, so the bases passed in must not end in one: a base
// ending in /pkg and TestPackage.version give /pkg/TestPackage.version, the path that the request
// counts look for.
class BaseUrlRemote final : public IRemoteServices
{
public:
    BaseUrlRemote(std::string main, std::string fallback) : m_Main(std::move(main)), m_Fallback(std::move(fallback)) {}
    std::string GetRemoteMainURL(const std::string& fileName) override { return m_Main + "/" + fileName; }
    std::string GetRemoteFallbackURL(const std::string& fileName) override { return m_Fallback + "/" + fileName; }

private:
    std::string m_Main, m_Fallback;
};

/// Files that lie in a folder count as built in.
class FolderQuery final : public IBuildinQueryServices
{
public:
    explicit FolderQuery(std::string folder) : m_Folder(std::move(folder)) {}
    // The package name is ignored and the disk is asked at every call. Over an empty folder
    // nothing counts as built in, which is how the host tests make every bundle remote.
    bool Query(const std::string&, const std::string& fileName) override { return File::Exists(m_Folder + "/" + fileName); }

private:
    std::string m_Folder;
};

class PackageSystemTests : public CorvelTest::PackageFixture
{
protected:
    // Root folder and query service get the same folder, so what the query calls built in is also
    // what lies under the root. Passing one address twice makes a single server play both main and
    // fallback.
    HostPlayModeParameters HostParams(const std::string& buildin, const std::string& main, const std::string& fallback) const
    {
        HostPlayModeParameters params;
        params.PublicKey = TestPackage::Get().PublicKey;
        params.BuildinRootDirectory = buildin;
        params.CacheRootDirectory = m_Storage.Root() / "PackageCache";
        params.DecryptionServices = m_Decryption;
        params.BuildinQueryServices = std::make_shared<FolderQuery>(buildin);
        params.RemoteServices = std::make_shared<BaseUrlRemote>(main, fallback);
        return params;
    }

    // A failed load comes back as its error in angle brackets, so a comparison with the expected
    // text prints the reason instead of ending in a null access. The text is copied out before
    // Release, and both outcomes release the handle.
    static std::string TitleText(AssetPackage& package)
    {
        auto handle = package.LoadAssetSync("Title");
        auto text = handle->GetAssetObject<TextAsset>();
        std::string out = text ? text->GetText() : "<" + handle->LastError() + ">";
        handle->Release();
        return out;
    }

    static std::string ManifestName(const std::string& version)
    {
        return PackageManifest::ManifestFileName(TestPackage::Name, version);
    }
};

TEST_F(PackageSystemTests, EveryPlayModeInitializesAndLoads)
{
    const TestPackage& pkg = TestPackage::Get();
    HttpTestServer server;
    server.ServeFolder(pkg.ServerDir, "/pkg/");
    EditorSimulateModeParameters editor;
    editor.PublicKey = pkg.PublicKey;
    editor.DecryptionServices = m_Decryption;
    // The helper finds the local build in the streaming-assets folder.
    const std::string local = m_Storage.StreamingAssets() + "/Packages/TestPackage";
    std::filesystem::create_directories(local);
    std::filesystem::copy(pkg.ServerDir, local, std::filesystem::copy_options::recursive);
    editor.SimulateManifestFilePath = EditorSimulateModeHelper::SimulateBuild(TestPackage::Name);
    EXPECT_EQ(editor.SimulateManifestFilePath, local + "/" + ManifestName("1.0.0"));
    EXPECT_EQ(EditorSimulateModeHelper::SimulateBuild("Unknown"), "");
    const HostPlayModeParameters host = HostParams(pkg.BuildinDir, server.Url("/pkg"), server.Url("/pkg"));
    WebPlayModeParameters web;
    web.PublicKey = pkg.PublicKey;
    web.BuildinRootDirectory = pkg.BuildinDir;
    web.CacheRootDirectory = m_Storage.Root() / "WebCache";
    web.DecryptionServices = m_Decryption;
    web.BuildinQueryServices = host.BuildinQueryServices;
    web.RemoteServices = host.RemoteServices;
    const OfflinePlayModeParameters offline = OfflineParams();

    const std::pair<const char*, const InitializeParameters*> modes[] = {
        {"editor", &editor}, {"offline", &offline}, {"host", &host}, {"web", &web}};
    for (const auto& [name, params] : modes) {
        SCOPED_TRACE(name);
        // All rounds use the same package name, so the system is rebuilt each time; otherwise the
        // second mode would meet a package that is initialized already and be refused.
        PackageSystem::Destroy();
        PackageSystem::Initialize();
        auto package = InitPackage(*params);
        ASSERT_EQ(package->InitializeStatus(), OperationStatus::Succeed);
        EXPECT_EQ(package->GetPlayMode(), params->PlayMode());
        EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
        EXPECT_EQ(TitleText(*package), "Hello");
        // The offset bundle goes through the decryption hook.
        auto config = package->LoadAssetSync("GameConfig");
        ASSERT_TRUE(config->GetAssetObject<DataAsset>()) << config->LastError();
        EXPECT_EQ(config->GetAssetObject<DataAsset>()->GetData()["speed"], 3);
        // Remote-only bundles lie beside the simulated manifest; offline they do not exist; host and web
        // must download them first.
        const bool local = params->PlayMode() == PackagePlayMode::EditorSimulateMode;
        auto arena = package->LoadAssetSync("Arena");
        EXPECT_EQ(arena->Status(), local ? OperationStatus::Succeed : OperationStatus::Failed) << arena->LastError();
        const bool remote = params->PlayMode() == PackagePlayMode::HostPlayMode || params->PlayMode() == PackagePlayMode::WebPlayMode;
        // A failed load alone does not mean that a download would help: offline, Arena fails as
        // well, yet it is not reported as remote. Title is local in all four modes.
        EXPECT_EQ(package->IsNeedDownloadFromRemote("Arena"), remote);
        EXPECT_FALSE(package->IsNeedDownloadFromRemote("Title"));
    }
    // The server does hold the files, so a request would have been counted. The zero also covers
    // the failed Arena loads: a synchronous load of a remote bundle asks for nothing.
    EXPECT_EQ(server.CountRequests(), 0); // initialisation reads local files only
}

// One package object goes through a failed start, a good one, a refused one and the end of the
// system. The second InitPackage call works on the same object, so the checks can go on reading
// the first pointer.
TEST_F(PackageSystemTests, InitializationRetriesAfterAFailureAndRefusesASecondSuccess)
{
    const TempDir empty;
    OfflinePlayModeParameters missing = OfflineParams();
    missing.BuildinRootDirectory = empty.Path();
    auto package = InitPackage(missing);
    EXPECT_EQ(package->InitializeStatus(), OperationStatus::Failed);
    EXPECT_FALSE(package->IsInitialized());
    EXPECT_EQ(package->LoadAssetSync("Title")->LastError(), "The package 'TestPackage' is not initialized.");

    InitPackage(OfflineParams());
    ASSERT_TRUE(package->IsInitialized());
    EXPECT_EQ(TitleText(*package), "Hello");

    // The parameters name the empty folder again, yet the error speaks of the state and not of the
    // folder: the state is checked first, and the running package is left as it was.
    auto again = package->InitializeAsync(missing);
    ASSERT_TRUE(again->IsDone()); // at once, no throw
    EXPECT_EQ(again->Status(), OperationStatus::Failed);
    EXPECT_EQ(again->Error(), "The package 'TestPackage' is initialized already.");
    EXPECT_TRUE(package->IsInitialized());
    EXPECT_EQ(TitleText(*package), "Hello");

    // Destroy and Initialize rebuild the system; the package goes with it.
    PackageSystem::Destroy();
    // The test still holds the package, so the object outlives the system, and a load through it
    // yields a failed handle rather than a crash.
    EXPECT_EQ(package->LoadAssetSync("Title")->Status(), OperationStatus::Failed);
    PackageSystem::Initialize();
    EXPECT_EQ(PackageSystem::GetPackage(TestPackage::Name), nullptr);
    EXPECT_TRUE(InitPackage(OfflineParams())->IsInitialized());
}

// Each case changes a private copy of the built-in folder, or the parameters, and starts an
// offline package on it. The signature covers the manifest's exact bytes, so a changed file and a
// foreign key end in the same error, and a changed manifest gets in only with RequireSignature
// off.
TEST_F(PackageSystemTests, ManifestIsTakenOnlyWithAValidSignature)
{
    const TestPackage& pkg = TestPackage::Get();
    const std::string sigError = "The manifest signature does not verify with the package's public key.";
    struct Case
    {
        const char* Name;
        std::function<void(const std::string& dir, OfflinePlayModeParameters&)> Change;
        bool Succeeds;
        std::string Error; // empty: any
    };
    const Case cases[] = {
        {"untouched", [](const std::string&, OfflinePlayModeParameters&) {}, true, ""},
        {"tampered manifest",
         [&](const std::string& dir, OfflinePlayModeParameters&) {
             const std::string path = dir + "/" + ManifestName("1.0.0");
             // One added space leaves a manifest that still parses, as the last case proves, so
             // here only the signature check can refuse it.
             File::WriteAllText(path, File::ReadAllText(path) + " ");
         },
         false, sigError},
        {"wrong key", [&](const std::string&, OfflinePlayModeParameters& p) { p.PublicKey = pkg.OtherKey; }, false, sigError},
        {"no signature file",
         [&](const std::string& dir, OfflinePlayModeParameters&) {
             // A missing signature file is a failure of its own, not a sign that the manifest is
             // unsigned and may pass.
             File::Delete(dir + "/" + PackageManifest::SignatureFileName(TestPackage::Name, "1.0.0"));
         },
         false, ""},
        {"tampered, signatures off",
         [&](const std::string& dir, OfflinePlayModeParameters& p) {
             const std::string path = dir + "/" + ManifestName("1.0.0");
             File::WriteAllText(path, File::ReadAllText(path) + " ");
             p.RequireSignature = false;
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PackageSystem::Destroy();
        PackageSystem::Initialize();
        const TempDir dir;
        // The build is shared by the tests through TestPackage::Get(), so the edits go to a fresh
        // copy for each case.
        std::filesystem::copy(pkg.BuildinDir, dir.Path(), std::filesystem::copy_options::recursive);
        OfflinePlayModeParameters params = OfflineParams();
        params.BuildinRootDirectory = dir.Path();
        c.Change(dir.Path(), params);
        auto package = PackageSystem::CreatePackage(TestPackage::Name);
        auto op = package->InitializeAsync(params);
        ASSERT_TRUE(RunUntilDone(*op));
        EXPECT_EQ(op->Status(), c.Succeeds ? OperationStatus::Succeed : OperationStatus::Failed) << op->Error();
        if (!c.Error.empty()) {
            EXPECT_EQ(op->Error(), c.Error);
        }
        // Asset lookup answers from the manifest, so a refused manifest must not leave a usable
        // entry behind.
        EXPECT_EQ(package->GetAssetInfo("Title").has_value(), c.Succeeds);
    }
}

// The built-in folder is empty and the main server fails every request, so everything has to come
// from the fallback. The steps build on each other: the version names the manifest, the manifest
// names the bundles, and the restart at the end relies on the saved version and the filled cache.
TEST_F(PackageSystemTests, HostUpdateFallsBackDownloadsAndIsKeptForTheNextStart)
{
    const TestPackage& pkg = TestPackage::Get();
    HttpTestServer main, fallback;
    main.AddFault(HttpFault::ServerError);
    fallback.ServeFolder(pkg.ServerDir, "/pkg/");
    const TempDir noBuildin;
    const HostPlayModeParameters params = HostParams(noBuildin.Path(), main.Url("/pkg"), fallback.Url("/pkg"));

    auto package = InitPackage(params);
    ASSERT_TRUE(package->IsInitialized()); // nothing local yet: an update brings the manifest
    EXPECT_EQ(package->GetPackageVersion(), "");

    auto version = package->UpdatePackageVersionAsync(true, 10);
    ASSERT_TRUE(RunUntilDone(*version));
    ASSERT_EQ(version->Status(), OperationStatus::Succeed) << version->Error();
    EXPECT_EQ(version->PackageVersion(), "1.0.0");
    EXPECT_EQ(main.CountRequests("/pkg/TestPackage.version"), 1);
    EXPECT_EQ(fallback.CountRequests("/pkg/TestPackage.version"), 1);

    auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), false, 10);
    ASSERT_TRUE(RunUntilDone(*manifest));
    ASSERT_EQ(manifest->Status(), OperationStatus::Succeed) << manifest->Error();
    // The saved version tells the restart at the end which cached manifest to take; without one
    // the package would come up with an empty version, as at its first start.
    manifest->SavePackageVersion();
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Title"));
    {
        // The manifest is active but its bundles are not here, so the load fails at once. The
        // failure is not remembered: the same asset loads after the download below.
        auto early = package->LoadAssetSync("Title");
        EXPECT_EQ(early->Status(), OperationStatus::Failed);
        EXPECT_NE(early->LastError().find("is not downloaded"), std::string::npos) << early->LastError();
        early->Release();
    }

    // A manifest that answers for another version than asked is refused; the active one stays.
    fallback.SetFile("/pkg/" + ManifestName("2.0.0"), File::ReadAllText(pkg.ServerDir + "/" + ManifestName("1.0.0")));
    // The signature of 1.0.0 is published along with its manifest, so the signature check passes
    // and the refusal comes from comparing the version inside the manifest with the one asked for.
    fallback.SetFile("/pkg/" + PackageManifest::SignatureFileName(TestPackage::Name, "2.0.0"),
                     File::ReadAllText(pkg.ServerDir + "/" + PackageManifest::SignatureFileName(TestPackage::Name, "1.0.0")));
    auto wrong = package->UpdatePackageManifestAsync("2.0.0", true, 10);
    ASSERT_TRUE(RunUntilDone(*wrong));
    EXPECT_EQ(wrong->Status(), OperationStatus::Failed);
    EXPECT_EQ(wrong->Error(), "The manifest is of version '1.0.0', not '2.0.0'.");
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");

    // The file set is fixed when the downloader is made: every bundle, none cached yet.
    auto downloader = package->CreateResourceDownloader(2, 1, 10);
    EXPECT_EQ(downloader->TotalDownloadCount(), 7);
    // Each file needs two tries here, an error from main and then the fallback, so the one retry
    // given to the downloader is just enough.
    downloader->BeginDownload();
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return downloader->IsDone(); }, 10.0));
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeed) << downloader->Error();
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Arena"));
    EXPECT_EQ(TitleText(*package), "Hello");
    auto readme = package->LoadRawFileSync("Readme");
    EXPECT_EQ(readme->GetRawFileText(), "read me\n") << readme->LastError();
    readme->Release();

    // Files the manifest does not name leave the cache; its own stay.
    const std::string cache = params.CacheRootDirectory;
    // No manifest names this file, so it is the one that may go. A higher count below would mean
    // that a file the next start needs was removed as well.
    File::WriteAllText(cache + "/stale_0123456789abcdef.bundle", "old");
    auto clear = package->ClearUnusedCacheFilesAsync();
    ASSERT_TRUE(RunUntilDone(*clear));
    EXPECT_EQ(clear->Status(), OperationStatus::Succeed);
    EXPECT_EQ(clear->ClearedCount(), 1); // the refused manifest never reached the cache
    EXPECT_FALSE(File::Exists(cache + "/stale_0123456789abcdef.bundle"));

    // The next start takes the saved version's manifest and the verified cache, without the network.
    const int requests = main.CountRequests() + fallback.CountRequests();
    PackageSystem::Destroy();
    PackageSystem::Initialize();
    PackageSystem::SetCacheVerifyLevel(CacheVerifyLevel::High);
    package = InitPackage(params);
    ASSERT_TRUE(package->IsInitialized());
    EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    // With the seven files in the cache nothing is left to fetch; a count above zero would mean
    // that the start had overlooked or discarded files stored before it.
    EXPECT_EQ(package->CreateResourceDownloader(2, 1, 10)->TotalDownloadCount(), 0);
    EXPECT_EQ(TitleText(*package), "Hello");
    EXPECT_EQ(main.CountRequests() + fallback.CountRequests(), requests);
}

// The server's version may be the one built in: its manifest is not copied into the cache, and the
// next start takes the built-in one without a complaint.
TEST_F(PackageSystemTests, SavedVersionOfTheBuiltInManifestNeedsNoCachedCopy)
{
    const TestPackage& pkg = TestPackage::Get();
    HttpTestServer server;
    server.ServeFolder(pkg.ServerDir, "/pkg/");
    const HostPlayModeParameters params = HostParams(pkg.BuildinDir, server.Url("/pkg"), server.Url("/pkg"));
    auto package = InitPackage(params);
    ASSERT_TRUE(package->IsInitialized());
    const std::string buildin = package->GetPackageVersion();
    ASSERT_FALSE(buildin.empty());
    // The server is up and has this manifest, but the zero requests at the end show that the
    // update is met from the built-in copy.
    auto manifest = package->UpdatePackageManifestAsync(buildin, true, 10);
    ASSERT_TRUE(RunUntilDone(*manifest));
    ASSERT_EQ(manifest->Status(), OperationStatus::Succeed) << manifest->Error();

    PackageSystem::Destroy();
    PackageSystem::Initialize();
    // Capture begins after the rebuild, so only messages of the second start count. Comparing with
    // an empty vector prints the warnings themselves when the check fails.
    Corvel::Testing::ConsoleCapture console;
    package = InitPackage(params);
    ASSERT_TRUE(package->IsInitialized());
    EXPECT_EQ(package->GetPackageVersion(), buildin);
    EXPECT_EQ(console.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(server.CountRequests(), 0);
}

// A web package fetches a bundle it has not got when an asset in it is loaded asynchronously: once
// for all the loads that wait for it, verified like every download. A synchronous load cannot wait
// and fails at once; neither it nor a synchronous wait on a handle harms the loads that wait.
TEST_F(PackageSystemTests, WebPackagesFetchBundlesOnDemand)
{
    const auto& pkg = TestPackage::Get();
    HttpTestServer server;
    server.ServeFolder(pkg.ServerDir, "/pkg/");
    WebPlayModeParameters web;
    web.PublicKey = pkg.PublicKey;
    web.BuildinRootDirectory = pkg.BuildinDir;
    web.CacheRootDirectory = m_Storage.Root() / "WebCache";
    web.DecryptionServices = m_Decryption;
    web.BuildinQueryServices = std::make_shared<FolderQuery>(pkg.BuildinDir);
    web.RemoteServices = std::make_shared<BaseUrlRemote>(server.Url("/pkg"), server.Url("/pkg"));
    auto package = InitPackage(web);
    ASSERT_TRUE(package->IsInitialized());
    ASSERT_TRUE(package->IsNeedDownloadFromRemote("Readme"));
    std::string fileName;
    for (const auto& entry : std::filesystem::directory_iterator(pkg.ServerDir))
        if (entry.path().filename().string().starts_with("readme_"))
            fileName = entry.path().filename().string();
    ASSERT_FALSE(fileName.empty());
    const std::string path = "/pkg/" + fileName;
    server.AddFault(HttpFault::Corrupt, path, 1, 1); // the first body fails its digest and is fetched again

    // Both loads begin before a frame runs and share one fetch. The server sees two requests, the
    // corrupted one and its repeat; if each load fetched for itself there would be at least three.
    auto first = package->LoadRawFileAsync("Readme");
    auto second = package->LoadRawFileAsync("Readme");
    auto sync = package->LoadRawFileSync("Readme");
    EXPECT_EQ(sync->Status(), OperationStatus::Failed);
    EXPECT_EQ(sync->LastError(), "The bundle file '" + fileName +
                                     "' is not downloaded yet; a web package fetches bundles for asynchronous loads only.");
    sync->Release();
    first->WaitForAsyncComplete(); // cannot finish without frames: the load goes on
    EXPECT_EQ(first->Status(), OperationStatus::Processing);
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return first->IsDone() && second->IsDone(); }, 10.0));
    ASSERT_EQ(first->Status(), OperationStatus::Succeed) << first->LastError();
    EXPECT_EQ(first->GetRawFileText(), "read me\n");
    EXPECT_EQ(second->GetRawFileText(), "read me\n");
    EXPECT_EQ(server.CountRequests(path), 2);
    EXPECT_TRUE(File::Exists(web.CacheRootDirectory + "/" + fileName));
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Readme"));
    // With both handles gone, UnloadUnusedAssets can drop what is in memory, so the load after it
    // has to read the file from the cache.
    first->Release();
    second->Release();
    package->UnloadUnusedAssets();
    auto cached = package->LoadRawFileSync("Readme"); // from the cache now
    EXPECT_EQ(cached->GetRawFileText(), "read me\n") << cached->LastError();
    cached->Release();

    // A scene in a bundle that is not there yet arrives and activates; a bundle the servers do not
    // have fails the load, and a later load tries again.
    server.AddFault(HttpFault::NotFound);
    // One server plays main and fallback here, so the fault spoils every try. The fault is cleared
    // before the second load, which fetches anew because the failure is not kept.
    auto missing = package->LoadSceneAsync("Arena");
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return missing->IsDone(); }, 10.0));
    EXPECT_EQ(missing->Status(), OperationStatus::Failed);
    EXPECT_NE(missing->LastError().find("could not be downloaded"), std::string::npos) << missing->LastError();
    missing->Release();
    server.ClearFaults();
    auto arena = package->LoadSceneAsync("Arena", LoadSceneMode::Additive);
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return arena->IsDone(); }, 10.0));
    ASSERT_EQ(arena->Status(), OperationStatus::Succeed) << arena->LastError();
    EXPECT_TRUE(arena->SceneObject().IsValid());
    arena->Release();
    // Each handle taken above was released, the failed ones too, so a number above zero would mean
    // that a fetch or a failed load had kept a reference.
    EXPECT_EQ(package->GetOutstandingReferenceCount(), 0);
}

// The servers fail in different ways to show whose error is reported: the fallback is asked last,
// and its 404 ends up in the text. The version stays empty, so a failed update cannot pass for a
// result.
TEST_F(PackageSystemTests, HostUpdateFailsWhenBothServersFail)
{
    HttpTestServer main, fallback;
    main.AddFault(HttpFault::ServerError);
    fallback.AddFault(HttpFault::NotFound);
    const TempDir noBuildin;
    auto package = InitPackage(HostParams(noBuildin.Path(), main.Url("/pkg"), fallback.Url("/pkg")));
    auto version = package->UpdatePackageVersionAsync(false, 10);
    ASSERT_TRUE(RunUntilDone(*version));
    EXPECT_EQ(version->Status(), OperationStatus::Failed);
    EXPECT_NE(version->Error().find("HTTP 404"), std::string::npos) << version->Error();
    EXPECT_EQ(version->PackageVersion(), "");
}

// Fills the cache by version, manifest and download, then looks at single files by asset location.
// The built-in folder is empty, so the cache is the only local source and a file dropped from it
// has to show up as a download again.
TEST_F(PackageSystemTests, RawFileHashesAndCachedFilesAreReachedByLocation)
{
    const TestPackage& pkg = TestPackage::Get();
    HttpTestServer server;
    server.ServeFolder(pkg.ServerDir, "/pkg/");
    const TempDir noBuildin;
    const HostPlayModeParameters params = HostParams(noBuildin.Path(), server.Url("/pkg"), server.Url("/pkg"));
    auto package = InitPackage(params);
    auto version = package->UpdatePackageVersionAsync(true, 10);
    ASSERT_TRUE(RunUntilDone(*version));
    auto manifest = package->UpdatePackageManifestAsync(version->PackageVersion(), true, 10);
    ASSERT_TRUE(RunUntilDone(*manifest));
    ASSERT_EQ(manifest->Status(), OperationStatus::Succeed) << manifest->Error();
    auto downloader = package->CreateResourceDownloader(2, 1, 10);
    downloader->BeginDownload();
    ASSERT_TRUE(Corvel::Testing::RunFramesUntil([&] { return downloader->IsDone(); }, 10.0));
    ASSERT_EQ(downloader->Status(), OperationStatus::Succeed) << downloader->Error();

    // A raw plain file's bytes are the asset's: its manifest hash is theirs. Bundled assets have none.
    const PackageManifest signedManifest = PackageManifest::Parse(
        File::ReadAllText(pkg.ServerDir + "/" + ManifestName("1.0.0")));
    const PackageBundleRecord* readme = signedManifest.FindBundle(signedManifest.FindAsset("Readme")->BundleName);
    EXPECT_EQ(package->GetRawAssetFileHash("Readme"), readme->FileHash);
    EXPECT_EQ(package->GetRawAssetFileHash("Title"), std::nullopt);
    EXPECT_EQ(package->GetRawAssetFileHash("Nope"), std::nullopt);

    // Dropping a cached file makes it a download again; nothing else is touched.
    const std::string cached = params.CacheRootDirectory + "/" + readme->FileName;
    ASSERT_TRUE(File::Exists(cached));
    EXPECT_TRUE(package->RemoveCachedBundleFile("Readme"));
    EXPECT_FALSE(File::Exists(cached));
    EXPECT_TRUE(package->IsNeedDownloadFromRemote("Readme"));
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("Title"));
    // True means that a file was really removed: the second call finds none and an unknown
    // location has none, so both give false without an error.
    EXPECT_FALSE(package->RemoveCachedBundleFile("Readme"));
    EXPECT_FALSE(package->RemoveCachedBundleFile("Nope"));
}

} // namespace
