/*
 * Translates the engine's device language into the framework's own language value and answers the
 * dictionary hooks without parsing anything. LocalizationModule hands this component to the
 * manager, whose SystemLanguage call ends up in ToLanguage. String tables take another path,
 * through the manager's Parse.
 */
#include "GameFramework/Localization/DefaultLocalizationHelper.h"

#include "GameFramework/GameModuleSystem.h"
#include "GameFramework/Resource/ResourceModule.h"

CORVEL_TYPE(QEL::DefaultLocalizationHelper, "QEL.DefaultLocalizationHelper", QEL::LocalizationHelperBase)

namespace QEL {

// A pure mapping without state, so it can be called without a component.
Language DefaultLocalizationHelper::ToLanguage(Corvel::SystemLanguage language) noexcept
{
    using S = Corvel::SystemLanguage;
    switch (language) {
    case S::Afrikaans: return Language::Afrikaans;
    case S::Arabic: return Language::Arabic;
    case S::Basque: return Language::Basque;
    case S::Belarusian: return Language::Belarusian;
    case S::Bulgarian: return Language::Bulgarian;
    case S::Catalan: return Language::Catalan;
    // The engine's general Chinese value carries no script, so it shares the result of
    // ChineseSimplified; only ChineseTraditional gives the traditional one.
    case S::Chinese: return Language::ChineseSimplified;
    case S::Czech: return Language::Czech;
    case S::Danish: return Language::Danish;
    case S::Dutch: return Language::Dutch;
    case S::English: return Language::English;
    case S::Estonian: return Language::Estonian;
    case S::Faroese: return Language::Faroese;
    case S::Finnish: return Language::Finnish;
    case S::French: return Language::French;
    case S::German: return Language::German;
    case S::Greek: return Language::Greek;
    case S::Hebrew: return Language::Hebrew;
    case S::Hungarian: return Language::Hungarian;
    case S::Icelandic: return Language::Icelandic;
    case S::Indonesian: return Language::Indonesian;
    case S::Italian: return Language::Italian;
    case S::Japanese: return Language::Japanese;
    case S::Korean: return Language::Korean;
    case S::Latvian: return Language::Latvian;
    case S::Lithuanian: return Language::Lithuanian;
    case S::Norwegian: return Language::Norwegian;
    case S::Polish: return Language::Polish;
    // The engine has a single Portuguese value, which is mapped to the European variant.
    case S::Portuguese: return Language::PortuguesePortugal;
    case S::Romanian: return Language::Romanian;
    case S::Russian: return Language::Russian;
    case S::SerboCroatian: return Language::SerboCroatian;
    case S::Slovak: return Language::Slovak;
    case S::Slovenian: return Language::Slovenian;
    case S::Spanish: return Language::Spanish;
    case S::Swedish: return Language::Swedish;
    case S::Thai: return Language::Thai;
    case S::Turkish: return Language::Turkish;
    case S::Ukrainian: return Language::Ukrainian;
    case S::Vietnamese: return Language::Vietnamese;
    case S::ChineseSimplified: return Language::ChineseSimplified;
    case S::ChineseTraditional: return Language::ChineseTraditional;
    // Hindi is treated like Unknown. LocalizationManager refuses Unspecified as a current
    // language, so callers that pass the result on must expect its exception.
    case S::Hindi:
    case S::Unknown: return Language::Unspecified;
    }
    // Reached only by a value outside the listed cases, such as an integer cast to the enum.
    return Language::Unspecified;
}

Language DefaultLocalizationHelper::SystemLanguage() const
{
    return ToLanguage(Corvel::Device::GetSystemLanguage());
}

bool DefaultLocalizationHelper::ReadData(ILocalizationManager&, const std::string&, const std::any& dictionaryAsset,
                                         const std::any&)
{
    // The type held must be exactly std::string: a std::any holding a const char* or a string view
    // gives false, and so does an empty one. The text itself is not looked at, so an empty string
    // still gives true.
    return dictionaryAsset.type() == typeid(std::string);
}

bool DefaultLocalizationHelper::ParseData(ILocalizationManager&, const std::string&, const std::any&)
{
    // Callers get an exception here and not a false result, so a plain check of the return value
    // does not cover this call.
    throw Corvel::NotImplementedException();
}

bool DefaultLocalizationHelper::ParseData(ILocalizationManager&, std::span<const std::uint8_t>, int, int,
                                          const std::any&)
{
    throw Corvel::NotImplementedException();
}

// ReadData keeps no reference to the asset, so there is nothing to let go of.
void DefaultLocalizationHelper::ReleaseDataAsset(ILocalizationManager&, const std::any&) {}

void DefaultLocalizationHelper::OnBegin()
{
    // Null when no component of exactly this class has been registered by then.
    m_ResourceModule = GameModuleSystem::GetModule<ResourceModule>();
}

} // namespace QEL
