/*
 * Keeps one process-wide list of module components, which each component joins from its own
 * OnCreate. Lookups scan that list in registration order and skip entries whose component is gone;
 * such entries stay in place until Shutdown empties the list. Shutdown then carries out the
 * requested quit or scene load.
 */
#include "GameFramework/GameModuleSystem.h"

#include "Engine/Runtime/Application.h"
#include "Engine/Scene/SceneManager.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Utility/UtilityCorvel.h"
#include "GameModule.h"

CORVEL_TYPE(QEL::GameFrameworkModuleBase, "QEL.GameFrameworkModuleBase", Corvel::Component)

namespace QEL {
namespace {

// A function-local static is built on first use, so registration works whatever the order of
// static initialization.
std::vector<Corvel::Ref<GameFrameworkModuleBase>>& Modules()
{
    static std::vector<Corvel::Ref<GameFrameworkModuleBase>> modules;
    return modules;
}

} // namespace

void GameFrameworkModuleBase::OnCreate()
{
    GameModuleSystem::RegisterModule(this);
}

void GameModuleSystem::RegisterModule(GameFrameworkModuleBase* gameFrameworkModule)
{
    if (gameFrameworkModule == nullptr || gameFrameworkModule->IsDestroyed())
        return;
    // Classes are compared exactly, so a base class and its subclass can both be registered. A
    // dead entry does not block a new component of its class.
    const Corvel::Type* type = gameFrameworkModule->GetType();
    for (const auto& ref : Modules()) {
        GameFrameworkModuleBase* module = ref.Get();
        if (module != nullptr && module->GetType() == type)
            return;
    }
    Modules().emplace_back(gameFrameworkModule);
}

GameFrameworkModuleBase* GameModuleSystem::GetModule(const Corvel::Type* type)
{
    for (const auto& ref : Modules()) {
        GameFrameworkModuleBase* module = ref.Get();
        if (module != nullptr && module->GetType() == type)
            return module;
    }
    return nullptr;
}

GameFrameworkModuleBase* GameModuleSystem::GetModule(std::string_view typeName)
{
    for (const auto& ref : Modules()) {
        GameFrameworkModuleBase* module = ref.Get();
        if (module == nullptr)
            continue;
        const Corvel::Type* type = module->GetType();
        // Either name matches, for example "QEL.LocalizationModule" or "LocalizationModule"; a
        // full-name match gets no preference over an earlier short-name match.
        if (type->FullName() == typeName || type->Name() == typeName)
            return module;
    }
    return nullptr;
}

std::vector<GameFrameworkModuleBase*> GameModuleSystem::GetModules()
{
    std::vector<GameFrameworkModuleBase*> out;
    for (const auto& ref : Modules())
        if (GameFrameworkModuleBase* module = ref.Get())
            out.push_back(module);
    return out;
}

void GameModuleSystem::Shutdown(ShutdownType shutdownType)
{
    Utility::Corvel::Release();
    // The root module is found through the list, so this must run before the list is cleared.
    if (RootModule* root = GetModule<RootModule>())
        root->Shutdown();
    Modules().clear();
    ::GameModule::Internal::Clear();
    switch (shutdownType) {
    case ShutdownType::Quit:
        ::Corvel::Application::Quit();
        break;
    case ShutdownType::Restart:
        ::Corvel::SceneManager::LoadScene(GameFrameworkSceneId);
        break;
    case ShutdownType::None:
        break;
    }
}

} // namespace QEL
