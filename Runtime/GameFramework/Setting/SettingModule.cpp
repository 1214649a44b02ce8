#include "GameFramework/Setting/SettingModule.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "Engine/Scene/GameObject.h"
#include "GameFramework/Setting/SettingManager.h"
#include "Runtime/Utility/Helper.h"

CORVEL_TYPE_FIELDS(QEL::SettingModule, "QEL.SettingModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("m_SettingHelperTypeName", &QEL::SettingModule::m_SettingHelperTypeName)
        .Add("m_CustomSettingHelper", &QEL::SettingModule::m_CustomSettingHelper);
}

namespace QEL {


ISettingManager& SettingModule::Manager() const
{
    if (m_SettingManager == nullptr)
        throw GameFrameworkException("Setting manager is invalid.");
    return *m_SettingManager;
}

void SettingModule::OnCreate()
{
    GameFrameworkModuleBase::OnCreate();
    m_SettingManager = GameFrameworkModuleSystem::GetModule<ISettingManager>();
    if (m_SettingManager == nullptr)
        return;
    SettingHelperBase* helper =
        Helper::CreateHelper<SettingHelperBase>(m_SettingHelperTypeName, m_CustomSettingHelper.Get());
    if (helper == nullptr)
        return;
    helper->gameObject()->SetName("Setting Helper");
    helper->transform()->SetParent(transform(), false);
    helper->transform()->SetLocalScale(Corvel::Vector3::One());
    m_SettingHelper = helper;
    // The scene owns the component; the store refers to it until this module is removed.
    m_SettingManager->SetSettingHelper(std::shared_ptr<ISettingHelper>(std::shared_ptr<void>(), helper));
}

void SettingModule::OnBegin()
{
    (void)Manager().Load();
}

void SettingModule::OnTeardown()
{
    // The helper component goes with this module's object: the store must not reach it afterwards
    // (the framework shutdown's second save would otherwise touch a removed component), also when
    // this save fails.
    struct Detach
    {
        SettingModule& Module;
        ~Detach()
        {
            if (auto manager = std::dynamic_pointer_cast<SettingManager>(Module.m_SettingManager))
                manager->DetachSettingHelper(Module.m_SettingHelper.Get());
        }
    } detach{*this};
    Save();
}

} // namespace QEL
