/*
 * Pins down the caching of the static module facade, which sits in front of the module registry. A
 * lookup that finds nothing is stored as null, and Module::Instance reads the same cache, so a
 * component added later stays invisible to both until Clear. The facade's named accessors are
 * filled by its host component in the first frame.
 */
#include <gtest/gtest.h>

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Fsm/FsmModule.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameModule.h"
#include "Tests/Support/FrameworkFixture.h"

namespace QELTest {
namespace {

using GameModuleTests = FrameworkFixture;

TEST_F(GameModuleTests, MissIsKeptUntilShutdownAndInstanceAsksTheCache)
{
    EXPECT_EQ(::GameModule::Get<QEL::FsmModule>(), nullptr);
    auto* go = Corvel::GameObject::Create("Framework");
    auto* fsm = go->AddComponent<QEL::FsmModule>();
    // The registry already knows the component here, so the nulls below come from the remembered
    // miss.
    ASSERT_EQ(QEL::GameModuleSystem::GetModule<QEL::FsmModule>(), fsm);
    EXPECT_EQ(::GameModule::Get<QEL::FsmModule>(), nullptr);
    EXPECT_EQ(QEL::Module<QEL::FsmModule>::Instance(), nullptr);

    // No lookup of this type came before the component existed, so no miss is stored.
    auto* procedure = go->AddComponent<QEL::ProcedureModule>();
    EXPECT_EQ(QEL::Module<QEL::ProcedureModule>::Instance(), procedure);
    EXPECT_EQ(::GameModule::Get<QEL::ProcedureModule>(), procedure);

    // Emptying the facade forgets the miss and the instances.
    ::GameModule::Internal::Clear();
    EXPECT_EQ(::GameModule::Get<QEL::FsmModule>(), fsm);
    EXPECT_EQ(QEL::Module<QEL::FsmModule>::Instance(), fsm);
}

TEST_F(GameModuleTests, FirstFrameFillsOnlyPresentModulesAndRenamesTheObject)
{
    auto* go = Corvel::GameObject::Create("Framework");
    auto* fsm = go->AddComponent<QEL::FsmModule>();
    auto* host = Corvel::GameObject::Create("Host");
    host->AddComponent<::GameModule>();
    EXPECT_EQ(::GameModule::Fsm(), nullptr); // before the first frame
    Corvel::Application::RunFrames(1);
    EXPECT_EQ(::GameModule::Fsm(), fsm);
    EXPECT_EQ(::GameModule::Procedure(), nullptr);
    EXPECT_EQ(host->GetName(), "[GameModule]");
}

} // namespace
} // namespace QELTest
