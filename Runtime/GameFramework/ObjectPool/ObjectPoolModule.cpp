/*
 * Binds the component to the shared object pool manager when it is created; the header's calls all
 * go through that pointer.
 */
#include "GameFramework/ObjectPool/ObjectPoolModule.h"

#include "GameFramework/GameFrameworkModuleSystem.h"

CORVEL_TYPE(QEL::ObjectPoolModule, "QEL.ObjectPoolModule", QEL::GameFrameworkModuleBase)

namespace QEL {

void ObjectPoolModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    m_ObjectPoolManager = GameFrameworkModuleSystem::GetModule<IObjectPoolManager>();
}

} // namespace QEL
