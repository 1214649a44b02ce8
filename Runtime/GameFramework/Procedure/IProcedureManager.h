#pragma once
/// The procedure manager's interface: the application's stages as the states of one machine.

#include <memory>
#include <type_traits>
#include <vector>

#include "Engine/Core/Type.h"

namespace QEL {

class IFsmManager;
class ProcedureBase;

class IProcedureManager
{
public:
    using ProcedureList = std::vector<std::shared_ptr<ProcedureBase>>;

    virtual ~IProcedureManager() = default;

    /// Every member but `Initialize` throws "You must initialize procedure first." before it.
    [[nodiscard]] virtual ProcedureBase* CurrentProcedure() const = 0;
    [[nodiscard]] virtual float CurrentProcedureTime() const = 0;

    /// Creates the procedure machine (owner class `IProcedureManager`, empty name, this manager as
    /// owner); every procedure gets `OnInit` in list order. A null manager throws "FSM manager is
    /// invalid.".
    virtual void Initialize(std::shared_ptr<IFsmManager> fsmManager, const ProcedureList& procedures) = 0;

    template <class T>
    void StartProcedure()
    {
        static_assert(std::is_base_of_v<ProcedureBase, T>, "a procedure derives from ProcedureBase");
        StartProcedureOf(Corvel::TypeOf<T>());
    }
    virtual void StartProcedure(const Corvel::Type* procedureType) = 0;

    template <class T>
    [[nodiscard]] bool HasProcedure() const
    {
        static_assert(std::is_base_of_v<ProcedureBase, T>, "a procedure derives from ProcedureBase");
        return HasProcedureOf(Corvel::TypeOf<T>());
    }
    [[nodiscard]] virtual bool HasProcedure(const Corvel::Type* procedureType) const = 0;

    template <class T>
    [[nodiscard]] T* GetProcedure() const
    {
        static_assert(std::is_base_of_v<ProcedureBase, T>, "a procedure derives from ProcedureBase");
        return static_cast<T*>(GetProcedureOf(Corvel::TypeOf<T>()));
    }
    [[nodiscard]] virtual ProcedureBase* GetProcedure(const Corvel::Type* procedureType) const = 0;

protected:
    // The generic forms: the class goes to the machine without the Type forms' checks.
    virtual void StartProcedureOf(const Corvel::Type* procedureType) = 0;
    [[nodiscard]] virtual bool HasProcedureOf(const Corvel::Type* procedureType) const = 0;
    [[nodiscard]] virtual ProcedureBase* GetProcedureOf(const Corvel::Type* procedureType) const = 0;
};

} // namespace QEL
