#include "GameModule.h"

#include <vector>

#include "Engine/Scene/GameObject.h"
#include "GameFramework/RootModule.h"

CORVEL_TYPE(GameModule, "GameModule", Corvel::Component)

Corvel::Ref<QEL::RootModule> GameModule::s_Base;

namespace {

struct CacheEntry
{
    Corvel::Ref<QEL::GameFrameworkModuleBase> Module;
};

std::unordered_map<const Corvel::Type*, CacheEntry>& Modules()
{
    static std::unordered_map<const Corvel::Type*, CacheEntry> modules;
    return modules;
}

std::vector<std::function<void()>>& InstanceResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

QEL::GameFrameworkModuleBase* GameModule::GetCached(const Corvel::Type* type)
{
    auto& modules = Modules();
    auto it = modules.find(type);
    if (it == modules.end()) {
        QEL::GameFrameworkModuleBase* module = QEL::GameModuleSystem::GetModule(type);
        modules.emplace(type, CacheEntry{Corvel::Ref<QEL::GameFrameworkModuleBase>(module)});
        return module;
    }
    return it->second.Module.Get();
}

void GameModule::InitFrameWorkModules()
{
    s_Base = Get<QEL::RootModule>();
}

void GameModule::OnBegin()
{
    InitFrameWorkModules();
    Corvel::DontDestroyOnLoad(gameObject());
    gameObject()->SetName("[GameModule]");
}

void GameModule::Internal::Clear()
{
    Modules().clear();
    s_Base = nullptr;
    for (auto& reset : InstanceResets())
        reset();
}

void GameModule::Internal::AddInstanceReset(std::function<void()> reset)
{
    InstanceResets().push_back(std::move(reset));
}
