/*
 * Works out the device's language from an override or, without one, from the locale variables in
 * the environment. GetSystemLanguage picks the locale name and FromLocaleName turns it into a
 * language: it strips the suffixes, isolates the language code, and looks that up in a table, with
 * Chinese handled apart because its region or script matters. Nothing is cached, so each call
 * without an override reads the environment again.
 */
#include "Engine/Runtime/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace Corvel {
namespace {

std::optional<SystemLanguage> g_Override;

/// ISO 639 codes (two letters, or three where no two-letter code exists) to languages.
constexpr std::pair<std::string_view, SystemLanguage> kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"zh", SystemLanguage::Chinese},    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},
    {"fo", SystemLanguage::Faroese},    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},     {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},
    {"iw", SystemLanguage::Hebrew},     {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},  {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},     {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},
    {"sv", SystemLanguage::Swedish},    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese}, {"hi", SystemLanguage::Hindi},
};

// The cast to unsigned char in the lambda matters: std::tolower is undefined for negative values
// other than EOF, which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Searches for markers anywhere in the lower-cased rest, traditional ones first, so "-Hant-CN" is
// traditional although it also contains "cn". With no marker, as for plain "zh", the result is the
// general Chinese.
SystemLanguage Chinese(std::string_view rest)
{
    // rest: what follows "zh" up to the codeset, e.g. "_CN", "-Hant-TW", "".
    const std::string r = Lower(rest);
    if (r.find("hant") != std::string::npos || r.find("tw") != std::string::npos ||
        r.find("hk") != std::string::npos || r.find("mo") != std::string::npos)
        return SystemLanguage::ChineseTraditional;
    if (r.find("hans") != std::string::npos || r.find("cn") != std::string::npos ||
        r.find("sg") != std::string::npos)
        return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
}

// Treats a variable set to an empty string like an unset one, so the lookup moves on to the next
// variable. The pointer refers to the environment's own storage and must not be freed or kept
// across changes to the environment.
const char* NonEmptyVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

SystemLanguage Device::FromLocaleName(std::string_view locale)
{
    // Cuts at whichever of the codeset or modifier marks comes first. When neither occurs, both
    // finds give npos, the largest value, and substr keeps the whole name. "zh_CN.UTF-8" becomes
    // "zh_CN".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    // Both separators are accepted, so "pt_BR" and "pt-BR" both give the code "pt".
    const std::size_t end = std::min(locale.find('_'), locale.find('-'));
    const std::string code = Lower(locale.substr(0, end));
    // The C (POSIX) locale, the default where nothing is set, has its messages in English.
    if (code == "c" || code == "posix")
        return SystemLanguage::English;
    // Must come before the table lookup, whose "zh" entry would return the general Chinese and
    // lose the region. For "zh_CN" the rest passed on is "_CN".
    if (code == "zh")
        return Chinese(end == std::string_view::npos ? std::string_view() : locale.substr(end));
    // The code is already lower case, so table entries must be too. An empty name matches nothing
    // and ends as Unknown.
    for (const auto& [name, language] : kCodes)
        if (code == name)
            return language;
    return SystemLanguage::Unknown;
}

SystemLanguage Device::GetSystemLanguage()
{
    if (g_Override)
        return *g_Override;
    const char* locale = NonEmptyVariable("LC_ALL");
    if (locale == nullptr)
        locale = NonEmptyVariable("LC_MESSAGES");
    if (locale == nullptr)
        locale = NonEmptyVariable("LANG");
    // With no variable set, "C" goes through the same path and comes out as English.
    return FromLocaleName(locale != nullptr ? locale : "C");
}

void Device::Internal::SetSystemLanguage(std::optional<SystemLanguage> language) noexcept
{
    g_Override = language;
}

} // namespace Corvel
