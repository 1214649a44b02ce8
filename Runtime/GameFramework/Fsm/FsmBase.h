#pragma once
/// Base of every state machine: its name, its owner class and the queries the manager and the debugger
/// use without knowing the owner class.

#include <optional>
#include <string>
#include <utility>

#include "Engine/Core/Type.h"

namespace QEL {

class FsmManager;

class FsmBase : public Corvel::Object
{
public:
    FsmBase() = default;
    FsmBase(const FsmBase&) = delete;
    FsmBase& operator=(const FsmBase&) = delete;
    ~FsmBase() override = default;

    /// The machine's name; never null ("" when none was given).
    [[nodiscard]] virtual const std::string& Name() const { return m_Name; }
    /// The owner class's full name, followed by "." and the name when the name is not empty.
    [[nodiscard]] virtual std::string FullName() const;
    /// The owner class the machine was made for (not the owner's runtime class).
    [[nodiscard]] virtual const Corvel::Type* OwnerType() const = 0;
    [[nodiscard]] virtual int FsmStateCount() const = 0;
    /// A state is current.
    [[nodiscard]] virtual bool IsRunning() const = 0;
    /// True while pooled: from construction until `Create` and again after `Clear`.
    [[nodiscard]] virtual bool IsDestroyed() const = 0;
    /// Full class name of the current state; null when not running.
    [[nodiscard]] virtual std::optional<std::string> CurrentStateName() const = 0;
    /// Seconds of scaled time since the current state was entered.
    [[nodiscard]] virtual float CurrentStateTime() const = 0;

protected:
    friend class FsmManager;
    friend class ProcedureManager;

    void SetName(std::string name) { m_Name = std::move(name); }

    /// Adds the scaled time to the current state's time and gives the state its per-frame update.
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    /// Clears the machine and returns it to the memory pool. While something still refers to it (a
    /// tick in progress, an entry being awaited) the machine is cleared at once and goes back to the pool
    /// when the last reference ends. An error of a hook is rethrown after the machine is recycled.
    void Shutdown();
    /// Gives the cleared machine back to the memory pool.
    virtual void ReleaseToPool() = 0;
    virtual void ClearMachine() = 0;

    /// Keeps the machine out of the pool (so never deleted) until the matching `RemoveReference`.
    void AddReference() noexcept { ++m_References; }
    /// Ends a reference; the last one gives a machine destroyed meanwhile back to the pool.
    void RemoveReference() noexcept;

    /// A reference held for a scope.
    class Reference
    {
    public:
        explicit Reference(FsmBase& fsm) noexcept : m_Fsm(&fsm) { fsm.AddReference(); }
        Reference(Reference&& other) noexcept : m_Fsm(std::exchange(other.m_Fsm, nullptr)) {}
        Reference(const Reference&) = delete;
        Reference& operator=(const Reference&) = delete;
        Reference& operator=(Reference&&) = delete;
        ~Reference()
        {
            if (m_Fsm != nullptr)
                m_Fsm->RemoveReference();
        }

    private:
        FsmBase* m_Fsm;
    };

private:
    std::string m_Name;
    int m_References = 0;
    bool m_ReleasePending = false;
};

} // namespace QEL
