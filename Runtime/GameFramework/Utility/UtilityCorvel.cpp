#include "GameFramework/Utility/UtilityCorvel.h"

#include "Engine/Console/Console.h"
#include "Engine/Core/MainThread.h"
#include "Engine/Scene/GameObject.h"

CORVEL_TYPE(QEL::Utility::Corvel::MainBehaviour, "QEL.Utility.Corvel.MainBehaviour", Corvel::Component)

namespace QEL::Utility {
namespace {

::Corvel::Ref<::Corvel::GameObject> s_Entity;
::Corvel::Ref<Corvel::MainBehaviour> s_Behaviour;
// The lists of the hidden object, or lists made on another thread that its creation takes over; null
// while neither exists.
std::atomic<std::shared_ptr<Corvel::Listeners>> s_Listeners;

/// The lists a new hidden object takes: the waiting ones, else new ones.
std::shared_ptr<Corvel::Listeners> AdoptListeners()
{
    std::shared_ptr<Corvel::Listeners> current = s_Listeners.load();
    for (;;) {
        // Lists already taken belong to an object that is gone: a new object starts empty.
        if (current != nullptr && !current->Adopted.exchange(true))
            return current;
        auto fresh = std::make_shared<Corvel::Listeners>();
        fresh->Adopted.store(true);
        if (s_Listeners.compare_exchange_strong(current, fresh))
            return fresh;
    }
}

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

void Corvel::Listeners::Clear()
{
    UpdateEvent.Clear();
    FixedUpdateEvent.Clear();
    LateUpdateEvent.Clear();
    DestroyEvent.Clear();
    OnDrawGizmosEvent.Clear();
    OnApplicationPause.Clear();
}

void Corvel::MainBehaviour::OnFrame() { Invoke(m_Listeners->UpdateEvent); }
void Corvel::MainBehaviour::OnFixedStep() { Invoke(m_Listeners->FixedUpdateEvent); }
void Corvel::MainBehaviour::OnLateFrame() { Invoke(m_Listeners->LateUpdateEvent); }
void Corvel::MainBehaviour::OnDrawGuides() { Invoke(m_Listeners->OnDrawGizmosEvent); }
void Corvel::MainBehaviour::OnPause(bool pauseStatus) { Invoke(m_Listeners->OnApplicationPause, pauseStatus); }

void Corvel::MainBehaviour::OnTeardown()
{
    Invoke(m_Listeners->DestroyEvent);
    // Later calls make a fresh object with empty lists.
    std::shared_ptr<Listeners> mine = m_Listeners;
    s_Listeners.compare_exchange_strong(mine, nullptr);
}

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
    behaviour->m_Listeners = AdoptListeners();
    s_Entity = entity;
    s_Behaviour = behaviour;
    return behaviour;
}

std::shared_ptr<Corvel::Listeners> Corvel::Lists()
{
    if (::Corvel::MainThread::IsCurrent())
        return Behaviour()->m_Listeners;
    // Another thread never touches the scene: it uses the present lists, or makes the lists that the
    // object, created on the main thread, will take over.
    std::shared_ptr<Listeners> current = s_Listeners.load();
    while (current == nullptr) {
        auto fresh = std::make_shared<Listeners>();
        if (s_Listeners.compare_exchange_strong(current, fresh)) {
            ::Corvel::MainThread::Post([] { (void)Behaviour(); });
            return fresh;
        }
    }
    return current;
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

} // namespace QEL::Utility
