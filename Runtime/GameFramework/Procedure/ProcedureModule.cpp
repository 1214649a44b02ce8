/*
 * Turns class names into procedure objects and starts the machine on the chosen one. `OnCreate`
 * must come before `OnBegin`, because the routine uses the fetched manager without a null check.
 * An unknown name, or an entrance that matches no listed name, ends the routine quietly with the
 * manager not initialised. A class that exists but is not a procedure throws instead.
 */
#include "GameFramework/Procedure/ProcedureModule.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Fsm/IFsmManager.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Utility/UtilityAssembly.h"

CORVEL_TYPE_FIELDS(QEL::ProcedureModule, "QEL.ProcedureModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("m_AvailableProcedureTypeNames", &QEL::ProcedureModule::m_AvailableProcedureTypeNames);
    fields.Add("m_EntranceProcedureTypeName", &QEL::ProcedureModule::m_EntranceProcedureTypeName);
}

namespace QEL {

void ProcedureModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    m_ProcedureManager = GameFrameworkModuleSystem::GetModule<IProcedureManager>();
}

void ProcedureModule::OnBegin()
{
    // A routine of this component: removing the component stops it.
    Corvel::Routine::Start(this, StartProcedures());
}

ProcedureBase* ProcedureModule::CurrentProcedure() const
{
    return m_ProcedureManager != nullptr ? m_ProcedureManager->CurrentProcedure() : nullptr;
}

float ProcedureModule::CurrentProcedureTime() const
{
    return m_ProcedureManager != nullptr ? m_ProcedureManager->CurrentProcedureTime() : 0.0f;
}

Corvel::Routine ProcedureModule::StartProcedures()
{
    // Sized up front so that slot `i` belongs to name `i`, which keeps the list order that
    // `OnInit` follows.
    IProcedureManager::ProcedureList procedures(m_AvailableProcedureTypeNames.size());
    for (std::size_t i = 0; i < m_AvailableProcedureTypeNames.size(); i++) {
        const std::string& name = m_AvailableProcedureTypeNames[i];
        const Corvel::Type* type = Utility::Assembly::GetType(name);
        if (type == nullptr)
            co_return;
        std::unique_ptr<Corvel::Object> object = type->CreateInstance();
        auto* procedure = dynamic_cast<ProcedureBase*>(object.get());
        if (procedure == nullptr)
            throw Corvel::InvalidCastException(
                "Unable to cast object of type '" + type->FullName() + "' to type 'QEL.ProcedureBase'.");
        // Ownership is given up only after the cast has succeeded; until then the `unique_ptr`
        // frees the object if the throw above is taken.
        object.release();
        procedures[i] = std::shared_ptr<ProcedureBase>(procedure);
        // The comparison is an exact string match; if the name is listed twice, the later object
        // wins.
        if (m_EntranceProcedureTypeName == name)
            m_EntranceProcedure = procedures[i];
    }
    if (m_EntranceProcedure == nullptr)
        co_return;
    m_ProcedureManager->Initialize(GameFrameworkModuleSystem::GetModule<IFsmManager>(), procedures);
    // The awaiter lives in a local: a temporary inside the co_await expression may end early (g++ 12).
    auto endOfFrame = Corvel::EndOfFrame();
    co_await endOfFrame;
    // Uses the object's runtime class, so the machine looks up the concrete procedure and not
    // `ProcedureBase`.
    m_ProcedureManager->StartProcedure(m_EntranceProcedure->GetType());
}

} // namespace QEL
