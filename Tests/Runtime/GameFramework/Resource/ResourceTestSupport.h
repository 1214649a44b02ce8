#pragma once
// A resource manager over the test package: the package's built-in files copied to the streaming-assets
// folder (where the manager's package looks for them) and its key in the settings asset.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Engine/Packages/PackageSignature.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Resource/ResourceManager.h"
#include "GameSettings/SettingsUtils.h"
#include "Tests/Support/FrameworkFixture.h"
#include "Tests/Support/PackageFixture.h"

namespace QELTest {

class ResourceManagerFixture : public CorvelTest::PackageFixture
{
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        const auto& package = CorvelTest::TestPackage::Get();
        const std::filesystem::path buildin =
            std::filesystem::path(Corvel::Storage::GetStreamingAssetsPath()) / "Packages" / CorvelTest::TestPackage::Name;
        std::filesystem::create_directories(buildin);
        std::filesystem::copy(package.BuildinDir, buildin, std::filesystem::copy_options::recursive |
                                                               std::filesystem::copy_options::overwrite_existing);
        UseKey(package.PublicKey);
        m_Manager = QEL::GameFrameworkModuleSystem::GetModule<QEL::IResourceManager>();
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->PackageName(CorvelTest::TestPackage::Name);
        m_Manager->PlayMode(QEL::PackagePlayMode::OfflinePlayMode);
    }
    void TearDown() override
    {
        m_Manager.reset();
        ResetFramework();
        QEL::SettingsUtils::Internal::Reset();
        Corvel::PackageSystem::Destroy();
        PackageFixture::TearDown();
    }

    static void UseKey(const Corvel::PackageSignature::Key& key)
    {
        QEL::SettingsUtils::GlobalSettings().SetPackagePublicKey(Corvel::PackageSignature::ToText(key));
    }
    /// `Initialize`, then `InitPackage`, run until done.
    std::shared_ptr<Corvel::PackageInitOperation> InitManager()
    {
        m_Manager->Initialize();
        auto op = m_Manager->InitPackage();
        if (op != nullptr && !op->IsDone()) {
            EXPECT_TRUE(RunUntilDone(*op));
        }
        return op;
    }
    [[nodiscard]] static int Outstanding()
    {
        auto package = Corvel::PackageSystem::GetPackage(CorvelTest::TestPackage::Name);
        return package ? package->GetOutstandingReferenceCount() : -1;
    }

    std::shared_ptr<QEL::IResourceManager> m_Manager;
};

} // namespace QELTest
