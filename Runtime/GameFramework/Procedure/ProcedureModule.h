#pragma once
/// The procedure module component. The scene lists the procedure classes by full name and names the
/// entrance; on its first frame the module builds one object of each, initialises the manager, waits
/// for the end of that frame and enters the entrance procedure.

#include <memory>
#include <string>
#include <vector>

#include "Engine/Tasks/Routine.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Procedure/IProcedureManager.h"
#include "GameFramework/Procedure/ProcedureBase.h"

namespace QEL {

class ProcedureModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(ProcedureModule)

public:
    /// Null before the manager is fetched; otherwise the manager's (which throws before `Initialize`).
    [[nodiscard]] ProcedureBase* CurrentProcedure() const;
    /// 0 before the manager is fetched; otherwise the manager's.
    [[nodiscard]] float CurrentProcedureTime() const;

    template <class T>
    [[nodiscard]] bool HasProcedure() const
    {
        return m_ProcedureManager->HasProcedure<T>();
    }
    [[nodiscard]] bool HasProcedure(const Corvel::Type* procedureType) const
    {
        return m_ProcedureManager->HasProcedure(procedureType);
    }
    template <class T>
    [[nodiscard]] T* GetProcedure() const
    {
        return m_ProcedureManager->GetProcedure<T>();
    }
    [[nodiscard]] ProcedureBase* GetProcedure(const Corvel::Type* procedureType) const
    {
        return m_ProcedureManager->GetProcedure(procedureType);
    }

    /// The scene's values: every procedure's full class name, and the entrance's.
    void SetAvailableProcedureTypeNames(std::vector<std::string> names) { m_AvailableProcedureTypeNames = std::move(names); }
    void SetEntranceProcedureTypeName(std::string name) { m_EntranceProcedureTypeName = std::move(name); }

protected:
    void OnCreate() override;
    void OnBegin() override;

private:
    Corvel::Routine StartProcedures();

    std::shared_ptr<IProcedureManager> m_ProcedureManager;
    std::shared_ptr<ProcedureBase> m_EntranceProcedure;
    std::vector<std::string> m_AvailableProcedureTypeNames;
    std::string m_EntranceProcedureTypeName;
};

} // namespace QEL
