#include "GameFramework/Fsm/FsmBase.h"

#include <exception>

#include "Engine/Console/Console.h"
#include "GameFramework/DataStruct/TypeNamePair.h"

CORVEL_TYPE(QEL::FsmBase, "QEL.FsmBase", Corvel::Object)

namespace QEL {

std::string FsmBase::FullName() const
{
    return TypeNamePair(OwnerType(), Name()).ToString();
}

void FsmBase::Shutdown()
{
    // Cleared first, so that a throwing hook never keeps the machine out of the pool.
    std::exception_ptr error;
    try {
        ClearMachine();
    } catch (...) {
        error = std::current_exception();
    }
    if (m_References > 0)
        m_ReleasePending = true;
    else
        ReleaseToPool();
    if (error)
        std::rethrow_exception(error);
}

void FsmBase::RemoveReference() noexcept
{
    if (--m_References == 0 && m_ReleasePending) {
        m_ReleasePending = false;
        try {
            ReleaseToPool();
        } catch (...) {
            Corvel::Console::LogException(std::current_exception());
        }
    }
}

} // namespace QEL

#include <memory>
#include <mutex>
#include <vector>

#include "GameFramework/Fsm/Fsm.h"

namespace QEL::internal {

void AbandonFsm(std::unique_ptr<FsmBase> fsm)
{
    static std::mutex mutex;
    // Never destroyed: the states of an abandoned machine may belong to an unloaded code module.
    static auto* const abandoned = new std::vector<std::unique_ptr<FsmBase>>();
    std::lock_guard lock(mutex);
    abandoned->push_back(std::move(fsm));
}

} // namespace QEL::internal
