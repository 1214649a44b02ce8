#pragma once
/// The localization module component: fetches the manager at creation and, on its first frame, creates
/// the localization helper named on the scene (or uses a custom one), hands it to the manager and sets
/// a first language (the root module's editor language in the editor simulation mode, else the
/// device's). The rest forwards to the manager unchanged.

#include <memory>
#include <string>

#include "Engine/Scene/Ref.h"
#include "GameFramework/GameFrameworkModuleBase.h"
#include "GameFramework/Localization/ILocalizationManager.h"
#include "GameFramework/Localization/LocalizationHelperBase.h"

namespace QEL {

class LocalizationModule : public GameFrameworkModuleBase
{
    CORVEL_REFLECT(LocalizationModule)

public:
    [[nodiscard]] QEL::Language Language() const { return Manager().Language(); }
    void Language(QEL::Language language) { Manager().Language(language); }
    [[nodiscard]] QEL::Language SystemLanguage() const { return Manager().SystemLanguage(); }
    [[nodiscard]] int DictionaryCount() const { return Manager().DictionaryCount(); }
    [[nodiscard]] std::string GetString(int key) const { return Manager().GetString(key); }
    [[nodiscard]] std::string GetString(int key, QEL::Language language) const
    {
        return Manager().GetString(key, language);
    }
    void RemoveAllRawStrings() { Manager().RemoveAllRawStrings(); }
    void Parse(Config::IO::ByteBuffer& buffer) { Manager().Parse(buffer); }

    /// The scene's values: the helper's class name (default "QEL.DefaultLocalizationHelper"), and a
    /// helper component used instead when the name is empty.
    void SetLocalizationHelperTypeName(std::string name) { m_LocalizationHelperTypeName = std::move(name); }
    void SetCustomLocalizationHelper(LocalizationHelperBase* helper) { m_CustomLocalizationHelper = helper; }
    /// The helper component this module created or took, or null.
    [[nodiscard]] LocalizationHelperBase* GetLocalizationHelper() const { return m_LocalizationHelper.Get(); }

protected:
    void OnCreate() override;
    void OnBegin() override;
    void OnTeardown() override;

private:
    /// The manager; "Localization manager is invalid." when creation found none.
    ILocalizationManager& Manager() const;

    std::shared_ptr<ILocalizationManager> m_LocalizationManager;
    std::string m_LocalizationHelperTypeName = "QEL.DefaultLocalizationHelper";
    Corvel::Ref<LocalizationHelperBase> m_CustomLocalizationHelper;
    Corvel::Ref<LocalizationHelperBase> m_LocalizationHelper;
};

} // namespace QEL
