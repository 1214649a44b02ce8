#pragma once
/// The memory pool's module component: on its first frame it turns strict checking on or off as its
/// `m_EnableStrictCheck` policy says.

#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/MemoryPool/MemoryStrictCheckType.h"

namespace QEL {

class MemoryPoolModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(MemoryPoolModule)

public:
    [[nodiscard]] bool GetEnableStrictCheck() const;
    void SetEnableStrictCheck(bool value);
    [[nodiscard]] MemoryStrictCheckType GetStrictCheckType() const noexcept { return m_EnableStrictCheck; }

protected:
    void OnBegin() override;

private:
    MemoryStrictCheckType m_EnableStrictCheck = MemoryStrictCheckType::AlwaysEnable;
};

} // namespace QEL
