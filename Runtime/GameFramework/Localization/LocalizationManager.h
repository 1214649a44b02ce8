#pragma once
/// The localization manager (priority 0): the current language and one string table per configured
/// language (only `ChineseSimplified`), filled by `Parse` and read by `GetString`. Lookups that miss
/// throw the general exception type with the language's name; nothing falls back to another language.

#include <array>
#include <memory>

#include "GameFramework/GameFrameworkModule.h"
#include "GameFramework/Localization/ILocalizationManager.h"
#include "GameFramework/Localization/LocalizationTable.h"

namespace QEL {

class LocalizationManager : public GameFrameworkModule, public ILocalizationManager
{
public:
    /// One empty table for each configured language.
    LocalizationManager();
    ~LocalizationManager() override = default;

    [[nodiscard]] QEL::Language Language() const override { return m_Language; }
    void Language(QEL::Language language) override;
    [[nodiscard]] QEL::Language SystemLanguage() const override;
    [[nodiscard]] int DictionaryCount() const override { return m_Dictionary.Count(); }
    void SetResourceManager(std::shared_ptr<IResourceManager> resourceManager) override;
    /// The resource manager handed over (null until then).
    [[nodiscard]] const std::shared_ptr<IResourceManager>& GetResourceManager() const noexcept { return m_ResourceManager; }
    void SetLocalizationHelper(std::shared_ptr<ILocalizationHelper> localizationHelper) override;
    void Parse(Config::IO::ByteBuffer& buffer) override;
    [[nodiscard]] std::string GetString(int key) const override;
    [[nodiscard]] std::string GetString(int key, QEL::Language language) const override;
    void RemoveAllRawStrings() override;

    /// Forgets the helper when it is `localizationHelper` (its component is being removed).
    void DetachLocalizationHelper(const ILocalizationHelper* localizationHelper) noexcept
    {
        if (localizationHelper != nullptr && m_LocalizationHelper.get() == localizationHelper)
            m_LocalizationHelper.reset();
    }

protected:
    void Update(float elapseSeconds, float realElapseSeconds) override;
    void Shutdown() override;

private:
    const LocalizationStringTable& GetDictionary(QEL::Language language) const;

    LocalizationDictionary m_Dictionary;
    std::array<QEL::Language, 1> m_ConfigLanguage{QEL::Language::ChineseSimplified};
    QEL::Language m_Language = QEL::Language::Unspecified;
    std::shared_ptr<ILocalizationHelper> m_LocalizationHelper;
    std::shared_ptr<IResourceManager> m_ResourceManager; // kept for the helpers; not used here
};

} // namespace QEL
