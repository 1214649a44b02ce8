/*
 * Checks the small services that a resource package is given: building remote addresses,
 * decrypting bundles, the delivery query and the lookup of built-in files. Each test builds the
 * service or calls the helper directly and compares the answers with literal values, with no
 * package or server involved. The list of built-in files and the settings are process-wide state,
 * so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/Exception.h"
#include "Engine/Resources/Resources.h"
#include "GameFramework/Resource/BundleStream.h"
#include "GameFramework/Resource/BuildinFileManifest.h"
#include "GameFramework/Resource/ResourceManagerServices.h"
#include "GameFramework/Resource/StreamingAssetsHelper.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/TempDir.h"

using namespace QEL;

namespace {

class ResourceManagerServicesTests : public QELTest::FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        StreamingAssetsHelper::Internal::Reset();
        SettingsUtils::Internal::Reset();
    }
    void TearDown() override
    {
        StreamingAssetsHelper::Internal::Reset();
        SettingsUtils::Internal::Reset();
        FrameworkFixture::TearDown();
    }
};

} // namespace

TEST_F(ResourceManagerServicesTests, RemoteAddressesAreServerSlashFile)
{
    struct Case
    {
        const char* Server;
        const char* Url;
    };
    // The base and the file are joined by one slash and nothing is normalised: a server ending in
    // a slash gives two, and an empty server leaves just "/a.bundle".
    const Case cases[] = {
        {"http://cdn.example/Android", "http://cdn.example/Android/a.bundle"},
        {"http://cdn.example/", "http://cdn.example//a.bundle"},
        {"", "/a.bundle"},
    };
    for (const Case& c : cases) {
        // The fallback base has an extra "x" at its end, so mixing up the two addresses would fail
        // both checks.
        RemoteServices remote(c.Server, std::string(c.Server) + "x");
        EXPECT_EQ(remote.GetRemoteMainURL("a.bundle"), c.Url);
        EXPECT_EQ(remote.GetRemoteFallbackURL("a.bundle"), std::string(c.Server) + "x/a.bundle");
    }
}

TEST_F(ResourceManagerServicesTests, DecryptionAndDeliveryAnswers)
{
    GameDecryptionServices decryption(BundleStream::KEY);
    const Corvel::DecryptFileInfo info{"b", "/any/path"};
    // The path is made up, so the offset cannot depend on what a file contains.
    EXPECT_EQ(decryption.GetFileOffset(info), 32u);
    EXPECT_EQ(decryption.GetManagedReadBufferSize(), 1024u);
    EXPECT_THROW((void)decryption.LoadFromMemory(info), Corvel::NotImplementedException);

    DefaultDeliveryQueryServices delivery;
    EXPECT_FALSE(delivery.Query("DefaultPackage", "a.bundle"));
    EXPECT_THROW((void)delivery.GetFilePath("DefaultPackage", "a.bundle"), Corvel::NotImplementedException);
}

TEST_F(ResourceManagerServicesTests, TheStreamKeyIsASettingWithTheStreamsDefault)
{
    EXPECT_EQ(GlobalSettings().GetBundleStreamKey(), BundleStream::KEY);
    EXPECT_EQ(SettingsUtils::GlobalSettings().GetBundleStreamKey(), BundleStream::KEY); // the shipped asset
    EXPECT_TRUE(SettingsUtils::GlobalSettings().GetRequirePackageSignature());

    Corvel::Testing::TempDir dir;
    // A single byte, 'A' (0x41) ^ 0x42 = 0x03; reading it through the key 0x42 gives 0x03 ^ 0x42 =
    // 0x41 again.
    const std::string path = dir.WriteFile("s.bundle", std::string(1, static_cast<char>('A' ^ 0x42)));
    SettingsUtils::GlobalSettings().SetBundleStreamKey(0x42);
    GameDecryptionServices decryption; // takes the setting as it is now
    auto stream = decryption.LoadFromStream({"b", path});
    EXPECT_EQ(stream->ReadByte(), 'A');
}

TEST_F(ResourceManagerServicesTests, BuiltInFilesComeFromTheDataAssetOnce)
{
    Corvel::Testing::TempDir root;
    Corvel::Resources::SetRoot(root.Path());
    root.WriteFile("BuildinFileManifest.asset.json",
                   R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":["a.bundle","B.bundle"]}})");
    // Root and asset are in place before the first query, because the list is read once and then
    // kept.
    GameQueryServices query;
    EXPECT_TRUE(query.Query("DefaultPackage", "a.bundle"));
    EXPECT_TRUE(query.Query("OtherPackage", "a.bundle")); // the package name plays no part
    EXPECT_FALSE(query.Query("DefaultPackage", "A.bundle")); // case-sensitive
    EXPECT_TRUE(query.Query("DefaultPackage", "B.bundle"));
    EXPECT_FALSE(query.Query("DefaultPackage", "c.bundle"));

    // The asset is also an object of its registered class.
    const auto manifest = SettingsUtils::GetSingletonAssetsByResources<BuildinFileManifest>("BuildinFileManifest");
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->BuildinFiles, (std::vector<std::string>{"a.bundle", "B.bundle"}));

    // Without the asset nothing is built in, and it is not looked for again.
    StreamingAssetsHelper::Internal::Reset();
    Corvel::Testing::TempDir empty;
    // The new root matters only because of the reset above; the list read from the first folder
    // would otherwise go on answering.
    Corvel::Resources::SetRoot(empty.Path());
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("DefaultPackage", "a.bundle"));
    // The file now exists and names a.bundle, yet the answer stays false: a failed lookup is
    // remembered until the next reset.
    empty.WriteFile("BuildinFileManifest.asset.json",
                    R"({"class":"QEL.BuildinFileManifest","fields":{"BuildinFiles":["a.bundle"]}})");
    EXPECT_FALSE(StreamingAssetsHelper::FileExists("DefaultPackage", "a.bundle"));
}
