#pragma once
/// The static front door to the module components, filled on the start scene's first frame, with a
/// class-to-component cache behind `Get<T>` whose answers (a null one too) stay until
/// `GameModuleSystem::Shutdown`.

#include <functional>
#include <typeindex>
#include <unordered_map>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Ref.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/GameModuleSystem.h"

namespace QEL {
class RootModule;
class FsmModule;
class ObjectPoolModule;
class ProcedureModule;
class SettingModule;
class TimerModule;
class LocalizationModule;
class DebuggerModule;
class ResourceModule;
class AudioModule;
}

class GameModule : public Corvel::Component
{
public:
    [[nodiscard]] static QEL::RootModule* Base() { return s_Base.Get(); }
    [[nodiscard]] static QEL::DebuggerModule* Debugger() { return s_Debugger.Get(); }
    [[nodiscard]] static QEL::FsmModule* Fsm() { return s_Fsm.Get(); }
    [[nodiscard]] static QEL::ObjectPoolModule* ObjectPool() { return s_ObjectPool.Get(); }
    [[nodiscard]] static QEL::ResourceModule* Resource() { return s_Resource.Get(); }
    [[nodiscard]] static QEL::ProcedureModule* Procedure() { return s_Procedure.Get(); }
    [[nodiscard]] static QEL::SettingModule* Setting() { return s_Setting.Get(); }
    [[nodiscard]] static QEL::TimerModule* Timer() { return s_Timer.Get(); }
    [[nodiscard]] static QEL::LocalizationModule* Localization() { return s_Localization.Get(); }
    [[nodiscard]] static QEL::AudioModule* Audio() { return s_Audio.Get(); }

    /// The registered component of exactly class T, looked up once and cached (misses too).
    template <class T>
    [[nodiscard]] static T* Get()
    {
        return dynamic_cast<T*>(GetCached(Corvel::TypeOf<T>()));
    }

    struct Internal
    {
        /// Drops the cache, the references and every `Module<T>` instance.
        static void Clear();
        /// Registers a reset of a `Module<T>` instance, run by `Clear`.
        static void AddInstanceReset(std::function<void()> reset);
    };

protected:
    /// Fills the references, keeps this object across scene loads and names it "[GameModule]". A facade
    /// object kept from before (a restart reloads the start scene) is removed: one exists at a time.
    void OnBegin() override;

private:
    static QEL::GameFrameworkModuleBase* GetCached(const Corvel::Type* type);
    static void InitFrameWorkModules();

    static Corvel::Ref<QEL::RootModule> s_Base;
    static Corvel::Ref<QEL::DebuggerModule> s_Debugger;
    static Corvel::Ref<QEL::FsmModule> s_Fsm;
    static Corvel::Ref<QEL::ObjectPoolModule> s_ObjectPool;
    static Corvel::Ref<QEL::ResourceModule> s_Resource;
    static Corvel::Ref<QEL::ProcedureModule> s_Procedure;
    static Corvel::Ref<QEL::SettingModule> s_Setting;
    static Corvel::Ref<QEL::TimerModule> s_Timer;
    /// The facade that began last: the one kept across scene loads.
    static Corvel::Ref<GameModule> s_Instance;
    static Corvel::Ref<QEL::LocalizationModule> s_Localization;
    static Corvel::Ref<QEL::AudioModule> s_Audio;
};

namespace QEL {

/// A lazily looked-up module component as a static `Instance`.
template <class T>
class Module
{
public:
    [[nodiscard]] static T* Instance()
    {
        if (_instance.Get() == nullptr) {
            _instance = ::GameModule::Get<T>();
            static const bool registered = [] {
                ::GameModule::Internal::AddInstanceReset([] { _instance = nullptr; });
                return true;
            }();
            (void)registered;
        }
        return _instance.Get();
    }

protected:
    Module() = default;

private:
    static inline Corvel::Ref<T> _instance;
};

} // namespace QEL
