/*
 * Forwards the strict-check switch to `MemoryPool`, which holds the live value, and sets it once
 * from the serialized policy and the build flags in `OnBegin`.
 */
#include "GameFramework/MemoryPool/MemoryPoolModule.h"

#include "Engine/Runtime/Application.h"
#include "GameFramework/MemoryPool/MemoryPool.h"

CORVEL_TYPE_FIELDS(QEL::MemoryPoolModule, "QEL.MemoryPoolModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("m_EnableStrictCheck", &QEL::MemoryPoolModule::m_EnableStrictCheck);
}

namespace QEL {

bool MemoryPoolModule::GetEnableStrictCheck() const
{
    return MemoryPool::GetEnableStrictCheck();
}

void MemoryPoolModule::SetEnableStrictCheck(bool value)
{
    // Leaves `m_EnableStrictCheck` alone, and a value set before `OnBegin` is overwritten there.
    MemoryPool::SetEnableStrictCheck(value);
}

void MemoryPoolModule::OnBegin()
{
    MemoryPool::SetEnableStrictCheck(IsMemoryStrictCheckEnabled(
        m_EnableStrictCheck, Corvel::Application::IsDevelopmentBuild(), Corvel::Application::IsEditor()));
}

} // namespace QEL
