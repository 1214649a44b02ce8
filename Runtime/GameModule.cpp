/*
 * Gives static access to the framework's modules and keeps one facade object alive across scene
 * loads. OnBegin fills the static references through Get, which goes through the per-type cache in
 * GetCached and falls back to GameModuleSystem on the first request. Internal::Clear empties the
 * cache and the references together; afterwards Get looks modules up afresh, while the named
 * accessors return null until OnBegin runs again.
 */
#include "GameModule.h"

#include <vector>

#include "Engine/Scene/GameObject.h"
#include "GameFramework/Audio/AudioModule.h"
#include "GameFramework/Debugger/DebuggerModule.h"
#include "GameFramework/Fsm/FsmModule.h"
#include "GameFramework/ObjectPool/ObjectPoolModule.h"
#include "GameFramework/Localization/LocalizationModule.h"
#include "GameFramework/Procedure/ProcedureModule.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameFramework/Setting/SettingModule.h"
#include "GameFramework/Timer/TimerModule.h"

CORVEL_TYPE(GameModule, "GameModule", Corvel::Component)

Corvel::Ref<QEL::RootModule> GameModule::s_Base;
Corvel::Ref<QEL::DebuggerModule> GameModule::s_Debugger;
Corvel::Ref<QEL::FsmModule> GameModule::s_Fsm;
Corvel::Ref<QEL::ObjectPoolModule> GameModule::s_ObjectPool;
Corvel::Ref<QEL::ResourceModule> GameModule::s_Resource;
Corvel::Ref<QEL::ProcedureModule> GameModule::s_Procedure;
Corvel::Ref<QEL::SettingModule> GameModule::s_Setting;
Corvel::Ref<QEL::TimerModule> GameModule::s_Timer;
Corvel::Ref<GameModule> GameModule::s_Instance;
Corvel::Ref<QEL::LocalizationModule> GameModule::s_Localization;
Corvel::Ref<QEL::AudioModule> GameModule::s_Audio;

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

// Presence in the map, not a non-null module, marks a type as looked up. A module registered after
// its first failed lookup therefore stays unseen until Clear.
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
    s_Debugger = Get<QEL::DebuggerModule>();
    s_Fsm = Get<QEL::FsmModule>();
    s_ObjectPool = Get<QEL::ObjectPoolModule>();
    s_Resource = Get<QEL::ResourceModule>();
    s_Procedure = Get<QEL::ProcedureModule>();
    s_Setting = Get<QEL::SettingModule>();
    s_Timer = Get<QEL::TimerModule>();
    s_Localization = Get<QEL::LocalizationModule>();
    s_Audio = Get<QEL::AudioModule>();
}

void GameModule::OnBegin()
{
    InitFrameWorkModules();
    // One facade object at a time: the one kept from an earlier start (a restart reloads the start
    // scene, and with it a new facade) gives way to this one.
    if (GameModule* kept = s_Instance.Get(); kept != nullptr && kept != this) {
        // When both facades sit on the same object, just the old component goes; destroying the
        // object would take this one with it.
        if (kept->gameObject() == gameObject())
            Corvel::Destroy(kept);
        else
            Corvel::Destroy(kept->gameObject());
    }
    s_Instance = this;
    Corvel::DontDestroyOnLoad(gameObject());
    gameObject()->SetName("[GameModule]");
}

void GameModule::Internal::Clear()
{
    // s_Instance is left alone, so the next OnBegin can still find the earlier facade and remove
    // it.
    Modules().clear();
    s_Base = nullptr;
    s_Debugger = nullptr;
    s_Fsm = nullptr;
    s_ObjectPool = nullptr;
    s_Resource = nullptr;
    s_Procedure = nullptr;
    s_Setting = nullptr;
    s_Timer = nullptr;
    s_Localization = nullptr;
    s_Audio = nullptr;
    // The list is kept after running, because each Module<T> registers its reset just once;
    // emptying it would leave those instances out of later clears.
    for (auto& reset : InstanceResets())
        reset();
}

void GameModule::Internal::AddInstanceReset(std::function<void()> reset)
{
    InstanceResets().push_back(std::move(reset));
}
