#include "GameFramework/Utility/UtilityCorvel.h"

#include "Engine/Console/Console.h"
#include "Engine/Scene/GameObject.h"

CORVEL_TYPE(QEL::Utility::Corvel::MainBehaviour, "QEL.Utility.Corvel.MainBehaviour", Corvel::Component)

namespace QEL::Utility {
namespace {

::Corvel::Ref<::Corvel::GameObject> s_Entity;
::Corvel::Ref<Corvel::MainBehaviour> s_Behaviour;

/// Calls a list as it stands; a throwing callback ends this call of the list and goes to the console.
template <class D, class... Args>
void Invoke(const Corvel::ListenerList<D>& list, Args... args)
{
    auto snapshot = list.Snapshot();
    if (snapshot->empty())
        return;
    try {
        for (const D& callback : *snapshot)
            callback(args...);
    } catch (...) {
        ::Corvel::Console::LogException(std::current_exception());
    }
}

} // namespace

void Corvel::MainBehaviour::Release()
{
    m_UpdateEvent.Clear();
    m_FixedUpdateEvent.Clear();
    m_LateUpdateEvent.Clear();
    m_DestroyEvent.Clear();
    m_OnDrawGizmosEvent.Clear();
    m_OnApplicationPause.Clear();
}

void Corvel::MainBehaviour::OnFrame() { Invoke(m_UpdateEvent); }
void Corvel::MainBehaviour::OnFixedStep() { Invoke(m_FixedUpdateEvent); }
void Corvel::MainBehaviour::OnLateFrame() { Invoke(m_LateUpdateEvent); }
void Corvel::MainBehaviour::OnTeardown() { Invoke(m_DestroyEvent); }
void Corvel::MainBehaviour::OnDrawGuides() { Invoke(m_OnDrawGizmosEvent); }
void Corvel::MainBehaviour::OnPause(bool pauseStatus) { Invoke(m_OnApplicationPause, pauseStatus); }

Corvel::MainBehaviour* Corvel::GetBehaviour()
{
    return s_Entity.Get() != nullptr ? s_Behaviour.Get() : nullptr;
}

Corvel::MainBehaviour* Corvel::Behaviour()
{
    if (MainBehaviour* behaviour = GetBehaviour())
        return behaviour;
    ::Corvel::GameObject* entity = ::Corvel::GameObject::Create("__HolonUtility__");
    entity->SetActive(true);
    ::Corvel::DontDestroyOnLoad(entity);
    MainBehaviour* behaviour = entity->AddComponent<MainBehaviour>();
    s_Entity = entity;
    s_Behaviour = behaviour;
    return behaviour;
}

::Corvel::RoutineHandle Corvel::StartCoroutine(::Corvel::Routine routine)
{
    if (!routine.IsValid())
        return {};
    return ::Corvel::Routine::Start(Behaviour(), std::move(routine));
}

::Corvel::RoutineHandle Corvel::StartCoroutine(std::string_view methodName)
{
    if (methodName.empty())
        return {};
    (void)Behaviour();
    return {};
}

void Corvel::StopCoroutine(::Corvel::RoutineHandle routine)
{
    if (!routine || GetBehaviour() == nullptr)
        return;
    ::Corvel::Routine::Stop(routine);
}

void Corvel::StopCoroutine(std::string_view methodName)
{
    (void)methodName;
}

void Corvel::StopAllCoroutines()
{
    if (MainBehaviour* behaviour = GetBehaviour())
        ::Corvel::Routine::StopAll(behaviour);
}

void Corvel::Release()
{
    Behaviour()->Release();
}

} // namespace QEL::Utility
