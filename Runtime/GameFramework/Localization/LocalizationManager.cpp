/*
 * Holds the string tables by language and answers key lookups for the current or a given language.
 * The constructor creates the tables, Parse fills them through ReadStringTable, and both GetString
 * overloads end in GetDictionary. A language must be set before the one-argument GetString can
 * succeed, and a helper before SystemLanguage can.
 */
#include "GameFramework/Localization/LocalizationManager.h"

#include "Engine/Core/Exception.h"
#include "GameFramework/Exception/GameFrameworkException.h"
#include "GameFramework/Utility/UtilityText.h"

CORVEL_INTERFACE(QEL::ILocalizationManager, "QEL.ILocalizationManager")
CORVEL_TYPE(QEL::LocalizationManager, "QEL.LocalizationManager", QEL::GameFrameworkModule, QEL::ILocalizationManager)

namespace QEL {

LocalizationManager::LocalizationManager()
{
    // ReadStringTable does not create tables and throws for a configured language without one, so
    // the entries must exist before the first Parse.
    for (const QEL::Language language : m_ConfigLanguage)
        m_Dictionary.Add(language, std::make_unique<LocalizationStringTable>());
}

void LocalizationManager::Language(QEL::Language language)
{
    if (language == QEL::Language::Unspecified)
        throw GameFrameworkException("Language is invalid.");
    // A language without a table is accepted here; the error appears later, in GetString.
    m_Language = language;
}

QEL::Language LocalizationManager::SystemLanguage() const
{
    if (m_LocalizationHelper == nullptr)
        throw GameFrameworkException("You must set localization helper first.");
    return m_LocalizationHelper->SystemLanguage();
}

void LocalizationManager::SetResourceManager(std::shared_ptr<IResourceManager> resourceManager)
{
    m_ResourceManager = std::move(resourceManager);
}

void LocalizationManager::SetLocalizationHelper(std::shared_ptr<ILocalizationHelper> localizationHelper)
{
    // Since null is refused, a helper that was set can only be replaced or removed through
    // DetachLocalizationHelper.
    if (localizationHelper == nullptr)
        throw GameFrameworkException("Localization helper is invalid.");
    m_LocalizationHelper = std::move(localizationHelper);
}

void LocalizationManager::Parse(Config::IO::ByteBuffer& buffer)
{
    // The order of m_ConfigLanguage is the order of the strings in each record. With its one
    // language, a table of 2 records reads as count, key, string, key, string.
    ReadStringTable(buffer, m_ConfigLanguage, m_Dictionary);
}

const LocalizationStringTable& LocalizationManager::GetDictionary(QEL::Language language) const
{
    const std::unique_ptr<LocalizationStringTable>* table = m_Dictionary.Find(language);
    if (table == nullptr)
        throw Corvel::Exception(Utility::Text::Format("当前本地化字典中没有此语言: {0}", language));
    if (*table == nullptr)
        throw Corvel::Exception(Utility::Text::Format("当前本地化字典中{0}语言字典为空", language));
    return **table;
}

std::string LocalizationManager::GetString(int key) const
{
    // Until a language is set, m_Language is Unspecified, which has no table, so this throws.
    return GetString(key, m_Language);
}

std::string LocalizationManager::GetString(int key, QEL::Language language) const
{
    const std::string* value = GetDictionary(language).Find(key);
    if (value == nullptr)
        throw Corvel::Exception(Utility::Text::Format("{0}字典中 不存在此KEY: {1}", language, key));
    return *value;
}

void LocalizationManager::RemoveAllRawStrings()
{
    // This removes the language entries too, not just their strings. DictionaryCount falls to 0,
    // and a later Parse throws at its first record.
    m_Dictionary.Clear();
}

void LocalizationManager::Update(float, float) {}

void LocalizationManager::Shutdown() {}

} // namespace QEL
