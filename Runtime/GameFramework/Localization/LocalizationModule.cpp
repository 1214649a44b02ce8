/*
 * Connects the scene to the localization manager: it obtains the manager at creation, then in
 * OnBegin supplies the resource manager, the helper and a first language, in that order. On
 * teardown it takes its helper back from the manager, which holds only a non-owning pointer to it.
 */
#include "GameFramework/Localization/LocalizationModule.h"

#include "Engine/Scene/GameObject.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/GameFrameworkModuleSystem.h"
#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Localization/LocalizationManager.h"
#include "GameFramework/Resource/ResourceModule.h"
#include "GameFramework/RootModule.h"
#include "GameSettings/SettingsUtils.h"
#include "Runtime/Utility/Helper.h"

CORVEL_TYPE_FIELDS(QEL::LocalizationModule, "QEL.LocalizationModule", QEL::GameFrameworkModuleBase)
{
    // These strings are the names under which the two fields are reflected, so renaming a member
    // does not require changing them.
    fields.Add("m_LocalizationHelperTypeName", &QEL::LocalizationModule::m_LocalizationHelperTypeName)
        .Add("m_CustomLocalizationHelper", &QEL::LocalizationModule::m_CustomLocalizationHelper);
}

namespace QEL {

namespace {

/// The resource module's play mode in which the package simulates the editor.
constexpr int EditorSimulateMode = 0;

} // namespace

ILocalizationManager& LocalizationModule::Manager() const
{
    // OnCreate does not check its lookup, so a missing manager shows up at the first call that
    // goes through here.
    if (m_LocalizationManager == nullptr)
        throw GameFrameworkException("Localization manager is invalid.");
    return *m_LocalizationManager;
}

void LocalizationModule::OnCreate()
{
    // The base call registers this component with GameModuleSystem; without it, GetModule would
    // not find the module.
    GameFrameworkModuleBase::OnCreate();
    m_LocalizationManager = GameFrameworkModuleSystem::GetModule<ILocalizationManager>();
}

void LocalizationModule::OnBegin()
{
    RootModule* baseComponent = GameModuleSystem::GetModule<RootModule>();
    ResourceModule* resourceComponent = GameModuleSystem::GetModule<ResourceModule>();
    // Leaving here, or below without a helper, means no language is set, so GetString by key alone
    // keeps throwing until someone sets one.
    if (baseComponent == nullptr || resourceComponent == nullptr)
        return;
    Manager().SetResourceManager(GameFrameworkModuleSystem::GetModule<IResourceManager>());

    LocalizationHelperBase* helper =
        Helper::CreateHelper<LocalizationHelperBase>(m_LocalizationHelperTypeName, m_CustomLocalizationHelper.Get());
    if (helper == nullptr)
        return;
    helper->gameObject()->SetName("Localization Helper");
    helper->transform()->SetParent(transform(), false);
    helper->transform()->SetLocalScale(Corvel::Vector3::One());
    // Kept so that OnTeardown can name the helper to detach. The shared pointer built next has an
    // empty owner: it is not null, so the manager accepts it, but it never deletes the component.
    m_LocalizationHelper = helper;
    // The scene owns the component; the manager refers to it until this module is removed.
    Manager().SetLocalizationHelper(std::shared_ptr<ILocalizationHelper>(std::shared_ptr<void>(), helper));

    // The helper must already be set, because the fallback asks the manager for the device
    // language. In play mode 0 with the editor language English, English is used; with
    // Unspecified, or in another mode, the device decides.
    if (SettingsUtils::GetPlayMode() == EditorSimulateMode &&
        baseComponent->GetEditorLanguage() != QEL::Language::Unspecified)
        Language(baseComponent->GetEditorLanguage());
    else
        Language(Manager().SystemLanguage());
}

void LocalizationModule::OnTeardown()
{
    // Detaching is not part of the interface, hence the cast. The manager drops its helper only if
    // it is this one, so a helper set later by other code stays.
    if (auto manager = std::dynamic_pointer_cast<LocalizationManager>(m_LocalizationManager))
        manager->DetachLocalizationHelper(m_LocalizationHelper.Get());
}

} // namespace QEL
