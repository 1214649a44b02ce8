/*
 * Drives the resource manager through its public interface over the test package: starting it in
 * each play mode, recovering from a failed start, respecting packages that already exist, and
 * telling where an asset is. A test chooses the play mode and the key first, then calls Initialize
 * and InitPackage and runs the returned operation to its end. The package system is shared by the
 * whole process, so tests destroy it to get back to a state without packages, while the manager
 * object lives on.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "Tests/Runtime/GameFramework/Resource/ResourceTestSupport.h"
#include "Tests/Support/Expect.h"

using namespace QEL;
using Corvel::OperationStatus;

namespace {

class ResourceManagerTests : public QELTest::ResourceManagerFixture
{
};

} // namespace

TEST_F(ResourceManagerTests, InitPackageOverEveryPlayMode)
{
    struct Case
    {
        int Mode;
        OperationStatus Status;
        Corvel::PackagePlayMode PackageMode;
    };
    // Mode is cast to the manager's own enum and PackageMode is what the package reports, so the
    // table fixes the mapping between two separate enums: 2, for example, has to arrive as
    // HostPlayMode.
    const Case cases[] = {
        {0, OperationStatus::Succeed, Corvel::PackagePlayMode::EditorSimulateMode},
        {1, OperationStatus::Succeed, Corvel::PackagePlayMode::OfflinePlayMode},
        {2, OperationStatus::Succeed, Corvel::PackagePlayMode::HostPlayMode},
        {3, OperationStatus::Succeed, Corvel::PackagePlayMode::WebPlayMode},
    };
    // Both servers are the loopback address, so no case depends on an outside network.
    SettingsUtils::GlobalSettings().SetHostServerURL("http://127.0.0.1:9");
    SettingsUtils::GlobalSettings().SetFallbackHostServerURL("http://127.0.0.1:9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        // After the first round a package initialised in another mode exists; it is removed so
        // that InitManager starts from nothing.
        Corvel::PackageSystem::Destroy();
        m_Manager->PlayMode(static_cast<PackagePlayMode>(c.Mode));
        auto op = InitManager();
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->Status(), c.Status) << op->Error();
        auto package = Corvel::PackageSystem::GetDefaultPackage();
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->GetPackageName(), CorvelTest::TestPackage::Name);
        EXPECT_EQ(package->GetPlayMode(), c.PackageMode);
        EXPECT_EQ(package->GetPackageVersion(), "1.0.0");
    }

    // A play mode outside the four: a failed operation, and no package operation starts.
    Corvel::PackageSystem::Destroy();
    // 4 is the first value past the last mode, 3, so a range check that is off by one would let it
    // through.
    m_Manager->PlayMode(static_cast<PackagePlayMode>(4));
    m_Manager->Initialize();
    auto op = m_Manager->InitPackage();
    ASSERT_NE(op, nullptr);
    // No frame has run since the call, so the operation has to be failed already when InitPackage
    // returns it.
    EXPECT_EQ(op->Status(), OperationStatus::Failed);
    EXPECT_EQ(op->Error(), "Play mode '4' is not supported.");
    EXPECT_EQ(Corvel::PackageSystem::Internal::OperationCount(), 0u);
    EXPECT_FALSE(Corvel::PackageSystem::GetDefaultPackage()->IsInitialized());
}

TEST_F(ResourceManagerTests, InitPackageAgainAfterAFailureAndAfterTheRemovalOfThePackage)
{
    // The key does not belong to the package's signature, so the first attempt fails; the attempts
    // below go on with the same manager.
    UseKey(CorvelTest::TestPackage::Get().OtherKey);
    auto failed = InitManager();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Status(), OperationStatus::Failed);

    // An unreadable key is a failed operation too, not an exception.
    SettingsUtils::GlobalSettings().SetPackagePublicKey("not a key");
    auto unreadable = m_Manager->InitPackage();
    ASSERT_NE(unreadable, nullptr);
    // Again read without running a frame: the bad key text has to be noticed inside InitPackage.
    EXPECT_EQ(unreadable->Status(), OperationStatus::Failed);
    EXPECT_FALSE(unreadable->Error().empty());

    UseKey(CorvelTest::TestPackage::Get().PublicKey);
    // Initialize is not called a second time. The key has changed in the settings since then, so
    // InitPackage must use the present one and not a copy taken earlier.
    auto retried = m_Manager->InitPackage();
    ASSERT_TRUE(RunUntilDone(*retried));
    EXPECT_EQ(retried->Status(), OperationStatus::Succeed) << retried->Error();

    // The package system lost the package: InitPackage creates it again as the default package.
    Corvel::PackageSystem::Destroy();
    // The package system runs again but holds no package, and the manager is not told about it.
    Corvel::PackageSystem::Initialize();
    auto again = m_Manager->InitPackage();
    ASSERT_TRUE(RunUntilDone(*again));
    EXPECT_EQ(again->Status(), OperationStatus::Succeed) << again->Error();
    ASSERT_NE(Corvel::PackageSystem::GetDefaultPackage(), nullptr);
    EXPECT_EQ(Corvel::PackageSystem::GetDefaultPackage()->GetPackageName(), CorvelTest::TestPackage::Name);
}

TEST_F(ResourceManagerTests, InitializeKeepsAnExistingPackageAndItsDefault)
{
    Corvel::PackageSystem::Initialize();
    auto other = Corvel::PackageSystem::CreatePackage("Other");
    // "Other" becomes the default before the manager's own package exists, so Initialize finds
    // both in place and must not move the default to its own.
    Corvel::PackageSystem::SetDefaultPackage(other);
    Corvel::PackageSystem::CreatePackage(CorvelTest::TestPackage::Name);
    // Both values are set ahead of Initialize, which hands them on to the package system.
    m_Manager->Milliseconds(12);
    m_Manager->VerifyLevel(CacheVerifyLevel::High);
    m_Manager->Initialize();
    EXPECT_EQ(Corvel::PackageSystem::GetDefaultPackage(), other);
    EXPECT_EQ(Corvel::PackageSystem::GetOperationSystemMaxTimeSlice(), 12);
    EXPECT_EQ(Corvel::PackageSystem::GetCacheVerifyLevel(), CacheVerifyLevel::High);
}

TEST_F(ResourceManagerTests, PathsAndDefaults)
{
    QELTest::ExpectThrowMessage<GameFrameworkException>([&] { m_Manager->SetReadOnlyPath(""); }, "Read-only path is invalid.");
    QELTest::ExpectThrowMessage<GameFrameworkException>([&] { m_Manager->SetReadWritePath(""); }, "Read-write path is invalid.");
    m_Manager->SetReadOnlyPath("/ro");
    m_Manager->SetReadWritePath("/rw");
    EXPECT_EQ(m_Manager->ReadOnlyPath(), "/ro");
    EXPECT_EQ(m_Manager->ReadWritePath(), "/rw");
    // A missing game version is an empty optional here; the resource module shows it as "Unknown".
    EXPECT_FALSE(m_Manager->ApplicableGameVersion().has_value());
    EXPECT_EQ(m_Manager->InternalResourceVersion(), 0);
    EXPECT_EQ(std::dynamic_pointer_cast<GameFrameworkModule>(m_Manager)->Priority(), 4);
}

TEST_F(ResourceManagerTests, HasAssetAnswers)
{
    ASSERT_EQ(InitManager()->Status(), OperationStatus::Succeed);
    QELTest::ExpectThrowMessage<GameFrameworkException>([&] { (void)m_Manager->HasAsset(""); }, "Asset name is invalid.");
    struct Case
    {
        const char* Name;
        HasAssetResult Result;
    };
    // Despite its name, Valid is the answer for a location the package rejects. A well-formed name
    // that the package does not know gives NotExist.
    const Case cases[] = {
        {"Title", HasAssetResult::AssetOnDisk},
        {"Missing", HasAssetResult::NotExist},
        // A location the package rejects.
        {"bad\x01name", HasAssetResult::Valid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager->HasAsset(c.Name), c.Result) << c.Name;

    // A bundle only the remote server has.
    Corvel::PackageSystem::Destroy();
    // The mode is switched while no package exists, and InitManager then builds the package in
    // host mode.
    m_Manager->PlayMode(PackagePlayMode::HostPlayMode);
    ASSERT_EQ(InitManager()->Status(), OperationStatus::Succeed);
    EXPECT_EQ(m_Manager->HasAsset("Arena"), HasAssetResult::AssetOnline);
}
