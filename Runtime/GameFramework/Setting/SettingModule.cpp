#include "GameFramework/Setting/SettingModule.h"

#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/Utility/UtilityAssembly.h"

CORVEL_TYPE_FIELDS(QEL::SettingModule, "QEL.SettingModule", QEL::GameFrameworkModuleBase)
{
    fields.Add("m_SettingHelperTypeName", &QEL::SettingModule::m_SettingHelperTypeName);
}

namespace QEL {

namespace {

/// A custom helper for an empty name, else a new helper of the named class; null when the class is
/// unknown, abstract or not a settings helper.
std::shared_ptr<SettingHelperBase> CreateSettingHelper(const std::string& typeName,
                                                       const std::shared_ptr<SettingHelperBase>& customHelper)
{
    if (typeName.empty())
        return customHelper;
    const Corvel::Type* type = Utility::Assembly::GetType(typeName);
    if (type == nullptr || !Corvel::TypeOf<SettingHelperBase>()->IsAssignableFrom(type) || !type->CanCreateInstance())
        return nullptr;
    std::unique_ptr<Corvel::Object> object = type->CreateInstance();
    auto* helper = dynamic_cast<SettingHelperBase*>(object.get());
    if (helper == nullptr)
        return nullptr;
    object.release();
    return std::shared_ptr<SettingHelperBase>(helper);
}

} // namespace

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
    std::shared_ptr<SettingHelperBase> helper = CreateSettingHelper(m_SettingHelperTypeName, m_CustomSettingHelper);
    if (helper == nullptr)
        return;
    m_SettingManager->SetSettingHelper(std::move(helper));
}

void SettingModule::OnBegin()
{
    (void)Manager().Load();
}

void SettingModule::OnTeardown()
{
    Save();
}

} // namespace QEL
