#pragma once
// A resource manager over the test package: the package's built-in files copied to the streaming-assets
// folder (where the manager's package looks for them) and its key in the settings asset.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Engine/Packages/PackageSignature.h"
#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "Engine/Storage/Storage.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/MemoryPool/MemoryPool.h"
#include "GameFramework/Resource/ResourceManager.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameModule.h"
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
        CorvelTest::InstallBuildinPackage(CorvelTest::TestPackage::Name, package.BuildinDir);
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

/// The resource manager's fixture with the framework object (root and resource modules) and the
/// facade set up, one frame run and the package initialised: `GameModule::Resource()` serves loads.
class ResourceModuleFixture : public ResourceManagerFixture
{
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        Corvel::GameObject::Create("Facade")->AddComponent<GameModule>();
        auto* go = Corvel::GameObject::Create("Framework");
        go->AddComponent<QEL::RootModule>();
        m_Module = go->AddComponent<QEL::ResourceModule>();
        m_Module->packageName = CorvelTest::TestPackage::Name;
        Corvel::Application::RunFrames(1);
        auto init = m_Module->InitPackage();
        ASSERT_TRUE(RunUntilDone(*init));
        ASSERT_EQ(init->Status(), Corvel::OperationStatus::Succeed) << init->Error();
    }

    /// Objects of T handed out by the memory pool and not given back.
    template <class T>
    [[nodiscard]] static int PoolUsing()
    {
        for (const QEL::MemoryPoolInfo& info : QEL::MemoryPool::GetAllMemoryPoolInfos())
            if (info.Type() == Corvel::TypeOf<T>())
                return info.UsingMemoryCount();
        return 0;
    }
    /// Objects of T the memory pool handed out so far.
    template <class T>
    [[nodiscard]] static int PoolAcquired()
    {
        for (const QEL::MemoryPoolInfo& info : QEL::MemoryPool::GetAllMemoryPoolInfos())
            if (info.Type() == Corvel::TypeOf<T>())
                return info.AcquireMemoryCount();
        return 0;
    }

    QEL::ResourceModule* m_Module = nullptr;
};

} // namespace QELTest
